#pragma once

#include "OrnSettingsComponentBase.h"

/** One row of a settings page's layout table: what to create, where, with which text, and the
    base slot it fills. The pages build their children from these rows in table order. */
struct OrnSettingsControlRow
{
    enum Kind { label, combo, toggle, textButton, bxSlider, slider };

    Kind kind;
    const char* text;
    int x, y, width, height;
    OrnSettingsComponentBase::Slot slot = OrnSettingsComponentBase::noSlot;
    double minimum = 0.0, maximum = 0.0, step = 0.0;
    int boxWidth = 0;
    float fontHeight = 15.0f;
    int radioGroup = 0;
    bool keyboardInHost = false;   ///< a value box whose screen keyboard appears in the screen holding the shell
};
