/*
 * Shows the Wi-Fi networks in range and joins the chosen one. A timer rescans on the message
 * thread and rebuilds the list, keeping the selection by name. Joining runs on a separate thread
 * that shares only the reference-counted ConnectState and command runner with the panel, and its
 * result comes back as a posted message. The connecting flag and the attempt number in that state
 * decide whether a result still counts, so a cancel, a newer attempt or a closed panel makes an
 * old one void.
 */
#include "BxWiFiSelector.h"

#include "BxWiFiProcessRunner.h"
#include "ConnectingOverlay.h"
#include "PasswordInputOverlay.h"

namespace bxjuce
{

namespace
{
juce::StringArray nmcli (std::initializer_list<const char*> words)
{
    juce::StringArray arguments { "sudo", "nmcli" };
    for (auto* w : words)
        arguments.add (w);
    return arguments;
}

} // namespace

//==============================================================================
class BxWiFiSelector::ConnectResultMessage : public juce::CallbackMessage
{
public:
    // Created on the worker thread and handled on the message thread. It holds its own share of
    // the state, so the flags can still be read once the panel is gone.
    ConnectResultMessage (juce::Component::SafePointer<BxWiFiSelector> s, std::shared_ptr<ConnectState> st,
                          int attemptNumber, BxWiFiConnectWorker::Result r)
        : selector (std::move (s)), state (std::move (st)), attempt (attemptNumber), result (std::move (r)) {}

    void messageCallback() override
    {
        // A cancel, a newer attempt or a closed panel in the meantime: nobody waits for this.
        if (selector != nullptr && state->connecting && state->attempt == attempt)
            selector->handleConnectResult (result.success, result.text);
    }

private:
    juce::Component::SafePointer<BxWiFiSelector> selector;
    std::shared_ptr<ConnectState> state;
    int attempt;
    BxWiFiConnectWorker::Result result;
};

//==============================================================================
BxWiFiSelector::BxWiFiSelector (std::shared_ptr<BxWiFiCommandRunner> runner)
    : commandRunner (runner != nullptr ? std::move (runner) : std::make_shared<BxWiFiProcessRunner>()),
      state (std::make_shared<ConnectState>()),
      listBox (std::make_unique<juce::ListBox> ("WiFiListBox", static_cast<juce::ListBoxModel*> (this))),
      statusLabel (std::make_unique<juce::Label> (juce::String(), "(status)")),
      connectButton (std::make_unique<juce::TextButton> ("Connect")),
      closeButton (std::make_unique<juce::TextButton> ("X")),
      titleLabel (std::make_unique<juce::Label> (juce::String(), "Wi-Fi Connection"))
{
    for (auto* c : std::initializer_list<juce::Component*> { listBox.get(), statusLabel.get(), connectButton.get(),
                                                             closeButton.get(), titleLabel.get() })
        addAndMakeVisible (c);

    connectButton->addListener (this);
    closeButton->addListener (this);
    // No networks are known yet, so the button starts out disabled.
    updateConnectButton();

    // The first scan waits for the timer, so that building the panel runs no command.
    startTimer (firstRefreshDelayMs);
}

BxWiFiSelector::~BxWiFiSelector()
{
    stopTimer();

    // A worker still joining on behalf of a closed panel is stopped; it finishes without
    // reporting, since nothing is connecting any more.
    state->connecting = false;
    const std::lock_guard<std::mutex> guard (state->lock);

    if (state->connectProcess != nullptr)
        state->connectProcess->kill();
}

//==============================================================================
void BxWiFiSelector::drawSignalBars (juce::Graphics& g, int x, int y, int signal)
{
    // The bars are 2 wide, 5 apart and share a bottom edge at y + 5. With x 100 and y 10 they
    // start at 95, 100 and 105, and the tallest runs from 5 to 15. Level 2 lights the first two in
    // white and leaves the third black.
    const int level = BxWiFiNetworkList::signalLevel (signal);
    const int heights[] = { 4, 7, 10 };

    for (int bar = 1; bar <= 3; ++bar)
    {
        const int h = heights[bar - 1];
        g.setColour (juce::Colour (level >= bar ? 0xffffffff : 0xff000000));
        g.fillRect (x - 5 + (bar - 1) * 5, y + 5 - h, 2, h);
    }
}

//==============================================================================
bool BxWiFiSelector::hasSelectedEntry() const noexcept
{
    // A row of -1 means no selection. The upper bound guards the indexing of networks that follows
    // a true result.
    return selectedRow >= 0 && selectedRow < (int) networks.size();
}

void BxWiFiSelector::refreshNetworks()
{
    // Both commands run on the calling thread, which waits up to 3 seconds for the rescan and up
    // to 5 for the list. The early returns below leave the previous list and selection as they
    // were and change only the status text.
    statusLabel->setText ("Scanning networks...", juce::dontSendNotification);

    auto rescan = commandRunner->start (nmcli ({ "device", "wifi", "rescan" }), {});

    if (rescan == nullptr)
    {
        statusLabel->setText ("Failed to rescan WiFi", juce::dontSendNotification);
        return;
    }

    // Whether the rescan finished is not asked: the list is read either way.
    rescan->waitForProcessToFinish (3000);

    auto list = commandRunner->start (nmcli ({ "-t", "-f", "SSID,SIGNAL,SECURITY,ACTIVE", "device", "wifi", "list" }), {});

    if (list == nullptr)
    {
        statusLabel->setText ("Failed to list WiFi networks", juce::dontSendNotification);
        return;
    }

    list->waitForProcessToFinish (5000);
    const auto output = list->readAllProcessOutput().trim();

    if (output.isEmpty())
    {
        statusLabel->setText ("No networks found", juce::dontSendNotification);
        return;
    }

    // Row numbers lose their meaning with the new list, so the name is remembered. If the network
    // is missing from this scan, selectedSsid stays set and a later scan can select it again.
    if (hasSelectedEntry())
        selectedSsid = networks[(size_t) selectedRow].ssid;

    networks = BxWiFiNetworkList::parse (output);
    selectedRow = -1;
    BxWiFiNetworkList::sort (networks);

    // When several entries share the name, the first one after sorting is taken, which is the
    // active one if there is one.
    if (selectedSsid.isNotEmpty())
        for (size_t i = 0; i < networks.size(); ++i)
            if (networks[i].ssid == selectedSsid)
            {
                selectedRow = (int) i;
                break;
            }

    listBox->updateContent();
    listBox->repaint();
    statusLabel->setText (juce::String ((int) networks.size()) + " networks found", juce::dontSendNotification);
    updateConnectButton();
}

void BxWiFiSelector::timerCallback()
{
    // The first tick comes after the short start delay; from then on the timer runs at the refresh
    // period.
    if (getTimerInterval() != refreshPeriodMs)
        startTimer (refreshPeriodMs);

    // A refresh during an attempt would rescan and replace the list under the selected row.
    if (! state->connecting)
        refreshNetworks();
}

int BxWiFiSelector::getNumRows()
{
    return (int) networks.size();
}

void BxWiFiSelector::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    g.fillAll (juce::Colour (rowIsSelected ? 0xccadd8e6 : (row % 2 == 0 ? 0xff404040 : 0xff383838)));

    // A row outside the list gets only its background.
    if (row < 0 || row >= (int) networks.size())
        return;

    const auto& n = networks[(size_t) row];

    g.setColour (juce::Colour (n.active ? 0xff90ee90 : 0xffffffff));
    g.setFont (juce::FontOptions (12.0f));
    // The columns follow one another: at width 300 the name spans 8 to 228, the "P" mark 230 to
    // 245 and the signal bars 245 to 257.
    g.drawText (n.active ? n.ssid + " (Connected)" : n.ssid, 8, 0, width - 80, height, juce::Justification::centredLeft, true);

    if (n.secured)
    {
        g.setColour (juce::Colour (0xffffa500));
        g.setFont (juce::FontOptions (10.0f));
        g.drawText ("P", width - 70, 0, 15, height, juce::Justification::centred, false);
    }

    drawSignalBars (g, width - 50, height / 2, n.signal);
}

void BxWiFiSelector::selectedRowsChanged (int lastRowSelected)
{
    // A cleared selection is ignored, so the last chosen network stays selected. During an attempt
    // the selection is frozen, since it names the network being joined.
    if (lastRowSelected < 0 || lastRowSelected >= (int) networks.size() || state->connecting)
        return;

    selectedRow = lastRowSelected;
    selectedSsid = networks[(size_t) selectedRow].ssid;
    updateConnectButton();
    listBox->repaint();
}

void BxWiFiSelector::updateConnectButton()
{
    // Depends on the selection and on the connecting flag, so it has to be called again after
    // either of them changes.
    connectButton->setEnabled (hasSelectedEntry() && ! state->connecting);
}

//==============================================================================
void BxWiFiSelector::buttonClicked (juce::Button* button)
{
    if (button == connectButton.get())
    {
        if (! hasSelectedEntry() || state->connecting)
            return;

        const auto network = networks[(size_t) selectedRow];

        if (network.secured)
        {
            if (passwordOverlay == nullptr)
                passwordOverlay = std::make_unique<PasswordInputOverlay> (*this);

            // Made visible and sized before the focus is requested, since a juce::Component can
            // take the keyboard focus only while it is showing.
            addAndMakeVisible (*passwordOverlay);
            passwordOverlay->toFront (false);
            passwordOverlay->setBounds (getLocalBounds());
            passwordOverlay->setNetworkName (network.ssid);
            passwordOverlay->focusPasswordInput();
        }
        else
        {
            // An empty password makes the worker leave out --ask and send no input.
            connectToNetwork (network, {});
        }
    }
    else if (button == closeButton.get())
    {
        // With onClose set, getting rid of the panel is left to the callback. Otherwise the panel
        // deletes itself, so it must have been created with new and have no other owner.
        if (onClose)
        {
            onClose();
        }
        else if (auto* parent = getParentComponent())
        {
            // This runs inside the button's own click: the panel goes once the click is over.
            parent->removeChildComponent (this);
            // If the panel is deleted before this message runs, the pointer is null and the delete
            // does nothing.
            juce::MessageManager::callAsync ([self = juce::Component::SafePointer<BxWiFiSelector> (this)]
                                             { delete self.getComponent(); });
        }
    }
}

void BxWiFiSelector::connectWithPassword (const juce::String& password)
{
    // The timer goes on refreshing while the password is typed, so the chosen network may have
    // dropped out of the list.
    if (! hasSelectedEntry())
        return;

    const auto network = networks[(size_t) selectedRow];
    closePasswordInput();
    connectToNetwork (network, password);
}

void BxWiFiSelector::connectToNetwork (const Network& network, const juce::String& password)
{
    // Both values are set before the thread starts, because the worker compares against them. If
    // attempt 1 is cancelled and attempt 2 begins, connecting is true again, but the first worker
    // sees 2 instead of 1 and gives up.
    state->connecting = true;
    const int attempt = ++state->attempt;
    updateConnectButton();

    if (connectingOverlay == nullptr)
        connectingOverlay = std::make_unique<ConnectingOverlay> (*this);

    addAndMakeVisible (*connectingOverlay);
    connectingOverlay->toFront (false);
    connectingOverlay->setBounds (getLocalBounds());

    if (hasSelectedEntry())
        connectingOverlay->setNetwork (networks[(size_t) selectedRow]);

    // The worker may outlive the panel, so it gets copies and shared pointers instead of using
    // this.
    auto shared = state;
    auto runner = commandRunner;
    const auto timing = workerTiming;
    juce::Component::SafePointer<BxWiFiSelector> self (this);

    juce::Thread::launch ([shared, runner, timing, self, attempt, ssid = network.ssid, password]
    {
        const auto wanted = [&] { return shared->connecting && shared->attempt == attempt; };
        // The slot refers to members of the shared state, which the lambda's own shared pointer
        // keeps alive for the whole run.
        auto result = BxWiFiConnectWorker::run (*runner, { shared->lock, shared->connectProcess }, wanted, ssid, password, timing);

        // Saves a pointless message. The message tests the same conditions again, as a cancel can
        // still come between posting and handling.
        if (wanted())
            (new ConnectResultMessage (self, shared, attempt, std::move (result)))->post();
    });
}

void BxWiFiSelector::handleConnectResult (bool success, const juce::String& text)
{
    // Cleared before anything else, since the refresh and the button update below read it; the
    // button would otherwise stay disabled.
    state->connecting = false;

    if (success)
    {
        closeConnectingOverlay();
        statusLabel->setText (text, juce::dontSendNotification);
        refreshNetworks();
    }
    else if (connectingOverlay != nullptr)
    {
        // On failure the overlay stays open to show it, while the timer may refresh the list again
        // behind it.
        connectingOverlay->showFailure();
    }

    updateConnectButton();
}

void BxWiFiSelector::cancelConnection()
{
    {
        // The lock keeps the worker from swapping or releasing the command during the kill. With
        // no command stored yet, the cleared connecting flag is what tells the worker to stop.
        const std::lock_guard<std::mutex> guard (state->lock);

        if (state->connectProcess != nullptr)
            state->connectProcess->kill();
    }

    // A result the worker posted just before this is handled later on the message thread, finds
    // the flag cleared and is dropped.
    state->connecting = false;
    closeConnectingOverlay();
    updateConnectButton();
    statusLabel->setText ("Connection cancelled", juce::dontSendNotification);
}

void BxWiFiSelector::closePasswordInput()
{
    // Destroying the overlay also takes it out of the panel, as a juce::Component leaves its
    // parent when it is destroyed. The next use creates a fresh one.
    passwordOverlay.reset();
}

void BxWiFiSelector::closeConnectingOverlay()
{
    connectingOverlay.reset();
}

//==============================================================================
void BxWiFiSelector::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
}

void BxWiFiSelector::resized()
{
    const int w = getWidth(), h = getHeight();
    const int left = w / 2 - (w - 32) / 2;

    listBox->setBounds (left, 40, w - 32, h - 120);
    statusLabel->setBounds (left, h - 32, w - 32, 24);
    connectButton->setBounds (w / 2 - 76, h - 64, 152, 24);
    closeButton->setBounds (w - 40, 8, 24, 24);
    titleLabel->setBounds (24, 8, w - 74, 24);

    // The overlay exists only during an attempt or after a failed one, and has to go on covering
    // the whole panel.
    if (connectingOverlay != nullptr)
        connectingOverlay->setBounds (getLocalBounds());
}

} // namespace bxjuce
