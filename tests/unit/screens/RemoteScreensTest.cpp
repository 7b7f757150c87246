/*
 * Runs the screens against a simulated remote device and checks the transfer buttons and the error
 * alerts. The first test connects and disconnects the remote under each kind of screen; the second
 * makes transfers fail, from the main screen and from the settings page. Connection changes and
 * transfers finish on the message loop, so results are awaited with runUntil and a limit. The
 * helpers find buttons by their text and alerts by their type among a component's direct children.
 */
#include <gtest/gtest.h>

#include "RemoteProcessorRig.h"
#include "bxjuce/widgets/BxAlertComponent.h"
#include "editview/OrnMainLargeComponent.h"
#include "screens/OrnMainMobileLSComponent.h"
#include "screens/OrnMainMobilePTComponent.h"
#include "settings/OrnSettingsComponentBase.h"

#include <functional>

namespace
{
// Looks at direct children only and returns the first match, or null, hidden buttons included;
// visibility is for the caller to test.
juce::TextButton* buttonWithText (juce::Component& root, const juce::String& text)
{
    for (auto* c : root.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (c); b != nullptr && b->getButtonText() == text)
            return b;
    return nullptr;
}

// Searches from the front-most child backwards. An alert that is already closing may still be a
// child for a while, so it is passed over and a dismissed alert counts as gone.
bxjuce::BxAlertComponent* openAlert (juce::Component& parent)
{
    for (int i = parent.getNumChildComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<bxjuce::BxAlertComponent*> (parent.getChildComponent (i)))
            if (! alert->isClosing())
                return alert;
    return nullptr;
}

// Pairs a name for the failure trace with a function that builds the screen, so one loop can cover
// unrelated screen classes.
struct Screen { const char* name; std::function<std::unique_ptr<OrnMobileEditorBase> (ORNAudioProcessor&)> open; };

// Returns the screen as its base type, after the messages queued during construction have been
// handled.
template <typename Type>
std::unique_ptr<OrnMobileEditorBase> openScreen (ORNAudioProcessor& processor)
{
    auto screen = std::make_unique<Type> (processor);
    messageloop::deliverPending();
    return screen;
}

const Screen screens[] = {
    { "landscape", openScreen<OrnMainMobileLSComponent> },
    { "portrait", openScreen<OrnMainMobilePTComponent> },
    { "edit view", openScreen<OrnMainLargeComponent> },
};

// Tells whether both buttons are visible. A missing button also gives false, which would satisfy a
// check for hidden buttons, so the EXPECTs report that case on their own.
bool transferButtonsShown (juce::Component& screen)
{
    auto* send = buttonWithText (screen, "SEND");
    auto* receive = buttonWithText (screen, "RECEIVE");
    EXPECT_NE (send, nullptr);
    EXPECT_NE (receive, nullptr);
    return send != nullptr && receive != nullptr && send->isVisible() && receive->isVisible();
}
} // namespace

TEST (RemoteScreens, SendAndReceiveAppearWhileARemoteIsConnected)
{
    for (const auto& s : screens)
    {
        SCOPED_TRACE (s.name);
        // A new rig for each screen, so no connection is carried over from the one before.
        RemoteProcessorRig rig;
        auto before = s.open (rig.processor);
        EXPECT_FALSE (transferButtonsShown (*before));

        ASSERT_TRUE (rig.connect());
        EXPECT_TRUE (messageloop::runUntil ([&] { return transferButtonsShown (*before); }, 2000));
        // A screen opened after the connection was made must show the buttons from the start,
        // without having seen the change itself.
        EXPECT_TRUE (transferButtonsShown (*s.open (rig.processor)));

        rig.processor.setRemoteDevice (RemoteDeviceLink::noDevice);
        EXPECT_TRUE (messageloop::runUntil ([&] { return ! transferButtonsShown (*before); }, 2000));
    }
}

// A failed transfer must not look like one that went well: its error stays on screen until the
// player answers it, from the main screens' SEND / RECEIVE and from the settings' ALL buttons.
TEST (RemoteScreens, ATransferThatFailsShowsItsErrorUntilDismissed)
{
    using Slot = OrnSettingsComponentBase::Slot;

    // One failing transfer: where it is started, its direction, and the exact text the alert must
    // show.
    struct Case
    {
        const char* what;
        bool fromSettings;
        bool send;
        const char* error;
    };
    const Case cases[] = {
        { "SEND refused", false, true, ProgramSender::refusedText },
        { "RECEIVE of a program that cannot be read", false, false, ProgramReceiver::unreadableText },
        { "SEND ALL PROGRAMS refused", true, true, ProgramSender::refusedText },
        { "RECEIVE ALL PROGRAMS of a program that cannot be read", true, false, ProgramReceiver::unreadableText },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RemoteProcessorRig rig;
        ASSERT_TRUE (rig.connect());
        rig.remote.refuseWith = 1;  // and it holds no program that it could dump

        // The desktop's settings page holds the ALL buttons itself.
        auto screen = c.fromSettings ? openScreen<OrnMainLargeComponent> (rig.processor)
                                     : openScreen<OrnMainMobileLSComponent> (rig.processor);
        // The alert belongs to the component that started the transfer: the screen itself, or the
        // settings shell set below.
        juce::Component* alertParent = screen.get();

        if (c.fromSettings)
        {
            // The settings have to be opened first, since their shell and its ALL buttons are
            // looked up right after.
            screen->showSettings (true);
            auto* shell = dynamic_cast<OrnSettingsComponentBase*> (screen->getSettingsComponent());
            ASSERT_NE (shell, nullptr);
            alertParent = shell;
            auto* button = shell->get<juce::Button> (c.send ? Slot::sendAllButton : Slot::receiveAllButton);
            ASSERT_NE (button, nullptr);
            button->triggerClick();
        }
        else
        {
            auto* button = buttonWithText (*screen, c.send ? "SEND" : "RECEIVE");
            ASSERT_NE (button, nullptr);
            button->triggerClick();
        }

        // The refusal comes back through the message loop, so the alert is awaited and not
        // expected at once.
        ASSERT_TRUE (messageloop::runUntil ([&] { return openAlert (*alertParent) != nullptr; }, 5000));
        EXPECT_EQ (openAlert (*alertParent)->getMessage(), c.error);

        // Nothing takes it away but the player.
        messageloop::runUntil ([] { return false; }, 300);
        // Looked up again after the pause, because the earlier alert could have been deleted in
        // the meantime.
        auto* alert = openAlert (*alertParent);
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getMessage(), c.error);

        // Answers the alert as a button press would; after that no open alert may remain on the
        // same parent.
        alert->dismiss (1);
        messageloop::deliverPending();
        EXPECT_EQ (openAlert (*alertParent), nullptr);
    }
}
