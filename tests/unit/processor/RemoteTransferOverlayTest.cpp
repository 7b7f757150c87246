#include <gtest/gtest.h>

#include "Gallery.h"
#include "MessageLoop.h"
#include "OrnRemoteTransferOverlay.h"
#include "ProgramReceiver.h"
#include "ProgramSender.h"
#include "bxjuce/widgets/BxAlertComponent.h"

#include <deque>

namespace
{
using Direction = OrnRemoteTransferFlow::Direction;

/** A remote whose reports the test makes; they are handled when the message loop runs. */
struct ScriptedRemote
{
    OrnRemoteTransferFlow::Remote remote()
    {
        OrnRemoteTransferFlow::Remote r;
        r.start = [this] (Direction d, int, TransferProgressCallback c) { started.push_back (d); callback = std::move (c); };
        r.cancel = [this] (Direction d) { cancelled.push_back (d); };
        return r;
    }

    void report (double progress, bool done, const juce::String& text)
    {
        callback (progress, done, text);
        messageloop::deliverPending();
    }

    std::vector<Direction> started, cancelled;
    TransferProgressCallback callback;
};

bxjuce::BxAlertComponent* findAlert (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* alert = dynamic_cast<bxjuce::BxAlertComponent*> (child))
            return alert;
    return nullptr;
}

/** A screen under the veil, and the page that tells failures. */
struct Screens
{
    Screens()
    {
        screen.setBounds (0, 0, 320, 568);
        page.setBounds (0, 0, 320, 568);
        screen.addAndMakeVisible (underneath);
        underneath.setBounds (20, 20, 100, 30);
    }

    juce::Component screen, page;
    juce::TextButton underneath { "SEND" };
};
} // namespace

TEST (RemoteTransferOverlay, VeilsTheScreenAndShowsTheTransfer)
{
    Screens s;
    ScriptedRemote scripted;
    OrnRemoteTransferOverlay overlay (scripted.remote());

    overlay.start (s.screen, s.page, Direction::send, 1);
    auto* veil = overlay.getVeil();
    ASSERT_NE (veil, nullptr);
    EXPECT_EQ (veil->getParentComponent(), &s.screen);
    EXPECT_EQ (veil->getBounds(), s.screen.getLocalBounds());
    EXPECT_EQ (s.screen.getChildren().getLast(), veil) << "over everything on the screen";
    EXPECT_EQ (scripted.started, std::vector<Direction> { Direction::send });

    scripted.report (0.25, false, "Sending Program 33/128");
    EXPECT_DOUBLE_EQ (veil->getProgress(), 0.25);
    EXPECT_EQ (veil->getStatusText(), "Sending Program 33/128");
    messageloop::runUntil ([] { return false; }, 150);   // the bar catches up on its timer
    gallery::save (s.screen, "transfer", "sending");
}

TEST (RemoteTransferOverlay, AFailureStaysOnScreenASuccessJustCloses)
{
    struct Case { Direction direction; const char* closing; bool alert; };
    const std::vector<Case> cases {
        { Direction::send, ProgramSender::completedText, false },
        { Direction::receive, ProgramReceiver::allReceivedText, false },
        { Direction::send, ProgramSender::refusedText, true },
        { Direction::receive, ProgramReceiver::timedOutText, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.closing);
        Screens s;
        ScriptedRemote scripted;
        OrnRemoteTransferOverlay overlay (scripted.remote());
        overlay.start (s.screen, s.page, c.direction, 1);
        scripted.report (0.5, false, "Received program 64");
        scripted.report (0.5, true, c.closing);

        EXPECT_EQ (overlay.getVeil(), nullptr);
        EXPECT_EQ (s.screen.getNumChildComponents(), 1) << "the veil is gone from the screen";
        auto* alert = findAlert (s.page);
        ASSERT_EQ (alert != nullptr, c.alert);
        if (alert != nullptr)
        {
            EXPECT_EQ (alert->getTitle(), "Error");
            EXPECT_EQ (alert->getMessage(), c.closing);
            if (c.direction == Direction::receive)
                gallery::save (s.page, "transfer", "receive-failed");
            alert->dismiss (1);
        }
    }
}

TEST (RemoteTransferOverlay, CancelStopsTheTransferAndLiftsTheVeil)
{
    for (const auto direction : { Direction::send, Direction::receive })
    {
        Screens s;
        ScriptedRemote scripted;
        OrnRemoteTransferOverlay overlay (scripted.remote());
        overlay.start (s.screen, s.page, direction, 0);

        overlay.getVeil()->getCancelButton().triggerClick();
        messageloop::deliverPending();
        EXPECT_EQ (scripted.cancelled, std::vector<Direction> { direction });
        EXPECT_EQ (overlay.getVeil(), nullptr);
        EXPECT_EQ (s.screen.getNumChildComponents(), 1);

        scripted.report (0.5, true, ProgramSender::timedOutText);
        EXPECT_EQ (findAlert (s.page), nullptr) << "a cancelled transfer tells nothing more";
    }
}

TEST (RemoteTransferOverlay, ANewTransferReplacesTheVeilAndGoesWithTheScreen)
{
    Screens s;
    ScriptedRemote scripted;
    {
        OrnRemoteTransferOverlay overlay (scripted.remote());
        overlay.start (s.screen, s.page, Direction::send, 0);
        overlay.start (s.screen, s.page, Direction::receive, 0);
        EXPECT_EQ (s.screen.getNumChildComponents(), 2) << "one veil";
        scripted.callback (0.5, true, ProgramReceiver::timedOutText);
    }

    messageloop::deliverPending();
    EXPECT_EQ (s.screen.getNumChildComponents(), 1);
    EXPECT_EQ (findAlert (s.page), nullptr) << "nothing is told once the screen is gone";
}
