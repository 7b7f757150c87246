/*
 * Lists, for each section background, the knob scales and the frames that its picture prints. Each
 * page has a knob table and a frame table, and the backgrounds table at the end joins them with
 * the picture's name and size. The EXT.IN pages derive their wells and lamp bezels from the panel
 * layout's own constants, and that layout in turn refers to the knobs here by index. Reordering
 * those knobs or the backgrounds therefore changes what the panels pick up.
 */
#include "SectionArtLayout.h"

#include "ExtInLayout.h"

#include <cstddef>

namespace ork::sections
{
using layout::Bounds;
using layout::KnobScale;

namespace
{
// The x positions centre a 52-unit knob in equal columns of the 288-unit page. Three columns of 96
// give 22, 118 and 214; four of 72 give 10, 82, 154 and 226; two of 144 give 46 and 190. Rows are
// 88 apart.
constexpr SectionKnobArt knob (int x, int y, KnobScale scale = KnobScale::unipolar, int ticks = 11,
                               const char* minText = "", const char* maxText = "")
{
    return { { x, y, 52, 52 }, scale, ticks, minText, maxText, PositionMarks::none, nullptr };
}

// The same entry with a 48-unit knob, for the desktop EXT.IN panel.
constexpr SectionKnobArt wide (int x, int y, KnobScale scale = KnobScale::unipolar, int ticks = 11,
                               const char* minText = "", const char* maxText = "")
{
    return { { x, y, 48, 48 }, scale, ticks, minText, maxText, PositionMarks::none, nullptr };
}

constexpr auto bi = KnobScale::bipolar;

// Written out in full because knob() always sets the position marks to none.
constexpr SectionKnobArt waveKnob { { 22, 50, 52, 52 }, KnobScale::stepped, 4, "", "", PositionMarks::waveShapes, nullptr };

// The knob entry takes only a pointer to these texts, so there must be one for each of its 4
// ticks.
const char* const filterPositions[] = { "OFF", "1", "2", "3" };

// The knobs both oscillator pages share.
constexpr SectionKnobArt freqKnob = knob (22, 138, KnobScale::unipolar, 13, "-12", "+24");
// Bipolar, so its centre is marked, with signs in place of numbers at the ends.
constexpr SectionKnobArt fineKnob = knob (118, 138, bi, 11, "-", "+");
constexpr SectionKnobArt pwKnob = knob (118, 50);
constexpr SectionKnobArt egDepthKnob = knob (22, 226);

// EXT GAIN's 10 ticks make nine steps over the 108 from -96 to +12, so each step is 12 and zero
// falls on the ninth tick. It is unipolar because zero is not at the centre.
const SectionKnobArt vco1Knobs[] =
{
    // FINE without its sign marks: the source's display stands close under it on this page.
    waveKnob, freqKnob, knob (118, 138, bi), pwKnob, egDepthKnob,
    knob (214, 138),                              // FM
    knob (118, 226, KnobScale::unipolar, 10, "-96", "+12"), // EXT GAIN
    knob (214, 226, bi, 11, "OSC", "EXT"),        // EXT BAL
};

// The window is centred at x 144 under the FINE knob and starts at y 190, just where that knob
// ends. The button seat and its lamp share the centre x 240 with the FM knob below them.
const SectionFrame vco1Frames[] =
{
    { FrameKind::displayWindow, { 110, 190, 68, 24 } },
    { FrameKind::buttonSeat,    { 212, 60, 56, 40 } },
    { FrameKind::lampBezel,     { 230, 51, 20, 10 } },
    { FrameKind::group,         { 204, 20, 80, 86 } },
};

const SectionKnobArt vco2Knobs[] =
{
    waveKnob, freqKnob, fineKnob, pwKnob, egDepthKnob,
    knob (214, 226),                              // glide MIN
    knob (214, 138),                              // glide TIME
    knob (118, 226, bi, 11, "-24", "+24"),        // TRANS.
};

// The group has the same rectangle as on the VCO 1 page, here around a switch slot that ends on
// the group's lower edge at y 106.
const SectionFrame vco2Frames[] =
{
    { FrameKind::switchSlot, { 210, 46, 28, 60 } },
    { FrameKind::group,      { 204, 20, 80, 86 } },
};

// The order is not that of reading: the third entry is the bottom right knob. An entry carries no
// name, so keep the sequence when moving a knob.
const SectionKnobArt vcfKnobs[] =
{
    knob (46, 50), knob (190, 50), knob (226, 226), knob (82, 226), knob (154, 226),
    knob (10, 226), knob (10, 138), knob (82, 138), knob (154, 138), knob (226, 138),
};

// Shared by the VCF and VCA pages, which both have a row of four knobs at y 138. The group spans y
// 108 to 194 and so encloses that row, which ends at 190.
const SectionFrame envelopeFrames[] =
{
    { FrameKind::group, { 4, 108, 280, 86 } },
};

const SectionKnobArt vcaKnobs[] =
{
    knob (46, 50), knob (190, 50), knob (10, 138), knob (82, 138), knob (154, 138), knob (226, 138),
};

const SectionKnobArt breathKnobs[] =
{
    knob (22, 138, bi, 11, "-", "+"), knob (118, 138, bi, 11, "-", "+"), knob (22, 50, bi, 11, "-", "+"),
    knob (118, 50, bi, 11, "-", "+"), knob (214, 50, bi, 11, "-", "+"), knob (214, 226),
};

// The group holds the display window and, right below it, the last knob of the table at y 226. It
// reaches the page's lower edge at 288.
const SectionFrame breathFrames[] =
{
    { FrameKind::displayWindow, { 204, 198, 72, 26 } },
    { FrameKind::group,         { 200, 194, 84, 94 } },
};

// The two knobs from 0 to 24 have 13 ticks, so each step is 2. The last entry is spelled out
// because it prints a text at each position.
const SectionKnobArt vibEffKnobs[] =
{
    knob (10, 50, bi, 11, "-", "+"), knob (82, 50, bi, 11, "-", "+"), knob (154, 50, bi, 11, "-", "+"),
    knob (226, 50, bi, 11, "-", "+"),
    knob (82, 162, KnobScale::unipolar, 13, "0", "24"), knob (10, 162, KnobScale::unipolar, 13, "0", "24"),
    { { 226, 162, 52, 52 }, KnobScale::stepped, 4, "", "", PositionMarks::texts, filterPositions },
};

// Each heading rule lies directly on top of its group, from y 108 to 110. The left group encloses
// the two knobs from 0 to 24, the right one the button seat and the stepped knob.
const SectionFrame vibEffFrames[] =
{
    // The trigger button keeps its picture square (32 x 32 in the middle of its 48 x 32).
    { FrameKind::buttonSeat,  { 160, 172, 40, 40 } },
    { FrameKind::lampBezel,   { 170, 163, 20, 10 } },
    { FrameKind::group,       { 4, 110, 136, 116 } },
    { FrameKind::group,       { 144, 110, 140, 116 } },
    { FrameKind::headingRule, { 8, 108, 128, 2 } },
    { FrameKind::headingRule, { 148, 108, 132, 2 } },
};

// The knobs stand low in their bands, under their captions, so the exciter's MIX has no sign
// marks: they would fall on its group's frame.
const SectionKnobArt fxKnobs[] =
{
    knob (10, 52), knob (82, 52, bi), knob (154, 52), knob (226, 52),
    knob (10, 140), knob (82, 140), knob (154, 140), knob (226, 140),
    knob (10, 228), knob (82, 228), knob (154, 228), knob (226, 228),
};

// The FX and MASTER editors' indicator lamps stay hidden, so their pictures print no bezels.
const SectionFrame fxFrames[] =
{
    { FrameKind::group,       { 2, 22, 140, 86 } },
    { FrameKind::group,       { 146, 22, 140, 86 } },
    { FrameKind::group,       { 2, 110, 284, 86 } },
    { FrameKind::group,       { 2, 198, 284, 88 } },
};

// The upper knobs run from -18 to +18 over 13 ticks, so each step is 3 and the seventh tick is
// zero. The lower ones are listed from right to left.
const SectionKnobArt masterKnobs[] =
{
    knob (22, 50, bi, 13, "-18", "+18"), knob (118, 50, bi, 13, "-18", "+18"), knob (214, 50, bi, 13, "-18", "+18"),
    knob (214, 226, KnobScale::unipolar, 11, "0", "10"), knob (118, 226, KnobScale::unipolar, 11, "0", "10"),
    knob (22, 226, KnobScale::unipolar, 11, "0", "10"),
};

// Runs the full width between the upper knobs, which end at y 102, and the lower ones, which start
// at 226.
const SectionFrame masterFrames[] =
{
    { FrameKind::headingRule, { 0, 172, 288, 2 } },
};

// The mobile EXT.IN layout refers to these by index: 0 to 2 are sample start, legato start and
// legato crossfade, and 3 is transpose.
const SectionKnobArt mobileExtInKnobs[] =
{
    knob (82, 226), knob (154, 226), knob (226, 226), knob (10, 226, bi, 11, "-24", "+24"),
};

// The EXT.IN pictures print their wells and bezels around the panels' own children.
constexpr SectionFrame around (FrameKind kind, Bounds inner)
{
    // Grows the rectangle by the rim of 2 on each side: the lamp at 96, 14 of size 12 gets a bezel
    // at 94, 12 of size 16.
    return { kind, extin::ExtInLayout::around (inner) };
}

using extin::ExtInLayout;

const SectionFrame mobileExtInFrames[] =
{
    around (FrameKind::darkWell, ExtInLayout::mobileListField),
    around (FrameKind::lampBezel, ExtInLayout::mobileLamps[0]),
    around (FrameKind::lampBezel, ExtInLayout::mobileLamps[1]),
    around (FrameKind::lampBezel, ExtInLayout::mobileLamps[2]),
};

// Transpose comes first here, unlike on the mobile page, and the desktop layout's indices count on
// it.
const SectionKnobArt desktopExtInKnobs[] =
{
    wide (504, 24, bi), wide (584, 24), wide (664, 24), wide (744, 24),
};

// The grown wells still keep apart: the bank list's ends at x 282 and the preset list's starts at
// 286. The group around the knobs ends at y 76, above the wells' top at 78.
const SectionFrame desktopExtInFrames[] =
{
    around (FrameKind::darkWell, ExtInLayout::desktopBankList),
    around (FrameKind::darkWell, ExtInLayout::desktopPresetList),
    around (FrameKind::darkWell, ExtInLayout::desktopKeyboard),
    around (FrameKind::lampBezel, ExtInLayout::desktopLamps[0]),
    around (FrameKind::lampBezel, ExtInLayout::desktopLamps[1]),
    around (FrameKind::lampBezel, ExtInLayout::desktopLamps[2]),
    { FrameKind::group, { 490, 2, 330, 74 } },
};

template <typename T, std::size_t N>
constexpr int count (const T (&)[N]) { return (int) N; }
} // namespace

// The EXT.IN layouts name the last two entries by their indices 8 and 9, so a new background put
// before them would shift both. The sizes are design units, as in the tables above.
const SectionBackgroundArt SectionArtLayout::backgrounds[numBackgrounds] =
{
    { "MobileVco1Back_png", 288, 288, vco1Knobs, count (vco1Knobs), vco1Frames, count (vco1Frames) },
    { "MobileVco2Back_png", 288, 288, vco2Knobs, count (vco2Knobs), vco2Frames, count (vco2Frames) },
    { "MobileVcfBack_png", 288, 288, vcfKnobs, count (vcfKnobs), envelopeFrames, count (envelopeFrames) },
    { "MobileVcaBack_png", 288, 288, vcaKnobs, count (vcaKnobs), envelopeFrames, count (envelopeFrames) },
    { "MobileBreathBack_png", 288, 288, breathKnobs, count (breathKnobs), breathFrames, count (breathFrames) },
    { "MobileVibEffBack_png", 288, 288, vibEffKnobs, count (vibEffKnobs), vibEffFrames, count (vibEffFrames) },
    { "MobileFxBack_png", 288, 288, fxKnobs, count (fxKnobs), fxFrames, count (fxFrames) },
    { "MobileMasterBack_png", 288, 288, masterKnobs, count (masterKnobs), masterFrames, count (masterFrames) },
    { "MobileExtInSelecterBack_png", 288, 288, mobileExtInKnobs, count (mobileExtInKnobs), mobileExtInFrames, count (mobileExtInFrames) },
    { "SampleManager_png", 831, 368, desktopExtInKnobs, count (desktopExtInKnobs), desktopExtInFrames, count (desktopExtInFrames) },
};
} // namespace ork::sections
