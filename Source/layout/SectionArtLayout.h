#pragma once

#include "LayoutTypes.h"

/** What the section editors' and the EXT.IN selectors' background pictures print: the scales
    around each knob, the marks of stepped knobs (wave shapes, filter positions), the frames of
    switches and indicator lamps, the display windows and the group frames. The editors place
    their knobs at these bounds; their captions are labels of their own and are not printed.
    Design units of each editor; the pictures are drawn at twice this size. */
namespace ork::sections
{
/** Marks printed at the positions of a stepped knob. */
enum class PositionMarks { none, waveShapes, texts };

struct SectionKnobArt
{
    layout::Bounds bounds;
    layout::KnobScale scale;
    int ticks;
    const char* minText;                 // printed at the start of the travel; may be empty
    const char* maxText;
    PositionMarks marks;
    const char* const* positionTexts;    // one per tick, for PositionMarks::texts
};

enum class FrameKind
{
    group,          // a printed outline around related controls
    switchSlot,     // the recess a three-position switch sits in
    buttonSeat,     // the recess under a push button
    lampBezel,      // the rim around an indicator lamp
    displayWindow,  // the glass of a character display
    darkWell,       // a black recess (lists, keyboards)
    headingRule     // a line under a heading
};

struct SectionFrame
{
    FrameKind kind;
    layout::Bounds bounds;
};

struct SectionBackgroundArt
{
    const char* resource;                // embedded PNG
    int designWidth, designHeight;
    const SectionKnobArt* knobs;
    int numKnobs;
    const SectionFrame* frames;
    int numFrames;
};

struct SectionArtLayout
{
    static constexpr int numBackgrounds = 10;
    static const SectionBackgroundArt backgrounds[numBackgrounds];

    /** The shape names printed at the four positions of the oscillator's WAVE knob, in value
        order (sawtooth, triangle, pulse, sawtooth plus triangle). */
    static constexpr int numWaveShapes = 4;

    static constexpr layout::Argb fieldColour = 0xff788795;
    static constexpr layout::Argb displayBacklight = 0xff8fcf3a;
};
} // namespace ork::sections
