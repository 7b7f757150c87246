#include <gtest/gtest.h>

#include "OrnCheckedCopy.h"
#include "OrnExportFiles.h"
#include "TemporaryRoot.h"

// A finished export moved to the player's folder on a disk that fills up: the move fails with
// the reason, the older file there stays as it was, and the finished file stays where it was
// written, nothing cut short beside the target.
TEST (ExportFiles, AMoveOntoAFullDiskLeavesBothFilesAsTheyWere)
{
    TemporaryRoot root;
    const auto source = root.get().getChildFile ("temp_1.ork8kbank").getChildFile ("Bank.ork8kbank");
    const auto target = root.get().getChildFile ("chosen").getChildFile ("Bank.ork8kbank");
    ASSERT_TRUE (source.getParentDirectory().createDirectory());
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    juce::MemoryBlock bank (70000);
    bank.fillWith (0x21);
    ASSERT_TRUE (source.replaceWithData (bank.getData(), bank.getSize()));
    ASSERT_TRUE (target.replaceWithText ("the player's older bank"));

    OrnCheckedCopy::setOtherDiskRoomForTests (4096);
    const auto moved = OrnExportFiles::moveOntoTarget (source, target);
    OrnCheckedCopy::setOtherDiskRoomForTests (-1);

    ASSERT_TRUE (moved.failed());
    EXPECT_TRUE (moved.getErrorMessage().contains ("not enough space")) << moved.getErrorMessage();
    EXPECT_EQ (target.loadFileAsString(), "the player's older bank");
    EXPECT_EQ (source.getSize(), (juce::int64) bank.getSize());
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}
