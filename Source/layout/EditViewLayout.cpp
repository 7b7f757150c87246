/*
 * Fixed tables of where the edit view's fills, headers, knobs and displays stand. No table is
 * computed from another, so a control that moves needs its field, separator and header moved by
 * hand. Source row 2 repeats most of row 1's knob cells 256 units lower, and the effects row runs
 * below both.
 */
#include "EditViewLayout.h"

namespace ork::editview
{
using layout::Bounds;
using layout::KnobScale;

// Order matters, since later fills cover earlier ones: the separators, 2 units wide, lie on the
// first three fields, and the value display lies on the black header strip. Each separator stops 8
// units short of its field's top and bottom, as 104 to 360 does in the field from 96 to 368.
const PanelFill EditViewLayout::fills[numFills] =
{
    { fieldColour, { 32, 96, 832, 272 } },
    { fieldColour, { 32, 376, 832, 248 } },
    { fieldColour, { 32, 632, 960, 112 } },
    { panelColour, { 223, 384, 2, 232 } },
    { panelColour, { 479, 384, 2, 232 } },
    { panelColour, { 735, 384, 2, 232 } },
    { panelColour, { 223, 104, 2, 256 } },
    { panelColour, { 479, 104, 2, 256 } },
    { panelColour, { 735, 104, 2, 256 } },
    { panelColour, { 159, 640, 2, 96 } },
    { panelColour, { 287, 640, 2, 96 } },
    { panelColour, { 543, 640, 2, 96 } },
    { panelColour, { 799, 640, 2, 96 } },
    { fieldColour, { 872, 96, 120, 352 } },
    { headerStripColour, { 224, 32, 512, 56 } },
    { valueDisplayColour, { 457, 47, 264, 32 } },
};

const Bounds EditViewLayout::makerName    { 32, 0, 236, 32 };
const Bounds EditViewLayout::productName  { 272, 0, 268, 32 };
// The last fill paints this same rectangle, so the two must change together.
const Bounds EditViewLayout::valueDisplay { 457, 47, 264, 32 };

// The row marks 1, 2 and FX stand in the margin left of x 32, where the fields begin.
const SectionHeader EditViewLayout::headers[numHeaders] =
{
    { "VCO",      { 40, 104, 176, 24 },  20.0f },
    { "VCF",      { 232, 104, 240, 24 }, 20.0f },
    { "VCA",      { 488, 104, 240, 24 }, 20.0f },
    { "BREATH",   { 744, 104, 112, 24 }, 20.0f },
    { "VIB",      { 864, 104, 64, 24 },  20.0f },
    { "MISC",     { 928, 104, 64, 24 },  20.0f },
    { "EXCITER",  { 40, 640, 112, 24 },  20.0f },
    { "DOUBLING", { 168, 640, 112, 24 }, 20.0f },
    { "DELAY",    { 304, 640, 224, 24 }, 20.0f },
    { "REVERB",   { 560, 640, 224, 24 }, 20.0f },
    { "EQ",       { 816, 640, 160, 24 }, 20.0f },
    { "1",        { 0, 216, 32, 64 },    25.0f },
    { "2",        { 0, 472, 32, 64 },    25.0f },
    { "FX",       { 0, 672, 32, 32 },    25.0f },
};

namespace
{
// With 11 ticks the 300-degree arc falls into ten steps of 30 degrees; 13 ticks give steps of 25,
// and a stepped knob with 4 positions turns 100 degrees between them.
constexpr PanelKnob knob (int x, int y, KnobScale scale = KnobScale::unipolar, int ticks = 11)
{
    return { { x, y, 48, 48 }, scale, ticks };
}

constexpr auto bi = KnobScale::bipolar;
constexpr auto step = KnobScale::stepped;
} // namespace

// An entry has no name or parameter, so its index is what identifies it: keep the order when
// editing. The array size is fixed at numKnobs, and a missing entry would compile as an empty knob
// at 0, 0.
const PanelKnob EditViewLayout::knobs[numKnobs] =
{
    // Source row 1: VCO
    knob (40, 152, step, 4), knob (40, 232, bi, 13), knob (104, 232, bi), knob (104, 152),
    knob (40, 312), knob (168, 232), knob (104, 312, bi), knob (168, 312),
    // VCF
    knob (232, 152), knob (296, 152), knob (232, 312), knob (424, 152), knob (360, 152),
    knob (424, 312), knob (232, 232), knob (296, 232), knob (360, 232), knob (424, 232),
    // VCA
    knob (680, 312), knob (488, 232), knob (552, 232), knob (616, 232), knob (680, 232), knob (584, 152),
    // BREATH and its smoothing amount
    knob (744, 152, bi), knob (808, 152, bi), knob (744, 232, bi), knob (808, 232, bi), knob (744, 312, bi),
    knob (808, 312),
    // VIB
    knob (872, 152, bi), knob (872, 392, bi), knob (872, 232, bi), knob (872, 312, bi),
    // Source row 2: VCO, glide and transpose
    knob (40, 408, step, 4), knob (40, 488, bi, 13), knob (104, 488, bi), knob (104, 408), knob (40, 568),
    knob (168, 568), knob (168, 488), knob (104, 568, bi),
    // VCF
    knob (232, 408), knob (296, 408), knob (232, 568), knob (424, 408), knob (360, 408),
    knob (424, 568), knob (232, 488), knob (296, 488), knob (360, 488), knob (424, 488),
    // VCA
    knob (680, 568), knob (488, 488), knob (552, 488), knob (616, 488), knob (680, 488), knob (584, 408),
    // BREATH
    knob (744, 408, bi), knob (808, 408, bi), knob (744, 488, bi), knob (808, 488, bi), knob (744, 568, bi),
    // MISC
    knob (936, 152), knob (936, 232), knob (936, 392, step, 4),
    // Effects row
    knob (40, 688), knob (104, 688, bi), knob (168, 688), knob (232, 688), knob (296, 688),
    knob (360, 688), knob (424, 688), knob (488, 688), knob (552, 688), knob (616, 688),
    knob (680, 688), knob (744, 688), knob (808, 688, bi), knob (872, 688, bi), knob (936, 688, bi),
    // Header: transpose, vibrato, glide, output level
    knob (744, 40, bi), knob (808, 40), knob (872, 40), knob (936, 40),
};

// Takes the free cell at the top right of row 2's VCO block, level with the knobs at y 408.
const Bounds EditViewLayout::glideModeSwitch { 168, 408, 16, 48 };

const Bounds EditViewLayout::groupFrames[numGroupFrames] =
{
    { 24, 30, 196, 62 },     // PROGRAM: down, up, write; its top runs below the maker's name
    { 868, 452, 128, 166 },  // VALUE, its buttons and slider, keyboard and settings
};

// Column by column: VCF row 1, VCF row 2, then VCA row 1 and row 2.
const Bounds EditViewLayout::scopes[numScopes] =
{
    { 288, 288, 120, 72 }, { 288, 544, 120, 72 }, { 544, 288, 120, 72 }, { 544, 544, 120, 72 },
};

// Both stand in the VCA column, for row 1 and then row 2.
const Bounds EditViewLayout::ledDisplays[numLedDisplays] = { { 648, 128, 80, 80 }, { 648, 384, 80, 80 } };
} // namespace ork::editview
