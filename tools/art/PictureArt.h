#pragma once

#include <juce_graphics/juce_graphics.h>

class ArtText;

/** The remaining pictures: the product's word marks, the built-in LED image strips of the edit
    view, and the breath-smoothing placeholders. */
class PictureArt
{
public:
    explicit PictureArt (const ArtText& text);

    juce::Image wordMark (int width, int height, bool withTagline) const;

    /** A breath gauge whose glow rises over its frames. */
    juce::Image breathGauge (int frameSize, int frames) const;

    /** A pitch-bend needle swinging from left to right over its frames, centre in the middle
        frame; opaque, for a JPEG. */
    juce::Image bendNeedle (int width, int frameHeight, int frames) const;

    /** The plate shown in place of the smoothing knob when the mode has no amount. */
    juce::Image smoothingPlate (int size) const;

private:
    const ArtText& text;
};
