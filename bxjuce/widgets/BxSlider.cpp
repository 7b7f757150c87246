/*
 * Gives a juce::Slider a look-and-feel of its own and passes one keyboard parent provider through
 * it to the text box. The provider goes into the look before the look is installed, because
 * installing it builds the box. Mouse input on the slider body first drops an open text edit and
 * then runs the normal slider handling.
 */
#include "BxSlider.h"

#include "BxLabel.h"

namespace bxjuce
{
BxSlider::BxSlider (const juce::String& name)
    : juce::Slider (name),
      ownLookAndFeel (std::make_unique<BxLookAndFeel>())
{
    // Asked at call time, so it works although the slider has no parent yet during construction.
    keyboardParentProvider = [this] { return getParentComponent(); };
    ownLookAndFeel->setKeyboardParentProvider (keyboardParentProvider);
    setLookAndFeel (ownLookAndFeel.get());
    setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 30);
}

BxSlider::~BxSlider()
{
    // The look is a member and dies before the juce::Slider base, so it is detached first.
    setLookAndFeel (nullptr);
    keyboardParentProvider = nullptr;
}

void BxSlider::setKeyboardParentProvider (KeyboardParentProvider provider)
{
    keyboardParentProvider = std::move (provider);
    ownLookAndFeel->setKeyboardParentProvider (keyboardParentProvider);

    // Installing the look again would rebuild the text box, which then takes the new
    // provider by itself; only the existing box needs it handed over.
    if (&getLookAndFeel() != ownLookAndFeel.get())
        setLookAndFeel (ownLookAndFeel.get());

    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<BxLabel*> (child))
            label->setKeyboardParentProvider (keyboardParentProvider);
}

void BxSlider::showTextBox()
{
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<BxLabel*> (child))
            label->beginEditing();
}

void BxSlider::discardTextBoxEdit()
{
    for (auto* child : getChildren())
    {
        if (auto* label = dynamic_cast<BxLabel*> (child); label != nullptr && label->isBeingEdited())
        {
            // False drops the typed text. Returning at once avoids walking on through the live
            // child list after the edit has ended.
            label->endEditing (false);
            return;
        }
    }
}

void BxSlider::mouseDown (const juce::MouseEvent& e)
{
    discardTextBoxEdit();
    juce::Slider::mouseDown (e);
}

void BxSlider::mouseDrag (const juce::MouseEvent& e)
{
    discardTextBoxEdit();
    juce::Slider::mouseDrag (e);
}

void BxSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    discardTextBoxEdit();
    juce::Slider::mouseWheelMove (e, wheel);
}
}
