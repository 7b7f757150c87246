/*
 * Maps the integer parameters that programs and hosts set onto the quantities the voice runs on. A
 * value enters through setParameter, which checks the index, clamps to the range in the parameter
 * table, stores the result in values and hands it to applyParameter. That method folds the second
 * source's parameters onto the first source's cases, then writes lane entries, starts ramps or
 * calls an update helper. Some cases read several entries of values at once, so storing must come
 * before applying. Replaying the stored values through the same path rebuilds the derived state
 * after a change of sample rate.
 */
#include "OrnCore.h"

#include <algorithm>
#include <cstdint>

#include "FastMath.h"
#include "ParameterId.h"
#include "VoiceMath.h"
#include "VoiceTables.h"

using namespace orkvoice;
namespace param = ork::param;

namespace
{
    // One row of the parameter table, which supplies both the text for display and the limits that
    // setParameter enforces.
    struct ParameterInfo
    {
        const char* name;
        // Eight signed bits hold -128 to 127, enough for the widest range used here, -100 to 100.
        // A wider range needs a wider type.
        int8_t minimum, maximum, defaultValue;
    };

    // A row's position is its parameter number, so rows can't be reordered or inserted without
    // shifting the case numbers in applyParameter and the direct reads such as values[84]. Too
    // many rows fail to compile, but too few leave the tail with null names and zero ranges. Names
    // are not unique: rows 3 and 34 share one, so a lookup has to go by number. Trailing spaces
    // are part of the text.
    const ParameterInfo parameterInfo[OrnCore::numParameters] =
    {
        { "OSC-1 FREQ  ", -12, 24, 0 }, // 0
        { "OSC-1 FINE  ", -100, 100, 0 }, // 1
        { "OSC-1 WAVE ", 0, 3, 0 }, // 2
        { "PULSE WIDTH ", 0, 100, 0 }, // 3
        { "OSC-EG DEPTH", 0, 100, 0 }, // 4
        { "SYNCHRONIZE ", 0, 1, 0 }, // 5
        { "WAVE ENV FM ", 0, 100, 0 }, // 6
        { "EXT BALANCE", -100, 100, 100 }, // 7
        { "EXT SRC", 0, 2, 0 }, // 8
        { "EXT GAIN    ", -96, 12, 0 }, // 9
        { "S1 VCF FREQ", 0, 100, 0 }, // 10
        { "S1 VCF RESO", 0, 100, 0 }, // 11
        { "S1 VCF OSC FM", 0, 100, 0 }, // 12
        { "S1 VCF KEY TRK", 0, 100, 38 }, // 13
        { "S1 VCF HPF", 0, 100, 0 }, // 14
        { "S1 VCF EG ATTACK", 0, 100, 0 }, // 15
        { "S1 VCF EG DECAY", 0, 100, 50 }, // 16
        { "S1 VCF EG SUSTN", 0, 100, 0 }, // 17
        { "S1 VCF EG RELEAS", 0, 100, 0 }, // 18
        { "S1 VCF EG DEPTH", 0, 100, 0 }, // 19
        { "S1 VCA EG ATTACK", 0, 100, 0 }, // 20
        { "S1 VCA EG DECAY", 0, 100, 0 }, // 21
        { "S1 VCA EG SUSTN", 0, 100, 100 }, // 22
        { "S1 VCA EG RELEAS", 0, 100, 10 }, // 23
        { "S1 VCA EG DEPTH", 0, 100, 100 }, // 24
        { "S1 OUT LEVEL", 0, 100, 100 }, // 25
        { "S1 BREATH VCO", -100, 100, 0 }, // 26
        { "S1 BREATH PWM", -100, 100, 0 }, // 27
        { "S1 BREATH VCF", -100, 100, 72 }, // 28
        { "S1 BREATH RESO", -100, 100, 0 }, // 29
        { "S1 BREATH VCA", -100, 100, 100 }, // 30
        { "OSC-2 FREQ  ", -12, 24, 0 }, // 31
        { "OSC-2 FINE  ", -100, 100, -2 }, // 32
        { "OSC-2 WAVE ", 0, 3, 0 }, // 33
        { "PULSE WIDTH ", 0, 100, 20 }, // 34
        { "OSC-EG DEPTH", 0, 100, 0 }, // 35
        { "S2 VCF FREQ", 0, 100, 0 }, // 36
        { "S2 VCF RESO", 0, 100, 0 }, // 37
        { "S2 VCF OSC FM", 0, 100, 0 }, // 38
        { "S2 VCF KEY TRK", 0, 100, 38 }, // 39
        { "S2 VCF HPF", 0, 100, 0 }, // 40
        { "S2 VCF EG ATTACK", 0, 100, 0 }, // 41
        { "S2 VCF EG DECAY", 0, 100, 0 }, // 42
        { "S2 VCF EG SUSTN", 0, 100, 0 }, // 43
        { "S2 VCF EG RELEAS", 0, 100, 0 }, // 44
        { "S2 VCF EG DEPTH", 0, 100, 0 }, // 45
        { "S2 VCA EG ATTACK", 0, 100, 0 }, // 46
        { "S2 VCA EG DECAY", 0, 100, 0 }, // 47
        { "S2 VCA EG SUSTN", 0, 100, 100 }, // 48
        { "S2 VCA EG RELEAS", 0, 100, 10 }, // 49
        { "S2 VCA EG DEPTH", 0, 100, 100 }, // 50
        { "S2 OUT LEVEL", 0, 100, 100 }, // 51
        { "S2 BREATH VCO", -100, 100, 0 }, // 52
        { "S2 BREATH PWM", -100, 100, 0 }, // 53
        { "S2 BREATH VCF", -100, 100, 72 }, // 54
        { "S2 BREATH RESO", -100, 100, 0 }, // 55
        { "S2 BREATH VCA", -100, 100, 100 }, // 56
        { "VIB VCO", -100, 100, 10 }, // 57
        { "VIB PWM", -100, 100, 0 }, // 58
        { "VIB VCF", -100, 100, 0 }, // 59
        { "VIB VCA", -100, 100, 0 }, // 60
        { "BEND DOWN WIDTH", 0, 24, 2 }, // 61
        { "EG TRIGGER", 0, 1, 1 }, // 62
        { "FILTER", 0, 3, 0 }, // 63
        { "CHORD PLAY", 0, 1, 0 }, // 64
        { "CHORD C", 0, 15, 0 }, // 65
        { "CHORD C#", 0, 15, 0 }, // 66
        { "CHORD D", 0, 15, 0 }, // 67
        { "CHORD D#", 0, 15, 0 }, // 68
        { "CHORD E", 0, 15, 0 }, // 69
        { "CHORD F", 0, 15, 0 }, // 70
        { "CHORD F#", 0, 15, 0 }, // 71
        { "CHORD G", 0, 15, 0 }, // 72
        { "CHORD G#", 0, 15, 0 }, // 73
        { "CHORD A", 0, 15, 0 }, // 74
        { "CHORD A#", 0, 15, 0 }, // 75
        { "CHORD B", 0, 15, 0 }, // 76
        { "BEND UP WIDTH", 0, 24, 2 }, // 77
        { "GLIDE MODE", 0, 2, 1 }, // 78
        { "GLIDE TIME", 0, 100, 50 }, // 79
        { "GLIDE MIN", 0, 100, 1 }, // 80
        { "TRANSPOSE", -24, 24, 0 }, // 81
        { "BR SMOOTH", 0, 100, 0 }, // 82
        { "BR SMOOTH MODE", 0, 3, 0 }, // 83
        { "START", 0, 100, 0 }, // 84
        { "LEGATO START", 0, 100, 0 }, // 85
        { "LEGATO XFADE", 0, 100, 0 }, // 86
        { "SF TRANSPOSE", -24, 24, 0 }, // 87
        { "Reserved 11", 0, 100, 0 }, // 88
        { "Reserved 12", 0, 100, 0 }, // 89
        { "Reserved 13", 0, 100, 0 }, // 90
        { "Reserved 14", 0, 100, 0 }, // 91
        { "Reserved 15", 0, 100, 0 }, // 92
        { "Reserved 16", 0, 100, 0 }, // 93
        { "Reserved 17", 0, 100, 0 }, // 94
        { "Reserved 18", 0, 100, 0 }, // 95
        { "Reserved 19", 0, 100, 0 }, // 96
        { "Reserved 20", 0, 100, 0 }, // 97
        { "Reserved 21", 0, 100, 0 }, // 98
        { "Reserved 22", 0, 100, 0 }, // 99
        { "Reserved 23", 0, 100, 0 }, // 100
        { "Reserved 24", 0, 100, 0 }, // 101
        { "Reserved 25", 0, 100, 0 }, // 102
        { "Reserved 26", 0, 100, 0 }, // 103
        { "Reserved 27", 0, 100, 0 }, // 104
        { "Reserved 28", 0, 100, 0 }, // 105
        { "Reserved 29", 0, 100, 0 }, // 106
        { "Reserved 30", 0, 100, 0 }, // 107
        { "Reserved 31", 0, 100, 0 }, // 108
    };

    // Each label sits at the value it describes, so a list needs one entry for every step of its
    // parameter's range: a range of 0 to 3 takes four labels.
    const char* const waveLabels[] = { "SAW", "TRI", "PWM", "S+T" };
    const char* const offOnLabels[] = { "OFF", "ON" };
    const char* const triggerLabels[] = { "SINGLE", "MULTI" };
    const char* const extSourceLabels[] = { "INPUT", "NOISE", "SOUNDFONT" };
    const char* const glideLabels[] = { "OFF", "VARI", "FIXED" };
    const char* const smoothModeLabels[] = { "GLOBAL", "LPF", "LINEAR", "ZEL" };
}

//==============================================================================
int OrnCore::getParameterMin (int index) const
{
    // An index outside the table yields 0 instead of reading past the array; the other numeric
    // getters follow the same rule, so 0 alone doesn't prove that the index exists.
    return index >= 0 && index < numParameters ? parameterInfo[index].minimum : 0;
}

int OrnCore::getParameterMax (int index) const
{
    return index >= 0 && index < numParameters ? parameterInfo[index].maximum : 0;
}

int OrnCore::getParameterDefault (int index) const
{
    return index >= 0 && index < numParameters ? parameterInfo[index].defaultValue : 0;
}

const char* OrnCore::getParameterName (int index) const
{
    // The fallback is an empty string, not null, so callers can print the result without a check.
    return index >= 0 && index < numParameters ? parameterInfo[index].name : "";
}

int OrnCore::getParameter (int index) const
{
    return index >= 0 && index < numParameters ? values[index] : 0;
}

// Returns the labels of a parameter whose values are named choices, and null with a count of 0 for
// one shown as a plain number. An index out of range takes the default branch and gives the same
// answer. The arrays have static lifetime, so the caller may keep the pointer and must not free
// it.
const char* const* OrnCore::getParameterChoices (int index, int* count) const
{
    int n = 0;
    const char* const* labels = nullptr;

    switch (index)
    {
        case param::osc1Wave: case param::osc2Wave: labels = waveLabels; n = 4; break;
        case param::oscSync: case param::chordPlay: labels = offOnLabels; n = 2; break;
        case param::egTrigger: labels = triggerLabels; n = 2; break;
        case param::extSource: labels = extSourceLabels; n = 3; break;
        case param::glideMode: labels = glideLabels; n = 3; break;
        case param::breathSmoothMode: labels = smoothModeLabels; n = 4; break;
        default: break;
    }

    // The count is optional; a caller that only wants to know whether labels exist can pass null.
    if (count != nullptr)
        *count = n;

    return labels;
}

void OrnCore::setParameter (int index, int value)
{
    // Values arrive from programs, host state and NRPN alike; whatever the source, the voice
    // only ever works with a value inside the parameter's range.
    if (index < 0 || index >= numParameters)
        return;

    // Later code uses the value as an array index, for instance in the frequency and filter weight
    // tables, so this clamp also keeps those reads in bounds. A transpose of 30 is stored as 24.
    value = std::clamp (value, (int) parameterInfo[index].minimum, (int) parameterInfo[index].maximum);

    // Only a real change marks the state dirty, yet the value is applied either way.
    // applyAllParameters depends on that, since it passes in the values already stored.
    if (value != values[index])
        markDirty();

    // Stored before it is applied, because the pitch offset and the SoundFont levels are computed
    // from values, not from the argument.
    values[index] = value;
    applyParameter (index, value);
}

// Replays every stored value through setParameter, which also clamps any entry that lies outside
// its range. prepare calls this once the rate tables are built.
void OrnCore::applyAllParameters()
{
    for (int i = 0; i < numParameters; ++i)
        setParameter (i, values[i]);
}

// Selects a source's waveform by setting one switch and two mix weights. The lane number comes
// from comparing addresses, so s has to be a reference to an element of src, not to a copy.
void OrnCore::setWave (Source& s, int wave)
{
    // Indexed by wave, as is the table below. Wave 3 mixes both shapes at 0.4 and 0.5, while wave
    // 2 silences both and leaves the sound to the pulse.
    static const float saw[] = { 0.4f, 0.0f, 0.0f, 0.4f };
    static const float tri[] = { 0.0f, 0.5f, 0.0f, 0.5f };

    s.wave = wave;
    // The pulse switch flips at once, while the two weights below glide to their targets.
    hostLanes[SourceLanes::pulseOn][&s == &src[0] ? 0 : 1] = wave == 2 ? 1.0f : 0.0f;
    const int i = &s == &src[0] ? 0 : 1;
    rampTo (hostLanes[SourceLanes::sawWeight][i], saw[wave], 0.01f);
    rampTo (hostLanes[SourceLanes::triWeight][i], tri[wave], 0.01f);
}

// Turns one clamped value into voice state. It expects v to be in range and already stored, which
// setParameter sees to.
void OrnCore::applyParameter (int i, int v)
{
    // Maps 0 to 100 onto 0 to 1, and signed parameters onto -1 to 1.
    const float amount = (float) v / 100.0f;
    // A square-law level curve: 0 and 1 give silence, 45 gives 44 * 44 * 0.000129 or about 0.25,
    // and anything from 89 up gives full level, as 88 * 88 times the factor is 1.
    const float level = (float) (std::clamp (v - 1, 0, 88) * std::clamp (v - 1, 0, 88)) * 0.00012913224f;

    // Parameters 31..56 are the second source's copies of 0..4 and 10..30.
    int n = i;
    Source* s = &src[0];
    auto& h = hostLanes;

    if (i >= 31 && i <= 35)
    {
        s = &src[1];
        // Parameter 33 becomes case 2, the wave.
        n = i - 31;
    }
    else if (i >= 36 && i <= 56)
    {
        s = &src[1];
        // Parameter 40 becomes case 14. Cases 5 to 9 are never reached for the second source, as
        // they exist only once.
        n = i - 26;
    }

    switch (n)
    {
        case 0:
        case 1:
        {
            const int base = s == &src[0] ? 0 : 31;
            // Coarse and fine tuning share one offset, so a change to either recomputes both: 12
            // and -2 give 11.98 semitones.
            h[SourceLanes::offset][s == &src[0] ? 0 : 1] = (float) values[base] + (float) values[base + 1] / 100.0f;
            break;
        }
        case 2: setWave (*s, v); break;
        case 3: h[SourceLanes::pulseWidth][s == &src[0] ? 0 : 1] = amount; break;
        case 4: break; // read as a depth by the converter
        // The flag is set first because relinkTaps reads it to choose the links.
        case 5: synchronise = v > 0; relinkTaps(); break;
        case 6: waveFmAmount = amount; break;
        // Maps -100, 0 and 100 onto 0, 0.5 and 1.
        case 7: rampTo (extBalance, (float) (v + 100) * 0.005f, 0.1f); break;
        case 8:
            // Exactly one of the three targets is 1, so changing the input crossfades from the old
            // one to the new.
            rampTo (extInput, v == 0 ? 1.0f : 0.0f, 0.1f);
            rampTo (extNoise, v == 1 ? 1.0f : 0.0f, 0.1f);
            rampTo (extSoundFont, v == 2 ? 1.0f : 0.0f, 0.1f);
            break;
        // Decibels to linear gain: 0 gives 1, and 12 gives about 3.98.
        case 9: rampTo (extGain, (float) fastPow (10.0, (double) v * 0.05), 0.1f); break;
        case 10: rampTo (h[SourceLanes::vcfFreq][s == &src[0] ? 0 : 1], VoiceTables::vcfFrequencies[v], 0.1f); break;
        case 11:
            rampTo (s->resonance, (float) v, 0.1f);
            // Linear up to 50, then quadratic. Both pieces give 0.81 at 50, so there is no jump,
            // and 100 gives 0.81 + 2500 * 0.000076 = 1.
            rampTo (h[SourceLanes::resonanceCurve][s == &src[0] ? 0 : 1], v > 50 ? 0.81f + (float) ((v - 50) * (v - 50)) * 0.000076f : 0.0162f * (float) v, 0.1f);
            break;
        case 12: rampTo (s->oscFm, amount, 0.1f); break;
        case 13: rampTo (h[SourceLanes::keyTrack][s == &src[0] ? 0 : 1], amount, 0.1f); break;
        case 14: s->hpf = v; break; // redesigned by the next control block
        case 15: s->vcfEnv.attack = v; break;
        case 16: s->vcfEnv.decay = v; break;
        case 17: s->vcfEnv.sustain = v; break;
        case 18: s->vcfEnv.release = v; break;
        // Nothing is derived here or in case 24; the depth stays available in values.
        case 19: break;
        case 20: s->vcaEnv.attack = v; break;
        case 21: s->vcaEnv.decay = v; break;
        case 22: s->vcaEnv.sustain = v; break;
        case 23: s->vcaEnv.release = v; break;
        case 24: break;
        case 25: h[SourceLanes::level][s == &src[0] ? 0 : 1] = level; break;
        // The breath amounts for pitch, filter and amplifier keep the raw integer next to the
        // scaled one, so both must be written together.
        case 26: s->brVco = amount; s->brVcoRaw = v; break;
        case 27: h[SourceLanes::brPwm][s == &src[0] ? 0 : 1] = amount; break;
        case 28: s->brVcf = amount; s->brVcfRaw = v; break;
        case 29: h[SourceLanes::brReso][s == &src[0] ? 0 : 1] = amount; break;
        case 30: s->brVca = amount; s->brVcaRaw = v; break;
        // The pitch weight is a product that includes this amount, so it has to be refreshed after
        // the assignment.
        case 57: vibVcoAmount = amount; updateVibratoWeights(); break;
        case 58: vibPwmAmount = amount; break;
        case 59: vibVcfAmount = amount; break;
        case 60: vibVcaAmount = amount; break;
        // Updating the bend at once lets a wheel that is already held follow the new range.
        case 61: bendDownRange = (float) v; updateBendSemitones(); break;
        case 77: bendUpRange = (float) v; updateBendSemitones(); break;
        case 81: programTranspose = (float) v; break;
        case 63:
        {
            // Each column is one filter mode, giving the weights of the dry, all-pass and
            // band-pass paths. Mode 0 is dry only, and mode 3 mixes 0.5, 0.5 and 2.
            static const float dry[] = { 1.0f, 1.0f, 0.0f, 0.5f };
            static const float ap[] = { 0.0f, 1.0f, 0.0f, 0.5f };
            static const float bp[] = { 0.0f, 0.0f, 2.0f, 2.0f };
            dryTarget = dry[v];
            allPassTarget = ap[v];
            bandTarget = bp[v];
            rampTo (dryWeight, dryTarget, 0.1f);
            rampTo (allPassWeight, allPassTarget, 0.1f);
            rampTo (bandWeight, bandTarget, 0.1f);
            break;
        }
        case 82: updateProgramSmoothing(); break;
        // The three times are handed over together, so a change to one resends them all.
        case 84: case 85: case 86: updateSoundFontLevels(); break;
        default: break; // stored only, or read where it is used
    }
}
