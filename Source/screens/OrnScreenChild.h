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
};
