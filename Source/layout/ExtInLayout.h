#pragma once

#include "LayoutTypes.h"

/** The two EXT.IN source panels, the touch screens' 288 x 288 one and the desktop edit view's
    831 x 368 one: every child in creation order, which is also the order they stack in. Both
    panels are built from these tables by the same code, and the art tool prints the lamp
    bezels and the dark wells around the very bounds named here. Design units of each panel;
    the pictures are drawn at twice this size. */
namespace ork::extin
{
enum class ChildKind
{
    caption,
    sourceName,     // a caption that also chooses its source when pressed
    sourceLamp,     // the lamp that shows whether its source plays, and chooses it
    knob,           // placed on the scale its background art prints
    closeButton,
    importButton,
    bankList,
    presetList,
    searchField,
    keyboard
};

enum class TextAlign { left, centred };

struct ExtInChild
{
    ChildKind kind;
    const char* text;
    layout::Bounds bounds;     // for knobs, their art knob's bounds
    TextAlign align;
    layout::Argb colour;       // a caption's text
    int binding;               // a knob's parameter; a source's value
    int minimum, maximum;      // a knob's range
    int artKnob;               // a knob's entry in the panel's background art
};

struct ExtInFill
{
    layout::Argb colour;
    layout::Bounds bounds;
};

struct ExtInPanelLayout
{
    int width, height;
    const char* background;        // embedded picture
    int artBackground;             // the picture's entry in the section art table
    int rowHeight;                 // of both lists
    float rowShrink;               // taken off the rows' text and star sizes
    const ExtInChild* children;
    int numChildren;
    const ExtInFill* fills;        // painted over the background, under the children
    int numFills;
};

struct ExtInLayout
{
    static constexpr int numSources = 3;

    // What the art prints a rim or a well around.
    static constexpr layout::Bounds mobileLamps[numSources] = { { 96, 14, 12, 12 }, { 160, 14, 12, 12 }, { 224, 14, 12, 12 } };
    static constexpr layout::Bounds mobileListField { 8, 32, 272, 176 };

    static constexpr layout::Bounds desktopLamps[numSources] = { { 136, 14, 12, 12 }, { 200, 14, 12, 12 }, { 264, 14, 12, 12 } };
    static constexpr layout::Bounds desktopBankList { 8, 80, 272, 240 };
    static constexpr layout::Bounds desktopPresetList { 288, 80, 536, 240 };
    static constexpr layout::Bounds desktopKeyboard { 8, 328, 816, 32 };

    /** The margin of a lamp's bezel and of a well around what it holds. */
    static constexpr int rim = 2;

    static constexpr layout::Bounds around (layout::Bounds b) noexcept
    {
        return { b.x - rim, b.y - rim, b.w + 2 * rim, b.h + 2 * rim };
    }

    static const ExtInPanelLayout mobile;
    static const ExtInPanelLayout desktop;
};
} // namespace ork::extin
