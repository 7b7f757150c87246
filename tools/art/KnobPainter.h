#pragma once

#include "LayoutTypes.h"

#include <juce_graphics/juce_graphics.h>

class ArtText;

/** Rotary knob filmstrips and the printed scales around knobs. Frame k of an n-frame strip
    shows the pointer at k / (n - 1) of the travel that the layout tables give. */
class KnobPainter
{
public:
    enum class Body
    {
        capped,     // dark knurled skirt under a coloured cap
        aluminium,  // anodised metal with a turned top
        plastic,    // moulded black knob with a pointer line
        ribbed      // small ribbed trimmer knob
    };

    struct Look
    {
        Body body = Body::capped;
        juce::Colour bodyColour { 0xff2a2c30 };
        juce::Colour capColour { 0xffe8e8e4 };
        juce::Colour pointerColour { 0xff1a1a1a };
    };

    static juce::Image makeStrip (int frameSize, int numFrames, const Look& look);

    struct ScaleStyle
    {
        juce::Colour colour { 0xffe8e4da };
        float tickWidth = 1.0f;
        float textHeight = 7.0f;
    };

    /** Ticks around a knob at the given centre, between the two radii, with the end texts
        placed just outside the ends of the travel. */
    static void paintScale (juce::Graphics& g, juce::Point<float> centre, float innerRadius, float outerRadius,
                            ork::layout::KnobScale scale, int ticks, const ScaleStyle& style,
                            const ArtText* text = nullptr, const juce::String& minText = {}, const juce::String& maxText = {});

    /** The point at the given proportion of the travel, at the given radius. */
    static juce::Point<float> pointAt (juce::Point<float> centre, float radius, float proportion);

private:
    static void paintBody (juce::Graphics& g, juce::Rectangle<float> frame, const Look& look);
    static void paintPointer (juce::Graphics& g, juce::Rectangle<float> frame, float proportion, const Look& look);
};
