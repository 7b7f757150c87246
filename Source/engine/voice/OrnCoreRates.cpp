/*
 * Derives the coefficients, step sizes and lookup tables that depend on the host rate or the
 * oversampling factor. prepare drives the work: it fixes the rates, builds the tables, rescales
 * running counters, and finally reapplies the parameters. The order matters, because the lane
 * constants include bass coefficients made in buildRateTables, which itself reads sampleRate and
 * oversampledRate. The smaller design methods each turn one group of settings into filter
 * coefficients, and the setters call some of them again between preparations.
 */
#include "OrnCore.h"
#include "SoundFontPlayerState.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "FastMath.h"
#include "VoiceMath.h"
#include "VoiceTables.h"

// The voice reproduces fixed-point hardware: its idle watch, ramps and regime switches compare
// floats for exact equality on purpose.
#if defined (__GNUC__)
 #pragma GCC diagnostic ignored "-Wfloat-equal"
#endif

using namespace orkvoice;

//==============================================================================
void OrnCore::setOversampling (int type)
{
    // Type 1 selects 16 times, type 2 selects 64 times, and any other value 4 times. The request
    // is only published here; prepare adopts it, so the factor doesn't change under tables built
    // for the old one.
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
    // Half a second in host samples; the threshold below is 20 milliseconds, or 960 samples at 48
    // kHz.
    silenceHold = (int) (rate * 0.5);
    idleThreshold = (int) (rate * 0.02);
    oversampledRate = (float) factorInUse * (float) rate;
    holdControl = false;
    setUpStale = true;
    // Folds one small step per oversampled sample into a single step per host sample: a factor of
    // 4 gives about 0.00004.
    dcTrackerStep = (float) (1.0 - std::pow (1.0 - 0.00001, factorInUse));

    buildRateTables();

    // The old divider is needed to rescale the countdowns, so it is read before being replaced.
    const int dOld = divider;
    // The number of host samples per envelope step: 9 at 48 kHz and 8 at 44.1 kHz. The floor of 1
    // keeps the divider usable at very low rates.
    const int dNew = std::max (1, (int) nearest (rate * 0.0001875));
    // Keeps a running countdown at the same fraction of its period. With the divider going from 9
    // to 18, a count of 5 becomes 4 * 18 / 9 + 1 = 9, and a count of 1 stays 1.
    envCountdown = (int) nearest ((double) (envCountdown - 1) * dNew / dOld) + 1;
    glideCountdown = (int) nearest ((double) (glideCountdown - 1) * dNew / dOld) + 1;
    divider = dNew;
    // Corrects for the rounding of the divider. It is exactly 1 at 48 kHz and about 0.967 at 44.1
    // kHz, where steps come slightly too often and so must be smaller.
    stepScale = dNew * 5333.333333333333 / rate;

    // Envelope rates, breath-limit fall and analog-stage factors for this rate.
    const double g = stepScale;
    for (int i = 0; i < 101; ++i)
    {
        // Increments scale linearly with the step length and gain 16 fractional bits, so the
        // correction isn't lost to rounding.
        incRate[i] = (uint64_t) nearest ((double) VoiceTables::envelopeIncrements[i] * g * 65536.0);
        // Multipliers compound, so they are raised to the power g instead of scaled. The result
        // carries 32 fractional bits, and g of 1 skips the power function to stay exact. The cast
        // comes before the product to avoid a 32-bit overflow.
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

    // The entries must follow the row order of RateLanes, since the loop below copies by position
    // and fills each whole row with one value.
    const float rateConstants[RateLanes::numRows] = { vcaR, vcaN, vcaR - vcaN, lagUp, lagDown, pitchFollow, pitchLeak,
                                                      pulseC1, 1.0f - pulseC1, pulseC2, 1.0f - pulseC2, bassG0, bassA1, -bassA2 };
    for (int r = 0; r < RateLanes::numRows; ++r)
        std::fill (std::begin (rates.rows[r]), std::end (rates.rows[r]), rateConstants[r]);

    updateSystemSmoothing();
    designVibrato();

    // No high-pass setting can equal -1, so both sources count as not yet designed for this rate.
    designedHpf[0] = designedHpf[1] = -1;
    applyAllParameters();

    for (auto& t : taps)
        t->reset (rate);
}

void OrnCore::buildRateTables()
{
    const double rate = sampleRate;
    const double F = (double) oversampledRate;

    // Cycles per oversampled sample for each note; note 69 is 440 Hz.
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
        // With this A the boost peaks at A * A, about 1.41 or 3 dB. Only the difference from the
        // input is stored, so the filter's output has to be added to the dry signal.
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
        // Index 24 is note 0, so the table reaches two octaves below it. The frequency is held
        // just under half the host rate.
        const double f = std::min (440.0 * fastExp2 ((i - 24 - 69) / 12.0), rate * 0.5 - 1.0);
        const double nu = std::min (f / F, 0.5);
        const double w = 2.0 * pi * nu;
        const double c = fastCos (w), sn = fastSin (w);
        const double root = std::max (0.0, (4.0 - 2.0 * c) * (4.0 - 2.0 * c) - 4.0);
        // The pole of a one-pole low-pass that is 3 dB down at this frequency. The floor is the
        // value the formula reaches at half the oversampled rate.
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
        // The all-pass coefficient solves a quadratic whose leading term is K. When K is almost
        // zero the division is skipped and the coefficient stays 0.
        if (std::abs (K) > 1.0e-12)
            ap = (2.0 - std::sqrt (std::max (0.0, 4.0 - 4.0 * (-z * sn - c) * K))) * (-0.5 / K);
        allpassTable[i] = std::isfinite (ap) ? (float) ap : 0.0f;
    }
    poleTable[filterTableSize - 1] = poleTable[filterTableSize - 2];
    allpassTable[filterTableSize - 1] = allpassTable[filterTableSize - 2];

    for (int i = 0; i < filterTableSize - 1; ++i)
    {
        // Each row holds a point and its upper neighbour, so interpolation needs just one row.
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
    // The 257th point is the upper neighbour for interpolation in the last interval.
    for (int i = 0; i <= 256; ++i)
    {
        const double u = i / 256.0;
        // The cap sits just below a quarter turn, where the tangent would blow up; it takes effect
        // only at rates below about 22.5 kHz.
        const double theta = std::min (std::atan (u / (2.0 - u)) * 44100.0 / sampleRate, 1.5393804002589986);
        const double t = std::tan (theta);
        allPassTable[i] = (float) ((1.0 - t) / (1.0 + t));
    }
    updateAllPassCoefficient();
}

void OrnCore::updateAllPassCoefficient()
{
    // The fourth power gives fine control at the low end: 0.5 lands on entry 16. At 1 the index
    // stops at 255 and the fraction becomes 1, which yields the last entry. Inputs must lie within
    // 0 to 1.
    const float a = allPassFrequency;
    const float e = a * a * a * a * 256.0f;
    const int j = std::min ((int) e, 255);
    allPassCoefficient = allPassTable[j] + (allPassTable[j + 1] - allPassTable[j]) * (e - (float) j);
}

// A band-pass with unity gain at its centre and its bandwidth given in octaves. The sine is a
// divisor, so the frequency must not be zero.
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
    // Cubing spreads out the low settings: v of 0, 50 and 100 give rho of 10, 96.25 and 700.
    const double f = std::pow (v / 100.0, 3.0);
    const double rho = 0.2 * (50.0 + (3500.0 - 50.0) * f);
    const double t = std::tan (rho * pi / sampleRate * 0.5);
    const double g = (1.0 - t) / (1.0 + t);
    host[HostStage::hpG][source] = (float) g;
    // The two input weights are equal and opposite, so a constant input is cancelled completely.
    host[HostStage::hpB0][source] = (float) (0.5 + 0.5 * g);
    host[HostStage::hpB1][source] = (float) (-0.5 - 0.5 * g);
}

void OrnCore::designVibrato()
{
    const double t = std::tan (vibratoReturn * 2.0 * pi / controlRate() * 0.5);
    const double k = (1.0 - t) / (1.0 + t);
    vibK = (float) k;
    vibB0 = (float) (0.5 + 0.5 * k);
    vibB1 = (float) (-0.5 - 0.5 * k);
    // The smoothing factor decays to 2 to the power -15 after vibratoSmoothTime seconds of control
    // steps. That time must be above zero, which its setter ensures.
    vibSigma = (float) fastExp2 (-15.0 / ((double) vibratoSmoothTime * controlRate()));
}

void OrnCore::relinkTaps()
{
    flushScope();

    if (synchronise)
    {
        // With sync on, taps 0, 2 and 4 all follow tap 1. Otherwise tap 0 runs unlinked and the
        // other two follow it.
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

    // The factor is 1 / 440, so the player receives the same ratio as the voice.
    if (soundFontPlayer != nullptr)
        soundFontPlayer->setPitchRatio (tuningHz * 0.0022727272f);
}

void OrnCore::Biquad::setLowPass (double frequency, double rate) noexcept
{
    const double w = 2.0 * pi * frequency / rate;
    const double s = fastSin (w), c = fastCos (w);
    // The 0.5 sets a Q of 1, and the numerator is scaled to give unity gain at zero frequency.
    const double beta = 1.0 / (1.0 + 0.5 * s);
    b0 = b2 = (float) (beta * (1.0 - c) * 0.5);
    b1 = (float) (beta * (1.0 - c));
    a1 = (float) (-2.0 * beta * c);
    a2 = (float) (beta * (1.0 - 0.5 * s));
}
