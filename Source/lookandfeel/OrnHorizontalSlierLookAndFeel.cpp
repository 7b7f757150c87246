/*
 * Paints a slider from two images, the track first and the thumb over it. The thumb's place comes
 * from the slider's value through thumbLeft, not from the positions passed in.
 */
#include "OrnHorizontalSlierLookAndFeel.h"

int OrnHorizontalSlierLookAndFeel::thumbLeft (const juce::Slider& slider, double thumbWidth) noexcept
{
    const double low = slider.getMinimum(), high = slider.getMaximum();

    // An empty range would divide by zero below.
    if (juce::exactlyEqual (high, low))
        return 0;

    // The travel is the width less the thumb: value 5 of 0 to 10, width 200 and thumb 20 give 0.5
    // x 180 = 90.
    return (int) ((slider.getValue() - low) / (high - low) * (slider.getWidth() - thumbWidth));
}

void OrnHorizontalSlierLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int, int, int, int, float, float,
                                                                float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (const auto track = getArtwork ("HorizontalSliderBack_png"); track.isValid())
        g.drawImage (track, 0, 0, slider.getWidth(), slider.getHeight(), 0, 0, track.getWidth(), track.getHeight());
}

void OrnHorizontalSlierLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                      float sliderPos, float minSliderPos, float maxSliderPos,
                                                      juce::Slider::SliderStyle style, juce::Slider& slider)
{
    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);

    const auto thumb = getArtwork ("HorizontalSliderThumb_png");

    // Without a thumb image the track alone remains.
    if (! thumb.isValid())
        return;

    // A 40 x 80 thumb on a slider 20 high scales by 0.25 to a width of 10.
    const double scale = (double) slider.getHeight() / thumb.getHeight();
    const double thumbWidth = thumb.getWidth() * scale;
    const int left = thumbLeft (slider, thumbWidth);
    g.drawImage (thumb, left, 0, (int) thumbWidth, slider.getHeight(), 0, 0, thumb.getWidth(), thumb.getHeight());
}
