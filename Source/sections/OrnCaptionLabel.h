#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The section editors' black text: localised, never editable. Captions are 15 high and
    centred; titles, headings and legends pass their own height and placement. */
class OrnCaptionLabel : public juce::Label
{
public:
    static constexpr float captionHeight = 15.0f;
    static constexpr float titleHeight = 18.0f;
    static constexpr float legendHeight = 12.0f;

    explicit OrnCaptionLabel (const juce::String& text, float height = captionHeight,
                              juce::Justification placement = juce::Justification::centred);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnCaptionLabel)
};
