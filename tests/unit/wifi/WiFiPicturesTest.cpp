/*
 * Takes one selector through listing, password entry, connecting and failure, and saves a picture
 * at each stage. A scripted FakeCommandRunner answers the commands. The stages build on each
 * other, so their order matters, and pending messages are delivered after each click because
 * triggerClick acts asynchronously.
 */
#include <gtest/gtest.h>

#include "FakeCommandRunner.h"
#include "MessageLoop.h"
#include "tutorial/TutorialTestSupport.h"
#include "bxjuce/wifi/BxWiFiSelector.h"
#include "bxjuce/wifi/ConnectingOverlay.h"
#include "bxjuce/wifi/PasswordInputOverlay.h"

// The panel and its overlays as a user sees them, for the gallery.
TEST (WiFiPictures, Gallery)
{
    auto runner = std::make_shared<FakeCommandRunner>();
    runner->answer = [] (const juce::StringArray& args)
    {
        if (FakeCommandRunner::isList (args))
            return FakeCommandRunner::Answer { true, juce::String::fromUTF8 (
                "Home:72:WPA2:yes\nCaf\xc3\xa9 Lounge:40:--:no\nOffice\\: 5G:95:WPA2 802.1X:no\n"
                "Neighbour with a very long network name that will not fit:18:WPA2:no\nGuest:55::no") };
        if (FakeCommandRunner::isConnect (args))
            return FakeCommandRunner::Answer { true, "", 0, true };
        return FakeCommandRunner::Answer {};
    };

    bxjuce::BxWiFiSelector selector (runner);
    selector.workerTiming = { 0, 10, 5000, 10 };
    selector.setSize (480, 320);
    // The panel fills its list by itself once messages run. Row 4 exists only after all five
    // networks are in.
    ASSERT_TRUE (messageloop::runUntil ([&] { return selector.getNetworks().size() == 5; }, 2000));
    // The secured network with an escaped colon in its name, last in the sorted list.
    selector.getListBox().selectRow (4);
    ASSERT_EQ (selector.getNetworks()[4].ssid, "Office: 5G");
    tutorialtest::saveToGallery (tutorialtest::snapshot (selector, 2.0f), "wifi-selector");

    selector.getConnectButton().triggerClick();
    messageloop::deliverPending();
    ASSERT_NE (selector.getPasswordOverlay(), nullptr);
    selector.getPasswordOverlay()->getPasswordInput().setText ("hunter22");
    tutorialtest::saveToGallery (tutorialtest::snapshot (selector, 2.0f), "wifi-password");

    selector.getPasswordOverlay()->getConnectButton().triggerClick();
    messageloop::deliverPending();
    auto* connecting = selector.getConnectingOverlay();
    ASSERT_NE (connecting, nullptr);
    // Called by hand so that the picture shows a spinner frame without waiting for the timer.
    connecting->timerCallback();
    tutorialtest::saveToGallery (tutorialtest::snapshot (selector, 2.0f), "wifi-connecting");

    // The failure is handed straight to the selector, so the picture does not depend on a command
    // ending.
    selector.handleConnectResult (false, "Connection timeout");
    tutorialtest::saveToGallery (tutorialtest::snapshot (selector, 2.0f), "wifi-failed");
    selector.cancelConnection();
}
