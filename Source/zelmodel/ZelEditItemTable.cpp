#include "ZelEditItemTable.h"

namespace ork::zel
{
namespace
{
using K = ZelItemKind;
} // namespace

const ZelEditRow ZelEditItemTable::rows[numRows] =
{
    { 0, 8 }, { 8, 5 }, { 13, 5 }, { 18, 5 }, { 23, 1 }, { 24, 5 }, { 29, 5 }, { 34, 2 },
    { 36, 5 }, { 41, 5 }, { 46, 5 }, { 51, 5 }, { 56, 1 }, { 57, 13 }, { 70, 5 }, { 75, 10 },
    { 85, 5 },
};

const ZelEditItem ZelEditItemTable::items[numItems] =
{
    // OSC-1
    { 0, K::freq,      "OSC-1 FREQ  :   " },
    { 1, K::signed100, "OSC-1 FINE  :   " },
    { 2, K::wave,      "OSC-1 WAVE :    " },
    { 3, K::level,     "PULSE WIDTH :   " },
    { 4, K::level,     "OSC-EG DEPTH: 00" },
    { 5, K::onOff,     "SYNCHRONIZE :OFF" },
    { 6, K::level,     "WAVE ENV FM : 00" },
    { 7, K::signed100, "EXT BALANCE:  00" },
    // source 1 filter and envelopes
    { 8,  K::level, "CUTOFF FREQ.: 00" },
    { 9,  K::level, "RESONANCE   : 00" },
    { 10, K::level, "OSC WAVE FM : 00" },
    { 11, K::level, "PITH FOLLOWR: 00" },
    { 12, K::level, "HI-PASS-FIL : 00" },
    { 13, K::level, "VCF-EG ATTAK: 00" },
    { 14, K::level, "VCF-EG DECAY: 00" },
    { 15, K::level, "VCF-EG SUSTN: 00" },
    { 16, K::level, "VCF-EG RELES: 00" },
    { 17, K::level, "VCF-EG DEPTH: 00" },
    { 18, K::level, "VCA-EG ATTAK: 00" },
    { 19, K::level, "VCA-EG DECAY: 00" },
    { 20, K::level, "VCA-EG SUSTN: 00" },
    { 21, K::level, "VCA-EG RELES: 00" },
    { 22, K::level, "VCA-EG DEPTH: 00" },
    { 23, K::level, "SOURCE-1 OUT:   " },
    // vibrato, source 1 breath, trigger and filter
    { 24, K::level,     "VIB    VCO  : 00" },
    { 25, K::level,     "VIB    PWM  : 00" },
    { 26, K::level,     "VIB    VCF  : 00" },
    { 27, K::level,     "VIB    VCA  : 00" },
    { 28, K::bendWidth, "BEND WIDTH   : 0" },
    { 29, K::level, "BREATH VCO  : 00" },
    { 30, K::level, "BREATH PWM  : 00" },
    { 31, K::level, "BREATH VCF  : 00" },
    { 32, K::level, "BREATH RESON: 00" },
    { 33, K::level, "BREATH VCA  : 00" },
    { 34, K::trigger, "TRIGGER  :SINGLE" },
    { 35, K::filter,  "FILTER    OFF   " },
    // OSC-2
    { 36, K::freq,      "OSC-2 FREQ  :   " },
    { 37, K::signed100, "OSC-2 FINE :    " },
    { 38, K::wave,      "OSC-2 WAVE :    " },
    { 39, K::level,     "PULSE WIDTH : 00" },
    { 40, K::level,     "OSC-EG DEPTH: 00" },
    // source 2 filter and envelopes
    { 41, K::level, "CUTOFF FREQ.: 00" },
    { 42, K::level, "RESONANCE   : 00" },
    { 43, K::level, "OSC WAVE FM : 00" },
    { 44, K::level, "PITH FOLLOWR: 00" },
    { 45, K::level, "HI-PASS-FIL : 00" },
    { 46, K::level, "VCF-EG ATTAK: 00" },
    { 47, K::level, "VCF-EG DECAY: 00" },
    { 48, K::level, "VCF-EG SUSTN: 00" },
    { 49, K::level, "VCF-EG RELES: 00" },
    { 50, K::level, "VCF-EG DEPTH: 00" },
    { 51, K::level, "VCA-EG ATTAK: 00" },
    { 52, K::level, "VCA-EG DECAY: 00" },
    { 53, K::level, "VCA-EG SUSTN: 00" },
    { 54, K::level, "VCA-EG RELES: 00" },
    { 55, K::level, "VCA-EG DEPTH: 00" },
    { 56, K::level, "SOURCE-2 OUT:   " },
    // chord play and the chord of each key
    { 57, K::onOff,       "CHORD PLAY  :OFF" },
    { 58, K::chordNumber, "  C =CHORD :    " },
    { 59, K::chordNumber, "  C#=CHORD :    " },
    { 60, K::chordNumber, "  D =CHORD :    " },
    { 61, K::chordNumber, "  D#=CHORD :    " },
    { 62, K::chordNumber, "  E =CHORD :    " },
    { 63, K::chordNumber, "  F =CHORD :    " },
    { 64, K::chordNumber, "  F#=CHORD :    " },
    { 65, K::chordNumber, "  G =CHORD :    " },
    { 66, K::chordNumber, "  G#=CHORD :    " },
    { 67, K::chordNumber, "  A =CHORD :    " },
    { 68, K::chordNumber, "  A#=CHORD :    " },
    { 69, K::chordNumber, "  B =CHORD :    " },
    // source 2 breath
    { 70, K::level, "BREATH VCO  : 00" },
    { 71, K::level, "BREATH PWM  : 00" },
    { 72, K::level, "BREATH VCF  : 00" },
    { 73, K::level, "BREATH RESON: 00" },
    { 74, K::level, "BREATH VCA  : 00" },
    // name characters
    { 0, K::nameChar, "LABEL:          " }, { 1, K::nameChar, "LABEL:          " },
    { 2, K::nameChar, "LABEL:          " }, { 3, K::nameChar, "LABEL:          " },
    { 4, K::nameChar, "LABEL:          " }, { 5, K::nameChar, "LABEL:          " },
    { 6, K::nameChar, "LABEL:          " }, { 7, K::nameChar, "LABEL:          " },
    { 8, K::nameChar, "LABEL:          " }, { 9, K::nameChar, "LABEL:          " },
    // chord table: the chord number, then its four notes
    { 0, K::chordTable, "CD00 00:00:00:00" }, { 1, K::chordTable, "CD00 00:00:00:00" },
    { 2, K::chordTable, "CD00 00:00:00:00" }, { 3, K::chordTable, "CD00 00:00:00:00" },
    { 4, K::chordTable, "CD00 00:00:00:00" },
};

void ZelEditItemTable::kindRange (ZelItemKind kind, int& minimum, int& maximum) noexcept
{
    minimum = 0;

    switch (kind)
    {
        case K::freq:        maximum = 36; break;
        case K::signed100:   minimum = -100; maximum = 100; break;
        case K::wave:        maximum = 3; break;
        case K::onOff:       maximum = 1; break;
        case K::bendWidth:   maximum = 7; break;
        case K::trigger:     maximum = 1; break;
        case K::filter:      maximum = 3; break;
        case K::chordNumber: maximum = 15; break;
        case K::nameChar:    minimum = 32; maximum = 95; break;
        case K::chordTable:  maximum = 25; break;
        case K::level:
        default:             maximum = 100; break;
    }
}
} // namespace ork::zel
