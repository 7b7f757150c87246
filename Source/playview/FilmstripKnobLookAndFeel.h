#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws a rotary slider as one frame of an image strip: frame k of n shows the knob at k / (n - 1)
    of its travel. Without a usable strip (none, or a single frame) the slider is drawn the
    framework's way. One instance per knob, so that a knob may be given a strip of its own. */
class FilmstripKnobLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    void setStrip (const juce::Image& image, int frames, bool framesStackedVertically);

    /** The frame that shows a knob at the given proportion (0..1) of its travel. */
    static int frameFor (double proportion, int frames) noexcept;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position,
                           float startAngle, float endAngle, juce::Slider&) override;

private:
    juce::Image strip;
    int frameCount = 1;
    bool vertical = true;
};
