/*
 * Checks where the data folder lies and how an older folder's contents get into it. Each test
 * creates its TemporaryRoot before calling OrnDataFolder, as both folders are then expected below
 * that root. Calling get() creates the current folder, while asking for the old one creates
 * nothing. The two full-disk tests share the helpers that fill the old folder and check what a
 * failed move left, and differ in how the lack of room is brought about.
 */
#include <gtest/gtest.h>

#include "OrnCheckedCopy.h"
#include "TemporaryRoot.h"
#include "TinyDisk.h"

TEST (DataFolder, LivesUnderTheMakerFolderAndIsCreatedOnDemand)
{
    TemporaryRoot root;
    // The path is built by hand because asking OrnDataFolder::get() would already create the
    // folder and spoil the check that it starts out absent.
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

    ASSERT_TRUE (OrnDataFolder::migrateLegacyFolder().wasOk());

    const auto current = OrnDataFolder::get();
    EXPECT_EQ (current.getChildFile ("UserPresets.ork8kbank").loadFileAsString(), "bank");
    EXPECT_EQ (current.getChildFile ("SoundFonts").getChildFile ("a.sf2").loadFileAsString(), "sf");
    EXPECT_FALSE (old.exists());
}

TEST (DataFolder, EntriesPresentInBothPlacesStayWhereTheyAre)
{
    TemporaryRoot root;
    const auto old = OrnDataFolder::getLegacyFolder();
    // get() is called before the files are written, since it creates the folder that the new bank
    // is put into.
    const auto current = OrnDataFolder::get();
    ASSERT_TRUE (old.createDirectory());
    ASSERT_TRUE (old.getChildFile ("UserPresets.ork8kbank").replaceWithText ("old bank"));
    ASSERT_TRUE (old.getChildFile ("Other.txt").replaceWithText ("other"));
    ASSERT_TRUE (current.getChildFile ("UserPresets.ork8kbank").replaceWithText ("new bank"));

    ASSERT_TRUE (OrnDataFolder::migrateLegacyFolder().wasOk());

    // The clash is settled entry by entry: the bank exists on both sides and neither copy is
    // touched, while Other.txt has no counterpart and moves. The old folder has to survive because
    // it still holds its bank, yet the result counts as success.
    EXPECT_EQ (current.getChildFile ("UserPresets.ork8kbank").loadFileAsString(), "new bank");
    EXPECT_EQ (old.getChildFile ("UserPresets.ork8kbank").loadFileAsString(), "old bank");
    EXPECT_EQ (current.getChildFile ("Other.txt").loadFileAsString(), "other");
    EXPECT_FALSE (old.getChildFile ("Other.txt").exists());
    EXPECT_TRUE (old.isDirectory());
}

TEST (DataFolder, NoOldFolderChangesNothing)
{
    TemporaryRoot root;
    ASSERT_TRUE (OrnDataFolder::migrateLegacyFolder().wasOk());
    EXPECT_FALSE (OrnDataFolder::getLegacyFolder().exists());
    // Looked up through the root, as get() would create the very folder whose absence is checked.
    EXPECT_FALSE (root.get().getChildFile ("BELMORAX").exists());
}

namespace
{
/** An old data folder with a bank and a 300 000-byte SoundFont, the case. */
juce::MemoryBlock fillOldFolder()
{
    juce::MemoryBlock big (300000);

    // Since 7 is odd, the low byte runs through all 256 values before it repeats (3, 10, 17 and so
    // on), so lost or misplaced bytes are likely to show in the later comparison.
    for (size_t i = 0; i < big.getSize(); ++i)
        static_cast<uint8_t*> (big.getData())[i] = (uint8_t) (i * 7u + 3u);

    const auto old = OrnDataFolder::getLegacyFolder();
    EXPECT_TRUE (old.getChildFile ("SoundFonts").createDirectory());
    EXPECT_TRUE (old.getChildFile ("SoundFonts").getChildFile ("Big.sf2").replaceWithData (big.getData(), big.getSize()));
    EXPECT_TRUE (old.getChildFile ("UserPresets.ork8kbank").replaceWithText ("bank"));
    return big;
}

/** The move failed and said why; the SoundFont is whole in the old folder and nothing cut short
    is in the new one; the bank, moved whole, is in the new one only. */
void expectOldFolderKept (const juce::Result& moved, const juce::MemoryBlock& big)
{
    const auto old = OrnDataFolder::getLegacyFolder();
    const auto current = OrnDataFolder::get();
    ASSERT_TRUE (moved.failed());
    EXPECT_TRUE (moved.getErrorMessage().contains ("Big.sf2")) << moved.getErrorMessage();
    EXPECT_TRUE (moved.getErrorMessage().contains ("not enough space")) << moved.getErrorMessage();

    juce::MemoryBlock kept;
    EXPECT_TRUE (old.getChildFile ("SoundFonts").getChildFile ("Big.sf2").loadFileAsData (kept));
    EXPECT_TRUE (kept == big);
    // Files and folders both count, so a leftover temporary file would be found too; the count is
    // also 0 if SoundFonts was never created here.
    EXPECT_EQ (current.getChildFile ("SoundFonts").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (current.getChildFile ("UserPresets.ork8kbank").loadFileAsString(), "bank");
    EXPECT_FALSE (old.getChildFile ("UserPresets.ork8kbank").exists());
}
} // namespace

// The data folder on a disk of its own that is too small for the old folder's SoundFont: the
// framework's copy took it as 208 896 bytes and then deleted the original.
TEST (DataFolder, AMoveOntoAFullDiskKeepsTheOldFolder)
{
    TemporaryRoot root;
    const auto big = fillOldFolder();
    const TinyDisk disk (root.get().getChildFile ("BELMORAX"), 200);

    if (! disk.isMounted())
        GTEST_SKIP() << disk.whyNot() << " (DataFolder.AMoveOntoAStandInFullDisk shows the same through the seam)";

    expectOldFolderKept (OrnDataFolder::migrateLegacyFolder(), big);
}

// The same on the stand-in disk, which runs where mounting is refused; once there is room, the
// next start moves the rest.
TEST (DataFolder, AMoveOntoAStandInFullDiskKeepsTheOldFolderTillThereIsRoom)
{
    TemporaryRoot root;
    const auto big = fillOldFolder();

    // The room of 204 800 bytes is less than the SoundFont's 300 000 but plenty for the four-byte
    // bank, so one entry fails and the other moves. The setting belongs to no object and would
    // outlast this test, so it is lifted with -1 before the checks; the second migration below
    // needs that room.
    OrnCheckedCopy::setOtherDiskRoomForTests (200 * 1024);
    const auto moved = OrnDataFolder::migrateLegacyFolder();
    OrnCheckedCopy::setOtherDiskRoomForTests (-1);
    expectOldFolderKept (moved, big);

    ASSERT_TRUE (OrnDataFolder::migrateLegacyFolder().wasOk());
    juce::MemoryBlock arrived;
    EXPECT_TRUE (OrnDataFolder::get().getChildFile ("SoundFonts").getChildFile ("Big.sf2").loadFileAsData (arrived));
    EXPECT_TRUE (arrived == big);
    EXPECT_FALSE (OrnDataFolder::getLegacyFolder().exists());
}
