#include <gtest/gtest.h>

#include "FileFaults.h"
#include "ORNAudioProcessor.h"
#include "TemporaryRoot.h"
#include "soundfontlib/OrnSoundFontLibrary.h"

#include <optional>

#if JUCE_LINUX
// The player's files that are there but cannot be opened at a start (their permissions; on
// some systems another program holding them): each is left exactly as it was, every save over
// it is refused, the first editor on screen says which and why, and the next start that can
// read it finds everything in it.
TEST (UnreadableFiles, AreToldOnceAndNeverWrittenOver)
{
    struct Case
    {
        const char* name;
        const char* contents;
        const char* title;
    };

    const Case cases[] = {
        { "UserPresets.ork8kbank", nullptr, "User Bank Not Read" },
        { "SystemSettings.xml", "<OrnSettings><PresetSaveLocation>OneDrive</PresetSaveLocation><SeenTutorials>first-run</SeenTutorials></OrnSettings>", "Settings Not Read" },
        { "SoundFontFavorites.json", "{\"version\": 1, \"favorites\": [{\"file\": \"Reed.sf2\", \"preset\": 4}]}", "Favourites Not Read" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryRoot root;
        const auto file = OrnDataFolder::get().getChildFile (c.name);

        if (c.contents != nullptr)
        {
            ASSERT_TRUE (file.replaceWithText (c.contents, false, false, nullptr));
        }
        else
        {
            ORNAudioProcessor writer;
            writer.changeProgramName (5, "KEPT");
            ASSERT_TRUE (writer.getUserBank().save().wasOk());
        }

        juce::MemoryBlock before;
        ASSERT_TRUE (file.loadFileAsData (before));

        {
            std::optional<ORNAudioProcessor> p;
            {
                const filefaults::ScopedUnreadableFile unreadable (file);
                ASSERT_TRUE (unreadable.holds());
                p.emplace();

                // Every save that would replace it is refused while it cannot be read.
                EXPECT_TRUE (p->getUserBank().save().failed() == (juce::String (c.name) == "UserPresets.ork8kbank"));
                EXPECT_EQ (p->saveSystemSettings().wasOk(), juce::String (c.name) != "SystemSettings.xml");
                EXPECT_EQ (p->getSoundFontLibrary()->saveFavourites(), juce::String (c.name) != "SoundFontFavorites.json");
            }

            const auto notice = p->takeStartupNotice();
            ASSERT_TRUE (notice.has_value());
            EXPECT_EQ (notice->title, c.title);
            EXPECT_TRUE (notice->message.contains (c.name)) << notice->message;
            EXPECT_FALSE (p->takeStartupNotice().has_value()) << "told once";

            // A page that closes saves the settings with no one waiting on the answer: the
            // refusal is told once in the editor, however many pages close.
            p->keepSystemSettings();
            p->keepSystemSettings();
            const auto refused = p->takeStartupNotice();
            EXPECT_EQ (refused.has_value(), juce::String (c.name) == "SystemSettings.xml");

            if (refused.has_value())
            {
                EXPECT_EQ (refused->title, "Settings Not Saved");
                EXPECT_TRUE (refused->message.contains ("could not be opened")) << refused->message;
            }

            EXPECT_FALSE (p->takeStartupNotice().has_value());
        }

        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        EXPECT_EQ (after, before);

        // Readable again: the next start has it all.
        ORNAudioProcessor next;
        EXPECT_FALSE (next.takeStartupNotice().has_value());
        EXPECT_EQ (next.getProgramName (5).trim() == "KEPT", c.contents == nullptr);
        EXPECT_EQ (next.getStorageLocation(), juce::String (c.name) == "SystemSettings.xml" ? 3 : 0);
        EXPECT_EQ (next.getSoundFontLibrary()->isFavourite ("Reed.sf2", 4), juce::String (c.name) == "SoundFontFavorites.json");
    }

}
#endif

// A data folder that cannot be made (here a file stands where its parent should be, which stops
// root as well) leaves every save to fail: the first editor on screen says so, once.
TEST (UnreadableFiles, ADataFolderThatCannotBeMadeIsToldOnce)
{
    TemporaryRoot root;
    ASSERT_TRUE (root.get().getChildFile ("BELMORAX").replaceWithText ("in the way"));
    ASSERT_TRUE (OrnDataFolder::create().failed());

    ORNAudioProcessor p;
    const auto notice = p.takeStartupNotice();
    ASSERT_TRUE (notice.has_value());
    EXPECT_EQ (notice->title, "Data Folder Missing");
    EXPECT_TRUE (notice->message.contains (OrnDataFolder::get().getFullPathName())) << notice->message;
    EXPECT_TRUE (notice->message.contains ("\"BELMORAX\" on its way is a file, not a folder")) << notice->message;
    EXPECT_FALSE (p.takeStartupNotice().has_value());
    EXPECT_TRUE (p.getUserBank().save().failed());
}
