#include <gtest/gtest.h>

#include "TemporaryRoot.h"

TEST (DataFolder, LivesUnderTheMakerFolderAndIsCreatedOnDemand)
{
    TemporaryRoot root;
    const auto expected = root.get().getChildFile ("BELMORAX").getChildFile ("ORK8810");
    ASSERT_FALSE (expected.exists());

    EXPECT_EQ (OrnDataFolder::get(), expected);
    EXPECT_TRUE (expected.isDirectory());
}

TEST (DataFolder, AFileInItsPlaceIsReplacedByTheFolder)
{
    TemporaryRoot root;
    const auto path = root.get().getChildFile ("BELMORAX").getChildFile ("ORK8810");
    path.getParentDirectory().createDirectory();
    ASSERT_TRUE (path.replaceWithText ("in the way"));

    EXPECT_EQ (OrnDataFolder::get(), path);
    EXPECT_TRUE (path.isDirectory());
}

TEST (DataFolder, OldFolderMovesIntoTheCurrentOne)
{
    TemporaryRoot root;
    const auto old = OrnDataFolder::getLegacyFolder();
    EXPECT_EQ (old, root.get().getChildFile ("ORK8810"));
    ASSERT_TRUE (old.getChildFile ("SoundFonts").createDirectory());
    ASSERT_TRUE (old.getChildFile ("UserPresets.ork8kbank").replaceWithText ("bank"));
    ASSERT_TRUE (old.getChildFile ("SoundFonts").getChildFile ("a.sf2").replaceWithText ("sf"));

    OrnDataFolder::migrateLegacyFolder();

    const auto current = OrnDataFolder::get();
    EXPECT_EQ (current.getChildFile ("UserPresets.ork8kbank").loadFileAsString(), "bank");
    EXPECT_EQ (current.getChildFile ("SoundFonts").getChildFile ("a.sf2").loadFileAsString(), "sf");
    EXPECT_FALSE (old.exists());
}

TEST (DataFolder, EntriesPresentInBothPlacesStayWhereTheyAre)
{
    TemporaryRoot root;
    const auto old = OrnDataFolder::getLegacyFolder();
    const auto current = OrnDataFolder::get();
    ASSERT_TRUE (old.createDirectory());
    ASSERT_TRUE (old.getChildFile ("UserPresets.ork8kbank").replaceWithText ("old bank"));
    ASSERT_TRUE (old.getChildFile ("Other.txt").replaceWithText ("other"));
    ASSERT_TRUE (current.getChildFile ("UserPresets.ork8kbank").replaceWithText ("new bank"));

    OrnDataFolder::migrateLegacyFolder();

    EXPECT_EQ (current.getChildFile ("UserPresets.ork8kbank").loadFileAsString(), "new bank");
    EXPECT_EQ (old.getChildFile ("UserPresets.ork8kbank").loadFileAsString(), "old bank");
    EXPECT_EQ (current.getChildFile ("Other.txt").loadFileAsString(), "other");
    EXPECT_FALSE (old.getChildFile ("Other.txt").exists());
    EXPECT_TRUE (old.isDirectory());
}

TEST (DataFolder, NoOldFolderChangesNothing)
{
    TemporaryRoot root;
    OrnDataFolder::migrateLegacyFolder();
    EXPECT_FALSE (OrnDataFolder::getLegacyFolder().exists());
    EXPECT_FALSE (root.get().getChildFile ("BELMORAX").exists());
}
