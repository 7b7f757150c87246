// Writes the embedded factory bank file. Programs 0 to 63 are the engine's factory bank after
// construction (the factory voicings, already migrated, and copies of the first one); programs 64
// to 127 repeat them with their names padded to the full ten characters. The file carries no
// SoundFont assignment: its "ORSF" text only names the bank.

#include "OrnBankFile.h"
#include "OrnEngine.h"

#include <juce_events/juce_events.h>

#include <cstring>
#include <iostream>

namespace
{
    constexpr int soundFontTextSize = 736;
    constexpr const char* factoryVersion = "1.0.36";

    juce::String assignmentsText (const OrnEngine& engine, const juce::String& note)
    {
        auto* root = new juce::DynamicObject();
        root->setProperty ("version", 1);
        root->setProperty ("programs", juce::var (new juce::DynamicObject()));
        root->setProperty ("bank", "ORK8810 factory programs");

        juce::Array<juce::var> names;
        for (int n = 0; n < OrnEngine::numFactoryPrograms; ++n)
            names.add (juce::String (engine.getRawProgramName (n)));
        root->setProperty ("names", names);
        root->setProperty ("note", note);

        return juce::JSON::toString (juce::var (root), false);
    }
}

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: make_factory_bank <output file>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    OrnEngine engine;

    std::vector<uint8_t> programs ((size_t) OrnBankFile::programDataSize);
    const int half = OrnEngine::numPrograms / 2;

    for (int n = 0; n < half; ++n)
    {
        ProgramRecord record = engine.getProgramRecord (n);
        std::memcpy (programs.data() + n * ProgramRecord::size, record.bytes, ProgramRecord::size);

        const auto length = std::strlen ((const char*) record.name());
        for (size_t k = length; k < (size_t) ProgramRecord::maxNameLength; ++k)
            record.name()[k] = ' ';
        record.name()[ProgramRecord::maxNameLength] = 0;

        std::memcpy (programs.data() + (n + half) * ProgramRecord::size, record.bytes, ProgramRecord::size);
    }

    // The note fills the text to its fixed size.
    juce::String note ("No SoundFont is assigned to any program.");
    const int shortBy = soundFontTextSize - (int) assignmentsText (engine, note).getNumBytesAsUTF8();

    if (shortBy < 0)
    {
        std::cerr << "the ORSF text does not fit in " << soundFontTextSize << " bytes\n";
        return 1;
    }

    note << juce::String::repeatedString (" ", shortBy);
    const auto text = assignmentsText (engine, note);
    const juce::MemoryBlock block (text.toRawUTF8(), text.getNumBytesAsUTF8());
    jassert ((int) block.getSize() == soundFontTextSize);

    const juce::File target = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto result = OrnBankFile::replaceFile (target, programs.data(),
                                                  OrnBankFile::versionFromText (factoryVersion), &block);

    if (result.failed())
    {
        std::cerr << result.getErrorMessage() << "\n";
        return 1;
    }

    std::cout << target.getFullPathName() << ": " << target.getSize() << " bytes\n";
    return 0;
}
