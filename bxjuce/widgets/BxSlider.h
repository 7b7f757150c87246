#pragma once

#include "BxLookAndFeel.h"

namespace bxjuce
{
/** A slider that carries its own BxLookAndFeel, so its text box is a BxLabel (editable, below
    the slider) whose editor comes up over it. Touching the slider body while the text box is
    being edited discards that edit. */
class BxSlider : public juce::Slider
{
public:
    explicit BxSlider (const juce::String& name = {});
    ~BxSlider() override;

    /** Where the text box's editor puts a screen keyboard. Also re-installs the slider's own
        look-and-feel if a caller had replaced it. */
    void setKeyboardParentProvider (KeyboardParentProvider provider);

    BxLookAndFeel& getOwnLookAndFeel() noexcept { return *ownLookAndFeel; }

    /** Opens the text box's own editor (the framework's version would open the in-place one,
        which a BxLabel does not have). */
    void showTextBox();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    void discardTextBoxEdit();

    std::unique_ptr<BxLookAndFeel> ownLookAndFeel;
    KeyboardParentProvider keyboardParentProvider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BxSlider)
};
}
