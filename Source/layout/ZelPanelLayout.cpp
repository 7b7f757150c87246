/*
 * Fills the constant tables that fix the geometry and printed texts of one 1024 by 384 panel.
 * Nothing is computed here: each row is a positional aggregate whose fields follow the struct's
 * declaration order, and a consumer reaches a row by its index. Row order is therefore part of the
 * contract, and a button row also carries its own model index because the table is not sorted by
 * it. The array sizes come from the header, so a surplus row does not compile, while a forgotten
 * one leaves a zeroed entry with null texts.
 */
#include "ZelPanelLayout.h"

namespace ork::zel
{
using layout::Bounds;
using layout::KnobScale;

namespace
{
// Short names that keep the button rows narrow. In the numbered rows the printed digit is not the
// model index: index is digit minus 1 in the upper row and digit plus 7 in the lower, so the lower
// "3" is button 10.
constexpr auto word = ZelCaptionStyle::word;
constexpr auto numbered = ZelCaptionStyle::numbered;
constexpr auto white = ZelButtonLook::squareWhite;
} // namespace

// Knobs sit in two columns at x 175 and 812 with a row pitch of 72 (73, 145, 217, 289). With a
// tick at each end, eleven ticks make ten steps, one unit each on a 0 to 10 scale; INPUT dB has
// ten so that its 108 dB from -96 to +12 divide into nine steps of 12.
const ZelKnobLayout ZelPanelLayout::knobs[numKnobs] =
{
    { "setting 16", { 175, 73, 36, 36 },  "OrnKnobRed_png",   "TRANSPOSE",    KnobScale::bipolar,  11, "-24", "+24" },
    { "setting 24", { 175, 145, 36, 36 }, "OrnKnobCyan_png",  "VIBRATO",      KnobScale::unipolar, 11, "0",   "10" },
    { "setting 25", { 175, 217, 36, 36 }, "OrnKnobCyan_png",  "GLIDE",        KnobScale::unipolar, 11, "0",   "10" },
    { "setting 30", { 175, 289, 36, 36 }, "OrnKnobCyan_png",  "BREATH CURVE", KnobScale::bipolar,  11, "SOFT", "HARD" },
    { "setting 1",  { 812, 73, 36, 36 },  "OrnKnobRed_png",   "TUNE",         KnobScale::bipolar,  11, "435", "445" },
    { "setting 0",  { 812, 217, 36, 36 }, "OrnKnobWhite_png", "OUTPUT LEVEL", KnobScale::unipolar, 11, "0",   "10" },
    { "parameter 9", { 812, 289, 36, 36 }, "OrnKnobWhite_png", "INPUT dB",    KnobScale::unipolar, 10, "-96", "+12" },
};

// Down, Up, Write, AutoTune, Midi, Tape, Transpose, Edit, Backward, Bank1..8, Number1..8; the
// first field is the model's button index.
const ZelButtonLayout ZelPanelLayout::buttons[numButtons] =
{
    { 18, { 320, 152, 52, 28 }, ZelButtonLook::value,       ZelCaptionStyle::arrowDown, "DOWN",      "-1",        "" },
    { 19, { 390, 152, 52, 28 }, ZelButtonLook::value,       ZelCaptionStyle::arrowUp,   "UP",        "+1",        "" },
    { 20, { 492, 152, 28, 28 }, ZelButtonLook::squareRed, word, "WRITE",     "",          "" },
    { 21, { 537, 152, 28, 28 }, ZelButtonLook::squareRed, word, "AUTO TUNE", "",          "" },
    { 22, { 582, 152, 28, 28 }, white, word, "MIDI",      "",          "" },
    { 23, { 627, 152, 28, 28 }, white, word, "TAPE",      "CHORD DEF", "" },
    { 24, { 717, 152, 28, 28 }, white, word, "TRANSPOSE", "",          "" },
    { 16, { 319, 219, 28, 28 }, white, word, "EDIT",      "",          "" },
    { 17, { 319, 276, 28, 28 }, white, word, "BACKWARD",  "",          "" },
    { 0,  { 402, 219, 28, 28 }, white, numbered, "1", "OSC-1",   "" },
    { 1,  { 447, 219, 28, 28 }, white, numbered, "2", "VCF",     "" },
    { 2,  { 492, 219, 28, 28 }, white, numbered, "3", "VCF EG",  "" },
    { 3,  { 537, 219, 28, 28 }, white, numbered, "4", "VCA EG",  "" },
    { 4,  { 582, 219, 28, 28 }, white, numbered, "5", "S1 OUT",  "" },
    { 5,  { 627, 219, 28, 28 }, white, numbered, "6", "VIB",     "" },
    { 6,  { 672, 219, 28, 28 }, white, numbered, "7", "BREATH",  "" },
    { 7,  { 717, 219, 28, 28 }, white, numbered, "8", "TRG/FLT", "" },
    { 8,  { 402, 276, 28, 28 }, white, numbered, "1", "OSC-2",   "" },
    { 9,  { 447, 276, 28, 28 }, white, numbered, "2", "VCF",     "" },
    { 10, { 492, 276, 28, 28 }, white, numbered, "3", "VCF EG",  "" },
    { 11, { 537, 276, 28, 28 }, white, numbered, "4", "VCA EG",  "" },
    { 12, { 582, 276, 28, 28 }, white, numbered, "5", "S2 OUT",  "" },
    { 13, { 627, 276, 28, 28 }, white, numbered, "6", "CHORD",   "SAVE" },
    { 14, { 672, 276, 28, 28 }, white, numbered, "7", "BREATH",  "" },
    { 15, { 717, 276, 28, 28 }, white, numbered, "8", "NAME",    "LOAD" },
};

// The last two have no caption of their own, because each sits just left of the button whose
// caption names it.
const ZelLedLayout ZelPanelLayout::leds[numLeds] =
{
    { "source 1",  { 403, 78, 8, 8 },   "SOURCE 1" },
    { "source 2",  { 403, 93, 8, 8 },   "SOURCE 2" },
    { "write",     { 463, 155, 12, 4 }, "" },
    { "transpose", { 689, 155, 12, 4 }, "" },
};

// Kept out of the knobs table, so code that walks that table does not meet it. Both end texts are
// empty strings, not null.
const ZelKnobLayout ZelPanelLayout::contrastKnob =
    { "LCD contrast", { 695, 75, 32, 32 }, "ContrastKnob_png", "CONTRAST", KnobScale::unipolar, 6, "", "" };

// Nested bounds are centred by hand and must move together: the track is inset 9 at the sides and
// 14 at top and bottom of the slider, the display 10 and 8 within its window.
const Bounds ZelPanelLayout::valueSlider    { 254, 70, 24, 132 };
const Bounds ZelPanelLayout::valueTrack     { 263, 84, 6, 104 };
const Bounds ZelPanelLayout::logoButton     { 72, 32, 104, 24 };
const Bounds ZelPanelLayout::display        { 528, 82, 125, 16 };
const Bounds ZelPanelLayout::displayWindow  { 518, 74, 145, 32 };
const Bounds ZelPanelLayout::settingsButton { 87, 291, 35, 35 };
const Bounds ZelPanelLayout::powerSwitch    { 86, 66, 38, 50 };

// BANK and NUMBER are centred on their button rows: 226 + 7 equals 219 + 14. The TAPE bracket runs
// from x 627 to 745, the left edge of the SAVE button to the right edge of the LOAD button.
const ZelLegend ZelPanelLayout::legends[numLegends] =
{
    { "VALUE",              { 236, 52, 60, 12 },  9.0f,  ZelLegendStyle::plain },
    { "BANK",               { 228, 226, 66, 14 }, 10.0f, ZelLegendStyle::rightAligned },
    { "NUMBER",             { 228, 283, 66, 14 }, 10.0f, ZelLegendStyle::rightAligned },
    { "POWER",              { 70, 120, 70, 10 },  8.0f,  ZelLegendStyle::plain },
    { "SETTINGS",           { 64, 277, 80, 10 },  8.0f,  ZelLegendStyle::plain },
    { "ZEL4400",            { 872, 66, 132, 30 }, 26.0f, ZelLegendStyle::heavy },
    { "BREATH SYNTHESIZER", { 872, 98, 132, 10 }, 7.5f,  ZelLegendStyle::plain },
    { "TAPE",               { 627, 318, 118, 9 }, 7.5f,  ZelLegendStyle::accentBracket },
};

const Bounds ZelPanelLayout::groupFrames[numGroupFrames] =
{
    { 388, 62, 356, 58 },    // display, source LEDs and contrast
    { 302, 130, 458, 60 },   // value and mode buttons
    { 300, 194, 460, 136 },  // edit and program matrix
};
} // namespace ork::zel
