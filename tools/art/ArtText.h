#pragma once

#include <juce_graphics/juce_graphics.h>

/** Silkscreen lettering for the generated art, set in the product's own text face so the
    pictures and the screens' labels read alike. Text is drawn as outlines, which lets the
    printing be spaced out and slightly emboldened the way panel lettering is. */
class ArtText
{
public:
    explicit ArtText (juce::Typeface::Ptr face);

    struct Style
    {
        float height = 10.0f;
        juce::Colour colour { 0xffe8e4da };
        juce::Justification justification { juce::Justification::centred };
        float tracking = 0.0f;      // extra space between letters, in units of the height
        float weight = 0.0f;        // outline stroke added around each glyph, in units of the height
    };

    void draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const Style& style) const;

    /** The width the text takes at the style's height and tracking. */
    float widthOf (const juce::String& text, const Style& style) const;

private:
    juce::Path outline (const juce::String& text, const Style& style) const;

    juce::Typeface::Ptr face;
};
