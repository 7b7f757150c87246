/*
 * Lays out one source's filter knobs from a static table shared through rows(). The constructor
 * creates the knobs in table order and binds them in another order, pairing knob and row by the
 * same index.
 */
#include "OrnMobileVcfEditor.h"

namespace param = ork::param;

const std::vector<OrnSectionKnobRow>& OrnMobileVcfEditor::rows()
{
    // Filled once, on first use, so the returned reference stays valid after an editor is gone.
    static const std::vector<OrnSectionKnobRow> table = {
        { "FREQ",     { 36, 24, 72, 24 },   { 46, 50, 52, 52 },   param::vcf1Freq },
        { "RESO",     { 180, 24, 72, 24 },  { 190, 50, 52, 52 },  param::vcf1Reso },
        { "HPF",      { 216, 200, 72, 24 }, { 226, 226, 52, 52 }, param::vcf1Hpf },
        { "P.FOLLOW", { 72, 200, 72, 24 },  { 82, 226, 52, 52 },  param::vcf1KeyTrack },
        { "FM",       { 144, 200, 72, 24 }, { 154, 226, 52, 52 }, param::vcf1OscFm },
        { "EG DEPTH", { 0, 200, 72, 24 },   { 10, 226, 52, 52 },  param::vcf1Depth },
        { "ATTACK",   { 0, 112, 72, 24 },   { 10, 138, 52, 52 },  param::vcf1Attack },
        { "DECAY",    { 72, 112, 72, 24 },  { 82, 138, 52, 52 },  param::vcf1Decay },
        { "SUSTAIN",  { 144, 112, 72, 24 }, { 154, 138, 52, 52 }, param::vcf1Sustain },
        { "RELEASE",  { 216, 112, 72, 24 }, { 226, 138, 52, 52 }, param::vcf1Release },
    };
    return table;
}

OrnMobileVcfEditor::OrnMobileVcfEditor (ORNAudioProcessor& p, int sourceIndex)
    : OrnSectionEditor (p, sourceIndex, true, "VCF", { "MobileVcfBack_png" })
{
    const auto& table = rows();
    const auto k = addKnobs (table);

    // The order is FREQ, RESO, FM, P.FOLLOW, the four envelope stages, EG DEPTH, HPF. An index
    // left out would leave that row's knob unbound.
    for (int i : { 0, 1, 4, 3, 6, 7, 8, 9, 5, 2 })
        bind (k[(size_t) i], table[(size_t) i]);

    finishSection();
}
