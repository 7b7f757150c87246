#include <gtest/gtest.h>

#include "ORNAudioProcessor.h"
#include "OrnCheckedCopy.h"
#include "TemporaryRoot.h"

// The move of an old data folder onto a disk without room for its SoundFont: the player is told
// what failed and why, in the notice that the first editor on screen shows, and only once; the
// SoundFont stays whole in the old folder, and later instances of the same process do not copy
// it again (the next start does).
TEST (DataFolderMove, AFailedMoveIsToldOnceAndKeepsTheOldFolder)
{
    TemporaryRoot root;
    const auto old = OrnDataFolder::getLegacyFolder();
    const auto big = old.getChildFile ("SoundFonts").getChildFile ("Big.sf2");
    juce::MemoryBlock bytes (300000);
    bytes.fillWith (0x5a);
    ASSERT_TRUE (big.getParentDirectory().createDirectory());
    ASSERT_TRUE (big.replaceWithData (bytes.getData(), bytes.getSize()));

    std::optional<ORNAudioProcessor::StartupNotice> notice;
    {
        OrnCheckedCopy::setOtherDiskRoomForTests (100000);
        ORNAudioProcessor first;
        OrnCheckedCopy::setOtherDiskRoomForTests (-1);
        notice = first.takeStartupNotice();
        EXPECT_FALSE (first.takeStartupNotice().has_value());
    }

    ASSERT_TRUE (notice.has_value());
    EXPECT_EQ (notice->title, "Old Data Folder Not Moved");
    EXPECT_TRUE (notice->message.contains ("Big.sf2")) << notice->message;
    EXPECT_TRUE (notice->message.contains ("not enough space")) << notice->message;
    EXPECT_TRUE (notice->message.contains (old.getFullPathName())) << notice->message;
    EXPECT_EQ (big.getSize(), (juce::int64) bytes.getSize());
    EXPECT_FALSE (OrnDataFolder::get().getChildFile ("SoundFonts").getChildFile ("Big.sf2").exists());

    ORNAudioProcessor second;
    EXPECT_FALSE (second.takeStartupNotice().has_value());
    EXPECT_EQ (big.getSize(), (juce::int64) bytes.getSize());
}
