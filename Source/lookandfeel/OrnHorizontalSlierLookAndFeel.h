#pragma once

#include "OrnLookAndFeel.h"

/** Draws a horizontal slider from images: the track stretched over the slider, the thumb
    scaled to the slider's height and moved from the left (minimum) to the right (maximum). */
class OrnHorizontalSlierLookAndFeel : public OrnLookAndFeel
{
public:
    /** The left edge of the thumb in the slider, for the slider's value. */
    static int thumbLeft (const juce::Slider&, double thumbWidth) noexcept;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                     juce::Slider&) override;
};
