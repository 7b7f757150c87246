#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The overlay that covers the editor while programs travel to or from the hardware remote: a
    status text, a progress bar and a Cancel button over a dark veil. Its creator sizes it to the
    editor, wires Cancel, feeds it from the transfer's progress callback on the message thread,
    and removes it when the transfer is done or cancelled. */
class OrnProgramSendReceiveProgressComponent : public juce::Component
{
public:
    OrnProgramSendReceiveProgressComponent();
    ~OrnProgramSendReceiveProgressComponent() override;

    /** The Cancel button's action, replacing any earlier one. */
    void setOnCancel (std::function<void()> callback);

    /** One report of the transfer (0..1 and its text). */
    void setProgress (double value, const juce::String& text);

    double getProgress() const noexcept { return progress; }
    juce::String getStatusText() const { return statusLabel->getText(); }

    juce::TextButton& getCancelButton() noexcept { return *cancelButton; }
    juce::ProgressBar& getProgressBar() noexcept { return *progressBar; }
    juce::Label& getStatusLabel() noexcept { return *statusLabel; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    double progress = 0.0;
    std::unique_ptr<juce::TextButton> cancelButton;
    std::unique_ptr<juce::ProgressBar> progressBar;
    std::unique_ptr<juce::Label> statusLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnProgramSendReceiveProgressComponent)
};
