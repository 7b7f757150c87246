#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>

/** The standalone program's audio device page: the framework's device selector for the device
    manager the program plays through, filling the page, with a close button "X" above it. It
    stores nothing itself; what the selector changes belongs to the device manager, which the
    standalone holder keeps in its settings file.

    Outside the standalone program (no standalone holder) the page holds only the close button.
    Message thread only. */
class OrnRaspiAudioSettingsLSComponent : public juce::Component,
                                         public juce::Button::Listener
{
public:
    OrnRaspiAudioSettingsLSComponent();
    ~OrnRaspiAudioSettingsLSComponent() override;

    /** Called after the click on "X" has returned; the opener removes and deletes the page. */
    std::function<void()> onClose;

    /** The control that a label containing "buffer" (any case) is attached to, searched depth
        first from root; null when there is none. The device selector attaches its buffer-size
        drop-down to such a label. */
    static juce::Component* findBufferSizeControl (juce::Component* root);
    juce::Component* findBufferSizeControl() const;

    /** The control that a label containing labelText (any case) is attached to, searched depth
        first from root; null when there is none. */
    static juce::Component* findLabelledControl (juce::Component* root, const juce::String& labelText);

    juce::AudioDeviceSelectorComponent* getDeviceSelector() const noexcept { return deviceSelector.get(); }
    juce::Button& getCloseButton() noexcept { return *closeButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    std::unique_ptr<juce::AudioDeviceSelectorComponent> deviceSelector;
    std::unique_ptr<juce::TextButton> closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnRaspiAudioSettingsLSComponent)
};
