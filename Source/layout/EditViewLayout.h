#pragma once

#include "LayoutTypes.h"

/** The desktop edit view's panel: the fields, separators and section headers that its
    painting and its caption labels use, and the knob positions whose scales BackLargeLS_png
    prints. Panel units of the 1024 x 768 view; the picture is drawn at twice this size. The
    caption labels draw their own texts, so the picture carries no text of theirs. */
namespace ork::editview
{
struct PanelFill
{
    layout::Argb colour;
    layout::Bounds bounds;
};

struct SectionHeader
{
    const char* text;
    layout::Bounds bounds;
    float fontHeight;
};

struct PanelKnob
{
    layout::Bounds bounds;
    layout::KnobScale scale;
    int ticks;
};

struct EditViewLayout
{
    static constexpr int designWidth = 1024;
    static constexpr int designHeight = 768;

    static constexpr layout::Argb panelColour = 0xfff0ede4;
    static constexpr layout::Argb fieldColour = 0xff788795;
    static constexpr layout::Argb headerStripColour = 0xff000000;
    static constexpr layout::Argb valueDisplayColour = 0xff5ddb00;
    static constexpr layout::Argb makerColour = 0xffae2222;
    static constexpr layout::Argb productColour = 0xff000000;

    /** The view's fills in painting order, after the whole-view fill. */
    static constexpr int numFills = 16;
    static const PanelFill fills[numFills];

    static const layout::Bounds makerName;     // where the maker's name is painted
    static const layout::Bounds productName;   // where the product name is painted
    static const layout::Bounds valueDisplay;

    /** The section headers and the row numbers, as their caption labels place them. */
    static constexpr int numHeaders = 14;
    static const SectionHeader headers[numHeaders];

    static constexpr int numKnobs = 85;
    static const PanelKnob knobs[numKnobs];

    static const layout::Bounds glideModeSwitch;

    /** Printed outlines around the control groups that stand on the bare panel: the program
        buttons and the value block. */
    static constexpr int numGroupFrames = 2;
    static const layout::Bounds groupFrames[numGroupFrames];

    static constexpr int numScopes = 4;
    static const layout::Bounds scopes[numScopes];

    static constexpr int numLedDisplays = 2;
    static const layout::Bounds ledDisplays[numLedDisplays];
};
} // namespace ork::editview
