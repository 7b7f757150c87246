/*
 * Paints a slider as a body picture with a lever picture over it. The lever's place comes from the
 * slider's value and height through leverTop, not from the positions the framework passes in.
 */
#include "OrnThreeStateSwitchLookAndFeel.h"

int OrnThreeStateSwitchLookAndFeel::leverTop (const juce::Slider& slider, double leverHeight) noexcept
{
    const double low = juce::jmin (slider.getMinimum(), slider.getMaximum());
    const double high = juce::jmax (slider.getMinimum(), slider.getMaximum());

    // An empty range would divide by zero below.
    if (juce::exactlyEqual (high, low))
        return 0;

    // With a range of 0 to 2, a height of 90 and a lever of 30, value 2 gives 0, value 1 gives 30
    // and value 0 gives 60.
    return (int) ((high - slider.getValue()) / (high - low) * (slider.getHeight() - leverHeight));
}

void OrnThreeStateSwitchLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                                       juce::Slider::SliderStyle, juce::Slider& slider)
{
    const int width = slider.getWidth(), height = slider.getHeight();

    if (const auto body = getArtwork ("ThreeStateSwitchBack_png"); body.isValid())
        g.drawImage (body, 0, 0, width, height, 0, 0, body.getWidth(), body.getHeight());

    const auto lever = getArtwork ("ThreeStateSwitchThumb_png");

    if (! lever.isValid())
        return;

    // One factor for both directions keeps the lever's proportions.
    const double scale = (double) width / lever.getWidth();
    const double leverHeight = lever.getHeight() * scale;
    const int top = leverTop (slider, leverHeight);
    g.drawImage (lever, 0, top, width, (int) leverHeight, 0, 0, lever.getWidth(), lever.getHeight());
}
