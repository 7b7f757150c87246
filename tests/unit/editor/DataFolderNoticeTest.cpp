/*
 * Follows a failed move of the old data folder from the processor's start to the alert in its
 * editor. The big file and the pretended shortage of room must be there before the processor is
 * constructed, since the move is tried then; the alert is looked for once the editor has been on
 * screen for a while.
 */
#include <gtest/gtest.h>

#include "Gallery.h"
#include "MessageLoop.h"
#include "OrnCheckedCopy.h"
#include "TemporaryRoot.h"
#include "bxjuce/widgets/BxAlertComponent.h"
#include "editor/ORNAudioProcessorEditor.h"
#include "editor/OrnStartupNoticePresenter.h"

namespace
{
bxjuce::BxAlertComponent* alertIn (juce::Component& c)
{
    if (auto* alert = dynamic_cast<bxjuce::BxAlertComponent*> (&c))
        return alert;

    for (auto* child : c.getChildren())
        if (auto* alert = alertIn (*child))
            return alert;

    return nullptr;
}
} // namespace

// The old data folder's move that failed on a full disk reaches the player in the first editor
// on screen, with what failed and why, as the damaged bank's notice does.
TEST (DataFolderNotice, AFailedMoveIsToldInTheFirstEditorOnScreen)
{
    TemporaryRoot root;
    const auto big = OrnDataFolder::getLegacyFolder().getChildFile ("SoundFonts").getChildFile ("Big.sf2");
    juce::MemoryBlock bytes (300000);
    bytes.fillWith (0x5a);
    ASSERT_TRUE (big.getParentDirectory().createDirectory());
    ASSERT_TRUE (big.replaceWithData (bytes.getData(), bytes.getSize()));

    // Room for 100000 bytes cannot take the 300000 of Big.sf2.
    OrnCheckedCopy::setOtherDiskRoomForTests (100000);
    ORNAudioProcessor processor;
    OrnCheckedCopy::setOtherDiskRoomForTests (-1);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    editor->addToDesktop (0);
    editor->setVisible (true);
    // The condition is never true, so the loop runs its full time, three of the presenter's
    // checks.
    messageloop::runUntil ([] { return false; }, 3 * OrnStartupNoticePresenter::checkIntervalMs);

    auto* alert = alertIn (*editor);
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitle(), "Old Data Folder Not Moved");
    EXPECT_TRUE (alert->getMessage().contains ("not enough space")) << alert->getMessage();
    // The failed move must leave the original at its full size.
    EXPECT_EQ (big.getSize(), (juce::int64) bytes.getSize());
    gallery::save (*editor, "notices", "old-data-folder-not-moved");

    editor->removeFromDesktop();
}
