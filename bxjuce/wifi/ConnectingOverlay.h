#pragma once

#include "BxWiFiSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bxjuce
{

/** Covers the Wi-Fi panel while an attempt runs: an animated status line and Cancel; after a
    failure "Connection Failed" with OK. */
class ConnectingOverlay : public juce::Component,
                          private juce::Button::Listener,
                          public juce::Timer
{
public:
    explicit ConnectingOverlay (BxWiFiSelector& owner);
    ~ConnectingOverlay() override;

    void setNetwork (const BxWiFiSelector::Network& network);
    void showFailure();
    bool hasFailed() const noexcept { return failed; }

    /** One step of the animation. */
    void timerCallback() override;

    juce::Label& getStatusLabel() noexcept { return *statusLabel; }
    juce::TextButton& getCancelButton() noexcept { return *cancelButton; }

    void resized() override;
    void paint (juce::Graphics&) override;

    static constexpr int spinnerPeriodMs = 500;

private:
    void buttonClicked (juce::Button*) override;

    BxWiFiSelector& owner;
    std::unique_ptr<juce::Label> statusLabel;
    std::unique_ptr<juce::TextButton> cancelButton;
    bool failed = false;
    int spinnerIndex = 0;
    juce::String networkName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectingOverlay)
};

} // namespace bxjuce
