/*
 * Constant tables for the rack: one places and labels the knobs, the other the faceplates. No
 * field ties a knob to its unit; only their coordinates do, so a plate that moves must take its
 * knobs along.
 */
#include "RackLayout.h"

#include "ParameterId.h"

namespace ork::playview
{
using layout::KnobScale;
using namespace ork::param;

// Knobs are 186 units apart within a unit, and the rows 96 apart, from y 428 to 716. Captions such
// as TIME and MIX recur, so the label puts the unit's name in front. The parameter is bound in
// each entry and does not follow from its position.
const RackKnobLayout RackLayout::knobs[numKnobs] =
{
    { "EXC FREQ",     exciterFreq,    { 164, 428, 32, 32 }, "FREQ",     KnobScale::unipolar, "LO",   "HI" },
    { "EXC MIX",      exciterMix,     { 350, 428, 32, 32 }, "MIX",      KnobScale::bipolar,  "-100", "+100" },
    { "DOUBL TIME",   doublingTime,   { 642, 428, 32, 32 }, "TIME",     KnobScale::unipolar, "0",    "10" },
    { "DOUBL MIX",    doublingMix,    { 828, 428, 32, 32 }, "MIX",      KnobScale::unipolar, "DRY",  "WET" },
    { "DELAY TIME",   delayTime,      { 216, 524, 32, 32 }, "TIME",     KnobScale::unipolar, "0",    "10" },
    { "DELAY DAMP",   delayDamp,      { 402, 524, 32, 32 }, "DAMP",     KnobScale::unipolar, "0",    "10" },
    { "DELAY FB",     delayFeedback,  { 588, 524, 32, 32 }, "FEEDBACK", KnobScale::unipolar, "0",    "10" },
    { "DELAY MIX",    delayMix,       { 774, 524, 32, 32 }, "MIX",      KnobScale::unipolar, "DRY",  "WET" },
    { "REVERB TIME",  reverbTime,     { 216, 620, 32, 32 }, "TIME",     KnobScale::unipolar, "0",    "10" },
    { "REVERB DAMP",  reverbDamp,     { 402, 620, 32, 32 }, "DAMP",     KnobScale::unipolar, "0",    "10" },
    { "REVERB WIDTH", reverbWidth,    { 588, 620, 32, 32 }, "WIDTH",    KnobScale::unipolar, "MONO", "WIDE" },
    { "REVERB MIX",   reverbMix,      { 774, 620, 32, 32 }, "MIX",      KnobScale::unipolar, "DRY",  "WET" },
    { "EQ LOW",       eqLow,          { 310, 716, 32, 32 }, "LOW",      KnobScale::bipolar,  "-18",  "+18" },
    { "EQ HIGH",      eqHigh,         { 496, 716, 32, 32 }, "HIGH",     KnobScale::bipolar,  "-18",  "+18" },
    { "EQ GAIN",      eqGain,         { 682, 716, 32, 32 }, "GAIN",     KnobScale::bipolar,  "-18",  "+18" },
};

// Plates start every 96 units and are 90 high, which leaves gaps of 6. The last is 86 high, so it
// ends at 764, inside the 768 of the view. The first two share a row, 8 units apart.
const RackUnitLayout RackLayout::units[numUnits] =
{
    { "EXCITER",   { 16, 390, 492, 90 },  0xffe0a030 },
    { "DOUBLING",  { 516, 390, 492, 90 }, 0xff40b0c8 },
    { "DELAY",     { 16, 486, 992, 90 },  0xff60c060 },
    { "REVERB",    { 16, 582, 992, 90 },  0xff9a78e0 },
    { "EQUALIZER", { 16, 678, 992, 86 },  0xffe06050 },
};
} // namespace ork::playview
