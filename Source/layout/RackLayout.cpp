#include "RackLayout.h"

namespace ork::playview
{
using layout::KnobScale;

const RackKnobLayout RackLayout::knobs[numKnobs] =
{
    { "EXC FREQ",     109, { 164, 428, 32, 32 }, "FREQ",     KnobScale::unipolar, "LO",   "HI" },
    { "EXC MIX",      110, { 350, 428, 32, 32 }, "MIX",      KnobScale::bipolar,  "-100", "+100" },
    { "DOUBL TIME",   111, { 642, 428, 32, 32 }, "TIME",     KnobScale::unipolar, "0",    "10" },
    { "DOUBL MIX",    112, { 828, 428, 32, 32 }, "MIX",      KnobScale::unipolar, "DRY",  "WET" },
    { "DELAY TIME",   113, { 216, 524, 32, 32 }, "TIME",     KnobScale::unipolar, "0",    "10" },
    { "DELAY DAMP",   114, { 402, 524, 32, 32 }, "DAMP",     KnobScale::unipolar, "0",    "10" },
    { "DELAY FB",     115, { 588, 524, 32, 32 }, "FEEDBACK", KnobScale::unipolar, "0",    "10" },
    { "DELAY MIX",    116, { 774, 524, 32, 32 }, "MIX",      KnobScale::unipolar, "DRY",  "WET" },
    { "REVERB TIME",  117, { 216, 620, 32, 32 }, "TIME",     KnobScale::unipolar, "0",    "10" },
    { "REVERB DAMP",  118, { 402, 620, 32, 32 }, "DAMP",     KnobScale::unipolar, "0",    "10" },
    { "REVERB WIDTH", 119, { 588, 620, 32, 32 }, "WIDTH",    KnobScale::unipolar, "MONO", "WIDE" },
    { "REVERB MIX",   120, { 774, 620, 32, 32 }, "MIX",      KnobScale::unipolar, "DRY",  "WET" },
    { "EQ LOW",       121, { 310, 716, 32, 32 }, "LOW",      KnobScale::bipolar,  "-18",  "+18" },
    { "EQ HIGH",      122, { 496, 716, 32, 32 }, "HIGH",     KnobScale::bipolar,  "-18",  "+18" },
    { "EQ GAIN",      123, { 682, 716, 32, 32 }, "GAIN",     KnobScale::bipolar,  "-18",  "+18" },
};

const RackUnitLayout RackLayout::units[numUnits] =
{
    { "EXCITER",   { 16, 390, 492, 90 },  0xffe0a030 },
    { "DOUBLING",  { 516, 390, 492, 90 }, 0xff40b0c8 },
    { "DELAY",     { 16, 486, 992, 90 },  0xff60c060 },
    { "REVERB",    { 16, 582, 992, 90 },  0xff9a78e0 },
    { "EQUALIZER", { 16, 678, 992, 86 },  0xffe06050 },
};
} // namespace ork::playview
