#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One child of a main screen as its layout table gives it: what it is, where it sits, how its
    text looks and which of the screen base's roles it fills. The table's order is the
    creation order, and so the stacking order. */
struct OrnScreenChild
{
    enum class Kind
    {
        caption, programDisplay, led, meterUnipolar, meterCentreZero,
        imageButton, touchZone, area, textButton, keyboard, valueSlider
    };

    enum class Art { none, function, upDown, redSquare, keyboard, settings };

    enum class Role
    {
        none, inert, version, lcd, programList, breathMeter, glideMeter, bendMeter, vibratoMeter,
        source1Out, source2Out, cpuMeter, cpuLabel, source1Led, source2Led, source1Button, source2Button,
        programDown, programUp, write, keyboardButton, settings, keyboardPanel, overlayArea,
        valueSlider, valueDown, valueUp, send, receive, sectionLed, sectionButton
    };

    Kind kind;
    const char* text;
    juce::Rectangle<int> bounds;
    Role role = Role::none;
    float fontHeight = 12.0f;
    juce::uint32 colour = 0xff000000;   ///< 0 keeps the look-and-feel's label colour
    juce::Justification justification = juce::Justification::centred;
    Art art = Art::none;
    bool keepProportions = false;
    int section = -1;                    ///< for section LEDs and buttons

    // The kinds of row the layout tables are made of.
    static OrnScreenChild caption (const char* text, juce::Rectangle<int> b, float height, juce::uint32 colour,
                                   juce::Justification j, Role role = Role::none)
    {
        return { Kind::caption, text, b, role, height, colour, j };
    }

    static OrnScreenChild button (Art look, juce::Rectangle<int> b, Role role, bool keep, int section = -1)
    {
        return { Kind::imageButton, nullptr, b, role, 12.0f, 0xff000000, juce::Justification::centred, look, keep, section };
    }

    /** A button that draws nothing: a touch zone over what lies beneath it. */
    static OrnScreenChild zone (juce::Rectangle<int> b, Role role)
    {
        return { Kind::touchZone, nullptr, b, role, 12.0f, 0xff000000, juce::Justification::centred, Art::none, true };
    }

    static OrnScreenChild lamp (juce::Rectangle<int> b, Role role, int section = -1)
    {
        return { Kind::led, nullptr, b, role, 12.0f, 0xff000000, juce::Justification::centred, Art::none, false, section };
    }
};
