#include <gtest/gtest.h>

#include "OrnInterruptedSaves.h"
#include "TemporaryRoot.h"

namespace
{
    /** The name the framework gives the temporary file of a save of target (a hidden one when
        asked), as a save cut short would leave it. */
    juce::String temporaryNameFor (const juce::File& target, int options = 0)
    {
        const juce::TemporaryFile temporary (target, options);
        return temporary.getFile().getFileName();
    }

    void writeOld (const juce::File& file, juce::Time when)
    {
        ASSERT_TRUE (file.replaceWithText ("left over"));
        ASSERT_TRUE (file.setLastModificationTime (when));
    }
}

// Saves killed part-way leave their temporary files beside the real ones; the next start removes
// those, and nothing of the user's that merely looks alike.
TEST (InterruptedSaves, OnlyOurOwnLeftoversGo)
{
    TemporaryRoot root;
    const auto folder = OrnDataFolder::get();
    const auto now = juce::Time::getCurrentTime();
    const auto old = now - juce::RelativeTime::minutes (5);
    const juce::StringArray targets { "UserPresets.ork8kbank", "SystemSettings.xml", "SoundFontFavorites.json",
                                      "UserPresets.soundfonts.json", "ORK8810UpdateCheck.settings" };

    struct Case { const char* what; juce::String name; juce::Time written; bool removed; };
    const Case cases[] = {
        { "a bank save", temporaryNameFor (folder.getChildFile ("UserPresets.ork8kbank")), old, true },
        { "a settings save", temporaryNameFor (folder.getChildFile ("SystemSettings.xml")), old, true },
        { "a hidden favourites save", temporaryNameFor (folder.getChildFile ("SoundFontFavorites.json"), juce::TemporaryFile::useHiddenFile), old, true },
        { "an assignments save", temporaryNameFor (folder.getChildFile ("UserPresets.soundfonts.json")), old, true },
        { "an update check save", temporaryNameFor (folder.getChildFile ("ORK8810UpdateCheck.settings")), old, true },
        { "a largest random number", "UserPresets_tempffffffff.ork8kbank", old, true },
        { "a save that may still run", temporaryNameFor (folder.getChildFile ("UserPresets.ork8kbank")), now, false },
        { "the bank itself", "UserPresets.ork8kbank", old, false },
        { "the user's own bank of a like name", "UserPresets_template.ork8kbank", old, false },
        { "another bank's leftover", "MyBank_temp1a2b.ork8kbank", old, false },
        { "a leftover of another kind", "UserPresets_temp1a2b.xml", old, false },
        { "capital letters", "UserPresets_temp1A2B.ork8kbank", old, false },
        { "no number", "UserPresets_temp.ork8kbank", old, false },
        { "a set-aside damaged bank", "UserPresets.ork8kbank.damaged", old, false },
    };

    for (const auto& c : cases)
        writeOld (folder.getChildFile (c.name), c.written);

    // A folder of a leftover's name is the user's: only plain files go.
    const auto likeAFolder = folder.getChildFile ("SystemSettings_temp99.xml");
    ASSERT_TRUE (likeAFolder.createDirectory());

    int expected = 0;
    for (const auto& c : cases)
        expected += c.removed ? 1 : 0;

    EXPECT_EQ (OrnInterruptedSaves::removeLeftovers (folder, targets, now), expected);

    for (const auto& c : cases)
        EXPECT_EQ (folder.getChildFile (c.name).exists(), ! c.removed) << c.what << ": " << c.name;

    EXPECT_TRUE (likeAFolder.isDirectory());
}
