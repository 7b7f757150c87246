#include "OrnMobileVcfEditor.h"

const std::vector<OrnSectionKnobRow>& OrnMobileVcfEditor::rows()
{
    static const std::vector<OrnSectionKnobRow> table = {
        { "FREQ",     { 36, 24, 72, 24 },   { 46, 50, 52, 52 },   { 10, 36 }, 0, 100 },
        { "RESO",     { 180, 24, 72, 24 },  { 190, 50, 52, 52 },  { 11, 37 }, 0, 100 },
        { "HPF",      { 216, 200, 72, 24 }, { 226, 226, 52, 52 }, { 14, 40 }, 0, 100 },
        { "P.FOLLOW", { 72, 200, 72, 24 },  { 82, 226, 52, 52 },  { 13, 39 }, 0, 100 },
        { "FM",       { 144, 200, 72, 24 }, { 154, 226, 52, 52 }, { 12, 38 }, 0, 100 },
        { "EG DEPTH", { 0, 200, 72, 24 },   { 10, 226, 52, 52 },  { 19, 45 }, 0, 100 },
        { "ATTACK",   { 0, 112, 72, 24 },   { 10, 138, 52, 52 },  { 15, 41 }, 0, 100 },
        { "DECAY",    { 72, 112, 72, 24 },  { 82, 138, 52, 52 },  { 16, 42 }, 0, 100 },
        { "SUSTAIN",  { 144, 112, 72, 24 }, { 154, 138, 52, 52 }, { 17, 43 }, 0, 100 },
        { "RELEASE",  { 216, 112, 72, 24 }, { 226, 138, 52, 52 }, { 18, 44 }, 0, 100 },
    };
    return table;
}

OrnMobileVcfEditor::OrnMobileVcfEditor (ORNAudioProcessor& p, int sourceIndex)
    : OrnSectionEditor (p, sourceIndex, true, "VCF", { "MobileVcfBack_png" })
{
    const auto& table = rows();
    const auto k = addKnobs (table);

    for (int i : { 0, 1, 4, 3, 6, 7, 8, 9, 5, 2 })
        bind (k[(size_t) i], table[(size_t) i]);

    finishSection();
}
