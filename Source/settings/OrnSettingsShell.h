#pragma once

#include "OrnSettingsComponentBase.h"

#include <vector>

/** A settings tab shell: close button, title, tab buttons and a 320 x 320 page area in which the
    base shows one page at a time. The shell itself does not follow the engine; its pages do. */
class OrnSettingsShell : public OrnSettingsComponentBase,
                         public juce::Button::Listener
{
public:
    struct Child
    {
        Slot slot;
        const char* text;      ///< button text; null for the title and the page area
        juce::Rectangle<int> bounds;
        bool intoSlot = true;  ///< false: created hidden and never offered (the landscape CLOUD tab)
    };

    OrnSettingsShell (ORNAudioProcessor& processor, const std::vector<Child>& layout, int width, int height);
    ~OrnSettingsShell() override;

    void buttonClicked (juce::Button* b) override { handleButtonClick (b); }
    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    std::vector<std::unique_ptr<juce::Component>> children;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnSettingsShell)
};
