#pragma once

#include "OrnLookAndFeel.h"

/** Draws a vertical slider as a three-position switch: the switch body stretched over the
    slider, the lever scaled to the slider's width and moved from the top (maximum) to the
    bottom (minimum). */
class OrnThreeStateSwitchLookAndFeel : public OrnLookAndFeel
{
public:
    /** The top of the lever in the slider, for the slider's value. */
    static int leverTop (const juce::Slider&, double leverHeight) noexcept;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
};
