/*
 * Tests the exciter through its two parameters, EX:FREQ at index 0 and EX:MIX at index 1. With no
 * mix it must act as a pure delay whose length depends on EX:FREQ; with mix it must lift high
 * tones and leave 100 Hz nearly alone. The last test attaches a RampManager and follows a mix
 * change while it glides.
 */
#include <gtest/gtest.h>

#include "EffectTestTools.h"
#include "OrnExciter.h"
#include "RampManager.h"

using namespace effecttest;

namespace
{
    OrnExciter makeExciter (double rate, int freq, int mix)
    {
        OrnExciter fx;
        fx.prepare (rate);
        fx.setParameter (0, freq);
        fx.setParameter (1, mix);
        return fx;
    }
}

TEST (Exciter, WithoutEmphasisTheOutputIsTheInputDelayed)
{
    struct Case { int freq; size_t delay; };
    // The three delays lie on a line, one sample plus one for each 5 steps of EX:FREQ below 100:
    // at 50 that is 1 + 50 / 5 = 11.
    const Case cases[] = { { 100, 1 }, { 50, 11 }, { 0, 21 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.freq);
        auto fx = makeExciter (44100.0, c.freq, 0);
        const auto input = noise (400, 0.5f);
        const auto out = run (fx, input);

        for (size_t i = 0; i < out.left.size(); ++i)
        {
            // Until the delay has passed the line holds nothing, so silence is expected.
            const float expected = i < c.delay ? 0.0f : input[i - c.delay];
            ASSERT_FLOAT_EQ (out.left[i], expected) << i;
            ASSERT_FLOAT_EQ (out.right[i], expected) << i;
        }
    }
}

TEST (Exciter, EmphasisRaisesTheHighsAndLeavesTheLows)
{
    // EX:FREQ places the emphasis: at 100 it rises towards the top of the band, at 50 it peaks
    // where the 11-sample delay turns half a cycle (about 2 kHz at 44.1 kHz).
    struct Case { int freq, mix; double lowHz, highHz, minimumBoostDb; };
    // 44100 / 22 Hz has a period of 22 samples, so the 11-sample delay of EX:FREQ 50 is exactly
    // half a cycle.
    const Case cases[] = {
        { 100, 100, 100.0, 8000.0, 6.0 },
        { 100, 100, 100.0, 12000.0, 12.0 },
        { 50, 100, 100.0, 44100.0 / 22.0, 12.0 },
        { 100, 50, 100.0, 12000.0, 6.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "freq " << c.freq << " mix " << c.mix << " at " << c.highHz);
        auto low = makeExciter (44100.0, c.freq, c.mix);
        EXPECT_NEAR (sineGainDb (low, c.lowHz, 44100.0), 0.0, 1.0);

        auto high = makeExciter (44100.0, c.freq, c.mix);
        EXPECT_GT (sineGainDb (high, c.highHz, 44100.0), c.minimumBoostDb);

        // The same tone without mix must stay level, which shows that the boost comes from EX:MIX.
        auto plain = makeExciter (44100.0, c.freq, 0);
        EXPECT_NEAR (sineGainDb (plain, c.highHz, 44100.0), 0.0, 0.1);
    }
}

TEST (Exciter, MixRampsWhenARampManagerIsSet)
{
    // A mix change glides over 0.1 s instead of clicking.
    RampManager ramps;
    OrnExciter fx;
    fx.prepare (44100.0);
    fx.setParameter (0, 100);
    // Attached after EX:FREQ and before EX:MIX, so the change that follows is the one that glides.
    fx.setRamp (&ramps);
    fx.setParameter (1, 100);

    const auto input = sine (8820, 12000.0, 44100.0, 0.25f);
    std::vector<float> out;
    for (float x : input)
    {
        float l = x, r = x;
        fx.process (&l, &r);
        out.push_back (l);
        // The ramp advances one step per sample, which is why this loop stands in for run.
        ramps.step();
    }

    // 441 samples hold 120 whole cycles of 12 kHz, so the short windows measure cleanly. They sit
    // at the start and around the middle of the 4410-sample glide; the last window begins where it
    // ends.
    const double early = amplitudeAt (out, 0, 441, 12000.0, 44100.0);
    const double middle = amplitudeAt (out, 2205 - 220, 441, 12000.0, 44100.0);
    const double settled = amplitudeAt (out, 4410, 4410, 12000.0, 44100.0);
    EXPECT_LT (early, middle);
    EXPECT_LT (middle, settled);
    EXPECT_GT (toDb (settled / 0.25), 12.0);
}
