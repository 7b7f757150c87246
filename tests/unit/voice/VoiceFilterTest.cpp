#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "VoiceRig.h"

// The cutoffs of source 1's four-pole low-pass and host-rate high-pass, measured on rendered
// audio: a sine on the audio input runs through the filter path alone, and its level is compared
// with that of the same chain with the filter out of the way, so that everything else on the way
// (bass boost, decimation, amplifier) cancels.

namespace
{
    constexpr double pi = 3.141592653589793;

    /** A held note whose amplifier is fully open and steady, with the audio input as source 1's
        only filter input: EXT SRC "INPUT" at EXT BALANCE -100, source 2 at OUT LEVEL 0, and no key
        tracking, breath, envelope or resonance moving the cutoff. */
    double inputLevelThroughFilter (double rate, int vcfFreq, int hpf, double hz)
    {
        VoiceRig rig (rate);
        auto& v = rig.voice;
        v.setParameter (8, 0);     // EXT SRC INPUT
        v.setParameter (7, -100);  // EXT BALANCE: input only
        v.setParameter (51, 0);    // S2 OUT LEVEL
        v.setParameter (10, vcfFreq);
        v.setParameter (11, 0);    // S1 VCF RESO
        v.setParameter (13, 0);    // S1 VCF KEY TRK
        v.setParameter (14, hpf);
        v.setParameter (19, 0);    // S1 VCF EG DEPTH
        v.setParameter (28, 0);    // S1 BREATH VCF
        v.setParameter (57, 0);    // VIB VCO

        rig.noteOn (69);
        rig.breath (127);

        const int n = (int) (rate * 0.3);
        const auto x = rig.render (n, [=] (int i) { return (float) (0.1 * std::sin (2.0 * pi * hz * i / rate)); });

        // Amplitude of the component at hz over the settled second half.
        double in = 0.0, quad = 0.0;
        const int from = n / 2;
        for (int i = from; i < n; ++i)
        {
            in += x[(size_t) i] * std::sin (2.0 * pi * hz * i / rate);
            quad += x[(size_t) i] * std::cos (2.0 * pi * hz * i / rate);
        }
        return 2.0 * std::sqrt (in * in + quad * quad) / (n - from);
    }

    /** Cutoff term of the one-pole low-pass the voice designs for filter note i (frequency
        limited to just under half the host rate). */
    double onePoleCorner (double filterIndex, double rate)
    {
        return std::min (440.0 * std::pow (2.0, (filterIndex - 24.0 - 69.0) / 12.0), rate * 0.5 - 1.0);
    }

    /** Level in dB of four one-pole low-passes in cascade, each -3 dB at corner. */
    double fourPoleDb (double hz, double corner)
    {
        return -40.0 * std::log10 (1.0 + (hz / corner) * (hz / corner));
    }

    /** Frequency between lo and hi at which response(f) crosses -3 dB, found by bisection on
        a logarithmic scale; response falls with frequency for a low-pass (rising = false). */
    template <typename Response>
    double minus3dBPoint (double lo, double hi, bool rising, Response&& response)
    {
        for (int i = 0; i < 14; ++i)
        {
            const double mid = std::sqrt (lo * hi);
            const bool above = response (mid) > -3.0;
            if (above != rising)
                lo = mid;
            else
                hi = mid;
        }
        return std::sqrt (lo * hi);
    }

    // The VCF FREQ table's cutoff for a knob position (filter-note scale).
    const float vcfFreqTable[] = { 91.0f, 100.0f, 108.0f, 119.5f };
    const int vcfFreqKnob[] = { 55, 64, 72, 78 };
}

TEST (VoiceFilter, LowPassMinus3dBPointFollowsTheVcfFreqTable)
{
    // Filter note = table value + 0.598 (no key tracking); the filter index adds 24 and 1.65, and
    // each of the four poles is -3 dB at that index's note frequency, so the cascade is -3 dB
    // where each pole gives -0.75 dB: at corner * sqrt(2^(1/4) - 1).
    for (double rate : { 44100.0, 48000.0 })
        for (size_t c = 0; c < std::size (vcfFreqKnob); ++c)
        {
            const double index = vcfFreqTable[c] + 0.598 + 24.0 + 1.65;
            const double corner = onePoleCorner (index, rate);
            const double expected = corner * std::sqrt (std::pow (2.0, 0.25) - 1.0);

            // Wide open, the four poles sit at just under half the host rate; their small droop
            // is added back to the reference.
            const double openCorner = onePoleCorner (171.0, rate);

            const double measured = minus3dBPoint (expected * 0.5, expected * 2.0, false, [&] (double hz)
            {
                const double open = inputLevelThroughFilter (rate, 100, 0, hz);
                const double shut = inputLevelThroughFilter (rate, vcfFreqKnob[c], 0, hz);
                return 20.0 * std::log10 (shut / open) + fourPoleDb (hz, openCorner);
            });

            EXPECT_NEAR (measured / expected, 1.0, 0.015)
                << rate << " Hz, VCF FREQ " << vcfFreqKnob[c] << ": -3 dB at " << measured << " Hz, expected " << expected;
        }
}

TEST (VoiceFilter, LowPassFallsLikeFourPoles)
{
    // At the poles' own corner each gives -3 dB, so the cascade is -12 dB; an octave higher each
    // gives -7 dB and the cascade -28 dB.
    const double rate = 44100.0;
    const double corner = onePoleCorner (vcfFreqTable[0] + 0.598 + 24.0 + 1.65, rate);

    for (double hz : { corner, corner * 2.0 })
    {
        const double level = 20.0 * std::log10 (inputLevelThroughFilter (rate, vcfFreqKnob[0], 0, hz)
                                                / inputLevelThroughFilter (rate, 100, 0, hz));
        EXPECT_NEAR (level, fourPoleDb (hz, corner), 1.0) << hz << " Hz";
    }
}

TEST (VoiceFilter, HighPassMinus3dBPointFollowsTheVcfHpfCurve)
{
    // VCF HPF v: corner term rho = 0.2 * (50 + 3450 * (v/100)^3); the one-pole high-pass designed
    // from tan(rho * pi / rate / 2) is -3 dB at rho / 2 Hz.
    for (double rate : { 44100.0, 48000.0 })
        for (int hpf : { 80, 100 })
        {
            const double f = std::pow (hpf / 100.0, 3.0);
            const double expected = 0.2 * (50.0 + 3450.0 * f) * 0.5;

            const double measured = minus3dBPoint (expected * 0.5, expected * 2.0, true, [&] (double hz)
            {
                const double open = inputLevelThroughFilter (rate, 100, 0, hz);
                const double cut = inputLevelThroughFilter (rate, 100, hpf, hz);
                return 20.0 * std::log10 (cut / open);
            });

            EXPECT_NEAR (measured / expected, 1.0, 0.015)
                << rate << " Hz, VCF HPF " << hpf << ": -3 dB at " << measured << " Hz, expected " << expected;
        }
}
