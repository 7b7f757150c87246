#pragma once

#include <juce_graphics/juce_graphics.h>

class ArtText;
namespace ork::sections { struct SectionBackgroundArt; }

/** The backgrounds of the section editors and the EXT.IN selectors, painted from their layout
    table: a field plate, knob wells with their scales, wave marks, switch and lamp frames,
    display windows and dark wells. */
class SectionPainter
{
public:
    explicit SectionPainter (const ArtText& text);

    juce::Image background (const ork::sections::SectionBackgroundArt& art) const;

    /** The four oscillator wave shapes in value order, as small line drawings. */
    static void paintWaveShape (juce::Graphics& g, juce::Rectangle<float> area, int shape, juce::Colour colour, float thickness);

private:
    const ArtText& text;
};
