/*
 * Drives the panel from the outside and checks two sides: what it shows in rows, labels and
 * overlays, and which command lines reached the runner. A typical test builds a WiFiRig, selects a
 * network by name, presses connect and runs the message loop until the attempt ends. Clicks arrive
 * as messages, so their effect can be checked only after the loop has run. The rig's answers are
 * read at the time of each command, which lets a test change the network list between two
 * refreshes.
 */
#include <gtest/gtest.h>

#include "FakeCommandRunner.h"
#include "MessageLoop.h"
#include "bxjuce/wifi/BxWiFiSelector.h"
#include "bxjuce/wifi/ConnectingOverlay.h"
#include "bxjuce/wifi/PasswordInputOverlay.h"

using bxjuce::BxWiFiSelector;
using Answer = FakeCommandRunner::Answer;

namespace
{
/** A selector over a fake nmcli whose network list the test sets. */
struct WiFiRig
{
    explicit WiFiRig (const char* initialList = "Home:72:WPA2:no\nCafe:40:--:no\nOffice:95:WPA2:no")
        : list (juce::String::fromUTF8 (initialList))
    {
        // The callback captures this and reads the rig's fields at each call, so assigning list or
        // connectAnswer later changes the next answer. It also ties the callback to the rig's
        // lifetime, which is why the destructor drops the selector first.
        runner->answer = [this] (const juce::StringArray& args)
        {
            if (FakeCommandRunner::isList (args))
                return listAnswer ? listAnswer() : Answer { true, list };
            if (FakeCommandRunner::isConnect (args))
                return connectAnswer;
            // The rescan ends up here, and this default answer has to count as success, or the
            // refresh would stop before it lists.
            return Answer {};
        };

        selector = std::make_unique<BxWiFiSelector> (runner);
        selector->workerTiming = { 0, 50, 2000, 50 };
        selector->setSize (400, 300);
        // The panel lists the networks by itself shortly after it opens.
        EXPECT_TRUE (messageloop::runUntil ([this] { return runner->commands().size() >= 2; }, 2000));
    }

    ~WiFiRig()
    {
        selector.reset();
        // Let a worker that still runs finish before the runner goes.
        juce::Thread::sleep (20);
        messageloop::deliverPending();
    }

    // Gives the first row with this name, or -1 when it is not listed. Rows are in the panel's
    // sorted order, not in the order of the list text.
    int rowOf (const juce::String& ssid) const
    {
        const auto& n = selector->getNetworks();
        for (size_t i = 0; i < n.size(); ++i)
            if (n[i].ssid == ssid)
                return (int) i;
        return -1;
    }

    // The row is looked up anew on each call, since a refresh may have moved the network.
    void select (const juce::String& ssid) { selector->getListBox().selectRow (rowOf (ssid)); }

    // triggerClick only posts the click; without the delivery the overlay would not exist yet when
    // the caller looks for it.
    void pressConnect()
    {
        selector->getConnectButton().triggerClick();
        messageloop::deliverPending();
    }

    // Idle means the attempt is over, not that it worked: after a failure this also returns true,
    // with the failed overlay still open.
    bool waitUntilIdle() { return messageloop::runUntil ([&] { return ! selector->isConnecting(); }, 5000); }

    // Returns the first connect command recorded so far. If there is none, the result has empty
    // arguments, which callers use as the sign that nothing was sent.
    FakeCommandRunner::Started connectCommand()
    {
        for (const auto& c : runner->commands())
            if (FakeCommandRunner::isConnect (c.arguments))
                return c;
        return {};
    }

    juce::String status() { return selector->getStatusLabel().getText(); }

    std::shared_ptr<FakeCommandRunner> runner = std::make_shared<FakeCommandRunner>();
    juce::String list;
    std::function<Answer()> listAnswer;
    Answer connectAnswer;
    std::unique_ptr<BxWiFiSelector> selector;
};
} // namespace

TEST (WiFiSelector, RefreshListsSortsAndReports)
{
    // Four lines but three networks, because the one with an empty name is dropped. Home leads as
    // the active one, although Cafe comes first by name.
    WiFiRig rig ("Home:72:WPA2:yes\nCafe:40::no\n:50:WPA2:no\nOffice:80:WPA2:no");
    ASSERT_EQ (rig.selector->getNetworks().size(), 3u);
    EXPECT_EQ (rig.selector->getNetworks()[0].ssid, "Home");
    EXPECT_EQ (rig.selector->getNetworks()[1].ssid, "Cafe");
    EXPECT_EQ (rig.status(), "3 networks found");
    EXPECT_EQ (rig.selector->getListBox().getListBoxModel()->getNumRows(), 3);

    const auto commands = rig.runner->commands();
    ASSERT_EQ (commands.size(), 2u);
    EXPECT_EQ (commands[0].arguments, juce::StringArray ({ "sudo", "nmcli", "device", "wifi", "rescan" }));
    EXPECT_EQ (commands[1].arguments, juce::StringArray ({ "sudo", "nmcli", "-t", "-f", "SSID,SIGNAL,SECURITY,ACTIVE", "device", "wifi", "list" }));
    // Listing networks selects none of them, and without a selection there is nothing to connect
    // to.
    EXPECT_FALSE (rig.selector->getConnectButton().isEnabled());

    struct Case { std::function<Answer (const juce::StringArray&)> answer; const char* status; };
    const Case failures[] = {
        { [] (const juce::StringArray& a) { return Answer { ! a.contains ("rescan") }; }, "Failed to rescan WiFi" },
        { [] (const juce::StringArray& a) { return Answer { ! FakeCommandRunner::isList (a) }; }, "Failed to list WiFi networks" },
        { [] (const juce::StringArray&) { return Answer { true, "  \n " }; }, "No networks found" },
    };

    // None of these answers may clear the panel: a failed rescan, a failed list and blank output
    // each change the status and leave the three earlier networks in place.
    for (const auto& f : failures)
    {
        SCOPED_TRACE (f.status);
        rig.runner->answer = f.answer;
        rig.selector->refreshNetworks();
        EXPECT_EQ (rig.status(), f.status);
        EXPECT_EQ (rig.selector->getNetworks().size(), 3u);
    }

    // Unlike blank output, this text counts as a list. Its first line has no name and its second
    // too few fields, so the refresh succeeds with zero entries and does replace the old ones.
    rig.runner->answer = [] (const juce::StringArray&) { return Answer { true, ":1:--:no\nbad line" }; };
    rig.selector->refreshNetworks();
    EXPECT_EQ (rig.status(), "0 networks found");
    EXPECT_TRUE (rig.selector->getNetworks().empty());
}

TEST (WiFiSelector, SelectionFollowsTheNetworkAcrossRefreshes)
{
    WiFiRig rig;
    rig.select ("Home");
    EXPECT_EQ (rig.selector->getSelectedRow(), rig.rowOf ("Home"));
    EXPECT_TRUE (rig.selector->getConnectButton().isEnabled());

    // Home was row 1, between Cafe and Office. Now Aardvark and Beta sort before it, so the
    // selection has to move to row 2 to stay on the same network.
    rig.list = "Office:95:WPA2:no\nAardvark:10:--:no\nBeta:10:--:no\nHome:72:WPA2:no";
    rig.selector->refreshNetworks();
    EXPECT_EQ (rig.selector->getSelectedRow(), 2);
    EXPECT_EQ (rig.selector->getNetworks()[2].ssid, "Home");

    // The selected network is gone. Keeping the old row number would point at another network or
    // past the end, so the row becomes -1.
    rig.list = "Office:95:WPA2:no";
    rig.selector->refreshNetworks();
    EXPECT_EQ (rig.selector->getSelectedRow(), -1);
    EXPECT_FALSE (rig.selector->getConnectButton().isEnabled());

    // Home comes back and is selected again without a click, so its name must outlast a refresh in
    // which it was missing.
    rig.list = "Home:72:WPA2:no\nOffice:95:WPA2:no";
    rig.selector->refreshNetworks();
    EXPECT_EQ (rig.selector->getSelectedRow(), 0);
    EXPECT_TRUE (rig.selector->getConnectButton().isEnabled());
}

TEST (WiFiSelector, RowsShowNameLockAndBars)
{
    WiFiRig rig ("Home:72:WPA2:yes\nCafe:40:--:no");
    // The two rows one above the other, each painted into its own 300 x 24 picture.
    juce::Image image (juce::Image::ARGB, 300, 48, true);
    for (int row = 0; row < 2; ++row)
    {
        juce::Image one (juce::Image::ARGB, 300, 24, true);
        {
            juce::Graphics g (one);
            // Row 1 is painted as selected and row 0 is not, so one picture covers both
            // backgrounds.
            rig.selector->paintListBoxItem (row, g, 300, 24, row == 1);
        }
        juce::Graphics (image).drawImageAt (one, 0, row * 24);
    }

    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff404040));
    // y 26 is 2 pixels into the second row. The picture starts out transparent, so the translucent
    // selection colour keeps its own alpha. The colour channels get a tolerance of 2 because
    // premultiplied storage rounds them.
    const auto selected = image.getPixelAt (2, 26);
    EXPECT_EQ (selected.getAlpha(), 0xcc);
    EXPECT_NEAR (selected.getRed(), 0xad, 2);
    EXPECT_NEAR (selected.getGreen(), 0xd8, 2);
    EXPECT_NEAR (selected.getBlue(), 0xe6, 2);

    // Counts matching pixels in an area whose right and bottom edges are excluded. Glyph shapes
    // vary with the font, so the text checks ask for a minimum number of pixels instead of exact
    // positions.
    const auto count = [&] (juce::Rectangle<int> area, std::function<bool (juce::Colour)> test)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += test (image.getPixelAt (x, y)) ? 1 : 0;
        return n;
    };

    // "Home (Connected)" in light green; the open network has no lock mark.
    EXPECT_GT (count ({ 8, 0, 212, 24 }, [] (juce::Colour c) { return c.getGreen() > 200 && c.getRed() < 180 && c.getBlue() < 180; }), 20);
    EXPECT_GT (count ({ 48, 0, 50, 24 }, [] (juce::Colour c) { return c.getGreen() > 200 && c.getRed() < 180; }), 5);
    const auto orange = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 100 && c.getGreen() < 200 && c.getBlue() < 80; };
    EXPECT_GT (count ({ 230, 0, 15, 24 }, orange), 3);
    EXPECT_EQ (count ({ 230, 24, 15, 24 }, orange), 0);

    // Two bars lit for 72, one for 40.
    EXPECT_EQ (image.getPixelAt (250, 15), juce::Colour (0xffffffff));
    EXPECT_EQ (image.getPixelAt (255, 15), juce::Colour (0xff000000));
    EXPECT_EQ (image.getPixelAt (250, 24 + 15), juce::Colour (0xff000000));
    EXPECT_EQ (image.getPixelAt (245, 24 + 15), juce::Colour (0xffffffff));
}

TEST (WiFiSelector, Layout)
{
    WiFiRig rig;
    auto& s = *rig.selector;
    // All numbers follow from the rig's 400 x 300 size. The list has margins of 16, so it is 400 -
    // 32 = 368 wide, and the connect button is centred, with 124 on each side of its 152.
    EXPECT_EQ (s.getListBox().getBounds(), juce::Rectangle<int> (16, 40, 368, 180));
    EXPECT_EQ (s.getStatusLabel().getBounds(), juce::Rectangle<int> (16, 268, 368, 24));
    EXPECT_EQ (s.getConnectButton().getBounds(), juce::Rectangle<int> (124, 236, 152, 24));
    EXPECT_EQ (s.getCloseButton().getBounds(), juce::Rectangle<int> (360, 8, 24, 24));
    EXPECT_EQ (s.getTitleLabel().getBounds(), juce::Rectangle<int> (24, 8, 326, 24));
    EXPECT_EQ (s.getTitleLabel().getText(), "Wi-Fi Connection");
    EXPECT_EQ (s.getListBox().getName(), "WiFiListBox");

    rig.select ("Home");
    rig.pressConnect();
    auto* password = s.getPasswordOverlay();
    ASSERT_NE (password, nullptr);
    EXPECT_EQ (password->getBounds(), s.getLocalBounds());
    EXPECT_EQ (password->getTitleLabel().getBounds(), juce::Rectangle<int> (16, 16, 368, 32));
    EXPECT_EQ (password->getSsidLabel().getBounds(), juce::Rectangle<int> (16, 56, 368, 24));
    EXPECT_EQ (password->getPasswordLabel().getBounds(), juce::Rectangle<int> (16, 88, 368, 24));
    EXPECT_EQ (password->getPasswordInput().getBounds(), juce::Rectangle<int> (16, 120, 368, 24));
    // The two buttons form a centred pair: 64 to 192 and 208 to 336, with a gap of 16 between them
    // and 64 left on either side.
    EXPECT_EQ (password->getConnectButton().getBounds(), juce::Rectangle<int> (208, 160, 128, 24));
    EXPECT_EQ (password->getCancelButton().getBounds(), juce::Rectangle<int> (64, 160, 128, 24));
    EXPECT_EQ (password->getSsidLabel().getText(), "SSID: Home");
    EXPECT_EQ (password->getPasswordInput().getPasswordCharacter(), bxjuce::PasswordInputOverlay::passwordCharacter);

    // Cancelling here must leave no trace: the overlay goes, no attempt starts and no connect
    // command is recorded.
    password->getCancelButton().triggerClick();
    messageloop::deliverPending();
    EXPECT_EQ (s.getPasswordOverlay(), nullptr);
    EXPECT_FALSE (s.isConnecting());
    EXPECT_TRUE (rig.connectCommand().arguments.isEmpty());
}

TEST (WiFiSelector, OpenNetworkConnectsAtOnceWithoutPassword)
{
    WiFiRig rig;
    rig.connectAnswer = { true, "Device 'wlan0' successfully activated", 0 };
    rig.select ("Cafe");
    rig.pressConnect();
    EXPECT_EQ (rig.selector->getPasswordOverlay(), nullptr);
    ASSERT_NE (rig.selector->getConnectingOverlay(), nullptr);
    EXPECT_EQ (rig.selector->getConnectingOverlay()->getStatusLabel().getText(), "Connecting to: Cafe");
    EXPECT_FALSE (rig.selector->getConnectButton().isEnabled());

    // Set while the attempt is under way. The test never calls refreshNetworks, so the new active
    // flag can show up only if the panel lists again by itself after a successful connect.
    rig.list = "Cafe:40:--:yes\nHome:72:WPA2:no";
    ASSERT_TRUE (rig.waitUntilIdle());
    EXPECT_EQ (rig.selector->getConnectingOverlay(), nullptr);
    EXPECT_EQ (rig.selector->getNetworks()[0].ssid, "Cafe");
    EXPECT_TRUE (rig.selector->getNetworks()[0].active);
    EXPECT_EQ (rig.status(), "2 networks found");

    const auto connect = rig.connectCommand();
    // An open network gets neither --ask nor any input, since there is no password to pass on.
    EXPECT_EQ (connect.arguments, juce::StringArray ({ "sudo", "nmcli", "device", "wifi", "connect", "Cafe" }));
    EXPECT_TRUE (connect.input.isEmpty());
    EXPECT_TRUE (rig.runner->anyStartedWith ("preconfigured"));
    EXPECT_TRUE (rig.runner->anyStartedWith ("--active"));
}

TEST (WiFiSelector, PasswordTravelsOnStandardInputOnly)
{
    // Both strings hold characters that a shell or the terse format would treat specially. The
    // name has to arrive as one unchanged argument, the password unchanged on standard input.
    const juce::String password = juce::String::fromUTF8 ("s3cr:et pass\\word \xc3\xa9");
    const juce::String name = juce::String::fromUTF8 ("My Caf\xc3\xa9: 5G \"x\" ; rm -rf");

    for (const bool byReturnKey : { false, true })
    {
        SCOPED_TRACE (byReturnKey ? "Return" : "Connect");
        // The list text carries the colon of the name as \: while name above holds the plain form.
        // If the escape were not undone, rowOf would return -1 and the check on the selected row
        // would stop the test.
        WiFiRig rig ("My Caf\xc3\xa9\\: 5G \"x\" ; rm -rf:80:WPA2:no\nHome:72:WPA2:no");
        rig.select (name);
        ASSERT_GE (rig.selector->getSelectedRow(), 0);
        rig.pressConnect();

        auto* overlay = rig.selector->getPasswordOverlay();
        ASSERT_NE (overlay, nullptr);
        overlay->getPasswordInput().setText (password);

        if (byReturnKey)
        {
            // Typed on a real window, as a user would.
            rig.selector->addToDesktop (0);
            rig.selector->setVisible (true);
            overlay->focusPasswordInput();
            // Focus can arrive late from the window system, and a key press goes to the component
            // that has it, so Return must wait until the input is focused.
            ASSERT_TRUE (messageloop::runUntil ([&] { return overlay->getPasswordInput().hasKeyboardFocus (false); }, 2000));
            ASSERT_TRUE (rig.selector->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey)));
        }
        else
            overlay->getConnectButton().triggerClick();

        messageloop::deliverPending();
        EXPECT_EQ (rig.selector->getPasswordOverlay(), nullptr);
        ASSERT_TRUE (rig.waitUntilIdle());

        const auto connect = rig.connectCommand();
        juce::StringArray expected { "sudo", "nmcli", "--ask", "device", "wifi", "connect" };
        expected.add (name);
        EXPECT_EQ (connect.arguments, expected);
        // The line break ends the answer to the prompt that --ask brings up.
        EXPECT_EQ (connect.input, password + "\n");

        // Looks through the whole record, not just the connect command. The bare word "password"
        // is refused as well, because nmcli takes a password argument after it.
        for (const auto& command : rig.runner->commands())
            for (const auto& argument : command.arguments)
                EXPECT_FALSE (argument.contains (password) || argument == "password") << argument;
    }
}

TEST (WiFiSelector, PasswordConnectWithoutSelectionKeepsTheOverlay)
{
    WiFiRig rig;
    rig.select ("Home");
    rig.pressConnect();
    ASSERT_NE (rig.selector->getPasswordOverlay(), nullptr);

    // Home vanishes while its password is being asked for. The refresh leaves no selection, so
    // pressing connect has no target: the overlay stays and no attempt starts.
    rig.list = "Cafe:40:--:no";
    rig.selector->refreshNetworks();
    rig.selector->getPasswordOverlay()->getConnectButton().triggerClick();
    messageloop::deliverPending();
    EXPECT_NE (rig.selector->getPasswordOverlay(), nullptr);
    EXPECT_FALSE (rig.selector->isConnecting());
}

TEST (WiFiSelector, FailureShowsTheFailedOverlayUntilOk)
{
    WiFiRig rig;
    // The first field is true, as in the successful answer, so the failure has to be recognised
    // from the error text or the 4 after it.
    rig.connectAnswer = { true, "Error: Connection activation failed: (7) Secrets were required.", 4 };
    rig.select ("Cafe");
    rig.pressConnect();
    ASSERT_TRUE (rig.waitUntilIdle());

    auto* overlay = rig.selector->getConnectingOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_TRUE (overlay->hasFailed());
    EXPECT_EQ (overlay->getStatusLabel().getText(), "Connection Failed");
    EXPECT_EQ (overlay->getCancelButton().getButtonText(), "OK");
    EXPECT_NE (rig.status(), "Connection cancelled");

    // The same button that cancels a running attempt now only dismisses the message. Cafe is still
    // selected, so connecting is possible again afterwards.
    overlay->getCancelButton().triggerClick();
    messageloop::deliverPending();
    EXPECT_EQ (rig.selector->getConnectingOverlay(), nullptr);
    EXPECT_TRUE (rig.selector->getConnectButton().isEnabled());
}

TEST (WiFiSelector, CancelKillsTheAttemptAndNothingReportsLater)
{
    WiFiRig rig;
    // With the last field true the attempt stays open until it is killed, which gives the test
    // time to cancel it.
    rig.connectAnswer = { true, "", 0, true };
    rig.select ("Cafe");
    rig.pressConnect();
    // The connect command must have started before the cancel; otherwise there would be no command
    // to kill and the check below would prove nothing.
    ASSERT_TRUE (messageloop::runUntil ([&] { return rig.connectCommand().arguments.size() > 0; }, 2000));

    // The timer does not refresh and clicks on rows change nothing while connecting.
    rig.select ("Home");
    EXPECT_EQ (rig.selector->getSelectedRow(), rig.rowOf ("Cafe"));

    rig.selector->getConnectingOverlay()->getCancelButton().triggerClick();
    messageloop::deliverPending();
    EXPECT_TRUE (rig.runner->lastCommandKilled());
    EXPECT_FALSE (rig.selector->isConnecting());
    EXPECT_EQ (rig.selector->getConnectingOverlay(), nullptr);
    EXPECT_EQ (rig.status(), "Connection cancelled");
    EXPECT_TRUE (rig.selector->getConnectButton().isEnabled());

    // The condition is never true, so this simply runs the message loop for 200 ms. A late result
    // from the killed attempt would arrive here and change the status or bring the overlay back.
    messageloop::runUntil ([] { return false; }, 200);
    EXPECT_EQ (rig.status(), "Connection cancelled");
    EXPECT_EQ (rig.selector->getConnectingOverlay(), nullptr);
}

TEST (WiFiSelector, ClosingThePanelDuringAnAttemptIsSafe)
{
    WiFiRig rig;
    rig.connectAnswer = { true, "", 0, true };
    rig.select ("Cafe");
    rig.pressConnect();
    ASSERT_TRUE (messageloop::runUntil ([&] { return rig.connectCommand().arguments.size() > 0; }, 2000));
    // No cancel comes first: deleting the panel must itself stop the running command.
    rig.selector.reset();
    EXPECT_TRUE (rig.runner->lastCommandKilled());
    // Gives messages posted by the ended attempt a chance to run while the panel no longer exists.
    messageloop::runUntil ([] { return false; }, 100);
}

TEST (WiFiSelector, CloseButton)
{
    {
        WiFiRig rig;
        int closes = 0;
        // With onClose set, the panel only reports the click and leaves its own lifetime to the
        // owner, here the rig.
        rig.selector->onClose = [&] { ++closes; };
        rig.selector->getCloseButton().triggerClick();
        messageloop::deliverPending();
        EXPECT_EQ (closes, 1);
    }
    {
        auto runner = std::make_shared<FakeCommandRunner>();
        juce::Component parent;
        // Without onClose the panel takes itself out of its parent and deletes itself. It must
        // therefore be created with new and have no owning pointer, which would delete it a second
        // time; the SafePointer turns null when it goes.
        juce::Component::SafePointer<BxWiFiSelector> selector (new BxWiFiSelector (runner));
        parent.addAndMakeVisible (selector.getComponent());
        selector->getCloseButton().triggerClick();
        messageloop::deliverPending();
        EXPECT_EQ (selector.getComponent(), nullptr);
        EXPECT_EQ (parent.getNumChildComponents(), 0);
    }
}

TEST (WiFiSelector, SpinnerFrames)
{
    WiFiRig rig;
    bxjuce::ConnectingOverlay overlay (*rig.selector);
    EXPECT_EQ (overlay.getStatusLabel().getText(), "Connecting...");
    // Ticks are called by hand, so no frame depends on real time.
    overlay.timerCallback();
    EXPECT_EQ (overlay.getStatusLabel().getText(), "Connecting... /");

    overlay.setNetwork ({ "Home", 72, false, true });
    EXPECT_EQ (overlay.getStatusLabel().getText(), "Connecting to: Home");
    EXPECT_EQ (overlay.getTimerInterval(), 500);
    for (const auto* frame : { "-", "\\", "|", "/" })
    {
        overlay.timerCallback();
        EXPECT_EQ (overlay.getStatusLabel().getText(), juce::String ("Connecting to: Home ") + frame);
    }

    overlay.showFailure();
    // A tick that comes after the failure must not put a spinner frame back over the message.
    overlay.timerCallback();
    EXPECT_EQ (overlay.getStatusLabel().getText(), "Connection Failed");
    EXPECT_FALSE (overlay.isTimerRunning());

    // Setting the size runs the layout. The button is 128 wide and centred: (400 - 128) / 2 = 136.
    overlay.setSize (400, 300);
    EXPECT_EQ (overlay.getStatusLabel().getBounds(), juce::Rectangle<int> (16, 16, 368, 32));
    EXPECT_EQ (overlay.getCancelButton().getBounds(), juce::Rectangle<int> (136, 160, 128, 24));
}
