#include <gtest/gtest.h>

#include "ORNAudioProcessor.h"
#include "TemporaryRoot.h"

namespace
{
juce::File settingsFile()
{
    return OrnDataFolder::get().getChildFile ("SystemSettings.xml");
}

void writeSettings (const juce::String& text)
{
    ASSERT_TRUE (settingsFile().replaceWithText (text, false, false, nullptr));
}
} // namespace

TEST (SystemSettings, WritesTheFrameworkXmlFormatByteForByte)
{
    TemporaryRoot root;
    ORNAudioProcessor p;
    p.setIcloudSyncEnabled (true);
    p.setStorageLocation (2);
    p.addSeenTutorial ("first-run");
    p.addSeenTutorial ("first-run_ls");
    p.addSeenTutorial ("first-run");

    ASSERT_TRUE (p.saveSystemSettings());
    EXPECT_EQ (p.getSystemSettingsFile(), settingsFile());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (settingsFile().loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<OrnSettings>\r\n"
               "  <IcloudSyncEnabled>1</IcloudSyncEnabled>\r\n"
               "  <PresetSaveLocation>Google Drive</PresetSaveLocation>\r\n"
               "  <SeenTutorials>first-run,first-run_ls</SeenTutorials>\r\n"
               "</OrnSettings>\r\n");
}

TEST (SystemSettings, RoundTripsThroughANewInstance)
{
    TemporaryRoot root;
    {
        ORNAudioProcessor p;
        p.setIcloudSyncEnabled (true);
        p.setStorageLocation (3);
        p.addSeenTutorial ("first-run_pt");
        ASSERT_TRUE (p.saveSystemSettings());
    }

    ORNAudioProcessor q;
    EXPECT_TRUE (q.isIcloudSyncEnabled());
    EXPECT_EQ (q.getStorageLocation(), 3);
    EXPECT_EQ (q.getSeenTutorials(), juce::StringArray ("first-run_pt"));
}

TEST (SystemSettings, ReadingIsLenientAboutBlanksAndEmptyPieces)
{
    TemporaryRoot root;
    writeSettings ("<?xml version=\"1.0\"?>\n<Anything><SeenTutorials> first-run ,, first-run_ls ,</SeenTutorials>"
                   "<PresetSaveLocation>OneDrive</PresetSaveLocation><IcloudSyncEnabled>0</IcloudSyncEnabled></Anything>");

    ORNAudioProcessor p;
    EXPECT_EQ (p.getSeenTutorials(), juce::StringArray ("first-run", "first-run_ls"));
    EXPECT_TRUE (p.hasSeenTutorial ("first-run_ls"));
    EXPECT_FALSE (p.hasSeenTutorial ("first-run_pt"));
    EXPECT_EQ (p.getStorageLocation(), 3);
    EXPECT_FALSE (p.isIcloudSyncEnabled());
}

TEST (SystemSettings, OldTutorialFlagMigratesAndIsNotWrittenAgain)
{
    TemporaryRoot root;
    writeSettings ("<OrnSettings><TutorialCompleted>1</TutorialCompleted></OrnSettings>");

    ORNAudioProcessor p;
    EXPECT_EQ (p.getSeenTutorials(), juce::StringArray ("first-run"));

    ASSERT_TRUE (p.saveSystemSettings());
    const auto text = settingsFile().loadFileAsString();
    EXPECT_TRUE (text.contains ("<SeenTutorials>first-run</SeenTutorials>"));
    EXPECT_FALSE (text.contains ("TutorialCompleted"));

    // A zero flag means the tutorial was not seen.
    writeSettings ("<OrnSettings><TutorialCompleted>0</TutorialCompleted></OrnSettings>");
    ORNAudioProcessor q;
    EXPECT_TRUE (q.getSeenTutorials().isEmpty());
}

TEST (SystemSettings, SaveLocationNamesMatchExactly)
{
    struct Case { const char* text; int expected; };
    const Case cases[] = { { "onedrive", 0 }, { "OneDrive", 3 }, { "iCloud", 1 }, { "Local", 0 }, { "Dropbox", 0 }, { "", 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        TemporaryRoot root;
        writeSettings (juce::String ("<OrnSettings><PresetSaveLocation>") + c.text + "</PresetSaveLocation></OrnSettings>");
        ORNAudioProcessor p;
        EXPECT_EQ (p.getStorageLocation(), c.expected);
    }
}

TEST (SystemSettings, MissingOrBrokenFileKeepsTheDefaults)
{
    // The framework's reader forgives much; a root left open or text that is no XML fails.
    const char* const contents[] = { nullptr, "", "not xml at all", "<OrnSettings><IcloudSyncEnabled>1</IcloudSyncEnabled>" };

    for (const char* content : contents)
    {
        SCOPED_TRACE (content == nullptr ? "(missing)" : content);
        TemporaryRoot root;

        if (content != nullptr)
            writeSettings (content);

        ORNAudioProcessor p;
        EXPECT_FALSE (p.loadSystemSettings());
        EXPECT_FALSE (p.isIcloudSyncEnabled());
        EXPECT_EQ (p.getStorageLocation(), 0);
        EXPECT_TRUE (p.getSeenTutorials().isEmpty());
    }
}

TEST (SystemSettings, UnknownSaveLocationsAreRefusedAndNeverWritten)
{
    TemporaryRoot root;
    ORNAudioProcessor p;
    p.setStorageLocation (1);

    for (int bad : { 4, 7, -1, 1000 })
    {
        SCOPED_TRACE (bad);
        p.setStorageLocation (bad);
        EXPECT_EQ (p.getStorageLocation(), 1);
        EXPECT_EQ (ORNAudioProcessor::getStorageLocationName (bad), "Local");
    }

    ASSERT_TRUE (p.saveSystemSettings());
    EXPECT_TRUE (settingsFile().loadFileAsString().contains ("<PresetSaveLocation>iCloud</PresetSaveLocation>"));
}

TEST (SystemSettings, ACloudLocationWithoutProviderReportsIt)
{
    TemporaryRoot root;
    ORNAudioProcessor p;
    ASSERT_NE (p.getCloudManager(), nullptr);

    p.setStorageLocation (2);
    EXPECT_EQ (p.getCloudManager()->getStatus().statusText, "Error: Provider not found");
}

TEST (SystemSettings, OldDataFolderIsMovedWhenAnInstanceStarts)
{
    TemporaryRoot root;
    const auto old = OrnDataFolder::getLegacyFolder();
    ASSERT_TRUE (old.createDirectory());
    ASSERT_TRUE (old.getChildFile ("SystemSettings.xml").replaceWithText ("<OrnSettings><PresetSaveLocation>iCloud</PresetSaveLocation></OrnSettings>"));

    ORNAudioProcessor p;
    EXPECT_FALSE (old.exists());
    EXPECT_TRUE (settingsFile().existsAsFile());
    // The moved file is the one that is read.
    EXPECT_EQ (p.getStorageLocation(), 1);
}

TEST (SystemSettings, VersionTextNamesTheWrapper)
{
    ORNAudioProcessor p;
    EXPECT_EQ (p.getVersionText(), "VER. 1.0.39 Undefined");
}

TEST (SystemSettings, ADamagedFileIsSetAsideAndTheDefaultsStand)
{
    // Each once crashed or hung the framework's reader inside the processor's constructor.
    const std::string cases[] = {
        "<?xml version=\"1.0\"?>\n<OrnSettings><?x?><IcloudSyncEnabled>1</IcloudSyncEnabled></OrnSettings>",
        "<OrnSettings><IcloudSyncEnabled>1</IcloudSyncEnabled></OrnSettings>\xCC",
        "<OrnSettings><PresetSaveLocation>iCloud\xF0</PresetSaveLocation></OrnSettings>",
    };

    for (const auto& bytes : cases)
    {
        SCOPED_TRACE (bytes);
        TemporaryRoot root;
        ASSERT_TRUE (settingsFile().replaceWithData (bytes.data(), bytes.size()));

        {
            ORNAudioProcessor p;
            EXPECT_FALSE (p.isIcloudSyncEnabled());
            EXPECT_EQ (p.getStorageLocation(), 0);

            const auto setAside = settingsFile().getSiblingFile ("SystemSettings.xml.damaged");
            EXPECT_FALSE (settingsFile().exists());
            juce::MemoryBlock kept;
            ASSERT_TRUE (setAside.loadFileAsData (kept));
            EXPECT_EQ (std::string ((const char*) kept.getData(), kept.getSize()), bytes);

            p.setIcloudSyncEnabled (true);
            ASSERT_TRUE (p.saveSystemSettings());
        }

        ORNAudioProcessor q;
        EXPECT_TRUE (q.isIcloudSyncEnabled());
    }
}
