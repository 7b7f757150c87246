#include <gtest/gtest.h>

#include "EffectTestTools.h"
#include "OrnDelay.h"

using namespace effecttest;

namespace
{
    OrnDelay makeDelay (double rate, int time, int damp, int feedback, int mix)
    {
        OrnDelay fx;
        fx.prepare (rate);
        fx.setParameter (0, time);
        fx.setParameter (1, damp);
        fx.setParameter (2, feedback);
        fx.setParameter (3, mix);
        return fx;
    }

    /** Delay in samples heard as the echo of an impulse, with the echo alone at the output. */
    size_t measuredDelay (int time, double rate = 44100.0)
    {
        auto fx = makeDelay (rate, time, 0, 0, 100);
        const auto out = run (fx, impulse (41000));
        return onsetIndex (out.left, 0, 0.05f);
    }
}

TEST (Delay, EchoArrivesAfterTheTimeOfTheTable)
{
    // DL:TIME 0 must give the shortest echo, not a read of the slot about to be overwritten
    // (which would sound as an echo 65536 samples, about 1.5 s, late).
    struct Case { int time; size_t samples; };
    const Case cases[] = {
        { 0, 1 }, { 1, 110 }, { 20, 2205 }, { 50, 5512 }, { 55, 4961 },
        { 60, 4410 }, { 61, 5292 }, { 80, 22050 }, { 100, 39690 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (measuredDelay (c.time), c.samples) << "DL:TIME " << c.time;

    EXPECT_EQ (measuredDelay (60, 96000.0), 4410u) << "samples are counted whatever the rate";
    EXPECT_EQ (measuredDelay (0, 22050.0), 1u);
    EXPECT_EQ (measuredDelay (100, 22050.0), 39690u) << "an echo longer than the silence hold still comes";
}

TEST (Delay, TimesBetween50And60GlideWithoutJumps)
{
    // 50 is 125 ms and 60 is 100 ms; the steps between run evenly from one to the other.
    size_t previous = measuredDelay (50);
    for (int time = 51; time <= 60; ++time)
    {
        const size_t now = measuredDelay (time);
        EXPECT_LT (now, previous) << time;
        EXPECT_LE (previous - now, 111u) << time;
        previous = now;
    }
}

TEST (Delay, EachRepeatIsTheFeedbackTimesThePrevious)
{
    struct Case { int feedback; double ratio; };
    const Case cases[] = { { 0, 0.0 }, { 25, 0.15 }, { 50, 0.3 }, { 51, 0.314 }, { 99, 0.986 }, { 100, 0.99 } };

    const double rate = 44100.0;
    const size_t delay = 4410;
    const size_t burst = 882;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.feedback);
        auto fx = makeDelay (rate, 60, 0, c.feedback, 100);
        auto input = sine (burst, 500.0, rate, 0.5f);
        input.resize (delay * 4, 0.0f);
        const auto out = run (fx, input);

        const double first = amplitudeAt (out.left, delay, burst, 500.0, rate);
        const double second = amplitudeAt (out.left, 2 * delay, burst, 500.0, rate);
        EXPECT_NEAR (first, 0.5, 0.01);
        EXPECT_NEAR (second / first, c.ratio, 0.003);
    }
}

TEST (Delay, DampingNarrowsTheBandOfTheRepeats)
{
    struct Case { int damp; double hz, minimumDb, maximumDb; };
    const Case cases[] = {
        { 0, 40.0, -0.1, 0.1 },     { 0, 15000.0, -3.0, 0.1 },
        { 100, 40.0, -60.0, -20.0 }, { 100, 15000.0, -60.0, -20.0 },
        { 50, 40.0, -20.0, -6.0 },  { 50, 10000.0, -20.0, -6.0 },
    };

    const double rate = 48000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "DL:DAMP " << c.damp << " at " << c.hz);
        auto fx = makeDelay (rate, 0, c.damp, 0, 100);
        const double db = sineGainDb (fx, c.hz, rate);
        EXPECT_GE (db, c.minimumDb);
        EXPECT_LE (db, c.maximumDb);
    }
}

TEST (Delay, StaysFiniteAndItsTailDecaysAtEveryRateAndMix)
{
    // At 40 kHz and below the 20 kHz low-pass of DL:DAMP 0 lies past half the rate, where an
    // unguarded design diverges and turns even the dry signal into NaN.
    const auto burst = noise (24000);

    for (double rate : allRates)
        for (int time : { 0, 100 })
            for (int mix = 0; mix <= 100; ++mix)
            {
                auto fx = makeDelay (rate, time, 0, 100, mix);
                const auto out = run (fx, burst);
                ASSERT_TRUE (allFiniteAndBelow (out, 4.0f)) << rate << " Hz, DL:TIME " << time << ", DL:MIX " << mix;
            }

    for (double rate : allRates)
        for (int damp : { 0, 100 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, DL:DAMP " << damp);
            auto fx = makeDelay (rate, 5, damp, 100, 100);
            auto input = burst;
            input.resize (44100 * 12, 0.0f);
            const auto out = run (fx, input);
            ASSERT_TRUE (allFiniteAndBelow (out, 4.0f));

            const double early = rms (out.left, 24000, 22050);
            const double late = rms (out.left, input.size() - 22050, 22050);
            EXPECT_LT (late, early * 0.01);
        }
}
