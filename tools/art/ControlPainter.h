#pragma once

#include <juce_graphics/juce_graphics.h>

class ArtText;

/** The pictures of push buttons, lamps, meters, switches and faders. */
class ControlPainter
{
public:
    enum class State { normal, over, down };

    enum class Icon { none, keyboard, settings, list };

    /** A key cap in a button image of the given size; the cap leaves room for its shadow. */
    static juce::Image keyCap (int width, int height, juce::Colour cap, State state, float corner, Icon icon = Icon::none);

    /** A round dark button carrying a light icon. */
    static juce::Image iconButton (int size, Icon icon, State state);

    /** A rocker power switch in its bezel. */
    static juce::Image powerRocker (int width, int height, State state, const ArtText& text);

    /** Lamps: frame k of n is lit to k / (n - 1). */
    static juce::Image lampStrip (int width, int frameHeight, int frames, bool square);

    /** Bar meters: frame k of n fills k / (n - 1) of the bar, from the left, or from the
        centre towards the side of the value for a bipolar bar. */
    static juce::Image meterStrip (int width, int frameHeight, int frames, bool bipolar);

    static juce::Image switchSlot (int width, int height);
    static juce::Image switchLever (int width, int height);
    static juce::Image sliderTrack (int width, int height);
    static juce::Image sliderThumb (int width, int height);
    static juce::Image verticalThumb (int width, int height);

    /** The glass of a small character display. */
    static juce::Image lcdWindow (int width, int height, juce::Colour backlight);

    static void paintIcon (juce::Graphics& g, juce::Rectangle<float> area, Icon icon, juce::Colour colour);
    static void paintLcdGlass (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour backlight, float bezel);
};
