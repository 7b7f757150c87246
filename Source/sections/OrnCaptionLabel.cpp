/*
 * Builds a plain black, read-only label, translating the text once at construction, so a later
 * language change does not reach a label already made.
 */
#include "OrnCaptionLabel.h"

OrnCaptionLabel::OrnCaptionLabel (const juce::String& text, float height, juce::Justification placement)
    : juce::Label ({}, juce::translate (text))
{
    setFont (juce::FontOptions (height, juce::Font::plain));
    setJustificationType (placement);
    setEditable (false, false, false);
    setColour (juce::Label::textColourId, juce::Colours::black);
    setColour (juce::TextEditor::textColourId, juce::Colours::black);
    setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
}
