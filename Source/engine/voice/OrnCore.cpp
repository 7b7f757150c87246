#include "OrnCore.h"
#include "SoundFontPlayerState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "LaneSelect.h"

#if defined (ORK_LANES_SSE2)
 #include <emmintrin.h>
#elif defined (ORK_LANES_NEON)
 #include <arm_neon.h>
#endif

#include "FastMath.h"
#include "LaneMath.h"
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
    /** Two floats side by side, one per source, so that both four-pole filters run in the same
        instructions. Lanes 2 and 3 are unused. Quad is its sibling with all four lanes in use:
        join puts a Pair's two lanes below a Quad's lanes 0 and 1, upper brings lanes 2 and 3 down
        into a Pair whose idle lanes are zero. */
   #if defined (ORK_LANES_SSE2)
    struct Pair
    {
        __m128 v;

        static Pair of (float a, float b) noexcept { return { _mm_setr_ps (a, b, 0.0f, 0.0f) }; }
        static Pair load (const float* p) noexcept { return { _mm_load_ps (p) }; }
        void store (float* p) const noexcept { _mm_store_ps (p, v); }
        static Pair all (float a) noexcept { return { _mm_set1_ps (a) }; }
        float first() const noexcept { return _mm_cvtss_f32 (v); }
        float second() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, 1)); }

        friend Pair operator+ (Pair a, Pair b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
        friend Pair operator- (Pair a, Pair b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
        friend Pair operator* (Pair a, Pair b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
        static Pair abs (Pair a) noexcept { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }
        /** 1 - min(|e|, 1), bit for bit, as 1 + max(-|e|, -1): setting the sign bit takes no
            copy of the mask and both constants can stay in memory, where 1 - x needs the 1 in
            a register of its own. */
        static Pair min (Pair a, Pair b) noexcept { return { _mm_min_ps (a.v, b.v) }; }
        static Pair headroom (Pair e) noexcept
        {
            const __m128 negative = _mm_or_ps (e.v, _mm_set1_ps (-0.0f));
            return { _mm_add_ps (_mm_max_ps (negative, _mm_set1_ps (-1.0f)), _mm_set1_ps (1.0f)) };
        }
        /** A magnitude (its sign bit clear) with the sign of s. */
        static Pair withSign (Pair magnitude, Pair s) noexcept
        {
            return { _mm_or_ps (magnitude.v, _mm_and_ps (_mm_set1_ps (-0.0f), s.v)) };
        }
        /** Lanes where a > b and c < d take x, the others keep y. */
        static Pair select (Pair a, Pair b, Pair c, Pair d, Pair x, Pair y) noexcept
        {
            const __m128 m = _mm_and_ps (_mm_cmpgt_ps (a.v, b.v), _mm_cmplt_ps (c.v, d.v));
            return { blendLanes (m, x.v, y.v) };
        }

        // Lane masks (all bits set where true).
        static Pair ge (Pair a, Pair b) noexcept { return { _mm_cmpge_ps (a.v, b.v) }; }
        static Pair lt (Pair a, Pair b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
        static Pair gt (Pair a, Pair b) noexcept { return { _mm_cmpgt_ps (a.v, b.v) }; }
        static Pair eq (Pair a, Pair b) noexcept { return { _mm_cmpeq_ps (a.v, b.v) }; }
        /** x where the mask is set, else y. */
        static Pair choose (Pair mask, Pair x, Pair y) noexcept { return { blendLanes (mask.v, x.v, y.v) }; }
        static Pair both (Pair a, Pair b) noexcept { return { _mm_and_ps (a.v, b.v) }; }
        static Pair either (Pair a, Pair b) noexcept { return { _mm_or_ps (a.v, b.v) }; }
        /** x where the mask is set, else 0. */
        static Pair where (Pair mask, Pair x) noexcept { return { _mm_and_ps (mask.v, x.v) }; }
        /** 0 where the mask is set, else x. */
        static Pair unless (Pair mask, Pair x) noexcept { return { _mm_andnot_ps (mask.v, x.v) }; }
        /** x limited to lo..hi as clampf does it, a NaN passing through (the operand order of
            maxps/minps decides that). */
        static Pair clamp (Pair x, Pair lo, Pair hi) noexcept { return { _mm_min_ps (hi.v, _mm_max_ps (lo.v, x.v)) }; }
        /** Whether the mask is set in lane 0 or lane 1. */
        static bool any (Pair mask) noexcept { return (_mm_movemask_ps (mask.v) & 3) != 0; }
        /** Bit 0 set where lane 0 of the mask is, bit 1 where lane 1 is. */
        static int lanesSet (Pair mask) noexcept { return _mm_movemask_ps (mask.v) & 3; }
        /** Both lanes truncated to integers, into whole[0] and whole[1] and back as floats. */
        static Pair truncated (Pair x, int* whole) noexcept
        {
            const __m128i i = _mm_cvttps_epi32 (x.v);
            whole[0] = _mm_cvtsi128_si32 (i);
            whole[1] = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (i, 1));
            return { _mm_cvtepi32_ps (i) };
        }
    };

    struct Quad
    {
        __m128 v;

        static Quad load (const float* p) noexcept { return { _mm_load_ps (p) }; }
        void store (float* p) const noexcept { _mm_store_ps (p, v); }
        static Quad all (float a) noexcept { return { _mm_set1_ps (a) }; }
        static Quad join (Pair low, Quad high) noexcept { return { _mm_movelh_ps (low.v, high.v) }; }
        Pair lower() const noexcept { return { v }; }
        Pair upper() const noexcept { return { _mm_movehl_ps (_mm_setzero_ps(), v) }; }
        /** Lanes 0 of a and b, then lanes 1 of a and b. */
        static Quad zip (Pair a, Pair b) noexcept { return { _mm_unpacklo_ps (a.v, b.v) }; }
        /** Lanes 2 of a and b, then lanes 3 of a and b. */
        static Quad zipHigh (Quad a, Quad b) noexcept { return { _mm_unpackhi_ps (a.v, b.v) }; }
        /** The pair's two lanes, twice. */
        static Quad twice (Pair p) noexcept { return { _mm_movelh_ps (p.v, p.v) }; }
        static Quad of (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
        /** Lanes 0 and 1 of the vector at p, then lanes 0 and 1 of the one at q. */
        static Quad lowHalves (const float* p, const float* q) noexcept { return { _mm_movelh_ps (_mm_load_ps (p), _mm_load_ps (q)) }; }
        template <int lane> float get() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, lane)); }

        struct Mask { __m128 m; };
        static Mask atOrBelow (Quad a, Quad level) noexcept { return { _mm_cmple_ps (a.v, level.v) }; }
        /** Whether some lane of a or b was at or below the level and is no longer. */
        static bool anyLeft (Mask wasA, Mask isA, Mask wasB, Mask isB) noexcept
        {
            return _mm_movemask_ps (_mm_or_ps (_mm_andnot_ps (isA.m, wasA.m), _mm_andnot_ps (isB.m, wasB.m))) != 0;
        }

        friend Quad operator+ (Quad a, Quad b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
        friend Quad operator- (Quad a, Quad b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
        friend Quad operator* (Quad a, Quad b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    };
   #elif defined (ORK_LANES_NEON)
    struct Pair
    {
        float32x4_t v;

        static Pair of (float a, float b) noexcept { const float t[4] = { a, b, 0.0f, 0.0f }; return { vld1q_f32 (t) }; }
        static Pair load (const float* p) noexcept { return { vld1q_f32 (p) }; }
        void store (float* p) const noexcept { vst1q_f32 (p, v); }
        static Pair all (float a) noexcept { return { vdupq_n_f32 (a) }; }
        float first() const noexcept { return vgetq_lane_f32 (v, 0); }
        float second() const noexcept { return vgetq_lane_f32 (v, 1); }

        friend Pair operator+ (Pair a, Pair b) noexcept { return { vaddq_f32 (a.v, b.v) }; }
        friend Pair operator- (Pair a, Pair b) noexcept { return { vsubq_f32 (a.v, b.v) }; }
        friend Pair operator* (Pair a, Pair b) noexcept { return { vmulq_f32 (a.v, b.v) }; }
        static Pair abs (Pair a) noexcept { return { vabsq_f32 (a.v) }; }
        static Pair min (Pair a, Pair b) noexcept { return { vminq_f32 (a.v, b.v) }; }
        static Pair headroom (Pair e) noexcept
        {
            const float32x4_t one = vdupq_n_f32 (1.0f);
            return { vsubq_f32 (one, vminq_f32 (vabsq_f32 (e.v), one)) };
        }
        static Pair withSign (Pair m, Pair s) noexcept
        {
            const uint32x4_t sign = vdupq_n_u32 (0x80000000u);
            return { vbslq_f32 (sign, s.v, m.v) };
        }
        static Pair select (Pair a, Pair b, Pair c, Pair d, Pair x, Pair y) noexcept
        {
            return { vbslq_f32 (vandq_u32 (vcgtq_f32 (a.v, b.v), vcltq_f32 (c.v, d.v)), x.v, y.v) };
        }

        static Pair ge (Pair a, Pair b) noexcept { return { vreinterpretq_f32_u32 (vcgeq_f32 (a.v, b.v)) }; }
        static Pair lt (Pair a, Pair b) noexcept { return { vreinterpretq_f32_u32 (vcltq_f32 (a.v, b.v)) }; }
        static Pair gt (Pair a, Pair b) noexcept { return { vreinterpretq_f32_u32 (vcgtq_f32 (a.v, b.v)) }; }
        static Pair eq (Pair a, Pair b) noexcept { return { vreinterpretq_f32_u32 (vceqq_f32 (a.v, b.v)) }; }
        static Pair choose (Pair mask, Pair x, Pair y) noexcept { return { vbslq_f32 (vreinterpretq_u32_f32 (mask.v), x.v, y.v) }; }
        static Pair both (Pair a, Pair b) noexcept { return { vreinterpretq_f32_u32 (vandq_u32 (vreinterpretq_u32_f32 (a.v), vreinterpretq_u32_f32 (b.v))) }; }
        static Pair either (Pair a, Pair b) noexcept { return { vreinterpretq_f32_u32 (vorrq_u32 (vreinterpretq_u32_f32 (a.v), vreinterpretq_u32_f32 (b.v))) }; }
        static Pair where (Pair mask, Pair x) noexcept { return { vreinterpretq_f32_u32 (vandq_u32 (vreinterpretq_u32_f32 (mask.v), vreinterpretq_u32_f32 (x.v))) }; }
        static Pair unless (Pair mask, Pair x) noexcept { return { vreinterpretq_f32_u32 (vbicq_u32 (vreinterpretq_u32_f32 (x.v), vreinterpretq_u32_f32 (mask.v))) }; }
        static Pair clamp (Pair x, Pair lo, Pair hi) noexcept { return { vminq_f32 (vmaxq_f32 (x.v, lo.v), hi.v) }; }
        static bool any (Pair mask) noexcept
        {
            const uint32x4_t m = vreinterpretq_u32_f32 (mask.v);
            return (vgetq_lane_u32 (m, 0) | vgetq_lane_u32 (m, 1)) != 0;
        }
        static int lanesSet (Pair mask) noexcept
        {
            const uint32x4_t m = vreinterpretq_u32_f32 (mask.v);
            return (vgetq_lane_u32 (m, 0) != 0 ? 1 : 0) | (vgetq_lane_u32 (m, 1) != 0 ? 2 : 0);
        }
        static Pair truncated (Pair x, int* whole) noexcept
        {
            const int32x4_t i = vcvtq_s32_f32 (x.v);
            whole[0] = vgetq_lane_s32 (i, 0);
            whole[1] = vgetq_lane_s32 (i, 1);
            return { vcvtq_f32_s32 (i) };
        }
    };

    struct Quad
    {
        float32x4_t v;

        static Quad load (const float* p) noexcept { return { vld1q_f32 (p) }; }
        void store (float* p) const noexcept { vst1q_f32 (p, v); }
        static Quad all (float a) noexcept { return { vdupq_n_f32 (a) }; }
        static Quad join (Pair low, Quad high) noexcept { return { vcombine_f32 (vget_low_f32 (low.v), vget_low_f32 (high.v)) }; }
        Pair lower() const noexcept { return { v }; }
        Pair upper() const noexcept { return { vcombine_f32 (vget_high_f32 (v), vdup_n_f32 (0.0f)) }; }
        static Quad zip (Pair a, Pair b) noexcept { return { vzipq_f32 (a.v, b.v).val[0] }; }
        static Quad zipHigh (Quad a, Quad b) noexcept { return { vzipq_f32 (a.v, b.v).val[1] }; }
        static Quad twice (Pair p) noexcept { return { vcombine_f32 (vget_low_f32 (p.v), vget_low_f32 (p.v)) }; }
        static Quad of (float a, float b, float c, float d) noexcept { const float t[4] = { a, b, c, d }; return { vld1q_f32 (t) }; }
        static Quad lowHalves (const float* p, const float* q) noexcept { return { vcombine_f32 (vld1_f32 (p), vld1_f32 (q)) }; }
        template <int lane> float get() const noexcept { return vgetq_lane_f32 (v, lane); }

        struct Mask { uint32x4_t m; };
        static Mask atOrBelow (Quad a, Quad level) noexcept { return { vcleq_f32 (a.v, level.v) }; }
        static bool anyLeft (Mask wasA, Mask isA, Mask wasB, Mask isB) noexcept
        {
            const uint32x4_t m = vorrq_u32 (vbicq_u32 (wasA.m, isA.m), vbicq_u32 (wasB.m, isB.m));
            const uint32x2_t halves = vorr_u32 (vget_low_u32 (m), vget_high_u32 (m));
            return (vget_lane_u32 (halves, 0) | vget_lane_u32 (halves, 1)) != 0;
        }

        friend Quad operator+ (Quad a, Quad b) noexcept { return { vaddq_f32 (a.v, b.v) }; }
        friend Quad operator- (Quad a, Quad b) noexcept { return { vsubq_f32 (a.v, b.v) }; }
        friend Quad operator* (Quad a, Quad b) noexcept { return { vmulq_f32 (a.v, b.v) }; }
    };
   #else
    struct Pair
    {
        float a, b;

        static Pair of (float x, float y) noexcept { return { x, y }; }
        static Pair load (const float* p) noexcept { return { p[0], p[1] }; }
        void store (float* p) const noexcept { p[0] = a; p[1] = b; }
        static Pair all (float x) noexcept { return { x, x }; }
        float first() const noexcept { return a; }
        float second() const noexcept { return b; }

        friend Pair operator+ (Pair x, Pair y) noexcept { return { x.a + y.a, x.b + y.b }; }
        friend Pair operator- (Pair x, Pair y) noexcept { return { x.a - y.a, x.b - y.b }; }
        friend Pair operator* (Pair x, Pair y) noexcept { return { x.a * y.a, x.b * y.b }; }
        static Pair abs (Pair x) noexcept { return { std::abs (x.a), std::abs (x.b) }; }
        static Pair min (Pair x, Pair y) noexcept { return { std::min (x.a, y.a), std::min (x.b, y.b) }; }
        static Pair headroom (Pair e) noexcept
        {
            return { 1.0f - std::min (std::abs (e.a), 1.0f), 1.0f - std::min (std::abs (e.b), 1.0f) };
        }
        static Pair withSign (Pair m, Pair s) noexcept { return { std::copysign (m.a, s.a), std::copysign (m.b, s.b) }; }
        static Pair select (Pair a, Pair b, Pair c, Pair d, Pair x, Pair y) noexcept
        {
            return { a.a > b.a && c.a < d.a ? x.a : y.a, a.b > b.b && c.b < d.b ? x.b : y.b };
        }

        // Masks hold 1 where true and 0 where false.
        static Pair ge (Pair x, Pair y) noexcept { return { x.a >= y.a ? 1.0f : 0.0f, x.b >= y.b ? 1.0f : 0.0f }; }
        static Pair lt (Pair x, Pair y) noexcept { return { x.a < y.a ? 1.0f : 0.0f, x.b < y.b ? 1.0f : 0.0f }; }
        static Pair gt (Pair x, Pair y) noexcept { return { x.a > y.a ? 1.0f : 0.0f, x.b > y.b ? 1.0f : 0.0f }; }
        static Pair eq (Pair x, Pair y) noexcept { return { x.a == y.a ? 1.0f : 0.0f, x.b == y.b ? 1.0f : 0.0f }; }
        static Pair choose (Pair mask, Pair x, Pair y) noexcept { return { mask.a != 0.0f ? x.a : y.a, mask.b != 0.0f ? x.b : y.b }; }
        static Pair both (Pair x, Pair y) noexcept { return { x.a * y.a, x.b * y.b }; }
        static Pair either (Pair x, Pair y) noexcept { return { std::max (x.a, y.a), std::max (x.b, y.b) }; }
        static Pair where (Pair mask, Pair x) noexcept { return { mask.a != 0.0f ? x.a : 0.0f, mask.b != 0.0f ? x.b : 0.0f }; }
        static Pair unless (Pair mask, Pair x) noexcept { return { mask.a != 0.0f ? 0.0f : x.a, mask.b != 0.0f ? 0.0f : x.b }; }
        static Pair clamp (Pair x, Pair lo, Pair hi) noexcept { return { clampf (x.a, lo.a, hi.a), clampf (x.b, lo.b, hi.b) }; }
        static bool any (Pair mask) noexcept { return mask.a != 0.0f || mask.b != 0.0f; }
        static int lanesSet (Pair mask) noexcept { return (mask.a != 0.0f ? 1 : 0) | (mask.b != 0.0f ? 2 : 0); }
        static Pair truncated (Pair x, int* whole) noexcept
        {
            whole[0] = (int) x.a;
            whole[1] = (int) x.b;
            return { (float) whole[0], (float) whole[1] };
        }
    };

    struct Quad
    {
        float a, b, c, d;

        static Quad load (const float* p) noexcept { return { p[0], p[1], p[2], p[3] }; }
        void store (float* p) const noexcept { p[0] = a; p[1] = b; p[2] = c; p[3] = d; }
        static Quad all (float x) noexcept { return { x, x, x, x }; }
        static Quad join (Pair low, Quad high) noexcept { return { low.a, low.b, high.a, high.b }; }
        Pair lower() const noexcept { return { a, b }; }
        Pair upper() const noexcept { return { c, d }; }
        static Quad zip (Pair x, Pair y) noexcept { return { x.a, y.a, x.b, y.b }; }
        static Quad zipHigh (Quad x, Quad y) noexcept { return { x.c, y.c, x.d, y.d }; }
        static Quad twice (Pair p) noexcept { return { p.a, p.b, p.a, p.b }; }
        static Quad of (float w, float x, float y, float z) noexcept { return { w, x, y, z }; }
        static Quad lowHalves (const float* p, const float* q) noexcept { return { p[0], p[1], q[0], q[1] }; }
        template <int lane> float get() const noexcept { return lane == 0 ? a : (lane == 1 ? b : (lane == 2 ? c : d)); }

        struct Mask { int bits; };
        static Mask atOrBelow (Quad x, Quad level) noexcept
        {
            return { (x.a <= level.a ? 1 : 0) | (x.b <= level.b ? 2 : 0) | (x.c <= level.c ? 4 : 0) | (x.d <= level.d ? 8 : 0) };
        }
        static bool anyLeft (Mask wasA, Mask isA, Mask wasB, Mask isB) noexcept
        {
            return ((wasA.bits & ~isA.bits) | (wasB.bits & ~isB.bits)) != 0;
        }

        friend Quad operator+ (Quad x, Quad y) noexcept { return { x.a + y.a, x.b + y.b, x.c + y.c, x.d + y.d }; }
        friend Quad operator- (Quad x, Quad y) noexcept { return { x.a - y.a, x.b - y.b, x.c - y.c, x.d - y.d }; }
        friend Quad operator* (Quad x, Quad y) noexcept { return { x.a * y.a, x.b * y.b, x.c * y.c, x.d * y.d }; }
    };
   #endif

    /** Pole (lane 0) and loop all-pass (lane 1) of a filter at filter index x, interpolated
        between the two notes around it. */
    inline Pair filterPointAt (const float (*points)[4], float x) noexcept
    {
        const int i = (int) x;
        const Quad q = Quad::load (points[i]);
        const Pair lo = q.lower();
        return lo + (q.upper() - lo) * Pair::all (x - (float) i);
    }

    /** Both sources' points at once: poles in lanes 0 and 1, loop all-passes in lanes 2 and 3,
        each lane the same arithmetic as filterPointAt. */
    inline Quad filterPointsAt (const float (*points)[4], Pair x) noexcept
    {
        int whole[2];
        const Pair fraction = x - Pair::truncated (x, whole);
        const Quad a = Quad::load (points[whole[0]]), b = Quad::load (points[whole[1]]);
        const Quad lo = Quad::zip (a.lower(), b.lower()), hi = Quad::zipHigh (a, b);
        return lo + (hi - lo) * Quad::twice (fraction);
    }

    /** Both sources' phase increments for their notes: the note's whole semitones from one
        table, its cents from another, times the tuning. */
    inline Pair incrementsFor (const float* noteInc, const float* centRatio, float tuningRatio, Pair notes) noexcept
    {
        const Pair n = Pair::clamp (notes, Pair::all (0.0f), Pair::all (127.99f));
        int note[2], cent[2];
        Pair::truncated ((n - Pair::truncated (n, note)) * Pair::all (100.0f), cent);
        return Pair::of (noteInc[note[0]], noteInc[note[1]]) * Pair::of (centRatio[cent[0]], centRatio[cent[1]]) * Pair::all (tuningRatio);
    }

    /** Wraps phases below 2 back into [0, 1). */
    inline Pair wrapPhase (Pair x) noexcept
    {
        const Pair one = Pair::all (1.0f);
        return x - Pair::where (Pair::ge (x, one), one);
    }

    /** Both four-pole filters' per-step state, kept in registers for the oversampled loop. */
    struct LadderPair
    {
        Pair s1, s2, s3, s4, f, mean;
        Pair offset, meanRate; // the dither less the DC estimate, and the estimate's step per host sample
        Pair pole, hold, allpass, allpassGain, k, kMagnitude, k8, gain, hold4;
        bool startUp = false; // whether some lane's resonance can kick a silent filter into oscillation

        /** hold = 1 - pole and allpassGain = 1 - allpass^2, so that the feedback path is as
            short as the arithmetic allows. */
        inline Pair step (Pair w) noexcept
        {
            return startUp ? stepWith<true> (w) : stepWith<false> (w);
        }

        /** One step, with the start-up kick tested or (when no lane can need it) not. It returns
            the last pole before the output gain: the decimators apply that as they take the
            samples in, which leaves the filters' loop one register more. */
        template <bool testStartUp>
        inline Pair stepWith (Pair w) noexcept
        {
            const Pair z = w + offset;

            if (testStartUp)
            {
                const Pair energy = Pair::abs (s1) + Pair::abs (s2) + Pair::abs (s3) + Pair::abs (s4);
                s1 = Pair::select (k, Pair::all (0.2f), energy, Pair::all (0.001f), k8, s1);
            }

            const Pair u = allpass * f + s4;
            const Pair e = allpassGain * f - allpass * s4;
            f = u;

            // Saturated feedback sign(e) * (1 - r^5), r = 1 - min(|e|, 1), folded into x0.
            const Pair r = Pair::headroom (e);
            const Pair r2 = r * r;
            const Pair ks = Pair::withSign (kMagnitude, e);
            const Pair ksr = ks * r, r4 = r2 * r2;
            const Pair x0 = (z - ks) + ksr * r4;

            // The last pole is computed straight from x0 and the old states (a s4 + h a s3 +
            // h^2 a s2 + h^3 a s1 + h^4 x0), so that the feedback loop, which runs through it,
            // waits for one multiply-add where the chain of four poles would take four.
            const Pair old = pole * s4 + hold * (pole * s3 + hold * (pole * s2 + hold * (pole * s1)));
            const Pair base = old + hold4 * (z - ks);

            s1 = pole * s1 + hold * x0;
            s2 = pole * s2 + hold * s1;
            s3 = pole * s3 + hold * s2;
            s4 = base + (hold4 * ksr) * r4;
            return s4;
        }

        inline void setCoefficients (Pair a, Pair p) noexcept
        {
            pole = a;
            hold = Pair::all (1.0f) - a;
            const Pair h2 = hold * hold;
            hold4 = h2 * h2;
            allpass = p;
            allpassGain = Pair::all (1.0f) - p * p;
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
        Quad x1, x2, y1, y2;
        Quad b0, a1, a2;
        Pair gain;

        inline Quad step (Pair x) noexcept
        {
            const Quad in = Quad::join (gain * x, y1);
            // The term of the previous output comes last, which keeps the recursion short.
            const Quad y = (b0 * ((in + x2) + (x1 + x1)) - a2 * y2) - a1 * y1;
            x2 = x1; x1 = in; y2 = y1; y1 = y;
            return y;
        }
    };

    using Row = OrnCore::LaneState::Row;

    /** The filters' inputs lose their DC through an estimate that moves by a hundred-
        thousandth of an oversampled step, far too little to change within a host sample: it is
        held over the block and stepped at its end, from the block's last input, by the factor
        of the block's steps. */
    void loadLadder (LadderPair& ladder, OrnCore::LaneState& lanes, Pair dither) noexcept
    {
        ladder.s1 = Pair::load (lanes[Row::s1]); ladder.s2 = Pair::load (lanes[Row::s2]);
        ladder.s3 = Pair::load (lanes[Row::s3]); ladder.s4 = Pair::load (lanes[Row::s4]);
        ladder.f = Pair::load (lanes[Row::feedback]); ladder.mean = Pair::load (lanes[Row::mean]);
        ladder.offset = dither - ladder.mean;
    }

    void storeLadder (const LadderPair& ladder, OrnCore::LaneState& lanes, Pair lastInput) noexcept
    {
        ladder.s1.store (lanes[Row::s1]); ladder.s2.store (lanes[Row::s2]);
        ladder.s3.store (lanes[Row::s3]); ladder.s4.store (lanes[Row::s4]);
        ladder.f.store (lanes[Row::feedback]);
        (ladder.mean + (lastInput - ladder.mean) * ladder.meanRate).store (lanes[Row::mean]);
    }

    /** Both filters over a block of inputs, their state taken from and put back into the lane
        rows, so that the loop has the registers to itself; with poles, the coefficients of
        every step. */
    template <bool testStartUp>
    void runLadder (LadderPair ladder, OrnCore::LaneState& lanes, const Pair* input, Pair* output, int n, Pair dither,
                    const Pair* poles, const Pair* allpasses) noexcept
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
    Pair runDecimator (OrnCore::LaneState& lanes, Quad b0, Quad a1, Quad a2, Pair gain, const Pair* x, int n) noexcept
    {
        DecimatorQuad d { Quad::load (lanes[Row::decimX1]), Quad::load (lanes[Row::decimX2]),
                          Quad::load (lanes[Row::decimY1]), Quad::load (lanes[Row::decimY2]), b0, a1, a2, gain };
        d.step (x[0]);
        const Pair first = d.step (x[1]).upper();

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

        d.x1.store (lanes[Row::decimX1]); d.x2.store (lanes[Row::decimX2]);
        d.y1.store (lanes[Row::decimY1]); d.y2.store (lanes[Row::decimY2]);
        return first;
    }

    /** The commonest block, free of events and of both kinds of FM: the oscillators' straight
        lines run inside the filters' loop, with the very steps of the separate loops, so that
        the inputs do not pass through memory. The first step takes the line's start plus the
        carried residual, every later one the line from start. */
    template <bool testStartUp, bool mixes, int fixedSteps>
    void runSteadyLadder (LadderPair ladder, OrnCore::LaneState& lanes, Pair first, Pair start, Pair outStep, Pair mixGain,
                          Pair mixAdd, Pair* output, int steps, Pair dither) noexcept
    {
        auto mixed = [mixGain, mixAdd] (Pair x) { return mixes ? x * mixGain + mixAdd : x; };
        const int n = fixedSteps > 0 ? fixedSteps : steps;

        loadLadder (ladder, lanes, dither);
        output[0] = ladder.stepWith<testStartUp> (mixed (first));
        Pair out = start + outStep;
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
    void runSteadyLadderFor (LadderPair ladder, OrnCore::LaneState& lanes, Pair first, Pair start, Pair outStep, Pair mixGain,
                             Pair mixAdd, Pair* output, int n, Pair dither) noexcept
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
        const Pair breath = Pair::all (y), vibrato = Pair::all (v), zero = Pair::all (0.0f);
        const Pair pulseSum = Pair::load (h[SL::brPwm]) * breath + Pair::all (vibPwm) * vibrato;
        (Pair::load (h[SL::brReso]) * breath).store (h[SL::resonanceSum]);
        (Pair::load (h[SL::offset]) + Pair::all (common) + Pair::all (analogAmount) * Pair::of (1.0f, -1.0f)).store (h[SL::pitch]);

        // A pulse source's duty follows the width; the others' pulse share only opens above 0.23.
        const Pair smoothedWidth = Pair::load (h[SL::smoothedWidth]);
        const Pair w = Pair::clamp (smoothedWidth + pulseSum, zero, Pair::all (1.0f));
        const Pair pulse = Pair::gt (Pair::load (h[SL::pulseOn]), zero);
        const Pair narrow = Pair::ge (Pair::all (0.23f), w);
        Pair::choose (pulse, w * Pair::all (0.44405594f) + Pair::all (0.5f), Pair::unless (narrow, (w - Pair::all (0.23f)) * Pair::all (0.43290043f)))
            .store (h[SL::duty]);
        const Pair ampTarget = Pair::choose (pulse, Pair::all (0.35f), Pair::unless (narrow, Pair::all (0.3f)));
        (smoothedWidth * Pair::load (rates[RateLanes::pulseC1]) + Pair::load (h[SL::pulseWidth]) * Pair::load (rates[RateLanes::pulseC1Rest]))
            .store (h[SL::smoothedWidth]);
        (ampTarget * Pair::load (rates[RateLanes::pulseC2Rest]) + Pair::load (h[SL::smoothedAmp]) * Pair::load (rates[RateLanes::pulseC2]))
            .store (h[SL::smoothedAmp]);
    }

    breathByte = breathNow;
    Pair::load (hostLanes[SourceLanes::vcfFreq]).store (hostLanes[SourceLanes::lastVcfFreq]);
    Pair::load (hostLanes[SourceLanes::keyTrack]).store (hostLanes[SourceLanes::lastKeyTrack]);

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
        const Pair S = Pair::load (hostLanes[SL::vcaVoltage]) - Pair::all (converterStep);
        const Pair d = Pair::load (hostLanes[SL::vca1]) - S;
        (S + d * Pair::load (rates[RateLanes::vcaR])).store (hostLanes[SL::vca1]);
        const Pair vca2 = S + (Pair::load (hostLanes[SL::vca2]) - S) * Pair::load (rates[RateLanes::vcaN])
                        + Pair::all (1.1371516f) * d * Pair::load (rates[RateLanes::vcaRN]);
        vca2.store (hostLanes[SL::vca2]);
        (vca2 * Pair::all (0.18761727f)).store (hostLanes[SL::vcaGain]);
    }

    // Cutoff lag: one step of the lag towards its level; only a step that crosses the switching
    // point needs the exact piecewise path.
    {
        const Pair U = Pair::load (hostLanes[SL::vcfVoltage]);
        const Pair L = Pair::load (hostLanes[SL::lagSwitch]);
        const Pair u = Pair::load (hostLanes[SL::lag]);
        const Pair rising = Pair::either (Pair::lt (u, L), Pair::both (Pair::eq (u, L), Pair::gt (U, Pair::all (1.5f))));
        const Pair A = Pair::choose (rising, Pair::load (hostLanes[SL::lagRiseLevel]), Pair::load (hostLanes[SL::lagFallLevel]));
        Pair next = A + (u - A) * Pair::choose (rising, Pair::load (rates[RateLanes::lagUp]), Pair::load (rates[RateLanes::lagDown]));

        if (Pair::any (Pair::choose (rising, Pair::gt (next, L), Pair::lt (next, L))))
            next = Pair::of (settleLag (u.first(), U.first()), settleLag (u.second(), U.second()));

        next.store (hostLanes[SL::lag]);
        (Pair::all (87.79554f) - Pair::all (32.0f) * next).store (hostLanes[SL::lagNote]);
    }

    // Pitch: a second-order network for source 1 while the wave envelope FM is on, else a plain follower.
    {
        const Pair P = Pair::load (hostLanes[SL::pitchVoltage]);
        const Pair oldZ1 = Pair::load (hostLanes[SL::z1]), oldZ2 = Pair::load (hostLanes[SL::z2]);
        Pair z1 = P + (oldZ1 - P) * Pair::load (rates[RateLanes::pitchFollow]);
        Pair z2 = oldZ2 * Pair::load (rates[RateLanes::pitchLeak]);

        if (waveFm)
        {
            const float p = P.first();
            const float x1 = 0.990234375f * p, x2 = 0.9765625f * p;
            const float a = oldZ1.first() - x1, b = oldZ2.first() - x2;
            const float m1 = 0.99999827f * a - 0.41666698f * b;
            const float m2 = -0.0000041666699f * a + 0.0000017361167f * b;
            z1 = Pair::of (x1 + pitchE1 * m1 + pitchE2 * (a - m1), z1.second());
            z2 = Pair::of (x2 + pitchE1 * m2 + pitchE2 * (b - m2), z2.second());
        }

        z1.store (hostLanes[SL::z1]);
        z2.store (hostLanes[SL::z2]);
        ((Pair::all (71.2131f) - Pair::all (16.0f) * z1) - Pair::load (hostLanes[SL::pitch])).store (hostLanes[SL::pitchDeviation]);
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

    const Pair zero = Pair::all (0.0f), top = Pair::all (171.0f);
    const Pair index = Pair::clamp (Pair::clamp (Pair::load (hostLanes[SL::lagNote]) + Pair::all (24.0f), zero, top) + Pair::all (1.65f)
                                        - Pair::load (hostLanes[SL::resoOffset]),
                                    zero, top);
    index.store (hostLanes[SL::filterIndex]);
    const Quad points = filterPointsAt (filterPoints, index);
    points.lower().store (hostLanes[SL::pole]);
    points.upper().store (hostLanes[SL::allpass]);

    const Pair k = Pair::clamp (Pair::load (hostLanes[SL::resonanceCurve]) + Pair::load (hostLanes[SL::resonanceSum]),
                                zero, Pair::all (1.0f))
                 * Pair::load (hostLanes[SL::feedbackScale]);
    k.store (hostLanes[SL::k]);
    Pair::min (Pair::all (4.0f), Pair::all (1.0f) + Pair::all (4.0f) * k).store (hostLanes[SL::gain]);
}

ORK_SAMPLE_STAGE void OrnCore::setUpIncrements() noexcept
{
    using SL = SourceLanes;
    const Pair notes = Pair::load (hostLanes[SL::pitch]) + Pair::load (hostLanes[SL::pitchDeviation]) + Pair::load (hostLanes[SL::pitchOffset]);
    notes.store (hostLanes[SL::notes]);
    incrementsFor (noteInc, centRatio, tuningRatio, notes).store (hostLanes[SL::increment]);
}

float OrnCore::fmPole (int source, float fmSignal, float& allpass) const noexcept
{
    const float index = hostLanes[SourceLanes::filterIndex][source];
    const float x = clampf (12.0f * fastLog2f (std::max (1.0f + hostLanes[SourceLanes::fmDepth][source] * fmSignal, 0.000001f)) + index, 0.0f, 171.0f);
    const Pair point = filterPointAt (filterPoints, x);
    allpass = point.second();
    return point.first();
}

ORK_SAMPLE_STAGE void OrnCore::renderOversampled (float external)
{
    const int N = factorInUse;

    using SL = SourceLanes;
    const float baseNote1 = hostLanes[SL::notes][0];
    const Pair inc = Pair::load (hostLanes[SL::increment]);

    const Pair one = Pair::all (1.0f), half = Pair::all (0.5f), zero = Pair::all (0.0f);
    const Pair saw = Pair::load (hostLanes[SL::sawWeight]), tri = Pair::load (hostLanes[SL::triWeight]);
    const Pair pulse = Pair::load (hostLanes[SL::smoothedAmp]);
    const Pair duty = Pair::clamp (Pair::load (hostLanes[SL::duty]), zero, one);
    const Pair fmOn = Pair::gt (Pair::load (hostLanes[SL::fmDepth]), zero);
    const int fmLanes = Pair::lanesSet (fmOn);
    const bool fm1 = (fmLanes & 1) != 0, fm2 = (fmLanes & 2) != 0, anyFm = fmLanes != 0;
    const bool waveFm = waveFmAmount > 0.0f;
    const Pair ditherPair = Pair::all ((noise & 1u) != 0 ? 0.000005f : -0.000005f);
    const Pair mixGain = Pair::of (extBalance, 1.0f), mixAdd = Pair::of (external, 0.0f);
    // Without the external source the mix is x * 1 + 0, which changes at most the sign of a
    // zero input; the filters take their inputs only through differences against their DC
    // tracker and add a dither that is never zero, so such an input gives them the same
    // result and the steady steps may leave the mix out.
    const bool mixes = extBalance != 1.0f || external != 0.0f;
    const float w1 = inc.first(), w2 = inc.second();

    const float* const pole = hostLanes[SL::pole];
    const float* const allpass = hostLanes[SL::allpass];
    LadderPair ladder {};
    ladder.k = Pair::load (hostLanes[SL::k]);
    ladder.kMagnitude = Pair::abs (ladder.k);
    ladder.gain = Pair::load (hostLanes[SL::gain]);
    {
        const Pair k4 = ladder.k * ladder.k * ladder.k * ladder.k;
        ladder.k8 = k4 * k4;
    }
    ladder.startUp = Pair::any (Pair::gt (ladder.k, Pair::all (0.2f)));
    ladder.meanRate = Pair::all (dcTrackerStep);
    ladder.setCoefficients (Pair::load (pole), Pair::load (allpass));

    // Per step: the filter inputs, and with oscillator FM the filters' coefficients.
    Pair input[64], filtered[64], poles[64], allpasses[64];
    Pair firstOut = Pair::all (0.0f); // the first step's oscillator outputs, for the scope
    bool filtersDone = false;

    // Within one host sample the increments are fixed (unless the wave envelope FM moves source
    // 1), so whether a corner, jump, wrap or sync reset falls inside the whole block is known up
    // front. Most blocks have none, and there every waveform part is a straight line in the
    // phase: each step adds the same amount and no residuals arise. The margin covers the
    // rounding of the phase sums, so a block taken as free of events never holds one.
    float* const phaseRow = lanes[Row::phase];
    const Pair offsets = Pair::load (hostLanes[SL::phaseOffset]);
    const Pair start = wrapPhase (Pair::load (phaseRow) + offsets);
    const float span = (float) N;

    // The pulse edges, and the nearest event phase at or beyond p: the wrap (also the corner at
    // phase 0), the triangle's corner at the half turn (which the FM signal has too), the edges.
    // Most programs play no pulse: a silent pulse share (its level settles on zero) has no
    // edges, and its part of the output, zero of one sign or the other, changes no output of
    // the filters and no tap value, so such blocks leave the pulse out.
    const bool pulseless = Pair::lanesSet (Pair::eq (pulse, zero)) == 3;
    const Pair rise = (one - duty) * half, fall = (one + duty) * half;
    auto ahead = [start, one] (Pair e) { return e + Pair::unless (Pair::lt (start, e), one); };
    Pair limit = Pair::choose (Pair::either (Pair::lt (zero, Pair::abs (tri)), fmOn), Pair::min (one, ahead (half)), one);
    if (! pulseless)
    {
        const Pair edges = Pair::both (Pair::both (Pair::lt (zero, Pair::abs (pulse)), Pair::gt (duty, zero)), Pair::lt (duty, one));
        limit = Pair::choose (edges, Pair::min (limit, Pair::min (ahead (rise), ahead (fall))), limit);
    }

    const bool steady = ! waveFm
                        && ! Pair::any (Pair::ge (start + Pair::all (span) * inc + Pair::all (1.0e-4f), limit))
                        && ! (synchronise && phaseRow[1] + span * w2 + 1.0e-4f >= 1.0f);

    if (steady)
    {
        // Every part is a straight line in the phase here; the triangle rises below the half
        // turn and falls above it.
        // A silent triangle share (saw and pulse waves) adds only zeros too and is left out alike.
        const Pair below = Pair::lt (start, half);
        const bool triless = Pair::lanesSet (Pair::eq (tri, zero)) == 3;
        Pair outStep, out;
        if (triless)
        {
            outStep = saw * inc;
            out = (start - half) * saw;
        }
        else
        {
            outStep = (saw + tri * Pair::choose (below, Pair::all (2.0f), Pair::all (-2.0f))) * inc;
            out = (start - half) * saw + (half - Pair::all (2.0f) * Pair::abs (start - half)) * tri;
        }
        if (! pulseless)
        {
            const Pair high = Pair::where (Pair::both (Pair::gt (duty, zero), Pair::both (Pair::ge (start, rise), Pair::lt (start, fall))), one);
            out = out + (high - duty) * pulse;
        }
        firstOut = out + Pair::load (lanes[Row::carry]);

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
            const Pair carryFm = Pair::load (lanes[Row::carryFm]);
            const Pair fmStep = Pair::choose (below, Pair::all (4.0f), Pair::all (-4.0f)) * inc;
            Pair fmSignal = (one - Pair::all (4.0f) * Pair::abs (start - half)) + carryFm;

            for (int step = 0; step < N; ++step)
            {
                float q1 = allpass[0], q2 = allpass[1];
                const float a1 = fm1 ? fmPole (0, fmSignal.first(), q1) : pole[0];
                const float a2 = fm2 ? fmPole (1, fmSignal.second(), q2) : pole[1];
                poles[step] = Pair::of (a1, a2);
                allpasses[step] = Pair::of (q1, q2);
                fmSignal = (step == 0 ? fmSignal - carryFm : fmSignal) + fmStep;
            }
        }

        const Pair phase = Pair::load (phaseRow) + Pair::all (span) * inc;
        (phase - Pair::where (Pair::ge (phase, one), one)).store (phaseRow);
        Pair::all (0.0f).store (lanes[Row::carry]);
        Pair::all (0.0f).store (lanes[Row::carryFm]);
    }
    else
    {
        // Some step of this block meets an event: every step is searched, and the steps with an
        // event take the exact residual path.
        constexpr float never = 4.0f; // an event phase out of reach, for events a source lacks
        auto eventPhase = [] (bool present, float e) { return present ? e : never; };
        const Waveform wave1 { saw.first(), tri.first(), pulse.first(), duty.first() };
        const Waveform wave2 { saw.second(), tri.second(), pulse.second(), duty.second() };
        const Pair two = Pair::all (2.0f);
        const Pair hasPulse = Pair::where (Pair::gt (duty, zero), one);
        const Pair corner0 = Pair::of (eventPhase (wave1.saw != 0.0f || wave1.tri != 0.0f || fm1, 0.0f),
                                       eventPhase (wave2.saw != 0.0f || wave2.tri != 0.0f || fm2, 0.0f));
        const Pair corner5 = Pair::of (eventPhase (wave1.tri != 0.0f || fm1, 0.5f), eventPhase (wave2.tri != 0.0f || fm2, 0.5f));
        const bool edges1 = wave1.pulse != 0.0f && wave1.duty > 0.0f && wave1.duty < 1.0f;
        const bool edges2 = wave2.pulse != 0.0f && wave2.duty > 0.0f && wave2.duty < 1.0f;
        const Pair edgeUp = Pair::of (eventPhase (edges1, (1.0f - wave1.duty) * 0.5f), eventPhase (edges2, (1.0f - wave2.duty) * 0.5f));
        const Pair edgeDown = Pair::of (eventPhase (edges1, (1.0f + wave1.duty) * 0.5f), eventPhase (edges2, (1.0f + wave2.duty) * 0.5f));
        const Pair syncLimit = Pair::of (never, synchronise ? 1.0f : never);
        const float waveFmScale = clampf (waveFmAmount, 0.0f, 1.0f);

        auto crossed = [] (Pair p, Pair end, Pair e, Pair one1)
        {
            return Pair::either (Pair::both (Pair::lt (p, e), Pair::ge (end, e)), Pair::ge (end, e + one1));
        };

        Pair phase = Pair::load (phaseRow);
        Pair carry = Pair::load (lanes[Row::carry]), carryFm = Pair::load (lanes[Row::carryFm]);
        float v1 = w1, invW1 = 1.0f / w1;
        const float invW2 = 1.0f / w2;
        Pair stepInc = inc;

        // The wave envelope FM feeds filter 2 back into oscillator 1, so then the filters run
        // step by step with the oscillators.
        if (waveFm)
            loadLadder (ladder, lanes, ditherPair);

        for (int step = 0; step < N; ++step)
        {
            if (waveFm)
            {
                v1 = waveFmOutput != 0.0f ? incrementsFor (noteInc, centRatio, tuningRatio, Pair::all (baseNote1 + 12.0f * waveFmOutput)).first() : w1;
                invW1 = 1.0f / v1;
                stepInc = Pair::of (v1, w2);
            }

            const Pair p = wrapPhase (phase + offsets);
            const Pair end = p + stepInc;
            const Pair centred = Pair::abs (p - half);
            const Pair high = Pair::where (Pair::both (Pair::ge (p, rise), Pair::lt (p, fall)), hasPulse);
            Pair out = (p - half) * saw + (half - two * centred) * tri + (high - duty) * pulse + carry;
            Pair fmSignal = one - Pair::all (4.0f) * centred + carryFm;
            carry = zero;
            carryFm = zero;
            Pair nextPhase = wrapPhase (phase + stepInc);

            const Pair events = Pair::either (Pair::either (crossed (p, end, corner0, one), crossed (p, end, corner5, one)),
                                              Pair::either (Pair::either (crossed (p, end, edgeUp, one), crossed (p, end, edgeDown, one)),
                                                            Pair::ge (phase + stepInc, syncLimit)));

            if (Pair::any (events))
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

                out = Pair::of (outs[0], outs[1]);
                fmSignal = Pair::of (fms[0], fms[1]);
                carry = Pair::of (carries[0], carries[1]);
                carryFm = Pair::of (carriesFm[0], carriesFm[1]);
                nextPhase = Pair::of (phases[0], phases[1]);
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
                poles[step] = Pair::of (a1, a2);
                allpasses[step] = Pair::of (q1, q2);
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

        phase.store (phaseRow);
        carry.store (lanes[Row::carry]);
        carryFm.store (lanes[Row::carryFm]);
    }

    if (! filtersDone)
    {
        const Pair* p = anyFm ? poles : nullptr;
        const Pair* q = anyFm ? allpasses : nullptr;
        if (ladder.startUp)
            runLadder<true> (ladder, lanes, input, filtered, N, ditherPair, p, q);
        else
            runLadder<false> (ladder, lanes, input, filtered, N, ditherPair, p, q);
    }

    runDecimator (lanes, Quad::all (decimB0), Quad::all (decimA1), Quad::all (decimA2), ladder.gain, filtered, N).store (host[HostStage::input]);

    if (! waveFm)
        waveFmOutput = 0.0f;

    float* const scopeRow = scope.rows[scope.count];
    firstOut.store (scopeRow + ScopeBlock::column (0)); // lanes 2 and 3 land in the row's padding
}

ORK_SAMPLE_STAGE float OrnCore::hostRateStages()
{
    const Pair first = Pair::load (host[HostStage::input]);
    const Pair hp = Pair::load (host[HostStage::hpG]) * Pair::load (host[HostStage::hpY1])
                  + Pair::load (host[HostStage::hpB0]) * first
                  + Pair::load (host[HostStage::hpB1]) * Pair::load (host[HostStage::hpX1]);
    first.store (host[HostStage::hpX1]);
    hp.store (host[HostStage::hpY1]);

    Pair sigma = Pair::clamp (hp * Pair::all (0.5f), Pair::all (-1.0f), Pair::all (1.0f)) * Pair::all (2.0f);

    const Pair g0 = Pair::load (rates[RateLanes::bassG0]);
    const Pair v = sigma * g0 + Pair::load (host[HostStage::bassS1]);
    const Pair s1 = Pair::load (host[HostStage::bassS2]) - Pair::load (rates[RateLanes::bassA1]) * v;
    const Pair s2 = Pair::load (rates[RateLanes::bassA2Negated]) * v - sigma * g0;
    const Pair tiny = Pair::all (1.0e-30f);
    Pair::unless (Pair::lt (Pair::abs (s1), tiny), s1).store (host[HostStage::bassS1]);
    Pair::unless (Pair::lt (Pair::abs (s2), tiny), s2).store (host[HostStage::bassS2]);
    sigma = sigma + v;

    const Pair tapFilter = sigma * Pair::all (1.5f);
    sigma = sigma * Pair::load (hostLanes[SourceLanes::level]);
    const float* const vcaGain = hostLanes[SourceLanes::vcaGain];
    const Pair tapOut = Pair::load (vcaGain) * Pair::all (1.5f) * sigma;
    float* const scopeRow = scope.rows[scope.count];
    tapFilter.store (scopeRow + ScopeBlock::column (2));
    tapOut.store (scopeRow + ScopeBlock::column (4));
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

    const Quad scale = Quad::all (1000.0f), level = Quad::all (-0.5f);
    const Quad cA = Quad::of (t0.dcCoefficient, t1.dcCoefficient, t2.dcCoefficient, t3.dcCoefficient);
    const Quad cB = Quad::of (t4.dcCoefficient, t5.dcCoefficient, 0.0f, 0.0f);
    Quad xA = Quad::of (t0.previousInput, t1.previousInput, t2.previousInput, t3.previousInput);
    Quad xB = Quad::of (t4.previousInput, t5.previousInput, 0.0f, 0.0f);
    Quad yA = Quad::of (t0.previousOutput, t1.previousOutput, t2.previousOutput, t3.previousOutput);
    Quad yB = Quad::of (t4.previousOutput, t5.previousOutput, 0.0f, 0.0f);
    auto lowA = Quad::atOrBelow (yA * scale, level), lowB = Quad::atOrBelow (yB * scale, level);

    // The blocked samples, tap t in column t, for the rings below. Row 0 holds the previous
    // outputs, so that row i + 1 and row i are each crossing's two sides.
    alignas (16) float out[length + 1][8];
    yA.store (out[0]);
    yB.store (out[0] + 4);

    for (int i = 0; i < n; ++i)
    {
        const float* const row = rows[i];
        const Quad inA = Quad::lowHalves (row + column (0), row + column (2));
        const Quad inB = Quad::load (row + column (4));
        const Quad outA = cA * yA + inA - xA;
        const Quad outB = cB * yB + inB - xB;
        outA.store (out[i + 1]);
        outB.store (out[i + 1] + 4);

        // Leaving the trigger level's underside is necessary for an upward crossing; the rare
        // samples where some lane does it get the exact test, which also keeps a NaN out.
        const auto nowLowA = Quad::atOrBelow (outA * scale, level);
        const auto nowLowB = Quad::atOrBelow (outB * scale, level);
        if (Quad::anyLeft (lowA, nowLowA, lowB, nowLowB))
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
