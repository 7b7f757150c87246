#pragma once

#include "LayoutTypes.h"

/** Where every control of the on-screen ZEL4400 panel sits and what the panel picture prints
    around it. The panel component places its children from these tables and the art tool
    paints ZELBack_png from them, so a caption can never drift from its control. Design
    units; the picture is drawn at twice this size. */
namespace ork::zel
{
struct ZelKnobLayout
{
    const char* role;           // what the knob is bound to
    layout::Bounds bounds;
    const char* strip;          // embedded filmstrip
    const char* caption;        // printed above the knob
    layout::KnobScale scale;
    int ticks;                  // printed ticks over the travel
    const char* minText;        // printed at the start of the travel
    const char* maxText;        // printed at the end of the travel
};

enum class ZelButtonLook { value, squareRed, squareWhite };

/** How a button's caption is printed above it. */
enum class ZelCaptionStyle
{
    word,               // its name
    arrowDown,          // its name after a downward arrow
    arrowUp,            // its name after an upward arrow
    numbered            // a large digit with the edit row's name over it
};

struct ZelButtonLayout
{
    int panelButton;            // the model's button index
    layout::Bounds bounds;
    ZelButtonLook look;
    ZelCaptionStyle captionStyle;
    const char* caption;        // printed above the button
    const char* function;       // the edit row or second function, printed smaller
    const char* tapeFunction;   // what the button does in the tape menu, if anything
};

struct ZelLedLayout
{
    const char* role;
    layout::Bounds bounds;
    const char* caption;        // printed to the right of the LED; may be empty
};

enum class ZelLegendStyle
{
    plain,
    rightAligned,       // row titles, set against the row they name
    heavy,              // the model name
    accentBracket       // a second-function group: accent colour, with a bracket either side
};

/** A silkscreen text that belongs to no single control. */
struct ZelLegend
{
    const char* text;
    layout::Bounds bounds;
    float height;
    ZelLegendStyle style;
};

struct ZelPanelLayout
{
    static constexpr int designWidth = 1024;
    static constexpr int designHeight = 384;

    static constexpr int numKnobs = 7;
    static const ZelKnobLayout knobs[numKnobs];       // member order of the component

    static constexpr int numButtons = 25;
    static const ZelButtonLayout buttons[numButtons]; // creation order of the component

    static constexpr int numLeds = 4;
    static const ZelLedLayout leds[numLeds];          // SOURCE 1, SOURCE 2, WRITE, TRANSPOSE

    static const ZelKnobLayout contrastKnob;
    static const layout::Bounds valueSlider;
    static const layout::Bounds valueTrack;           // the printed slot the thumb runs in
    static const layout::Bounds logoButton;
    static const layout::Bounds display;
    static const layout::Bounds displayWindow;        // the backlit glass around the display
    static const layout::Bounds settingsButton;
    static const layout::Bounds powerSwitch;

    static constexpr int numLegends = 8;
    static const ZelLegend legends[numLegends];

    /** Lines printed on the panel to group its controls. */
    static constexpr int numGroupFrames = 3;
    static const layout::Bounds groupFrames[numGroupFrames];

    static constexpr layout::Argb displayBacklight = 0xffb8cc3a;
};
} // namespace ork::zel
