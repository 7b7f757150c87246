// "SystemSettings.xml" as the processor reads it when an instance starts, and any XML text
// through the product's checked reader.
#include "FuzzEntryPoint.h"
#include "FuzzSupport.h"
#include "ORNAudioProcessor.h"
#include "OrnTextFile.h"

namespace
{
    struct Instrument
    {
        Instrument()
        {
            orkfuzz::initialiseFramework();
            orkfuzz::useScratchDataFolder();
            processor = std::make_unique<ORNAudioProcessor>();
        }

        std::unique_ptr<ORNAudioProcessor> processor;
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Instrument instrument;

    juce::String text;

    if (OrnTextFile::decode (data, size, text))
        if (const auto xml = OrnTextFile::parseXml (text))
            for (const auto* child : xml->getChildIterator())
                child->getAllSubText();

    const auto file = instrument.processor->getSystemSettingsFile();
    file.replaceWithData (data, size);
    instrument.processor->loadSystemSettings();

    // Damaged files are set aside next to it; keep the folder from filling up.
    for (const auto& f : file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.damaged*"))
        f.deleteFile();

    return 0;
}
