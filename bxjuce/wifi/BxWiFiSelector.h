#pragma once

#include "BxWiFiCommandRunner.h"
#include "BxWiFiConnectWorker.h"
#include "BxWiFiNetworkList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace bxjuce
{

class ConnectingOverlay;
class PasswordInputOverlay;

/** A panel for choosing and joining a wireless network on a small Linux device run by
    NetworkManager: the networks that "nmcli" lists, the active one marked, each with its signal
    and whether it needs a password. Joining runs on a worker thread behind a connecting
    overlay; a secured network asks for its password first.

    Every command runs as "sudo nmcli ..." through the command runner, without a shell. */
class BxWiFiSelector : public juce::Component,
                       private juce::Timer,
                       private juce::ListBoxModel,
                       private juce::Button::Listener
{
public:
    using Network = BxWiFiNetwork;

    /** What a connection attempt shares with its worker. The worker holds it after the
        selector has gone, so it can finish without touching the selector. */
    struct ConnectState
    {
        std::mutex lock;                              // guards connectProcess; never held while waiting
        std::shared_ptr<BxWiFiCommand> connectProcess;
        std::atomic<bool> connecting { false };
        std::atomic<int> attempt { 0 };               // the attempt whose result is wanted
    };

    explicit BxWiFiSelector (std::shared_ptr<BxWiFiCommandRunner> runner = nullptr);
    ~BxWiFiSelector() override;

    void refreshNetworks();
    void connectToNetwork (const Network& network, const juce::String& password);
    void connectWithPassword (const juce::String& password);
    void handleConnectResult (bool success, const juce::String& text);
    void cancelConnection();
    void closePasswordInput();
    void closeConnectingOverlay();
    void updateConnectButton();

    std::function<void()> onClose;

    //==============================================================================
    /** Three bars around x, y, lit by the signal's level. */
    static void drawSignalBars (juce::Graphics& g, int x, int y, int signal);

    //==============================================================================
    const std::vector<Network>& getNetworks() const noexcept { return networks; }
    int getSelectedRow() const noexcept { return selectedRow; }
    bool isConnecting() const noexcept { return state->connecting.load(); }
    juce::ListBox& getListBox() noexcept { return *listBox; }
    juce::Label& getStatusLabel() noexcept { return *statusLabel; }
    juce::TextButton& getConnectButton() noexcept { return *connectButton; }
    juce::TextButton& getCloseButton() noexcept { return *closeButton; }
    juce::Label& getTitleLabel() noexcept { return *titleLabel; }
    PasswordInputOverlay* getPasswordOverlay() const noexcept { return passwordOverlay.get(); }
    ConnectingOverlay* getConnectingOverlay() const noexcept { return connectingOverlay.get(); }

    /** The worker's waits; tests shorten them. */
    BxWiFiConnectWorker::Timing workerTiming;

    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    static constexpr int refreshPeriodMs = 10000;
    static constexpr int firstRefreshDelayMs = 100;

private:
    class ConnectResultMessage;

    void timerCallback() override;
    void buttonClicked (juce::Button*) override;
    bool hasSelectedEntry() const noexcept;

    std::shared_ptr<BxWiFiCommandRunner> commandRunner;
    std::vector<Network> networks;
    int selectedRow = -1;
    juce::String selectedSsid;
    std::shared_ptr<ConnectState> state;
    std::unique_ptr<ConnectingOverlay> connectingOverlay;
    std::unique_ptr<PasswordInputOverlay> passwordOverlay;

    std::unique_ptr<juce::ListBox> listBox;
    std::unique_ptr<juce::Label> statusLabel;
    std::unique_ptr<juce::TextButton> connectButton, closeButton;
    std::unique_ptr<juce::Label> titleLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BxWiFiSelector)
};

} // namespace bxjuce
