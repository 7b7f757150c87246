/*
 * Describes the children of both EXT.IN panels as constant tables, with small constexpr builders
 * that fill in the fields a kind of child does not use. Each panel's layout then points at its
 * tables and names its background by picture and by index. Knobs take their place from the section
 * art through an index, while lamps and some wells take theirs from the constants in the header,
 * so the controls and the printed art agree.
 */
#include "ExtInLayout.h"

#include "ParameterId.h"

#include <cstddef>

namespace ork::extin
{
using layout::Argb;
using layout::Bounds;

namespace
{
using namespace ork::param;

// The value 0 is a marker for a control without a text colour of its own, not a colour to paint
// with.
constexpr Argb black = 0xff000000, cyan = 0xff00ffff, framework = 0;

constexpr ExtInChild caption (const char* text, Bounds b, TextAlign align, Argb colour = black)
{
    // Here -1 means no binding and, in the last field, no art knob.
    return { ChildKind::caption, text, b, align, colour, -1, 0, 0, -1 };
}

constexpr ExtInChild sourceName (const char* text, Bounds b, int source)
{
    return { ChildKind::sourceName, text, b, TextAlign::left, black, source, 0, 0, -1 };
}

constexpr ExtInChild lamp (Bounds b, int source)
{
    return { ChildKind::sourceLamp, nullptr, b, TextAlign::left, framework, source, 0, 0, -1 };
}

constexpr ExtInChild knob (int parameter, int minimum, int maximum, int artKnob)
{
    // The bounds stay empty because artKnob picks them from the panel's background art. Mobile
    // knob 0 is at x 82 and 52 wide, so its centre is 108, the same as that of START's caption, 72
    // to 144.
    return { ChildKind::knob, nullptr, {}, TextAlign::left, framework, parameter, minimum, maximum, artKnob };
}

/** A control that is given a text colour sits on a dark field and takes its cyan look; the
    others keep the framework's. */
constexpr ExtInChild control (ChildKind kind, const char* text, Bounds b, Argb colour = framework)
{
    return { kind, text, b, TextAlign::left, colour, -1, 0, 0, -1 };
}

constexpr auto left = TextAlign::left;
constexpr auto centred = TextAlign::centred;

constexpr Bounds closeBounds { 8, 8, 24, 24 };

// Table order decides what lies in front where children overlap. The knob captions begin at y 204
// while the lists end at 208: START comes before the lists and so lies behind them, TRANS comes
// after and lies in front.
const ExtInChild mobileChildren[] =
{
    // The knob row's captions first, the source row's last.
    caption ("START",      { 72, 204, 72, 24 },  centred),
    caption ("LEG X-FADE", { 216, 204, 72, 24 }, centred),
    caption ("LEG START",  { 144, 204, 72, 24 }, centred),
    knob (sampleStart, 0, 100, 0), knob (legatoStart, 0, 100, 1), knob (legatoCrossfade, 0, 100, 2),
    caption ("SOURCE", { 40, 7, 56, 24 }, left),
    control (ChildKind::closeButton, "X", closeBounds),
    control (ChildKind::importButton, "IMPORT", { 56, 32, 88, 24 }, cyan),
    caption ("SF2",   { 8, 32, 48, 24 },   left, cyan),
    caption ("SOUND", { 144, 32, 48, 24 }, left, cyan),
    control (ChildKind::bankList, nullptr, { 8, 56, 136, 152 }),
    control (ChildKind::presetList, nullptr, { 144, 56, 136, 152 }),
    control (ChildKind::searchField, nullptr, { 192, 32, 88, 24 }, cyan),
    lamp (ExtInLayout::mobileLamps[0], externalInput), sourceName ("AUDIO", { 112, 7, 48, 24 }, externalInput),
    lamp (ExtInLayout::mobileLamps[1], externalNoise), sourceName ("NOISE", { 176, 7, 48, 24 }, externalNoise),
    lamp (ExtInLayout::mobileLamps[2], externalSoundFont), sourceName ("PCM",   { 240, 7, 48, 24 }, externalSoundFont),
    knob (soundFontTranspose, -24, 24, 3),
    caption ("TRANS", { 0, 204, 72, 24 }, centred),
};

// The black field has to come first, as the rule lies inside it, in the unit just above the lists
// at y 56.
const ExtInFill mobileFills[] =
{
    { black, ExtInLayout::mobileListField },
    { 0xff004040, { 10, 55, 268, 1 } },      // the rule under the list captions
};

// The art knob indices differ from the mobile table's: transpose is knob 0 here and knob 3 there,
// and the other three move up by one.
const ExtInChild desktopChildren[] =
{
    control (ChildKind::bankList, nullptr, ExtInLayout::desktopBankList),
    control (ChildKind::presetList, nullptr, ExtInLayout::desktopPresetList),
    caption ("EXT.IN SOURCE", { 40, 7, 96, 24 }, left),
    control (ChildKind::importButton, "IMPORT", { 176, 48, 104, 24 }),
    control (ChildKind::closeButton, "X", closeBounds),
    caption ("INSTALLED SOUND FONT", { 8, 48, 168, 24 }, left),
    caption ("SOUND",                { 288, 48, 96, 24 }, left),
    caption ("START",                { 576, 0, 64, 24 },  centred),
    // Centred over its knob as wide as its neighbour, so the two long captions never touch.
    caption ("LEGATO X-FADE",        { 728, 0, 80, 24 },  centred),
    caption ("LEGATO START",         { 648, 0, 80, 24 },  centred),
    knob (sampleStart, 0, 100, 1), knob (legatoStart, 0, 100, 2), knob (legatoCrossfade, 0, 100, 3),
    control (ChildKind::keyboard, nullptr, ExtInLayout::desktopKeyboard),
    control (ChildKind::searchField, nullptr, { 344, 48, 136, 24 }),
    lamp (ExtInLayout::desktopLamps[0], externalInput), sourceName ("AUDIO", { 152, 7, 48, 24 }, externalInput),
    lamp (ExtInLayout::desktopLamps[1], externalNoise), sourceName ("NOISE", { 216, 7, 48, 24 }, externalNoise),
    lamp (ExtInLayout::desktopLamps[2], externalSoundFont), sourceName ("PCM",   { 280, 7, 48, 24 }, externalSoundFont),
    knob (soundFontTranspose, -24, 24, 0),
    caption ("TRANSPOSE", { 496, 0, 64, 24 }, centred),
};

// Takes the array by reference, so the length follows the table and a mere pointer does not
// compile.
template <typename T, std::size_t N>
constexpr int count (const T (&)[N]) { return (int) N; }
} // namespace

// The picture name and the index 8 must both match the same entry of the section art's backgrounds
// table, or the knobs would be placed by another picture's scales.
const ExtInPanelLayout ExtInLayout::mobile
{
    288, 288, "MobileExtInSelecterBack_png", 8, 32, 2.0f,
    mobileChildren, count (mobileChildren), mobileFills, count (mobileFills)
};

// Index 9 is the desktop picture's entry in the backgrounds table. This panel has no fills, hence
// the null table with a count of 0.
const ExtInPanelLayout ExtInLayout::desktop
{
    831, 368, "SampleManager_png", 9, 28, 0.0f,
    desktopChildren, count (desktopChildren), nullptr, 0
};
} // namespace ork::extin
