/*
 * Turns a slider's value into a frame number and copies that frame from the strip into the knob's
 * area. setStrip has to supply a valid image with at least two frames first; until then the
 * framework's own knob is drawn.
 */
#include "playview/FilmstripKnobLookAndFeel.h"

void FilmstripKnobLookAndFeel::setStrip (const juce::Image& image, int frames, bool framesStackedVertically)
{
    strip = image;
    frameCount = frames;
    vertical = framesStackedVertically;
}

int FilmstripKnobLookAndFeel::frameFor (double proportion, int frames) noexcept
{
    // With 101 frames a proportion of 0.5 gives frame 50. A frame count of 0 makes the upper limit
    // 0 as well, so the result is never negative.
    return juce::jlimit (0, juce::jmax (0, frames - 1), juce::roundToInt ((frames - 1) * proportion));
}

void FilmstripKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                 float position, float startAngle, float endAngle,
                                                 juce::Slider& slider)
{
    if (! strip.isValid() || frameCount <= 1)
    {
        juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, position, startAngle, endAngle, slider);
        return;
    }

    // From the value itself: the float position can fall just short of a half-way value.
    const int frame = frameFor (slider.valueToProportionOfLength (slider.getValue()), frameCount);

    if (vertical)
    {
        // Whole-pixel division: a strip with fewer pixels than frames gives 0, and nothing is
        // drawn.
        if (const int frameHeight = strip.getHeight() / frameCount; frameHeight > 0)
            g.drawImage (strip, x, y, width, height, 0, frameHeight * frame, strip.getWidth(), frameHeight);
    }
    else if (const int frameWidth = strip.getWidth() / frameCount; frameWidth > 0)
    {
        g.drawImage (strip, x, y, width, height, frameWidth * frame, 0, frameWidth, strip.getHeight());
    }
}
