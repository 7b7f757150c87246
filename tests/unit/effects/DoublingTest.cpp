#include <gtest/gtest.h>

#include "EffectTestTools.h"
#include "OrnDoubling.h"

using namespace effecttest;

namespace
{
    OrnDoubling makeDoubling (double rate, int time, int mix)
    {
        OrnDoubling fx;
        fx.prepare (rate);
        fx.setParameter (0, time);
        fx.setParameter (1, mix);
        return fx;
    }
}

TEST (Doubling, CopyArrivesAfterTheTimeInSamplesAtAnyRate)
{
    struct Case { double rate; int time; size_t delay; };
    const Case cases[] = {
        { 44100.0, 0, 1 },   { 44100.0, 1, 44 },  { 44100.0, 30, 1323 },
        { 96000.0, 30, 1323 }, { 22050.0, 100, 4410 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, DB:TIME " << c.time);
        auto fx = makeDoubling (c.rate, c.time, 40);
        const auto out = run (fx, impulse (c.delay + 200));

        EXPECT_NEAR (out.left[0], 0.6f * 0.5f, 1e-6f);
        EXPECT_EQ (onsetIndex (out.left, 1, 0.02f), c.delay);
    }
}

TEST (Doubling, MixAbove50AddsDecayingRepeats)
{
    // Up to 50 the mix only blends in one copy; above it the copy is fed back, 0.99 at 100.
    struct Case { int mix; double dryGain, feedback; };
    const Case cases[] = { { 49, 0.51, 0.0 }, { 50, 0.5, 0.0 }, { 75, 0.5, 0.495 }, { 100, 0.5, 0.99 } };

    const size_t delay = 441;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mix);
        auto fx = makeDoubling (44100.0, 10, c.mix);
        const auto out = run (fx, impulse (delay * 4 + 10));

        EXPECT_NEAR (out.left[0], c.dryGain * 0.5, 1e-5);
        const double first = out.left[delay];
        const double second = out.left[2 * delay];
        const double third = out.left[3 * delay];
        EXPECT_GT (first, 0.2);
        EXPECT_NEAR (second / first, c.feedback, 0.002);
        if (c.feedback > 0.0)
        {
            EXPECT_NEAR (third / second, c.feedback, 0.002);
        }
    }
}

TEST (Doubling, StaysFiniteAtEveryRateAndMix)
{
    // The top-end low-pass sits at 20 kHz; at 40 kHz and below that is past half the rate, where
    // an unguarded design diverges and poisons even the dry path with NaN.
    const auto input = noise (48000);

    for (double rate : allRates)
        for (int time : { 0, 100 })
            for (int mix = 0; mix <= 100; ++mix)
            {
                auto fx = makeDoubling (rate, time, mix);
                const auto out = run (fx, input);
                ASSERT_TRUE (allFiniteAndBelow (out, 4.0f)) << rate << " Hz, DB:TIME " << time << ", DB:MIX " << mix;
            }
}

TEST (Doubling, CopyKeepsTheTopOfTheBandAtLowRates)
{
    // Held under half the rate, the low-pass still lets the upper band of the copy through.
    for (double rate : { 22050.0, 32000.0, 44100.0 })
    {
        SCOPED_TRACE (rate);
        auto fx = makeDoubling (rate, 30, 49);
        const double hz = rate * 0.3;
        const auto input = sine (24000, hz, rate, 0.25f);
        auto out = run (fx, input);

        std::vector<float> copy (input.size());
        for (size_t i = 0; i < input.size(); ++i)
            copy[i] = (out.left[i] - 0.51f * input[i]) / 0.49f;

        EXPECT_GT (toDb (amplitudeAt (copy, 4000, 20000, hz, rate) / 0.25), -1.0);
    }
}
