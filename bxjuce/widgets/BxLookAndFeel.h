#pragma once

#include "BxKeyboardParentProvider.h"

namespace bxjuce
{
/** The widget library's look: the framework's dark scheme with rounded text-editor frames, and
    slider text boxes that edit through a separate editor (BxLabel). */
class BxLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BxLookAndFeel() = default;

    /** Handed on to every slider text box created afterwards. */
    void setKeyboardParentProvider (KeyboardParentProvider provider);
    const KeyboardParentProvider& getKeyboardParentProvider() const noexcept { return keyboardParentProvider; }

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

private:
    KeyboardParentProvider keyboardParentProvider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BxLookAndFeel)
};
}
