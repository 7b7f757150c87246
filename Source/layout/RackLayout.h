#pragma once

#include "LayoutTypes.h"

/** The play view's rack of effect units under the ZEL4400 panel: the fifteen filmstrip knobs
    the view places and the captions and scales that Rack_png prints around them. Design units
    of the 1024 x 768 view; the picture is drawn at twice this size. */
namespace ork::playview
{
struct RackKnobLayout
{
    const char* label;          // the name shown on the panel display while the knob is held
    int parameter;              // global parameter index
    layout::Bounds bounds;
    const char* caption;        // printed above the knob
    layout::KnobScale scale;
    const char* minText;
    const char* maxText;
};

/** One rack unit: a faceplate with its title. */
struct RackUnitLayout
{
    const char* title;
    layout::Bounds plate;
    layout::Argb accent;        // the stripe colour of the unit
};

struct RackLayout
{
    static constexpr int designWidth = 1024;
    static constexpr int designHeight = 768;
    static constexpr int panelHeight = 384;   // the ZEL4400 panel covers the view above this

    static constexpr int numKnobs = 15;
    static const RackKnobLayout knobs[numKnobs];

    static constexpr int numUnits = 5;
    static const RackUnitLayout units[numUnits]; // exciter, doubling, delay, reverb, equaliser
};
} // namespace ork::playview
