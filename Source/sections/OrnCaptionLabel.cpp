#include "OrnCaptionLabel.h"

OrnCaptionLabel::OrnCaptionLabel (const juce::String& text, Kind kind)
    : juce::Label ({}, juce::translate (text))
{
    const float height = kind == Kind::title ? 18.0f : kind == Kind::option ? 12.0f : 15.0f;
    setFont (juce::FontOptions (height, juce::Font::plain));

    switch (kind)
    {
        case Kind::caption: setJustificationType (juce::Justification::centred); break;
        case Kind::option:
        case Kind::value:   setJustificationType (juce::Justification::centredLeft); break;
        case Kind::title:   setJustificationType (juce::Justification::topLeft); break;
    }

    setEditable (false, false, false);
    setColour (juce::Label::textColourId, juce::Colours::black);
    setColour (juce::TextEditor::textColourId, juce::Colours::black);
    setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
}
