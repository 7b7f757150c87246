// Bank files read as the user bank: the programs into the engine and the "ORSF" block into the
// SoundFont library's assignments.
#include "FuzzEntryPoint.h"
#include "FuzzSupport.h"
#include "OrnBankFile.h"
#include "OrnEngine.h"
#include "OrnSoundFontLibrary.h"
#include "OrnUserBank.h"

namespace
{
    struct Instrument
    {
        Instrument()
        {
            orkfuzz::initialiseFramework();
            folder = orkfuzz::useScratchDataFolder();
            library = std::make_unique<OrnSoundFontLibrary> (engine);
            // The factory bank as the processor hands it in; a first start fills the user bank from it.
            juce::MemoryBlock factory;
            juce::File (ORK_FACTORY_BANK_FILE).loadFileAsData (factory);
            bank = std::make_unique<OrnUserBank> (engine, folder, std::move (factory));
            bank->setAssignmentHooks ({ [this] { return library->assignmentsToJson(); },
                                        [this] (const juce::var& v) { library->restoreAssignments (v); },
                                        [this] { library->clearAssignments(); },
                                        [] {} });
        }

        OrnEngine engine;
        juce::File folder;
        std::unique_ptr<OrnSoundFontLibrary> library;
        std::unique_ptr<OrnUserBank> bank;
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Instrument instrument;

    // The in-memory reader first: it is what an import of a bank file uses.
    {
        juce::MemoryInputStream in (data, size, false);
        OrnBankFile::Contents contents;

        if (OrnBankFile::read (in, contents).wasOk())
            OrnBankFile::migratePrograms (contents);
    }

    const auto file = instrument.bank->getUserBankFile();
    file.replaceWithData (data, size);
    instrument.bank->load (true);

    for (int n = 0; n < OrnEngine::numPrograms; ++n)
        instrument.engine.getProgramName (n);

    // The file names that the block brought are looked up in the library folder after an import.
    instrument.library->getMissingAssignedFiles();

    // A damaged bank is set aside beside it; keep the folder from filling up.
    for (const auto& f : instrument.folder.findChildFiles (juce::File::findFiles, false, "*.damaged*"))
        f.deleteFile();

    return 0;
}
