/*
 * Lays out one source's amplifier knobs from a static table, then binds each knob to its row's
 * parameter before finishSection closes the set-up.
 */
#include "OrnMobileVcaEditor.h"

namespace param = ork::param;

const std::vector<OrnSectionKnobRow>& OrnMobileVcaEditor::rows()
{
    // Built on the first call and kept from then on, so callers may hold the reference.
    static const std::vector<OrnSectionKnobRow> table = {
        { "LEVEL",    { 36, 24, 72, 24 },   { 46, 50, 52, 52 },   param::out1Level },
        { "EG DEPTH", { 180, 24, 72, 24 },  { 190, 50, 52, 52 },  param::vca1Depth },
        { "ATTACK",   { 0, 112, 72, 24 },   { 10, 138, 52, 52 },  param::vca1Attack },
        { "DECAY",    { 72, 112, 72, 24 },  { 82, 138, 52, 52 },  param::vca1Decay },
        { "SUSTAIN",  { 144, 112, 72, 24 }, { 154, 138, 52, 52 }, param::vca1Sustain },
        { "RELEASE",  { 216, 112, 72, 24 }, { 226, 138, 52, 52 }, param::vca1Release },
    };
    return table;
}

OrnMobileVcaEditor::OrnMobileVcaEditor (ORNAudioProcessor& p, int sourceIndex)
    : OrnSectionEditor (p, sourceIndex, true, "VCA", { "MobileVcaBack_png" })
{
    const auto& table = rows();
    const auto k = addKnobs (table);

    // Binds LEVEL, the envelope stages, then EG DEPTH; a new table row needs its index here.
    for (int i : { 0, 2, 3, 4, 5, 1 })
        bind (k[(size_t) i], table[(size_t) i]);

    finishSection();
}
