#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "PipeGuard.h"
#include "TemporaryRoot.h"
#include "editview/OrnLedStrip.h"
#include "editview/OrnMainLargeComponent.h"

// A named pipe in place of an LED picture: the stored one in the data folder, which every edit
// view reads as it starts (the start would wait in the open for a writer), one chosen with SET
// and one dropped on the strip. None is opened; the view starts with the strip hidden, and the
// chosen and dropped ones say that the file cannot be read.
TEST (LedStripPipe, APipeInPlaceOfAnLedPictureIsNeverOpened)
{
    using View = OrnMainLargeComponent;
    TemporaryRoot root;
    ORNAudioProcessor processor;
    const auto stored = View::ledImageFile (0);
    ASSERT_TRUE (pipeguard::makePipe (stored));

    std::unique_ptr<View> view;
    EXPECT_FALSE (pipeguard::blocksOn (stored, [&] { view = std::make_unique<View> (processor); }));
    messageloop::deliverPending();
    EXPECT_FALSE (view->getLedDisplay (0)->isVisible());

    juce::StringArray alerts;
    view->showLedAlert = [&] (const juce::String& m) { alerts.add (m); };
    const auto picked = root.get().getChildFile ("Picked.png");
    ASSERT_TRUE (pipeguard::makePipe (picked));

    view->chooseLedFile = [&] (std::function<void (const juce::File&)> done) { done (picked); };
    EXPECT_FALSE (pipeguard::blocksOn (picked, [&] { view->chooseLedImage (1); }));

    const auto centre = view->getLedDisplay (0)->getBounds().getCentre();
    EXPECT_FALSE (pipeguard::blocksOn (picked, [&] { view->filesDropped ({ picked.getFullPathName() }, centre.x, centre.y); }));

    juce::StringArray expected;
    expected.add (juce::String::fromUTF8 (OrnLedStrip::chooserUnreadableMessage));
    expected.add (juce::String::fromUTF8 (OrnLedStrip::unreadableMessage));
    EXPECT_EQ (alerts, expected);
    EXPECT_FALSE (view->getLedDisplay (1)->isVisible());
    EXPECT_FALSE (View::ledImageFile (1).existsAsFile());
}
