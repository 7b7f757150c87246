#include "OrnCore.h"
#include "SoundFontPlayerState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "FastMath.h"
#include "Lanes.h"
#include "RampManager.h"
#include "VoiceTables.h"

// The per-sample stages are called from process() alone; inlining them there spares the calls
// and lets the compiler schedule the two sources' work together. The oversampled stage is one of
// them: inlined, the filters' coefficients reach its loop in registers instead of through the
// lane rows, which shortens the chain of the sample that leads into the filters.
#if defined (__GNUC__) || defined (__clang__)
 #define ORK_SAMPLE_STAGE inline __attribute__ ((always_inline))
#elif defined (_MSC_VER)
 #define ORK_SAMPLE_STAGE __forceinline
#else
 #define ORK_SAMPLE_STAGE inline
#endif

// The voice reproduces fixed-point hardware: its idle watch, ramps and regime switches compare
// floats for exact equality on purpose.
#if defined (__GNUC__)
 #pragma GCC diagnostic ignored "-Wfloat-equal"
#endif

namespace
{
    struct ParameterInfo
    {
        const char* name;
        int8_t minimum, maximum, defaultValue;
    };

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

    const char* const waveLabels[] = { "SAW", "TRI", "PWM", "S+T" };
    const char* const offOnLabels[] = { "OFF", "ON" };
    const char* const triggerLabels[] = { "SINGLE", "MULTI" };
    const char* const extSourceLabels[] = { "INPUT", "NOISE", "SOUNDFONT" };
    const char* const glideLabels[] = { "OFF", "VARI", "FIXED" };
    const char* const smoothModeLabels[] = { "GLOBAL", "LPF", "LINEAR", "ZEL" };




    constexpr double pi = 3.141592653589793;
    constexpr float converterStep = 0.00061035156f; // 5 V / 8192
    constexpr double log2e = 1.4426950408889634;

    inline double fastCos (double x) noexcept { return fastSin (x + pi * 0.5); }
    inline double fastExp (double x) noexcept { return fastExp2 (x * log2e); }

    /** Rounds to the nearest integer, halves to even (the FPU's default mode). */
    inline long long nearest (double x) noexcept { return std::llrint (x); }
    /** The same rounding for the converter's small values, without a library call. */
    inline int nearestInt (float x) noexcept
    {
        constexpr float magic = 12582912.0f; // 1.5 * 2^23: adding it rounds to an integer, halves to even
        return (int) ((x + magic) - magic);
    }

    inline float clampf (float x, float lo, float hi) noexcept { return x < lo ? lo : (x > hi ? hi : x); }

    /** The converter's 8-bit depth of a 0..100 program value. */
    inline int depthByte (int v) noexcept
    {
        v = std::clamp (v, 0, 100);
        return ((v * 655) / 256) * 257 / 256;
    }

    /** Whether all four are zero (of either sign), in one test instead of four. */
    inline bool allZero (float a, float b, float c, float d) noexcept
    {
        uint32_t x[4];
        const float v[4] = { a, b, c, d };
        std::memcpy (x, v, sizeof (x));
        return ((x[0] | x[1] | x[2] | x[3]) << 1) == 0;
    }

    inline float frac (float x) noexcept { return x - std::floor (x); }

    /** Lag stage: the level it settles on for a control voltage. */
    inline float lagSteadyState (float volts) noexcept
    {
        return volts > 1.5f ? 0.86666673f * volts - 0.40000004f : 0.6f * volts;
    }

    /** Band-limiting residuals of one waveform event at fraction x of the current step. */
    struct Residuals
    {
        float current = 0.0f, next = 0.0f, currentFm = 0.0f, nextFm = 0.0f;

        void add (float x, float jump, float slope) noexcept
        {
            const float y = 1.0f - x;
            current += jump * 0.5f * y * y + slope * y * y * y * (1.0f / 6.0f);
            next += -jump * 0.5f * x * x + slope * x * x * x * (1.0f / 6.0f);
        }

        void addFm (float x, float slope) noexcept
        {
            const float y = 1.0f - x;
            currentFm += slope * y * y * y * (1.0f / 6.0f);
            nextFm += slope * x * x * x * (1.0f / 6.0f);
        }
    };

    struct Waveform
    {
        float saw, tri, pulse, duty;

        float value (float p) const noexcept
        {
            const float high = (duty > 0.0f && p >= (1.0f - duty) * 0.5f && p < (1.0f + duty) * 0.5f) ? 1.0f : 0.0f;
            return (p - 0.5f) * saw + (0.5f - 2.0f * std::abs (p - 0.5f)) * tri + (high - duty) * pulse;
        }

        static float fm (float p) noexcept { return 1.0f - 4.0f * std::abs (p - 0.5f); }

        /** Adds the corners and jumps that lie between start and start + length (phases, start
            in [0, 1)), with fractions measured against the whole step (1/w = invW) from x0 on. */
        inline void addEvents (Residuals& r, float start, float length, float w, float invW, float x0, bool withFm) const noexcept
        {
            const float end = start + length;

            if (saw != 0.0f || tri != 0.0f || withFm)
                for (float c = 1.0f; c <= end; c += 1.0f)
                {
                    const float x = std::min (1.0f, (c - start) * invW + x0);
                    r.add (x, -saw, 4.0f * tri * w);
                    if (withFm)
                        r.addFm (x, 8.0f * w);
                }

            if (tri != 0.0f || withFm)
                for (float c = start >= 0.5f ? 1.5f : 0.5f; c <= end; c += 1.0f)
                {
                    const float x = std::min (1.0f, (c - start) * invW + x0);
                    r.add (x, 0.0f, -4.0f * tri * w);
                    if (withFm)
                        r.addFm (x, -8.0f * w);
                }

            if (pulse != 0.0f && duty > 0.0f && duty < 1.0f)
            {
                const float rise = (1.0f - duty) * 0.5f, fall = (1.0f + duty) * 0.5f;
                for (float c = start >= rise ? rise + 1.0f : rise; c <= end; c += 1.0f)
                    r.add (std::min (1.0f, (c - start) * invW + x0), pulse, 0.0f);
                for (float c = start >= fall ? fall + 1.0f : fall; c <= end; c += 1.0f)
                    r.add (std::min (1.0f, (c - start) * invW + x0), -pulse, 0.0f);
            }
        }
    };
}

//==============================================================================
OrnCore::ScopeTap::ScopeTap() : buffer (new std::atomic<float>[capacity])
{
    for (int i = 0; i < capacity; ++i)
        buffer[(size_t) i].store (0.0f, std::memory_order_relaxed);
}

void OrnCore::ScopeTap::reset (double rate) noexcept
{
    previousInput = previousOutput = 0.0f;
    sampleRate.store (rate, std::memory_order_relaxed);
    dcCoefficient = (float) (1.0 - 16.0 / rate);
}

//==============================================================================
void OrnCore::Biquad::setLowPass (double frequency, double rate) noexcept
{
    const double w = 2.0 * pi * frequency / rate;
    const double s = fastSin (w), c = fastCos (w);
    const double beta = 1.0 / (1.0 + 0.5 * s);
    b0 = b2 = (float) (beta * (1.0 - c) * 0.5);
    b1 = (float) (beta * (1.0 - c));
    a1 = (float) (-2.0 * beta * c);
    a2 = (float) (beta * (1.0 - 0.5 * s));
}

bool OrnCore::Biquad::isQuiet (float limit) const noexcept
{
    return std::abs (x1) <= limit && std::abs (x2) <= limit && std::abs (y1) <= limit && std::abs (y2) <= limit;
}

//==============================================================================
OrnCore::OrnCore()
{
    silenceHold = 22050;

    for (int i = 0; i < 2; ++i)
    {
        auto& s = src[i];
        s.vcfEnv.mode = 0;
        s.vcaEnv.mode = 1;
        hostLanes[SourceLanes::phaseOffset][i] = i == 0 ? 0.0f : 0.22f;
        hostLanes[SourceLanes::pitchOffset][i] = i == 0 ? 0.0f : 0.005f;
    }

    for (int j = 0; j < 100; ++j)
        centRatio[j] = (float) fastExp2 ((double) ((float) j * 0.00083333335f));

    for (auto& t : taps)
        t = std::make_unique<ScopeTap>();

    taps[4]->link.store (taps[2].get());
    taps[5]->link.store (taps[3].get());

    designBandPass();
    prepare (44100.0);
    envCountdown = divider + 1;
    tickCountdown = 0;
}

OrnCore::~OrnCore() = default;

OrnCore::ScopeTap* OrnCore::getScopeSource (int index) noexcept
{
    return index >= 0 && index < numScopeTaps ? taps[index].get() : nullptr;
}

//==============================================================================
int OrnCore::getParameterMin (int index) const
{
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
    return index >= 0 && index < numParameters ? parameterInfo[index].name : "";
}

int OrnCore::getParameter (int index) const
{
    return index >= 0 && index < numParameters ? values[index] : 0;
}

const char* const* OrnCore::getParameterChoices (int index, int* count) const
{
    int n = 0;
    const char* const* labels = nullptr;

    switch (index)
    {
        case 2: case 33: labels = waveLabels; n = 4; break;
        case 5: case 64: labels = offOnLabels; n = 2; break;
        case 62: labels = triggerLabels; n = 2; break;
        case 8: labels = extSourceLabels; n = 3; break;
        case 78: labels = glideLabels; n = 3; break;
        case 83: labels = smoothModeLabels; n = 4; break;
        default: break;
    }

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

    value = std::clamp (value, (int) parameterInfo[index].minimum, (int) parameterInfo[index].maximum);

    if (value != values[index])
        markDirty();

    values[index] = value;
    applyParameter (index, value);
}

void OrnCore::applyAllParameters()
{
    for (int i = 0; i < numParameters; ++i)
        setParameter (i, values[i]);
}

void OrnCore::setWave (Source& s, int wave)
{
    static const float saw[] = { 0.4f, 0.0f, 0.0f, 0.4f };
    static const float tri[] = { 0.0f, 0.5f, 0.0f, 0.5f };

    s.wave = wave;
    hostLanes[SourceLanes::pulseOn][&s == &src[0] ? 0 : 1] = wave == 2 ? 1.0f : 0.0f;
    const int i = &s == &src[0] ? 0 : 1;
    rampTo (hostLanes[SourceLanes::sawWeight][i], saw[wave], 0.01f);
    rampTo (hostLanes[SourceLanes::triWeight][i], tri[wave], 0.01f);
}

void OrnCore::applyParameter (int i, int v)
{
    const float amount = (float) v / 100.0f;
    const float level = (float) (std::clamp (v - 1, 0, 88) * std::clamp (v - 1, 0, 88)) * 0.00012913224f;

    // Parameters 31..56 are the second source's copies of 0..4 and 10..30.
    int n = i;
    Source* s = &src[0];
    auto& h = hostLanes;

    if (i >= 31 && i <= 35)
    {
        s = &src[1];
        n = i - 31;
    }
    else if (i >= 36 && i <= 56)
    {
        s = &src[1];
        n = i - 26;
    }

    switch (n)
    {
        case 0:
        case 1:
        {
            const int base = s == &src[0] ? 0 : 31;
            h[SourceLanes::offset][s == &src[0] ? 0 : 1] = (float) values[base] + (float) values[base + 1] / 100.0f;
            break;
        }
        case 2: setWave (*s, v); break;
        case 3: h[SourceLanes::pulseWidth][s == &src[0] ? 0 : 1] = amount; break;
        case 4: break; // read as a depth by the converter
        case 5: synchronise = v > 0; relinkTaps(); break;
        case 6: waveFmAmount = amount; break;
        case 7: rampTo (extBalance, (float) (v + 100) * 0.005f, 0.1f); break;
        case 8:
            rampTo (extInput, v == 0 ? 1.0f : 0.0f, 0.1f);
            rampTo (extNoise, v == 1 ? 1.0f : 0.0f, 0.1f);
            rampTo (extSoundFont, v == 2 ? 1.0f : 0.0f, 0.1f);
            break;
        case 9: rampTo (extGain, (float) fastPow (10.0, (double) v * 0.05), 0.1f); break;
        case 10: rampTo (h[SourceLanes::vcfFreq][s == &src[0] ? 0 : 1], VoiceTables::vcfFrequencies[v], 0.1f); break;
        case 11:
            rampTo (s->resonance, (float) v, 0.1f);
            rampTo (h[SourceLanes::resonanceCurve][s == &src[0] ? 0 : 1], v > 50 ? 0.81f + (float) ((v - 50) * (v - 50)) * 0.000076f : 0.0162f * (float) v, 0.1f);
            break;
        case 12: rampTo (s->oscFm, amount, 0.1f); break;
        case 13: rampTo (h[SourceLanes::keyTrack][s == &src[0] ? 0 : 1], amount, 0.1f); break;
        case 14: s->hpf = v; break; // redesigned by the next control block
        case 15: s->vcfEnv.attack = v; break;
        case 16: s->vcfEnv.decay = v; break;
        case 17: s->vcfEnv.sustain = v; break;
        case 18: s->vcfEnv.release = v; break;
        case 19: break;
        case 20: s->vcaEnv.attack = v; break;
        case 21: s->vcaEnv.decay = v; break;
        case 22: s->vcaEnv.sustain = v; break;
        case 23: s->vcaEnv.release = v; break;
        case 24: break;
        case 25: h[SourceLanes::level][s == &src[0] ? 0 : 1] = level; break;
        case 26: s->brVco = amount; s->brVcoRaw = v; break;
        case 27: h[SourceLanes::brPwm][s == &src[0] ? 0 : 1] = amount; break;
        case 28: s->brVcf = amount; s->brVcfRaw = v; break;
        case 29: h[SourceLanes::brReso][s == &src[0] ? 0 : 1] = amount; break;
        case 30: s->brVca = amount; s->brVcaRaw = v; break;
        case 57: vibVcoAmount = amount; updateVibratoWeights(); break;
        case 58: vibPwmAmount = amount; break;
        case 59: vibVcfAmount = amount; break;
        case 60: vibVcaAmount = amount; break;
        case 61: bendDownRange = (float) v; updateBendSemitones(); break;
        case 77: bendUpRange = (float) v; updateBendSemitones(); break;
        case 81: programTranspose = (float) v; break;
        case 63:
        {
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
        case 84: case 85: case 86: updateSoundFontLevels(); break;
        default: break; // stored only, or read where it is used
    }
}

//==============================================================================
void OrnCore::setRamp (RampManager* manager)
{
    OrnFX::setRamp (manager);
}

void OrnCore::setOversampling (int type)
{
    requestedFactor.store (type == 1 ? 16 : (type == 2 ? 64 : 4), std::memory_order_release);
    markDirty();
}

void OrnCore::prepare (double rate)
{
    // What the last span staged belongs to the rings as they were, under the old rate.
    flushScope();
    markDirty();
    factorInUse = requestedFactor.load (std::memory_order_acquire);
    sampleRate = rate;
    silenceCounter = 0;
    silenceHold = (int) (rate * 0.5);
    idleThreshold = (int) (rate * 0.02);
    oversampledRate = (float) factorInUse * (float) rate;
    holdControl = false;
    setUpStale = true;
    dcTrackerStep = (float) (1.0 - std::pow (1.0 - 0.00001, factorInUse));

    buildRateTables();

    const int dOld = divider;
    const int dNew = std::max (1, (int) nearest (rate * 0.0001875));
    envCountdown = (int) nearest ((double) (envCountdown - 1) * dNew / dOld) + 1;
    glideCountdown = (int) nearest ((double) (glideCountdown - 1) * dNew / dOld) + 1;
    divider = dNew;
    stepScale = dNew * 5333.333333333333 / rate;

    // Envelope rates, breath-limit fall and analog-stage factors for this rate.
    const double g = stepScale;
    for (int i = 0; i < 101; ++i)
    {
        incRate[i] = (uint64_t) nearest ((double) VoiceTables::envelopeIncrements[i] * g * 65536.0);
        mulRate[i] = g == 1.0 ? (uint64_t) VoiceTables::envelopeMultipliers[i] * 65536u
                              : (uint64_t) nearest (fastPow ((double) VoiceTables::envelopeMultipliers[i] / 65536.0, g) * 4294967296.0);
    }
    breathLimitStep = std::max (1, (int) nearest (15.3 * g));

    // The control and analog stages move far slower than the host rate and step every second
    // host sample (see process), so their factors are those of two host periods.
    const double T = 2.0 / rate;
    controlPeriod = (float) T;
    vcaR = (float) fastExp (-799.291 * T);
    vcaN = (float) fastExp (-6627.083 * T);
    lagUp = (float) fastExp2 (-1534.782 * T);
    lagDown = (float) fastExp2 (-511.59396 * T);
    pitchE1 = (float) fastExp (-17142886.0 * T);
    pitchE2 = (float) fastExp (-42.666592 * T);
    pitchFollow = (float) fastExp (-1.0e7 * T);
    pitchLeak = (float) fastExp (-T);

    pulseC1 = (float) fastExp2 (-299.9999955296517 / oversampledRate);
    pulseC2 = (float) fastExp2 (-3000.000067055227 / oversampledRate);

    const float rateConstants[RateLanes::numRows] = { vcaR, vcaN, vcaR - vcaN, lagUp, lagDown, pitchFollow, pitchLeak,
                                                      pulseC1, 1.0f - pulseC1, pulseC2, 1.0f - pulseC2, bassG0, bassA1, -bassA2 };
    for (int r = 0; r < RateLanes::numRows; ++r)
        std::fill (std::begin (rates.rows[r]), std::end (rates.rows[r]), rateConstants[r]);

    updateSystemSmoothing();
    designVibrato();

    designedHpf[0] = designedHpf[1] = -1;
    applyAllParameters();

    for (auto& t : taps)
        t->reset (rate);
}

void OrnCore::buildRateTables()
{
    const double rate = sampleRate;
    const double F = (double) oversampledRate;

    for (int i = 0; i < 128; ++i)
        noteInc[i] = (float) (440.0 * fastExp2 ((i - 69) / 12.0)) / oversampledRate;

    // Wave envelope FM high-passes.
    static const double kappa[3] = { 4.5454541715508885, 4.999998646228182, 21.33333363098604 };
    for (int j = 0; j < 3; ++j)
    {
        const double t = std::tan (kappa[j] / F);
        waveFmA[j] = (float) ((1.0 - t) / (1.0 + t));
        waveFmB[j] = (float) (1.0 / (1.0 + t));
        waveFmX1[j] = waveFmY1[j] = 0.0f;
    }
    waveFmOutput = 0.0f;

    // Bass boost: a peaking filter at 150 Hz written as input plus its band-pass difference.
    {
        const double A = fastPow (10.0, 0.075);
        const double w0 = 2.0 * pi * 150.0 / rate;
        const double alpha = 1.6666666666666667 * fastSin (w0);
        const double n = 1.0 + alpha / A;
        bassG0 = (float) ((A - 1.0 / A) * alpha / n);
        bassA1 = (float) (-2.0 * fastCos (w0) / n);
        bassA2 = (float) ((1.0 - alpha / A) / n);
    }

    // Filter pole and loop-phase all-pass per filter note.
    float poleTable[filterTableSize], allpassTable[filterTableSize];
    for (int i = 0; i < filterTableSize - 1; ++i)
    {
        const double f = std::min (440.0 * fastExp2 ((i - 24 - 69) / 12.0), rate * 0.5 - 1.0);
        const double nu = std::min (f / F, 0.5);
        const double w = 2.0 * pi * nu;
        const double c = fastCos (w), sn = fastSin (w);
        const double root = std::max (0.0, (4.0 - 2.0 * c) * (4.0 - 2.0 * c) - 4.0);
        const double a = std::max (0.171574, 2.0 - c - 0.5 * std::sqrt (root));
        poleTable[i] = (float) a;

        const double q = 1.0 - a;
        const double L = q * q * q * q * c;
        const double M = -fastSin (4 * w) * a * a * a * a + 4 * a * a * a * fastSin (3 * w) - 6 * a * a * fastSin (2 * w) + 4 * a * sn;
        const double J = q * q * q * (a - 1.0) * sn;
        const double I = fastCos (4 * w) * a * a * a * a - 4 * a * a * a * fastCos (3 * w) + 6 * a * a * fastCos (2 * w) - 4 * a * c + 1.0;
        const double phi = std::atan2 (J * I - L * M, L * I + J * M);
        const double z = std::tan (phi + pi * 0.5);
        const double K = z * sn - c;
        double ap = 0.0;
        if (std::abs (K) > 1.0e-12)
            ap = (2.0 - std::sqrt (std::max (0.0, 4.0 - 4.0 * (-z * sn - c) * K))) * (-0.5 / K);
        allpassTable[i] = std::isfinite (ap) ? (float) ap : 0.0f;
    }
    poleTable[filterTableSize - 1] = poleTable[filterTableSize - 2];
    allpassTable[filterTableSize - 1] = allpassTable[filterTableSize - 2];

    for (int i = 0; i < filterTableSize - 1; ++i)
    {
        filterPoints[i][0] = poleTable[i];
        filterPoints[i][1] = allpassTable[i];
        filterPoints[i][2] = poleTable[i + 1];
        filterPoints[i][3] = allpassTable[i + 1];
    }

    // Decimation low-pass at 20 kHz for the oversampled rate.
    {
        Biquad d;
        d.setLowPass (20000.0, F);
        decimB0 = d.b0; decimA1 = d.a1; decimA2 = d.a2; // b1 = 2 b0, b2 = b0
    }

    for (auto row : { HostStage::hpX1, HostStage::hpY1, HostStage::bassS1, HostStage::bassS2 })
        std::fill (host[row], host[row] + 4, 0.0f);
    lanes.clear();

    buildAllPassTable();
    allPassLowPass.setLowPass (10000.0, rate);
    allPassLowPass.clear();
    designBandPass();
}

void OrnCore::buildAllPassTable()
{
    for (int i = 0; i <= 256; ++i)
    {
        const double u = i / 256.0;
        const double theta = std::min (std::atan (u / (2.0 - u)) * 44100.0 / sampleRate, 1.5393804002589986);
        const double t = std::tan (theta);
        allPassTable[i] = (float) ((1.0 - t) / (1.0 + t));
    }
    updateAllPassCoefficient();
}

void OrnCore::updateAllPassCoefficient()
{
    const float a = allPassFrequency;
    const float e = a * a * a * a * 256.0f;
    const int j = std::min ((int) e, 255);
    allPassCoefficient = allPassTable[j] + (allPassTable[j + 1] - allPassTable[j]) * (e - (float) j);
}

void OrnCore::designBandPass()
{
    const double w = 2.0 * pi * bandPassFrequency / sampleRate;
    const double sn = fastSin (w);
    const double alpha = sn * std::sinh (std::log (2.0) / 2.0 * bandPassBandwidth * w / sn);
    bandPass.b0 = (float) (alpha / (1.0 + alpha));
    bandPass.b1 = 0.0f;
    bandPass.b2 = (float) (-alpha / (1.0 + alpha));
    // stored with the sign the direct form subtracts
    bandPass.a1 = (float) (-(2.0 * fastCos (w) / (1.0 + alpha)));
    bandPass.a2 = (float) (-((alpha - 1.0) / (1.0 + alpha)));
}

void OrnCore::designHighPass (int source, int v)
{
    const double f = std::pow (v / 100.0, 3.0);
    const double rho = 0.2 * (50.0 + (3500.0 - 50.0) * f);
    const double t = std::tan (rho * pi / sampleRate * 0.5);
    const double g = (1.0 - t) / (1.0 + t);
    host[HostStage::hpG][source] = (float) g;
    host[HostStage::hpB0][source] = (float) (0.5 + 0.5 * g);
    host[HostStage::hpB1][source] = (float) (-0.5 - 0.5 * g);
}

void OrnCore::updateSystemSmoothing()
{
    systemSmoothCoef = (float) fastExp2 (-15.0 / (controlRate() * (double) systemSmoothTime));
}

void OrnCore::updateProgramSmoothing()
{
    programSmoothTime = clampf (0.002f * (float) values[82], 0.0001f, 1.0f);
    programSmoothCoef = (float) fastExp2 (-15.0 / (controlRate() * (double) programSmoothTime));
}

void OrnCore::designVibrato()
{
    const double t = std::tan (vibratoReturn * 2.0 * pi / controlRate() * 0.5);
    const double k = (1.0 - t) / (1.0 + t);
    vibK = (float) k;
    vibB0 = (float) (0.5 + 0.5 * k);
    vibB1 = (float) (-0.5 - 0.5 * k);
    vibSigma = (float) fastExp2 (-15.0 / ((double) vibratoSmoothTime * controlRate()));
}

void OrnCore::relinkTaps()
{
    flushScope();

    if (synchronise)
    {
        taps[0]->link.store (taps[1].get(), std::memory_order_release);
        taps[2]->link.store (taps[1].get(), std::memory_order_release);
        taps[4]->link.store (taps[1].get(), std::memory_order_release);
    }
    else
    {
        taps[0]->link.store (nullptr, std::memory_order_release);
        taps[2]->link.store (taps[0].get(), std::memory_order_release);
        taps[4]->link.store (taps[0].get(), std::memory_order_release);
    }
}

//==============================================================================
void OrnCore::setTuning (float referenceHz)
{
    tuningHz = clampf (referenceHz, 435.0f, 445.0f);
    tuningRatio = tuningHz / 440.0f;
    setUpStale = true;

    if (soundFontPlayer != nullptr)
        soundFontPlayer->setPitchRatio (tuningHz * 0.0022727272f);
}

void OrnCore::setBreathController (int n) { breathCC = std::clamp (n, 0, 96); }
void OrnCore::setGlideController (int n) { glideCC = std::clamp (n, 0, 96); }
void OrnCore::setVibratoController (int n) { vibratoCC = std::clamp (n, 0, 96); }

void OrnCore::setBreathSmoothingType (int type)
{
    breathSmoothType.store (std::clamp (type, 0, 2), std::memory_order_release);
}

void OrnCore::setBreathSmoothingTime (float seconds)
{
    systemSmoothTime = clampf (seconds, 0.0001f, 0.2f);
    updateSystemSmoothing();
}

void OrnCore::setAllPassFrequency (float value)
{
    allPassFrequency = clampf (value, 0.0f, 1.0f);
    updateAllPassCoefficient();
}

void OrnCore::setAllPassResonance (float value) { allPassResonance = clampf (value, 0.0f, 1.0f); }
void OrnCore::setAllPassGain (float gainFactor) { allPassGain = clampf (gainFactor, 0.0f, 31.7f); }
void OrnCore::setBandPassFrequency (float hertz) { bandPassFrequency = clampf (hertz, 100.0f, 1000.0f); }
void OrnCore::setBandPassBandwidth (float octaves) { bandPassBandwidth = clampf (octaves, 0.1f, 30.0f); }
void OrnCore::setBandPassGain (float gainFactor) { bandPassGain = clampf (gainFactor, 0.0f, 31.7f); }
void OrnCore::setTranspose (int semitones) { systemTranspose = (float) std::clamp (semitones, -24, 24); }

void OrnCore::setVibratoReturn (float hertz)
{
    vibratoReturn = clampf (hertz, 0.1f, 10.0f);
    designVibrato();
}

void OrnCore::setVibratoSmoothing (float seconds)
{
    vibratoSmoothTime = clampf (seconds, 0.0001f, 1.0f);
    designVibrato();
}

void OrnCore::setBendToVibrato (float factor) { bendAsVibrato = clampf (factor, 0.0f, 1.0f); updateVibratoWeights(); }
void OrnCore::setVibratoDepth (float factor) { vibDepth = clampf (factor, 0.0f, 3.0f); updateVibratoWeights(); }

void OrnCore::updateBendSemitones() noexcept
{
    bendSemitones = bend * (bend >= 0.0f ? bendUpRange : bendDownRange);
}

void OrnCore::updateVibratoWeights() noexcept
{
    // The leading factors of the per-sample products, rounded as those products round them.
    bendVibratoWeight = (1.0f - bendAsVibrato) * 0.25f * vibDepth;
    vibratoPitchWeight = 15.0f * bendAsVibrato * vibVcoAmount;
}
void OrnCore::setGlideDepth (float factor) { glideDepth = clampf (factor, 0.0f, 1.0f); }

void OrnCore::setBreathCurve (float value)
{
    breathCurve = clampf (value, -100.0f, 100.0f);
    breathCurveAmount = std::abs (breathCurve) / 100.0f;
    markDirty();
}

void OrnCore::attachSoundFontPlayer (SoundFontPlayerState* state)
{
    soundFontPlayer = state;

    if (soundFontPlayer != nullptr)
        soundFontPlayer->setPitchRatio (tuningHz * 0.0022727272f);

    updateSoundFontLevels();
}

void OrnCore::updateSoundFontLevels()
{
    if (soundFontPlayer != nullptr)
        soundFontPlayer->setStartTimes ((float) values[84], (float) values[85], (float) values[86]);
}

void OrnCore::soundFontNoteOn (int note, bool legato)
{
    if (soundFontPlayer != nullptr)
        soundFontPlayer->noteOn ((float) std::clamp (note + values[87], 0, 127), legato);
}

float OrnCore::renderSoundFont()
{
    if (soundFontPlayer == nullptr)
        return 0.0f;

    const int i = synchronise ? 1 : 0;
    soundFontPlayer->followPitch (hostLanes[SourceLanes::pitch][i] + hostLanes[SourceLanes::pitchDeviation][i] + (float) values[87]);

    // The player stands still while its share of the external source is silent.
    if (extSoundFont == 0.0f || extBalance == 1.0f)
        return 0.0f;

    return soundFontPlayer->render();
}

//==============================================================================
int OrnCore::currentBreathMode() const noexcept
{
    return values[83] > 0 ? values[83] - 1 : breathSmoothType.load (std::memory_order_acquire);
}

float OrnCore::currentSmoothingTime() const noexcept
{
    return values[83] > 0 ? programSmoothTime : systemSmoothTime;
}

float OrnCore::currentSmoothingCoefficient() const noexcept
{
    return values[83] > 0 ? programSmoothCoef : systemSmoothCoef;
}

void OrnCore::takeBreath (float value, float rampFraction)
{
    breathRaw = value;
    liveBreath.store (value, std::memory_order_relaxed);

    if (currentBreathMode() == 1)
    {
        rampTo (breathSmoothed, breathRaw, currentSmoothingTime() * rampFraction);
        previousBreathMode = 1;
    }
}

void OrnCore::setGates()
{
    for (auto& s : src)
    {
        s.gate = true;
        s.retrigger = true;
    }
}

void OrnCore::noteOn (int n)
{
    if (heldCount == 0 || values[62] == 1)
        soundFontNoteOn (n, heldCount > 0);

    targetNote = (float) n;
    if (heldCount == 0)
        glideNote = (float) n;

    if (values[62] == 1 || heldCount + 1 == 1)
        setGates();

    std::fill (std::begin (heldNotes), std::end (heldNotes), 0);
    heldNotes[n] = 1;
    heldCount = 1;
}

void OrnCore::noteOff (int n)
{
    if (heldNotes[n] > 0)
        --heldNotes[n];

    heldCount = 0;
    for (int c : heldNotes)
        heldCount += c;

    if (heldCount == 0)
    {
        for (auto& s : src)
        {
            s.gate = false;
            s.retrigger = false;
        }
        return;
    }

    int lowest = 0;
    while (heldNotes[lowest] <= 0)
        ++lowest;

    targetNote = (float) lowest;

    if (values[62] == 1)
    {
        setGates();
        soundFontNoteOn (lowest, true);
    }
}

void OrnCore::handleMidi (int status, int data1, int data2)
{
    status &= 0xff;
    data1 &= 0x7f;
    data2 &= 0x7f;

    if (status >= 0xf0)
        return;

    markDirty();

    int kind = status & 0xf0;
    if (kind == 0x90 && data2 == 0)
        kind = 0x80;

    switch (kind)
    {
        case 0x90: noteOn (data1); break;
        case 0x80: noteOff (data1); break;

        case 0xb0:
        {
            const int k = data1, v = data2;
            controllers[k] = (uint8_t) v;

            if (k == breathCC)
            {
                if (breathCC < 32 && fourteenBit)
                    takeBreath ((float) (v * 128 + controllers[k + 32]) * 0.00006103888f, 0.125f);
                else
                    takeBreath ((float) v * 0.007874016f, 0.125f);
            }
            else if (k == breathCC + 32)
                fourteenBit = true;
            else if (k == glideCC)
            {
                glideValue = (float) v / 127.0f;
                liveGlide.store (glideValue, std::memory_order_relaxed);
            }
            else if (k == vibratoCC)
                vibratoValue = (float) v / 127.0f;
            break;
        }

        case 0xd0:
            if (breathCC == 96)
                takeBreath ((float) data1 / 127.0f, 1.0f);
            if (glideCC == 96)
            {
                glideValue = (float) data1 / 127.0f;
                liveGlide.store (glideValue, std::memory_order_relaxed);
            }
            if (vibratoCC == 96)
                vibratoValue = (float) data1 / 127.0f;
            break;

        case 0xe0:
            bend = (float) ((data2 * 128 + data1) - 8192) * 0.00012207031f;
            updateBendSemitones();
            liveBend.store (bend, std::memory_order_relaxed);
            break;

        default:
            break;
    }
}

//==============================================================================
void OrnCore::runControlBlock()
{
    if (requestedFactor.load (std::memory_order_acquire) != factorInUse)
        prepare (sampleRate);

    for (int i = 0; i < 2; ++i)
        if (designedHpf[i] != src[i].hpf)
        {
            designHighPass (i, src[i].hpf);
            designedHpf[i] = src[i].hpf;
        }

    if (dirty.load (std::memory_order_acquire) != 0)
    {
        dirty.store (0, std::memory_order_release);
        resync();
    }

    // Breath smoothing.
    breathMode = currentBreathMode();
    const float time = currentSmoothingTime();
    instantBreath = breathMode != 2 && time <= 0.0001f;

    if (breathMode != previousBreathMode)
    {
        if (ramp != nullptr)
            ramp->cancel (&breathSmoothed);
        previousBreathMode = breathMode;
        if (breathMode == 1)
            rampTo (breathSmoothed, breathRaw, time * (breathCC == 96 ? 1.0f : 0.125f));
    }

    if (instantBreath)
    {
        if (breathSmoothed != breathRaw && ramp != nullptr)
            ramp->cancel (&breathSmoothed);
        breathCoefficient = 0.0f;
    }
    else if (breathMode == 2)
        breathCoefficient = 0.0f;
    else if (breathMode == 1)
        breathCoefficient = 1.0f;
    else
        breathCoefficient = currentSmoothingCoefficient();

    zelBreath = breathMode == 2;

    // Glide rate: 0 jumps, 127 is the slowest.
    const int mode = values[78];
    if (mode == 0)
        glideRate = 0;
    else
    {
        const float control = mode == 1 ? std::max ((float) values[80] / 100.0f, glideValue) : 1.0f;
        glideRate = std::clamp ((int) ((float) values[79] / 100.0f * control * glideDepth * 128.0f), 0, 127);
    }

    for (int i = 0; i < 2; ++i)
    {
        const float r = src[i].resonance;
        hostLanes[SourceLanes::resoOffset][i] = r >= 79.0f ? 0.55f : (r > 69.0f ? (r - 69.0f) * 0.055f : 0.0f);
        hostLanes[SourceLanes::feedbackScale][i] = r >= 60.0f ? 1.25f : (r > 50.0f ? 1.0f + (r - 50.0f) * 0.025f : 1.0f);
    }

    if (tickCountdown <= 0)
    {
        tickCountdown = 16;

        // The displays read the sources' pitch; once per tick is more than they can show.
        for (int t = 0; t < numScopeTaps; ++t)
            taps[t]->note.store (std::max (0.0f, hostLanes[SourceLanes::pitch][t & 1]), std::memory_order_relaxed);

        if (--envCountdown <= 0)
        {
            envCountdown = divider;
            envelopeStep (src[0]);
            envelopeStep (src[1]);
        }

        if (--glideCountdown <= 0)
        {
            glideCountdown = divider;

            if (glideRate > 0)
            {
                const float step = (float) (128 - glideRate) * 0.00244140625f * (float) stepScale;
                if (glideNote < targetNote)
                    glideNote = std::min (glideNote + step, targetNote);
                else if (glideNote > targetNote)
                    glideNote = std::max (glideNote - step, targetNote);
            }
            else
                glideNote = targetNote;
        }
    }
}

void OrnCore::stepEnvelope (Envelope& e, const uint64_t* inc, const uint64_t* mul)
{
    constexpr uint64_t top = 65535ull * 65536ull;
    uint64_t v = e.level;

    switch (e.state)
    {
        case 0:
        {
            const uint64_t next = v + inc[e.attack];
            if (next <= top)
                v = next;
            else
            {
                v = top;
                e.phase = 1;
                e.state = 1;
            }
            break;
        }
        case 1:
        case 3:
        {
            const int r = e.state == 1 ? e.decay : e.release;
            if (e.mode == 1)
                v = v > inc[r] ? v - inc[r] : 0;
            else
                v = (((v >> 16) * mul[r]) >> 32) << 16;

            if (e.state == 1)
            {
                const uint64_t s = (uint64_t) depthByte (e.sustain) * 257u;
                if (v <= s * 65536u)
                {
                    v = s * 65536u;
                    e.state = 2;
                }
            }
            break;
        }
        default:
            break;
    }

    e.level = (uint32_t) v;
}

void OrnCore::envelopeStep (Source& s)
{
    auto restart = [&s]
    {
        for (auto* e : { &s.vcfEnv, &s.vcaEnv })
        {
            e->state = 0;
            e->level = 0;
            e->phase = 0;
        }
        s.pitchPhase = 0;
    };

    if (s.retrigger)
    {
        restart();
        s.retrigger = false;
    }

    const int q = s.vcaEnv.state;
    stepEnvelope (s.vcaEnv, incRate, mulRate);

    if (q == 3)
    {
        if (s.gate)
        {
            restart();
            stepEnvelope (s.vcaEnv, incRate, mulRate);
        }
    }
    else if (! s.gate)
    {
        s.vcfEnv.state = 3;
        s.vcaEnv.state = 3;
    }

    const int p = s.vcfEnv.state;
    stepEnvelope (s.vcfEnv, incRate, mulRate);
    if (p == 0 && s.vcfEnv.state == 1)
        s.pitchPhase = 1;

    s.gateCopy = s.gate;
    s.breathLimit = s.gate ? 255 : std::max (0, s.breathLimit - breathLimitStep);

    computeConverter (s);
    computeVoltages (s, breathByte);
}

void OrnCore::deriveConverterInputs (Source& s) noexcept
{
    if (! lastControl.taken)
        return;

    const auto& c = lastControl;
    const int i = &s == &src[0] ? 0 : 1;
    const float pitch = hostLanes[SourceLanes::pitch][i];
    s.vcfNote = hostLanes[SourceLanes::lastVcfFreq][i] + c.analog + (pitch - 60.0f) * hostLanes[SourceLanes::lastKeyTrack][i] * 1.1111112f + 0.598f;
    s.vcfVibTerm = nearestInt (220.0f * c.vcfDepth * c.vibrato * 85.333336f);
    s.vcaVibTerm = nearestInt (c.vcaDepth * c.vibrato * 8192.0f);
}

void OrnCore::computeConverter (Source& s)
{
    deriveConverterInputs (s);

    const int base = &s == &src[0] ? 0 : 31;
    const int vcfDepth = values[&s == &src[0] ? 19 : 45];
    const int vcaDepth = values[&s == &src[0] ? 24 : 50];
    const int pitchDepth = values[base + 4];

    s.dF = depthByte (vcfDepth);
    s.dA = depthByte (vcaDepth);
    s.dP = depthByte (pitchDepth);

    const int vcfLevel = (int) (s.vcfEnv.level >> 16);
    const int vcaLevel = (int) (s.vcaEnv.level >> 16);
    s.eF = vcfLevel * s.dF / 256;
    s.eA = vcaLevel * s.dA / 256;
    s.eP = (vcfLevel * s.dP / 256) / 48;
    s.sP = depthByte (s.vcfEnv.sustain) * s.dP / 48;

    s.negF = s.brVcfRaw < 0;
    s.negA = s.brVcaRaw < 0;
    s.negV = s.brVcoRaw < 0;
    s.bF = (s.negF ? -1 : 1) * depthByte (std::abs (s.brVcfRaw));
    s.bA = (s.negA ? -1 : 1) * depthByte (std::abs (s.brVcaRaw));
    s.bV = (s.negV ? -1 : 1) * (std::min (std::abs (s.brVcoRaw), 100) / 2);

    const float x = s.vcfNote - 87.79554f;
    const float k = x * -0.03125f > 0.90000004f ? x * -59.076923f + 756.1847f : x * -85.333336f;
    s.cF = s.vcfVibTerm + nearestInt (8192.0f - k);
    s.cA = s.vcaVibTerm;
    s.cP = nearestInt (8192.0f - (71.2131f - hostLanes[SourceLanes::pitch][&s == &src[0] ? 0 : 1]) * 102.4f);
}

void OrnCore::computeVoltages (Source& s, int b)
{
    s.lastBreathByte = b;
    b = std::min ({ b, 255, s.breathLimit });

    const int f = ((b / 4) * s.bV) / 2;
    const int gF = b * s.bF;
    const int gA = b * s.bA;

    auto pick = [] (bool negative, int env, int depth, int& phase, int breath)
    {
        if (negative)
            return env + breath;
        if (depth == 0 || phase == 2)
            return breath;
        if (phase == 1 && breath >= env)
        {
            phase = 2;
            return breath;
        }
        return env;
    };

    const int e = pick (s.negF, s.eF, s.dF, s.vcfEnv.phase, gF);
    const int h = pick (s.negA, s.eA, s.dA, s.vcaEnv.phase, gA);
    const int l = pick (s.negV, s.eP, s.dP, s.pitchPhase, f);

    const int i = &s == &src[0] ? 0 : 1;
    setCutoffVoltage (i, 5.0f - (float) std::clamp (e / 4 + s.cF, 0, 13567) * converterStep);
    hostLanes[SourceLanes::vcaVoltage][i] = 5.0f - (float) (8191 - std::max (std::min (h / 8 + s.cA, 8191), -8191)) * converterStep;

    int n = l + s.cP - s.sP;
    n = std::clamp (n, 0, 16383);
    hostLanes[SourceLanes::pitchVoltage][i] = 5.0f - (float) n * converterStep;
}

//==============================================================================
namespace
{
    /** Pole (lane 0) and loop all-pass (lane 1) of a filter at filter index x, interpolated
        between the two notes around it. */
    inline Lanes filterPointAt (const float (*points)[4], float x) noexcept
    {
        const int i = (int) x;
        const Lanes lo = Lanes::loadAligned (points[i]);
        return lo + (lo.upper() - lo) * Lanes::all (x - (float) i);
    }

    /** Both sources' points at once: poles in lanes 0 and 1, loop all-passes in lanes 2 and 3,
        each lane the same arithmetic as filterPointAt. */
    inline Lanes filterPointsAt (const float (*points)[4], Lanes x) noexcept
    {
        int whole[2];
        const Lanes fraction = x - Lanes::truncated (x, whole);
        const Lanes a = Lanes::loadAligned (points[whole[0]]), b = Lanes::loadAligned (points[whole[1]]);
        const Lanes lo = Lanes::zip (a, b), hi = Lanes::zipHigh (a, b);
        return lo + (hi - lo) * Lanes::lowsOf (fraction, fraction);
    }

    /** Whether some lane of a or b was at or below a level (the masks wasA and wasB) and no
        longer is (isA and isB). */
    inline bool anyLeft (Lanes wasA, Lanes isA, Lanes wasB, Lanes isB) noexcept
    {
        return Lanes::anyOfAll (Lanes::either (Lanes::unless (isA, wasA), Lanes::unless (isB, wasB)));
    }

    /** Both sources' phase increments for their notes: the note's whole semitones from one
        table, its cents from another, times the tuning. */
    inline Lanes incrementsFor (const float* noteInc, const float* centRatio, float tuningRatio, Lanes notes) noexcept
    {
        const Lanes n = Lanes::clamp (notes, Lanes::all (0.0f), Lanes::all (127.99f));
        int note[2], cent[2];
        Lanes::truncated ((n - Lanes::truncated (n, note)) * Lanes::all (100.0f), cent);
        return Lanes::pair (noteInc[note[0]], noteInc[note[1]]) * Lanes::pair (centRatio[cent[0]], centRatio[cent[1]]) * Lanes::all (tuningRatio);
    }

    /** Wraps phases below 2 back into [0, 1). */
    inline Lanes wrapPhase (Lanes x) noexcept
    {
        const Lanes one = Lanes::all (1.0f);
        return x - Lanes::where (Lanes::ge (x, one), one);
    }

    /** Both four-pole filters' per-step state, kept in registers for the oversampled loop. */
    struct LadderPair
    {
        Lanes s1, s2, s3, s4, f, mean;
        Lanes offset, meanRate; // the dither less the DC estimate, and the estimate's step per host sample
        Lanes pole, hold, allpass, allpassGain, k, kMagnitude, k8, gain, hold4;
        bool startUp = false; // whether some lane's resonance can kick a silent filter into oscillation

        /** hold = 1 - pole and allpassGain = 1 - allpass^2, so that the feedback path is as
            short as the arithmetic allows. */
        inline Lanes step (Lanes w) noexcept
        {
            return startUp ? stepWith<true> (w) : stepWith<false> (w);
        }

        /** One step, with the start-up kick tested or (when no lane can need it) not. It returns
            the last pole before the output gain: the decimators apply that as they take the
            samples in, which leaves the filters' loop one register more. */
        template <bool testStartUp>
        inline Lanes stepWith (Lanes w) noexcept
        {
            const Lanes z = w + offset;

            if (testStartUp)
            {
                const Lanes energy = Lanes::abs (s1) + Lanes::abs (s2) + Lanes::abs (s3) + Lanes::abs (s4);
                s1 = Lanes::select (k, Lanes::all (0.2f), energy, Lanes::all (0.001f), k8, s1);
            }

            const Lanes u = allpass * f + s4;
            const Lanes e = allpassGain * f - allpass * s4;
            f = u;

            // Saturated feedback sign(e) * (1 - r^5), r = 1 - min(|e|, 1), folded into x0.
            const Lanes r = Lanes::headroom (e);
            const Lanes r2 = r * r;
            const Lanes ks = Lanes::withSign (kMagnitude, e);
            const Lanes ksr = ks * r, r4 = r2 * r2;
            const Lanes x0 = (z - ks) + ksr * r4;

            // The last pole is computed straight from x0 and the old states (a s4 + h a s3 +
            // h^2 a s2 + h^3 a s1 + h^4 x0), so that the feedback loop, which runs through it,
            // waits for one multiply-add where the chain of four poles would take four.
            const Lanes old = pole * s4 + hold * (pole * s3 + hold * (pole * s2 + hold * (pole * s1)));
            const Lanes base = old + hold4 * (z - ks);

            s1 = pole * s1 + hold * x0;
            s2 = pole * s2 + hold * s1;
            s3 = pole * s3 + hold * s2;
            s4 = base + (hold4 * ksr) * r4;
            return s4;
        }

        inline void setCoefficients (Lanes a, Lanes p) noexcept
        {
            pole = a;
            hold = Lanes::all (1.0f) - a;
            const Lanes h2 = hold * hold;
            hold4 = h2 * h2;
            allpass = p;
            allpassGain = Lanes::all (1.0f) - p * p;
        }
    };

    /** Both sources' decimation low-passes: two equal biquads in cascade. For this low-pass
        b1 = 2 b0 and b2 = b0, which saves two multiplications. The second biquad runs one step
        behind the first, in lanes 2 and 3, so that a single vector step serves both: lanes 0
        and 1 take the first biquad's step i, lanes 2 and 3 the second's step i - 1, fed with
        the first's output of that step, which waits in lanes 0 and 1 of y1. The filters'
        output gain is applied to each input. */
    struct DecimatorQuad
    {
        Lanes x1, x2, y1, y2;
        Lanes b0, a1, a2;
        Lanes gain;

        inline Lanes step (Lanes x) noexcept
        {
            const Lanes in = Lanes::lowsOf (gain * x, y1);
            // The term of the previous output comes last, which keeps the recursion short.
            const Lanes y = (b0 * ((in + x2) + (x1 + x1)) - a2 * y2) - a1 * y1;
            x2 = x1; x1 = in; y2 = y1; y1 = y;
            return y;
        }
    };

    using Row = OrnCore::LaneState::Row;

    /** The filters' inputs lose their DC through an estimate that moves by a hundred-
        thousandth of an oversampled step, far too little to change within a host sample: it is
        held over the block and stepped at its end, from the block's last input, by the factor
        of the block's steps. */
    void loadLadder (LadderPair& ladder, OrnCore::LaneState& lanes, Lanes dither) noexcept
    {
        ladder.s1 = Lanes::loadAligned (lanes[Row::s1]); ladder.s2 = Lanes::loadAligned (lanes[Row::s2]);
        ladder.s3 = Lanes::loadAligned (lanes[Row::s3]); ladder.s4 = Lanes::loadAligned (lanes[Row::s4]);
        ladder.f = Lanes::loadAligned (lanes[Row::feedback]); ladder.mean = Lanes::loadAligned (lanes[Row::mean]);
        ladder.offset = dither - ladder.mean;
    }

    void storeLadder (const LadderPair& ladder, OrnCore::LaneState& lanes, Lanes lastInput) noexcept
    {
        ladder.s1.storeAligned (lanes[Row::s1]); ladder.s2.storeAligned (lanes[Row::s2]);
        ladder.s3.storeAligned (lanes[Row::s3]); ladder.s4.storeAligned (lanes[Row::s4]);
        ladder.f.storeAligned (lanes[Row::feedback]);
        (ladder.mean + (lastInput - ladder.mean) * ladder.meanRate).storeAligned (lanes[Row::mean]);
    }

    /** Both filters over a block of inputs, their state taken from and put back into the lane
        rows, so that the loop has the registers to itself; with poles, the coefficients of
        every step. */
    template <bool testStartUp>
    void runLadder (LadderPair ladder, OrnCore::LaneState& lanes, const Lanes* input, Lanes* output, int n, Lanes dither,
                    const Lanes* poles, const Lanes* allpasses) noexcept
    {
        loadLadder (ladder, lanes, dither);

        if (poles != nullptr)
            for (int i = 0; i < n; ++i)
            {
                ladder.setCoefficients (poles[i], allpasses[i]);
                output[i] = ladder.stepWith<testStartUp> (input[i]);
            }
        else
        {
            // Two steps a turn: fewer register copies between the steps than one a turn.
            int i = 0;
            for (; i + 1 < n; i += 2)
            {
                output[i] = ladder.stepWith<testStartUp> (input[i]);
                output[i + 1] = ladder.stepWith<testStartUp> (input[i + 1]);
            }
            if (i < n)
                output[i] = ladder.stepWith<testStartUp> (input[i]);
        }

        storeLadder (ladder, lanes, input[n - 1]);
    }

    /** Both decimators over a block of at least two steps; the second biquad's output for the
        block's first step is the host-rate sample. The block's first vector step finishes the
        previous block's last step in the second biquad. */
    Lanes runDecimator (OrnCore::LaneState& lanes, Lanes b0, Lanes a1, Lanes a2, Lanes gain, const Lanes* x, int n) noexcept
    {
        DecimatorQuad d { Lanes::loadAligned (lanes[Row::decimX1]), Lanes::loadAligned (lanes[Row::decimX2]),
                          Lanes::loadAligned (lanes[Row::decimY1]), Lanes::loadAligned (lanes[Row::decimY2]), b0, a1, a2, gain };
        d.step (x[0]);
        const Lanes first = d.step (x[1]).upper();

        // Four steps a turn, so that the state's registers swap roles instead of being copied;
        // the factors are multiples of four, which leaves two steps over.
        int i = 2;
        for (; i + 3 < n; i += 4)
        {
            d.step (x[i]);
            d.step (x[i + 1]);
            d.step (x[i + 2]);
            d.step (x[i + 3]);
        }
        if (i + 1 < n)
        {
            d.step (x[i]);
            d.step (x[i + 1]);
            i += 2;
        }
        if (i < n)
            d.step (x[i]);

        d.x1.storeAligned (lanes[Row::decimX1]); d.x2.storeAligned (lanes[Row::decimX2]);
        d.y1.storeAligned (lanes[Row::decimY1]); d.y2.storeAligned (lanes[Row::decimY2]);
        return first;
    }

    /** The commonest block, free of events and of both kinds of FM: the oscillators' straight
        lines run inside the filters' loop, with the very steps of the separate loops, so that
        the inputs do not pass through memory. The first step takes the line's start plus the
        carried residual, every later one the line from start. */
    template <bool testStartUp, bool mixes, int fixedSteps>
    void runSteadyLadder (LadderPair ladder, OrnCore::LaneState& lanes, Lanes first, Lanes start, Lanes outStep, Lanes mixGain,
                          Lanes mixAdd, Lanes* output, int steps, Lanes dither) noexcept
    {
        auto mixed = [mixGain, mixAdd] (Lanes x) { return mixes ? x * mixGain + mixAdd : x; };
        const int n = fixedSteps > 0 ? fixedSteps : steps;

        loadLadder (ladder, lanes, dither);
        output[0] = ladder.stepWith<testStartUp> (mixed (first));
        Lanes out = start + outStep;
        output[1] = ladder.stepWith<testStartUp> (mixed (out));

        for (int i = 2; i < n; i += 2) // every factor is even
        {
            out = out + outStep;
            output[i] = ladder.stepWith<testStartUp> (mixed (out));
            out = out + outStep;
            output[i + 1] = ladder.stepWith<testStartUp> (mixed (out));
        }

        storeLadder (ladder, lanes, mixed (out));
    }

    /** The same at the lowest factor with its step count known, so that its loop unrolls. */
    template <bool testStartUp, bool mixes>
    void runSteadyLadderFor (LadderPair ladder, OrnCore::LaneState& lanes, Lanes first, Lanes start, Lanes outStep, Lanes mixGain,
                             Lanes mixAdd, Lanes* output, int n, Lanes dither) noexcept
    {
        if (n == 4)
            runSteadyLadder<testStartUp, mixes, 4> (ladder, lanes, first, start, outStep, mixGain, mixAdd, output, n, dither);
        else
            runSteadyLadder<testStartUp, mixes, 0> (ladder, lanes, first, start, outStep, mixGain, mixAdd, output, n, dither);
    }
}

//==============================================================================
float OrnCore::settleLag (float u, float U) const noexcept
{
    // Fast upwards, slow downwards, switching where it crosses U - 0.6.
    const float L = U - 0.6f;
    bool rising = u < L || (u == L && U > 1.5f);
    float tau = controlPeriod;
    int flips = 0;

    for (;;)
    {
        const float A = rising ? 0.86666673f * U - 0.40000004f : 0.6f * U;
        const float factor = tau == controlPeriod ? (rising ? lagUp : lagDown)
                                               : fastExp2f ((rising ? -1534.782f : -511.59396f) * tau);
        const float next = A + (u - A) * factor;
        const bool crossed = rising ? next > L : next < L;
        const float m = crossed ? (L - A) / (u - A) : 0.0f;

        if (crossed && m > 0.0f && m < 1.0f)
        {
            u = L;
            tau = std::max (0.0f, tau - fastLog2f (m) * (rising ? -0.00065155834f : -0.0019546752f));
            rising = ! rising;
            if (++flips == 2 || tau <= 0.0f)
                return u;
        }
        else
            return next;
    }
}

ORK_SAMPLE_STAGE void OrnCore::controlStages()
{
    breathSmoothed = breathRaw * (1.0f - breathCoefficient) + breathSmoothed * breathCoefficient;

    float y = clampf (breathSmoothed, 0.0f, 1.0f);
    float converted = y; // what the converter takes: within 0..1 already unless a curve bends it
    if (breathCurve != 0.0f)
    {
        const float q = breathCurve < 0.0f ? y * y * y : 1.0f - (1.0f - y) * (1.0f - y) * (1.0f - y);
        y = y + breathCurveAmount * (q - y);
        converted = clampf (y, 0.0f, 1.0f);
    }

    // Vibrato: the controller through a return high-pass, then smoothed with the bend.
    const float x = vibratoValue * vibDepth;
    const float hp = vibK * vibH1 + vibB0 * x + vibB1 * vibX1;
    vibH1 = hp;
    vibX1 = x;
    vibratoSmoothed = vibSigma * vibratoSmoothed + (1.0f - vibSigma) * hp;
    bendSmoothed = vibSigma * bendSmoothed + (1.0f - vibSigma) * bend;
    const float a5 = bendAsVibrato;
    const float v = a5 * vibratoSmoothed + bendVibratoWeight * bendSmoothed;
    vibratoSignal = v;

    const float vibPwm = vibPwmAmount;
    lastControl = { v, vibVcfAmount, vibVcaAmount, analogAmount, true };

    const float common = glideNote + programTranspose + systemTranspose + bendSemitones + vibratoPitchWeight * v;
    const int breathNow = nearestInt (converted * 255.0f);

    {
        using SL = SourceLanes;
        auto& h = hostLanes;
        const Lanes breath = Lanes::all (y), vibrato = Lanes::all (v), zero = Lanes::all (0.0f);
        const Lanes pulseSum = Lanes::loadAligned (h[SL::brPwm]) * breath + Lanes::all (vibPwm) * vibrato;
        (Lanes::loadAligned (h[SL::brReso]) * breath).storeAligned (h[SL::resonanceSum]);
        (Lanes::loadAligned (h[SL::offset]) + Lanes::all (common) + Lanes::all (analogAmount) * Lanes::pair (1.0f, -1.0f)).storeAligned (h[SL::pitch]);

        // A pulse source's duty follows the width; the others' pulse share only opens above 0.23.
        const Lanes smoothedWidth = Lanes::loadAligned (h[SL::smoothedWidth]);
        const Lanes w = Lanes::clamp (smoothedWidth + pulseSum, zero, Lanes::all (1.0f));
        const Lanes pulse = Lanes::gt (Lanes::loadAligned (h[SL::pulseOn]), zero);
        const Lanes narrow = Lanes::ge (Lanes::all (0.23f), w);
        Lanes::choose (pulse, w * Lanes::all (0.44405594f) + Lanes::all (0.5f), Lanes::unless (narrow, (w - Lanes::all (0.23f)) * Lanes::all (0.43290043f)))
            .storeAligned (h[SL::duty]);
        const Lanes ampTarget = Lanes::choose (pulse, Lanes::all (0.35f), Lanes::unless (narrow, Lanes::all (0.3f)));
        (smoothedWidth * Lanes::loadAligned (rates[RateLanes::pulseC1]) + Lanes::loadAligned (h[SL::pulseWidth]) * Lanes::loadAligned (rates[RateLanes::pulseC1Rest]))
            .storeAligned (h[SL::smoothedWidth]);
        (ampTarget * Lanes::loadAligned (rates[RateLanes::pulseC2Rest]) + Lanes::loadAligned (h[SL::smoothedAmp]) * Lanes::loadAligned (rates[RateLanes::pulseC2]))
            .storeAligned (h[SL::smoothedAmp]);
    }

    breathByte = breathNow;
    Lanes::loadAligned (hostLanes[SourceLanes::vcfFreq]).storeAligned (hostLanes[SourceLanes::lastVcfFreq]);
    Lanes::loadAligned (hostLanes[SourceLanes::keyTrack]).storeAligned (hostLanes[SourceLanes::lastKeyTrack]);

    if (! firstRunDone)
    {
        firstRunDone = true;

        for (int i = 0; i < 2; ++i)
        {
            auto& s = src[i];
            deriveConverterInputs (s);
            const float xf = s.vcfNote - 87.79554f;
            float& pitchVoltage = hostLanes[SourceLanes::pitchVoltage][i];
            const float vcfVoltage = xf * -0.03125f <= 0.90000004f ? -0.052083332f * xf : -0.036057692f * xf + 0.4615385f;
            setCutoffVoltage (i, vcfVoltage);
            hostLanes[SourceLanes::lag][i] = lagSteadyState (vcfVoltage);
            pitchVoltage = (71.2131f - hostLanes[SourceLanes::pitch][i]) * 0.0625f;
            hostLanes[SourceLanes::z1][i] = pitchVoltage;
            hostLanes[SourceLanes::z2][i] = 0.0f;
            computeConverter (s);
            s.lastBreathByte = -1;
        }
    }

    if (zelBreath || (breathNow == src[0].lastBreathByte && breathNow == src[1].lastBreathByte))
        return;

    for (int i = 0; i < 2; ++i)
    {
        auto& s = src[i];

        if (breathNow != s.lastBreathByte)
        {
            using SL = SourceLanes;
            auto& h = hostLanes;
            const float oldVcf = h[SL::vcfVoltage][i], oldVca = h[SL::vcaVoltage][i], oldPitch = h[SL::pitchVoltage][i];
            computeVoltages (s, breathNow);

            if (instantBreath && s.gateCopy)
            {
                const float dVca = h[SL::vcaVoltage][i] - oldVca;
                hostLanes[SL::vca1][i] += dVca;
                hostLanes[SL::vca2][i] += dVca;
                hostLanes[SL::lag][i] += lagSteadyState (h[SL::vcfVoltage][i]) - lagSteadyState (oldVcf);
                const float dPitch = h[SL::pitchVoltage][i] - oldPitch;
                if (i == 0 && waveFmAmount > 0.0f)
                {
                    hostLanes[SL::z1][i] += dPitch * 0.990234375f;
                    hostLanes[SL::z2][i] += dPitch * 0.9765625f;
                }
                else
                    hostLanes[SL::z1][i] += dPitch;
            }
        }
    }
}

void OrnCore::setCutoffVoltage (int source, float volts) noexcept
{
    // The cutoff lag's switching point and its two levels, in the roundings the per-sample
    // step used to make, so that it only loads them.
    using SL = SourceLanes;
    hostLanes[SL::vcfVoltage][source] = volts;
    hostLanes[SL::lagSwitch][source] = volts - 0.6f;
    hostLanes[SL::lagRiseLevel][source] = 0.86666673f * volts - 0.40000004f;
    hostLanes[SL::lagFallLevel][source] = 0.6f * volts;
}

ORK_SAMPLE_STAGE void OrnCore::analogStages (bool waveFm)
{
    using SL = SourceLanes;

    // Amplifier: two coupled first-order lags.
    {
        const Lanes S = Lanes::loadAligned (hostLanes[SL::vcaVoltage]) - Lanes::all (converterStep);
        const Lanes d = Lanes::loadAligned (hostLanes[SL::vca1]) - S;
        (S + d * Lanes::loadAligned (rates[RateLanes::vcaR])).storeAligned (hostLanes[SL::vca1]);
        const Lanes vca2 = S + (Lanes::loadAligned (hostLanes[SL::vca2]) - S) * Lanes::loadAligned (rates[RateLanes::vcaN])
                        + Lanes::all (1.1371516f) * d * Lanes::loadAligned (rates[RateLanes::vcaRN]);
        vca2.storeAligned (hostLanes[SL::vca2]);
        (vca2 * Lanes::all (0.18761727f)).storeAligned (hostLanes[SL::vcaGain]);
    }

    // Cutoff lag: one step of the lag towards its level; only a step that crosses the switching
    // point needs the exact piecewise path.
    {
        const Lanes U = Lanes::loadAligned (hostLanes[SL::vcfVoltage]);
        const Lanes L = Lanes::loadAligned (hostLanes[SL::lagSwitch]);
        const Lanes u = Lanes::loadAligned (hostLanes[SL::lag]);
        const Lanes rising = Lanes::either (Lanes::lt (u, L), Lanes::both (Lanes::eq (u, L), Lanes::gt (U, Lanes::all (1.5f))));
        const Lanes A = Lanes::choose (rising, Lanes::loadAligned (hostLanes[SL::lagRiseLevel]), Lanes::loadAligned (hostLanes[SL::lagFallLevel]));
        Lanes next = A + (u - A) * Lanes::choose (rising, Lanes::loadAligned (rates[RateLanes::lagUp]), Lanes::loadAligned (rates[RateLanes::lagDown]));

        if (Lanes::anyOfFirstTwo (Lanes::choose (rising, Lanes::gt (next, L), Lanes::lt (next, L))))
            next = Lanes::pair (settleLag (u.first(), U.first()), settleLag (u.second(), U.second()));

        next.storeAligned (hostLanes[SL::lag]);
        (Lanes::all (87.79554f) - Lanes::all (32.0f) * next).storeAligned (hostLanes[SL::lagNote]);
    }

    // Pitch: a second-order network for source 1 while the wave envelope FM is on, else a plain follower.
    {
        const Lanes P = Lanes::loadAligned (hostLanes[SL::pitchVoltage]);
        const Lanes oldZ1 = Lanes::loadAligned (hostLanes[SL::z1]), oldZ2 = Lanes::loadAligned (hostLanes[SL::z2]);
        Lanes z1 = P + (oldZ1 - P) * Lanes::loadAligned (rates[RateLanes::pitchFollow]);
        Lanes z2 = oldZ2 * Lanes::loadAligned (rates[RateLanes::pitchLeak]);

        if (waveFm)
        {
            const float p = P.first();
            const float x1 = 0.990234375f * p, x2 = 0.9765625f * p;
            const float a = oldZ1.first() - x1, b = oldZ2.first() - x2;
            const float m1 = 0.99999827f * a - 0.41666698f * b;
            const float m2 = -0.0000041666699f * a + 0.0000017361167f * b;
            z1 = Lanes::pair (x1 + pitchE1 * m1 + pitchE2 * (a - m1), z1.second());
            z2 = Lanes::pair (x2 + pitchE1 * m2 + pitchE2 * (b - m2), z2.second());
        }

        z1.storeAligned (hostLanes[SL::z1]);
        z2.storeAligned (hostLanes[SL::z2]);
        ((Lanes::all (71.2131f) - Lanes::all (16.0f) * z1) - Lanes::loadAligned (hostLanes[SL::pitch])).storeAligned (hostLanes[SL::pitchDeviation]);
    }
}

ORK_SAMPLE_STAGE void OrnCore::setUpFilters()
{
    using SL = SourceLanes;

    auto levelAt = [] (int n)
    {
        return 5.0f - (float) (8192 - ((655 * std::min (n, 100)) / 256) * 257 / 8) * (5.0f / 8192.0f);
    };

    for (int i = 0; i < 2; ++i)
    {
        auto& s = src[i];

        // The depth only moves while its knob is ramping.
        if (s.oscFm != s.fmDepthSource)
        {
            s.fmDepthSource = s.oscFm;
            const float K = s.oscFm * 100.0f;
            const int k0 = (int) K;
            const float l0 = levelAt (k0);
            const float v = l0 + (levelAt (k0 + 1) - l0) * (K - (float) k0);
            hostLanes[SL::fmDepth][i] = clampf ((v - 0.2f) * 0.3030303f, 0.0f, 1.0f);
        }
    }

    const Lanes zero = Lanes::all (0.0f), top = Lanes::all (171.0f);
    const Lanes index = Lanes::clamp (Lanes::clamp (Lanes::loadAligned (hostLanes[SL::lagNote]) + Lanes::all (24.0f), zero, top) + Lanes::all (1.65f)
                                        - Lanes::loadAligned (hostLanes[SL::resoOffset]),
                                    zero, top);
    index.storeAligned (hostLanes[SL::filterIndex]);
    const Lanes points = filterPointsAt (filterPoints, index);
    points.storeAligned (hostLanes[SL::pole]);
    points.upper().storeAligned (hostLanes[SL::allpass]);

    const Lanes k = Lanes::clamp (Lanes::loadAligned (hostLanes[SL::resonanceCurve]) + Lanes::loadAligned (hostLanes[SL::resonanceSum]),
                                zero, Lanes::all (1.0f))
                 * Lanes::loadAligned (hostLanes[SL::feedbackScale]);
    k.storeAligned (hostLanes[SL::k]);
    Lanes::min (Lanes::all (4.0f), Lanes::all (1.0f) + Lanes::all (4.0f) * k).storeAligned (hostLanes[SL::gain]);
}

ORK_SAMPLE_STAGE void OrnCore::setUpIncrements() noexcept
{
    using SL = SourceLanes;
    const Lanes notes = Lanes::loadAligned (hostLanes[SL::pitch]) + Lanes::loadAligned (hostLanes[SL::pitchDeviation]) + Lanes::loadAligned (hostLanes[SL::pitchOffset]);
    notes.storeAligned (hostLanes[SL::notes]);
    incrementsFor (noteInc, centRatio, tuningRatio, notes).storeAligned (hostLanes[SL::increment]);
}

float OrnCore::fmPole (int source, float fmSignal, float& allpass) const noexcept
{
    const float index = hostLanes[SourceLanes::filterIndex][source];
    const float x = clampf (12.0f * fastLog2f (std::max (1.0f + hostLanes[SourceLanes::fmDepth][source] * fmSignal, 0.000001f)) + index, 0.0f, 171.0f);
    const Lanes point = filterPointAt (filterPoints, x);
    allpass = point.second();
    return point.first();
}

ORK_SAMPLE_STAGE void OrnCore::renderOversampled (float external)
{
    const int N = factorInUse;

    using SL = SourceLanes;
    const float baseNote1 = hostLanes[SL::notes][0];
    const Lanes inc = Lanes::loadAligned (hostLanes[SL::increment]);

    const Lanes one = Lanes::all (1.0f), half = Lanes::all (0.5f), zero = Lanes::all (0.0f);
    const Lanes saw = Lanes::loadAligned (hostLanes[SL::sawWeight]), tri = Lanes::loadAligned (hostLanes[SL::triWeight]);
    const Lanes pulse = Lanes::loadAligned (hostLanes[SL::smoothedAmp]);
    const Lanes duty = Lanes::clamp (Lanes::loadAligned (hostLanes[SL::duty]), zero, one);
    const Lanes fmOn = Lanes::gt (Lanes::loadAligned (hostLanes[SL::fmDepth]), zero);
    const int fmLanes = Lanes::lanesSet (fmOn);
    const bool fm1 = (fmLanes & 1) != 0, fm2 = (fmLanes & 2) != 0, anyFm = fmLanes != 0;
    const bool waveFm = waveFmAmount > 0.0f;
    const Lanes ditherPair = Lanes::all ((noise & 1u) != 0 ? 0.000005f : -0.000005f);
    const Lanes mixGain = Lanes::pair (extBalance, 1.0f), mixAdd = Lanes::pair (external, 0.0f);
    // Without the external source the mix is x * 1 + 0, which changes at most the sign of a
    // zero input; the filters take their inputs only through differences against their DC
    // tracker and add a dither that is never zero, so such an input gives them the same
    // result and the steady steps may leave the mix out.
    const bool mixes = extBalance != 1.0f || external != 0.0f;
    const float w1 = inc.first(), w2 = inc.second();

    const float* const pole = hostLanes[SL::pole];
    const float* const allpass = hostLanes[SL::allpass];
    LadderPair ladder {};
    ladder.k = Lanes::loadAligned (hostLanes[SL::k]);
    ladder.kMagnitude = Lanes::abs (ladder.k);
    ladder.gain = Lanes::loadAligned (hostLanes[SL::gain]);
    {
        const Lanes k4 = ladder.k * ladder.k * ladder.k * ladder.k;
        ladder.k8 = k4 * k4;
    }
    ladder.startUp = Lanes::anyOfFirstTwo (Lanes::gt (ladder.k, Lanes::all (0.2f)));
    ladder.meanRate = Lanes::all (dcTrackerStep);
    ladder.setCoefficients (Lanes::loadAligned (pole), Lanes::loadAligned (allpass));

    // Per step: the filter inputs, and with oscillator FM the filters' coefficients.
    Lanes input[64], filtered[64], poles[64], allpasses[64];
    Lanes firstOut = Lanes::all (0.0f); // the first step's oscillator outputs, for the scope
    bool filtersDone = false;

    // Within one host sample the increments are fixed (unless the wave envelope FM moves source
    // 1), so whether a corner, jump, wrap or sync reset falls inside the whole block is known up
    // front. Most blocks have none, and there every waveform part is a straight line in the
    // phase: each step adds the same amount and no residuals arise. The margin covers the
    // rounding of the phase sums, so a block taken as free of events never holds one.
    float* const phaseRow = lanes[Row::phase];
    const Lanes offsets = Lanes::loadAligned (hostLanes[SL::phaseOffset]);
    const Lanes start = wrapPhase (Lanes::loadAligned (phaseRow) + offsets);
    const float span = (float) N;

    // The pulse edges, and the nearest event phase at or beyond p: the wrap (also the corner at
    // phase 0), the triangle's corner at the half turn (which the FM signal has too), the edges.
    // Most programs play no pulse: a silent pulse share (its level settles on zero) has no
    // edges, and its part of the output, zero of one sign or the other, changes no output of
    // the filters and no tap value, so such blocks leave the pulse out.
    const bool pulseless = Lanes::lanesSet (Lanes::eq (pulse, zero)) == 3;
    const Lanes rise = (one - duty) * half, fall = (one + duty) * half;
    auto ahead = [start, one] (Lanes e) { return e + Lanes::unless (Lanes::lt (start, e), one); };
    Lanes limit = Lanes::choose (Lanes::either (Lanes::lt (zero, Lanes::abs (tri)), fmOn), Lanes::min (one, ahead (half)), one);
    if (! pulseless)
    {
        const Lanes edges = Lanes::both (Lanes::both (Lanes::lt (zero, Lanes::abs (pulse)), Lanes::gt (duty, zero)), Lanes::lt (duty, one));
        limit = Lanes::choose (edges, Lanes::min (limit, Lanes::min (ahead (rise), ahead (fall))), limit);
    }

    const bool steady = ! waveFm
                        && ! Lanes::anyOfFirstTwo (Lanes::ge (start + Lanes::all (span) * inc + Lanes::all (1.0e-4f), limit))
                        && ! (synchronise && phaseRow[1] + span * w2 + 1.0e-4f >= 1.0f);

    if (steady)
    {
        // Every part is a straight line in the phase here; the triangle rises below the half
        // turn and falls above it.
        // A silent triangle share (saw and pulse waves) adds only zeros too and is left out alike.
        const Lanes below = Lanes::lt (start, half);
        const bool triless = Lanes::lanesSet (Lanes::eq (tri, zero)) == 3;
        Lanes outStep, out;
        if (triless)
        {
            outStep = saw * inc;
            out = (start - half) * saw;
        }
        else
        {
            outStep = (saw + tri * Lanes::choose (below, Lanes::all (2.0f), Lanes::all (-2.0f))) * inc;
            out = (start - half) * saw + (half - Lanes::all (2.0f) * Lanes::abs (start - half)) * tri;
        }
        if (! pulseless)
        {
            const Lanes high = Lanes::where (Lanes::both (Lanes::gt (duty, zero), Lanes::both (Lanes::ge (start, rise), Lanes::lt (start, fall))), one);
            out = out + (high - duty) * pulse;
        }
        firstOut = out + Lanes::loadAligned (lanes[Row::carry]);

        if (! anyFm)
        {
            if (ladder.startUp && mixes)
                runSteadyLadderFor<true, true> (ladder, lanes, firstOut, out, outStep, mixGain, mixAdd, filtered, N, ditherPair);
            else if (ladder.startUp)
                runSteadyLadderFor<true, false> (ladder, lanes, firstOut, out, outStep, mixGain, mixAdd, filtered, N, ditherPair);
            else if (mixes)
                runSteadyLadderFor<false, true> (ladder, lanes, firstOut, out, outStep, mixGain, mixAdd, filtered, N, ditherPair);
            else
                runSteadyLadderFor<false, false> (ladder, lanes, firstOut, out, outStep, mixGain, mixAdd, filtered, N, ditherPair);
            filtersDone = true;
        }
        else
        {
            input[0] = firstOut * mixGain + mixAdd;
            out = out + outStep;
            input[1] = out * mixGain + mixAdd;
            for (int step = 2; step < N; step += 2) // two steps a turn: every factor is even
            {
                out = out + outStep;
                input[step] = out * mixGain + mixAdd;
                out = out + outStep;
                input[step + 1] = out * mixGain + mixAdd;
            }
        }

        if (anyFm)
        {
            const Lanes carryFm = Lanes::loadAligned (lanes[Row::carryFm]);
            const Lanes fmStep = Lanes::choose (below, Lanes::all (4.0f), Lanes::all (-4.0f)) * inc;
            Lanes fmSignal = (one - Lanes::all (4.0f) * Lanes::abs (start - half)) + carryFm;

            for (int step = 0; step < N; ++step)
            {
                float q1 = allpass[0], q2 = allpass[1];
                const float a1 = fm1 ? fmPole (0, fmSignal.first(), q1) : pole[0];
                const float a2 = fm2 ? fmPole (1, fmSignal.second(), q2) : pole[1];
                poles[step] = Lanes::pair (a1, a2);
                allpasses[step] = Lanes::pair (q1, q2);
                fmSignal = (step == 0 ? fmSignal - carryFm : fmSignal) + fmStep;
            }
        }

        const Lanes phase = Lanes::loadAligned (phaseRow) + Lanes::all (span) * inc;
        (phase - Lanes::where (Lanes::ge (phase, one), one)).storeAligned (phaseRow);
        Lanes::all (0.0f).storeAligned (lanes[Row::carry]);
        Lanes::all (0.0f).storeAligned (lanes[Row::carryFm]);
    }
    else
    {
        // Some step of this block meets an event: every step is searched, and the steps with an
        // event take the exact residual path.
        constexpr float never = 4.0f; // an event phase out of reach, for events a source lacks
        auto eventPhase = [] (bool present, float e) { return present ? e : never; };
        const Waveform wave1 { saw.first(), tri.first(), pulse.first(), duty.first() };
        const Waveform wave2 { saw.second(), tri.second(), pulse.second(), duty.second() };
        const Lanes two = Lanes::all (2.0f);
        const Lanes hasPulse = Lanes::where (Lanes::gt (duty, zero), one);
        const Lanes corner0 = Lanes::pair (eventPhase (wave1.saw != 0.0f || wave1.tri != 0.0f || fm1, 0.0f),
                                       eventPhase (wave2.saw != 0.0f || wave2.tri != 0.0f || fm2, 0.0f));
        const Lanes corner5 = Lanes::pair (eventPhase (wave1.tri != 0.0f || fm1, 0.5f), eventPhase (wave2.tri != 0.0f || fm2, 0.5f));
        const bool edges1 = wave1.pulse != 0.0f && wave1.duty > 0.0f && wave1.duty < 1.0f;
        const bool edges2 = wave2.pulse != 0.0f && wave2.duty > 0.0f && wave2.duty < 1.0f;
        const Lanes edgeUp = Lanes::pair (eventPhase (edges1, (1.0f - wave1.duty) * 0.5f), eventPhase (edges2, (1.0f - wave2.duty) * 0.5f));
        const Lanes edgeDown = Lanes::pair (eventPhase (edges1, (1.0f + wave1.duty) * 0.5f), eventPhase (edges2, (1.0f + wave2.duty) * 0.5f));
        const Lanes syncLimit = Lanes::pair (never, synchronise ? 1.0f : never);
        const float waveFmScale = clampf (waveFmAmount, 0.0f, 1.0f);

        auto crossed = [] (Lanes p, Lanes end, Lanes e, Lanes one1)
        {
            return Lanes::either (Lanes::both (Lanes::lt (p, e), Lanes::ge (end, e)), Lanes::ge (end, e + one1));
        };

        Lanes phase = Lanes::loadAligned (phaseRow);
        Lanes carry = Lanes::loadAligned (lanes[Row::carry]), carryFm = Lanes::loadAligned (lanes[Row::carryFm]);
        float v1 = w1, invW1 = 1.0f / w1;
        const float invW2 = 1.0f / w2;
        Lanes stepInc = inc;

        // The wave envelope FM feeds filter 2 back into oscillator 1, so then the filters run
        // step by step with the oscillators.
        if (waveFm)
            loadLadder (ladder, lanes, ditherPair);

        for (int step = 0; step < N; ++step)
        {
            if (waveFm)
            {
                v1 = waveFmOutput != 0.0f ? incrementsFor (noteInc, centRatio, tuningRatio, Lanes::all (baseNote1 + 12.0f * waveFmOutput)).first() : w1;
                invW1 = 1.0f / v1;
                stepInc = Lanes::pair (v1, w2);
            }

            const Lanes p = wrapPhase (phase + offsets);
            const Lanes end = p + stepInc;
            const Lanes centred = Lanes::abs (p - half);
            const Lanes high = Lanes::where (Lanes::both (Lanes::ge (p, rise), Lanes::lt (p, fall)), hasPulse);
            Lanes out = (p - half) * saw + (half - two * centred) * tri + (high - duty) * pulse + carry;
            Lanes fmSignal = one - Lanes::all (4.0f) * centred + carryFm;
            carry = zero;
            carryFm = zero;
            Lanes nextPhase = wrapPhase (phase + stepInc);

            const Lanes events = Lanes::either (Lanes::either (crossed (p, end, corner0, one), crossed (p, end, corner5, one)),
                                              Lanes::either (Lanes::either (crossed (p, end, edgeUp, one), crossed (p, end, edgeDown, one)),
                                                            Lanes::ge (phase + stepInc, syncLimit)));

            if (Lanes::anyOfFirstTwo (events))
            {
                float outs[2] = { out.first(), out.second() };
                float fms[2] = { fmSignal.first(), fmSignal.second() };
                float carries[2] {}, carriesFm[2] {};
                float phases[2] = { nextPhase.first(), nextPhase.second() };
                const float q1 = p.first(), q2 = p.second();
                const float phase1 = phase.first(), phase2 = phase.second();

                {
                    Residuals r;
                    wave2.addEvents (r, q2, w2, w2, invW2, 0.0f, fm2);
                    outs[1] += r.current; carries[1] = r.next;
                    fms[1] += r.currentFm; carriesFm[1] = r.nextFm;
                }

                Residuals r;
                if (synchronise && phase2 + w2 >= 1.0f)
                {
                    // Source 2 wrapped inside this step: source 1 restarts at its phase offset.
                    const float X = (1.0f - phase2) * invW2, Z = 1.0f - X;
                    if (v1 > 0.0f && X > 0.0f)
                        wave1.addEvents (r, q1, X * v1, v1, invW1, 0.0f, fm1);

                    const float offset1 = offsets.first();
                    const float pb = frac (phase1 + offset1 + X * v1);
                    const float pa = frac (offset1);
                    const float delta = (wave1.value (pa) - wave1.value (pb)) * 0.5f;
                    const float kk = ((pa < 0.5f ? 2.0f : -2.0f) - (pb < 0.5f ? 2.0f : -2.0f)) * wave1.tri * v1;
                    r.current += delta * Z * Z + kk * Z * Z * Z * (1.0f / 6.0f);
                    r.next += -delta * X * X + kk * X * X * X * (1.0f / 6.0f);

                    if (fm1)
                    {
                        const float dt = (Waveform::fm (pa) - Waveform::fm (pb)) * 0.5f;
                        const float kt = ((pa < 0.5f ? 4.0f : -4.0f) - (pb < 0.5f ? 4.0f : -4.0f)) * v1;
                        r.currentFm += dt * Z * Z + kt * Z * Z * Z * (1.0f / 6.0f);
                        r.nextFm += -dt * X * X + kt * X * X * X * (1.0f / 6.0f);
                    }

                    if (v1 > 0.0f && X < 1.0f)
                        wave1.addEvents (r, pa, Z * v1, v1, invW1, X, fm1);

                    phases[0] = frac (Z * v1);
                }
                else
                    wave1.addEvents (r, q1, v1, v1, invW1, 0.0f, fm1);

                outs[0] += r.current; carries[0] = r.next;
                fms[0] += r.currentFm; carriesFm[0] = r.nextFm;

                out = Lanes::pair (outs[0], outs[1]);
                fmSignal = Lanes::pair (fms[0], fms[1]);
                carry = Lanes::pair (carries[0], carries[1]);
                carryFm = Lanes::pair (carriesFm[0], carriesFm[1]);
                nextPhase = Lanes::pair (phases[0], phases[1]);
            }

            phase = nextPhase;
            input[step] = out * mixGain + mixAdd;
            if (step == 0)
                firstOut = out;

            // With oscillator FM the cutoff follows the source's own triangle.
            if (anyFm)
            {
                float q1 = allpass[0], q2 = allpass[1];
                const float a1 = fm1 ? fmPole (0, fmSignal.first(), q1) : pole[0];
                const float a2 = fm2 ? fmPole (1, fmSignal.second(), q2) : pole[1];
                poles[step] = Lanes::pair (a1, a2);
                allpasses[step] = Lanes::pair (q1, q2);
            }

            if (waveFm)
            {
                if (anyFm)
                    ladder.setCoefficients (poles[step], allpasses[step]);
                filtered[step] = ladder.step (input[step]);

                float v = (ladder.gain * filtered[step]).second();
                for (int j = 0; j < 3; ++j)
                {
                    const float hp = waveFmA[j] * waveFmY1[j] + waveFmB[j] * (v - waveFmX1[j]);
                    waveFmX1[j] = v;
                    waveFmY1[j] = hp;
                    v = j == 1 ? hp * waveFmScale : hp;
                }
                waveFmOutput = 4.0f * waveFmY1[2];
            }
        }

        if (waveFm)
        {
            storeLadder (ladder, lanes, input[N - 1]);
            filtersDone = true;
        }

        phase.storeAligned (phaseRow);
        carry.storeAligned (lanes[Row::carry]);
        carryFm.storeAligned (lanes[Row::carryFm]);
    }

    if (! filtersDone)
    {
        const Lanes* p = anyFm ? poles : nullptr;
        const Lanes* q = anyFm ? allpasses : nullptr;
        if (ladder.startUp)
            runLadder<true> (ladder, lanes, input, filtered, N, ditherPair, p, q);
        else
            runLadder<false> (ladder, lanes, input, filtered, N, ditherPair, p, q);
    }

    runDecimator (lanes, Lanes::all (decimB0), Lanes::all (decimA1), Lanes::all (decimA2), ladder.gain, filtered, N).storeAligned (host[HostStage::input]);

    if (! waveFm)
        waveFmOutput = 0.0f;

    float* const scopeRow = scope.rows[scope.count];
    firstOut.storeAligned (scopeRow + ScopeBlock::column (0)); // lanes 2 and 3 land in the row's padding
}

ORK_SAMPLE_STAGE float OrnCore::hostRateStages()
{
    const Lanes first = Lanes::loadAligned (host[HostStage::input]);
    const Lanes hp = Lanes::loadAligned (host[HostStage::hpG]) * Lanes::loadAligned (host[HostStage::hpY1])
                  + Lanes::loadAligned (host[HostStage::hpB0]) * first
                  + Lanes::loadAligned (host[HostStage::hpB1]) * Lanes::loadAligned (host[HostStage::hpX1]);
    first.storeAligned (host[HostStage::hpX1]);
    hp.storeAligned (host[HostStage::hpY1]);

    Lanes sigma = Lanes::clamp (hp * Lanes::all (0.5f), Lanes::all (-1.0f), Lanes::all (1.0f)) * Lanes::all (2.0f);

    const Lanes g0 = Lanes::loadAligned (rates[RateLanes::bassG0]);
    const Lanes v = sigma * g0 + Lanes::loadAligned (host[HostStage::bassS1]);
    const Lanes s1 = Lanes::loadAligned (host[HostStage::bassS2]) - Lanes::loadAligned (rates[RateLanes::bassA1]) * v;
    const Lanes s2 = Lanes::loadAligned (rates[RateLanes::bassA2Negated]) * v - sigma * g0;
    const Lanes tiny = Lanes::all (1.0e-30f);
    Lanes::unless (Lanes::lt (Lanes::abs (s1), tiny), s1).storeAligned (host[HostStage::bassS1]);
    Lanes::unless (Lanes::lt (Lanes::abs (s2), tiny), s2).storeAligned (host[HostStage::bassS2]);
    sigma = sigma + v;

    const Lanes tapFilter = sigma * Lanes::all (1.5f);
    sigma = sigma * Lanes::loadAligned (hostLanes[SourceLanes::level]);
    const float* const vcaGain = hostLanes[SourceLanes::vcaGain];
    const Lanes tapOut = Lanes::loadAligned (vcaGain) * Lanes::all (1.5f) * sigma;
    float* const scopeRow = scope.rows[scope.count];
    tapFilter.storeAligned (scopeRow + ScopeBlock::column (2));
    tapOut.storeAligned (scopeRow + ScopeBlock::column (4));
    advanceScope();

    return 0.5f * (vcaGain[0] * sigma.first() + vcaGain[1] * sigma.second());
}

float OrnCore::testFilters (float x)
{
    float out = x * dryWeight;

    // The branches only matter while their weight is up or coming; otherwise they rest cleared,
    // which is where their tails would have decayed to.
    const bool allPassActive = allPassWeight != 0.0f || allPassTarget != 0.0f;
    if (allPassActive)
    {
        const float g = allPassCoefficient;
        float in = x + allPassResonance * allPassState[22];
        for (int k = 1; k < 23; ++k)
        {
            const float y = allPassState[k - 1] + g * (allPassState[k] - in);
            allPassState[k - 1] = in;
            in = y;
        }
        allPassState[22] = in;
        out += allPassGain * allPassLowPass.process (in) * allPassWeight;
    }
    else if (allPassState[22] != 0.0f || allPassLowPass.y1 != 0.0f)
    {
        std::fill (std::begin (allPassState), std::end (allPassState), 0.0f);
        allPassLowPass.clear();
    }

    const bool bandActive = bandWeight != 0.0f || bandTarget != 0.0f;
    if (bandActive)
        out += bandPassGain * bandPass.process (x) * bandWeight;
    else
        bandPass.clear();

    testFiltersResting = ! allPassActive && ! bandActive;
    return out;
}

bool OrnCore::testFiltersQuiet() const noexcept
{
    for (float v : allPassState)
        if (std::abs (v) > 0.00003f)
            return false;
    return allPassLowPass.isQuiet (0.00003f) && bandPass.isQuiet (0.00003f);
}

void OrnCore::clearTestFilters()
{
    std::fill (std::begin (allPassState), std::end (allPassState), 0.0f);
    allPassLowPass.clear();
    bandPass.clear();
}

void OrnCore::writeTaps (float t0, float t1, float t2, float t3, float t4, float t5) noexcept
{
    float* const row = scope.rows[scope.count];
    row[ScopeBlock::column (0)] = t0;
    row[ScopeBlock::column (1)] = t1;
    row[ScopeBlock::column (2)] = t2;
    row[ScopeBlock::column (3)] = t3;
    row[ScopeBlock::column (4)] = t4;
    row[ScopeBlock::column (5)] = t5;
    advanceScope();
}


void OrnCore::ScopeBlock::flushInto (ScopeTap* const* targets) noexcept
{
    const int n = count;
    count = 0;

    bool wraps = false;
    for (int t = 0; t < numScopeTaps; ++t)
        wraps = wraps || targets[t]->position + n > ScopeTap::capacity;

    // A ring that wraps inside the block (once in some five hundred full blocks) takes the
    // samples one by one.
    if (wraps)
    {
        for (int i = 0; i < n; ++i)
            for (int t = 0; t < numScopeTaps; ++t)
                targets[t]->write (rows[i][column (t)]);
        return;
    }

    // The six DC blockers side by side: targets 0 to 3 in one vector, targets 4 and 5 in lanes 0 and 1
    // of another, in the same operations and order as ScopeTap::write.
    ScopeTap& t0 = *targets[0];
    ScopeTap& t1 = *targets[1];
    ScopeTap& t2 = *targets[2];
    ScopeTap& t3 = *targets[3];
    ScopeTap& t4 = *targets[4];
    ScopeTap& t5 = *targets[5];

    const Lanes scale = Lanes::all (1000.0f), level = Lanes::all (-0.5f);
    const Lanes cA = Lanes::of (t0.dcCoefficient, t1.dcCoefficient, t2.dcCoefficient, t3.dcCoefficient);
    const Lanes cB = Lanes::of (t4.dcCoefficient, t5.dcCoefficient, 0.0f, 0.0f);
    Lanes xA = Lanes::of (t0.previousInput, t1.previousInput, t2.previousInput, t3.previousInput);
    Lanes xB = Lanes::of (t4.previousInput, t5.previousInput, 0.0f, 0.0f);
    Lanes yA = Lanes::of (t0.previousOutput, t1.previousOutput, t2.previousOutput, t3.previousOutput);
    Lanes yB = Lanes::of (t4.previousOutput, t5.previousOutput, 0.0f, 0.0f);
    auto lowA = Lanes::le (yA * scale, level), lowB = Lanes::le (yB * scale, level);

    // The blocked samples, tap t in column t, for the rings below. Row 0 holds the previous
    // outputs, so that row i + 1 and row i are each crossing's two sides.
    alignas (16) float out[length + 1][8];
    yA.storeAligned (out[0]);
    yB.storeAligned (out[0] + 4);

    for (int i = 0; i < n; ++i)
    {
        const float* const row = rows[i];
        const Lanes inA = Lanes::lowHalves (row + column (0), row + column (2));
        const Lanes inB = Lanes::loadAligned (row + column (4));
        const Lanes outA = cA * yA + inA - xA;
        const Lanes outB = cB * yB + inB - xB;
        outA.storeAligned (out[i + 1]);
        outB.storeAligned (out[i + 1] + 4);

        // Leaving the trigger level's underside is necessary for an upward crossing; the rare
        // samples where some lane does it get the exact test, which also keeps a NaN out.
        const auto nowLowA = Lanes::le (outA * scale, level);
        const auto nowLowB = Lanes::le (outB * scale, level);
        if (anyLeft (lowA, nowLowA, lowB, nowLowB))
            for (int t = 0; t < numScopeTaps; ++t)
                if (out[i][t] * 1000.0f <= -0.5f && out[i + 1][t] * 1000.0f > -0.5f)
                    targets[t]->triggerIndex.store (targets[t]->position + i, std::memory_order_relaxed);

        lowA = nowLowA; lowB = nowLowB;
        xA = inA; xB = inB;
        yA = outA; yB = outB;
    }

    // Sample by sample across the six rings: each value goes from the block to its ring
    // without passing a vector register.
    std::atomic<float>* const r0 = t0.buffer.get() + t0.position;
    std::atomic<float>* const r1 = t1.buffer.get() + t1.position;
    std::atomic<float>* const r2 = t2.buffer.get() + t2.position;
    std::atomic<float>* const r3 = t3.buffer.get() + t3.position;
    std::atomic<float>* const r4 = t4.buffer.get() + t4.position;
    std::atomic<float>* const r5 = t5.buffer.get() + t5.position;
    constexpr auto relaxed = std::memory_order_relaxed;

    for (int i = 0; i < n; ++i)
    {
        const float* const o = out[i + 1];
        r0[i].store (o[0], relaxed);
        r1[i].store (o[1], relaxed);
        r2[i].store (o[2], relaxed);
        r3[i].store (o[3], relaxed);
        r4[i].store (o[4], relaxed);
        r5[i].store (o[5], relaxed);
    }

    const float inputs[numScopeTaps] = { xA.get<0>(), xA.get<1>(), xA.get<2>(), xA.get<3>(), xB.get<0>(), xB.get<1>() };

    for (int t = 0; t < numScopeTaps; ++t)
    {
        ScopeTap& tap = *targets[t];
        tap.previousInput = inputs[t];
        tap.previousOutput = out[n][t];
        tap.position = (tap.position + n) & ScopeTap::mask;
        tap.writeIndex.store (tap.position, std::memory_order_release);

        if (tap.count < ScopeTap::capacity)
        {
            tap.count = std::min (tap.count + n, ScopeTap::capacity);
            tap.filled.store (tap.count, std::memory_order_relaxed);
        }
    }
}

void OrnCore::flushScope() noexcept
{
    if (scope.count == 0)
        return;

    ScopeTap* const all[numScopeTaps] = { taps[0].get(), taps[1].get(), taps[2].get(), taps[3].get(), taps[4].get(), taps[5].get() };

    // A display reads its tap's link too, so the six rings are kept or left together.
    bool shown = false;
    for (const auto* tap : all)
        shown = shown || tap->hasReaders();

    if (! shown)
    {
        scope.count = 0;
        scope.dropped = true;
        return;
    }

    if (scope.dropped)
    {
        for (int t = 0; t < numScopeTaps; ++t)
            all[t]->restart (scope.rows[0][ScopeBlock::column (t)]);
        scope.dropped = false;
    }

    scope.flushInto (all);
}

void OrnCore::process (float* left, float* right)
{

    --tickCountdown;
    if (tickCountdown <= 0 || dirty.load (std::memory_order_relaxed) != 0)
        runControlBlock();

    // The noise and the dither it signs stay a host-rate sequence; the slow stages take every
    // second sample and hold their values over the one between.
    noise = (uint16_t) (noise * 5u + 1u);
    const bool controlSample = ! holdControl;
    if (controlSample)
    {
        controlStages();
        analogStages (waveFmAmount > 0.0f);
    }
    holdControl = ! holdControl;

    float output;

    if (heldCount == 0 && std::abs (hostLanes[SourceLanes::vcaGain][0]) < 1.0e-9f && std::abs (hostLanes[SourceLanes::vcaGain][1]) < 1.0e-9f)
    {
        if (! silent)
        {
            output = testFilters (0.0f);
            if (testFiltersQuiet())
            {
                clearTestFilters();
                silent = true;
            }
        }
        else
            output = 0.0f;

        writeTaps (0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        setUpStale = true;
    }
    else
    {
        silent = false;
        active = true;

        // The filters' coefficients head the longest chain of the sample, so they go first.
        // They and the sources' increments follow the cutoff lag, the resonance and the pitch,
        // which move with the control stages, and are kept with them over the sample between.
        if (controlSample || setUpStale)
        {
            setUpFilters();
            setUpIncrements();
            setUpStale = false;
        }

        const float soundFont = renderSoundFont();
        const float b = extBalance;
        float external = 0.0f;
        if (b != 1.0f)
        {
            // A host feeding non-finite input must not poison the filter states for good.
            const float inLeft = *left;
            float input = (inLeft + (right != nullptr ? *right : inLeft)) * 0.5f;
            if (! std::isfinite (input))
                input = 0.0f;
            const float noiseValue = (float) (int16_t) noise * 0.000009155274f;
            external = (extSoundFont * soundFont * 0.5f + noiseValue * extNoise + input * extInput) * extGain * (1.0f - b);
        }

        renderOversampled (external);

        const float sum = hostRateStages();

        // Both branches resting means their states are already clear, so only the dry path is left.
        if (testFiltersResting && allZero (allPassWeight, allPassTarget, bandWeight, bandTarget))
            output = sum * dryWeight;
        else
            output = testFilters (sum);
    }

    output = clampf (output, -1.0f, 1.0f);
    if (! (output == output))
        output = 0.0f;

    *left = output;
    if (right != nullptr)
        *right = output;
}

//==============================================================================
bool OrnCore::skip (int numSamples)
{
    flushScope();
    active = false;

    if (dirty.load (std::memory_order_acquire) != 0)
        resync();

    if (! idle)
        return false;

    skippedSamples += numSamples;

    // n steps of x := 5x + 1 (mod 2^16), composed by squaring rather than run one by one.
    uint32_t a = 5, b = 1, x = noise;
    for (uint32_t n = (uint32_t) std::max (0, numSamples); n != 0; n >>= 1)
    {
        if ((n & 1u) != 0)
            x = (a * x + b) & 0xffffu;
        b = (a * b + b) & 0xffffu;
        a = (a * a) & 0xffffu;
    }
    noise = (uint16_t) x;

    return true;
}

void OrnCore::checkIdle (int numSamples)
{
    flushScope();
    liveVibrato.store (vibratoSmoothed, std::memory_order_relaxed);

    if (active || ! silent)
    {
        idleCounter = 0;
        return;
    }

    const float now[12] = { glideNote, breathSmoothed, vibratoSmoothed, bendSmoothed,
                            hostLanes[SourceLanes::lagNote][0], hostLanes[SourceLanes::lagNote][1],
                            hostLanes[SourceLanes::pitchDeviation][0], hostLanes[SourceLanes::pitchDeviation][1],
                            hostLanes[SourceLanes::smoothedWidth][0], hostLanes[SourceLanes::smoothedWidth][1],
                            hostLanes[SourceLanes::smoothedAmp][0], hostLanes[SourceLanes::smoothedAmp][1] };

    bool changed = false;
    for (int i = 0; i < 12; ++i)
        if (now[i] != watched[i])
        {
            std::copy (now + i, now + 12, watched + i);
            changed = true;
            break;
        }

    if (changed)
        idleCounter = 0;
    else
        idleCounter += numSamples;

    skippedSamples = 0;
    idle = idleCounter >= idleThreshold;
}

void OrnCore::resync()
{
    if (idle)
    {
        const int64_t a = skippedSamples;
        const int r = tickCountdown;
        int64_t ticks;

        if (a < r)
        {
            tickCountdown = r - (int) a;
            ticks = 0;
        }
        else
        {
            tickCountdown = 16 - (int) ((a - r) % 16);
            ticks = (a - r) / 16 + 1;
        }

        const int d = divider;
        for (int* k : { &envCountdown, &glideCountdown })
            *k = (int) ((d + *k - 1 - (ticks % d)) % d) + 1;
    }

    idle = false;
    idleCounter = 0;
}
