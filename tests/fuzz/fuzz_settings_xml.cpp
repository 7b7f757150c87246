// "SystemSettings.xml" as the processor reads it when an instance starts, any XML text through
// the product's checked reader, and a settings file of the framework's (the standalone's, the
// update check's): whatever the check lets through, the framework's own reader must survive,
// also when it reads each value as XML and when it saves.
#include "FuzzEntryPoint.h"
#include "FuzzSupport.h"
#include "ORNAudioProcessor.h"
#include "OrnPropertiesFileCheck.h"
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

    const auto frameworkFile = instrument.processor->getDataFolder().getChildFile ("fuzz.settings");
    frameworkFile.replaceWithData (data, size);

    if (OrnPropertiesFileCheck::check (frameworkFile) == OrnTextFile::Status::ok)
    {
        juce::PropertiesFile::Options options;
        options.millisecondsBeforeSaving = -1;
        juce::PropertiesFile settings (frameworkFile, options);

        for (const auto& key : settings.getAllProperties().getAllKeys())
            settings.getXmlValue (key);

        settings.setValue ("fuzz", 1);
        settings.save();
    }

    const auto file = instrument.processor->getSystemSettingsFile();
    file.replaceWithData (data, size);
    instrument.processor->loadSystemSettings();

    // Damaged files are set aside next to it; keep the folder from filling up.
    for (const auto& f : file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.damaged*"))
        f.deleteFile();

    return 0;
}
