/*
 * Draws text-editor frames as rounded rectangles in the editor's own colours and builds slider
 * text boxes as BxLabel objects, which edit in a separate overlaid editor. The stored keyboard
 * provider is copied into a box when it is created, so a box that already exists keeps the
 * provider it was given.
 */
#include "BxLookAndFeel.h"

#include "BxLabel.h"

namespace bxjuce
{
namespace
{
constexpr float editorCornerSize = 3.0f;
}

void BxLookAndFeel::setKeyboardParentProvider (KeyboardParentProvider provider)
{
    keyboardParentProvider = std::move (provider);
}

void BxLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, editorCornerSize);
}

void BxLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Passing true also counts focus held by a child of the editor; focus changes both the colour
    // and the line thickness.
    const bool focused = editor.hasKeyboardFocus (true);
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId
                                            : juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, editorCornerSize, focused ? 2.0f : 1.0f);
}

juce::Label* BxLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // Handed back as a bare pointer because the slider takes ownership of its text box.
    auto* box = new BxLabel();
    box->setEditable (true, true);
    box->setJustificationType (juce::Justification::centred);
    box->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    box->setColour (juce::Label::backgroundColourId, slider.findColour (juce::Slider::textBoxBackgroundColourId));
    box->setColour (juce::Label::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));

    if (keyboardParentProvider)
        box->setKeyboardParentProvider (keyboardParentProvider);

    return box;
}
}
