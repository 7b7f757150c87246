#include "OrnCore.h"
#include "SoundFontPlayerState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "DecimatorQuad.h"
#include "FastMath.h"
#include "LadderPair.h"
#include "Lanes.h"
#include "VoiceMath.h"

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

using namespace orkvoice;

namespace
{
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
}

//==============================================================================
bool OrnCore::Biquad::isQuiet (float limit) const noexcept
{
    return std::abs (x1) <= limit && std::abs (x2) <= limit && std::abs (y1) <= limit && std::abs (y2) <= limit;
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
