/*
 * Checks how RampManager moves floats it is given by address: setTarget starts or restarts a ramp,
 * step advances the active ones by one sample, and the float's address identifies its ramp
 * afterwards. The floats belong to the tests and are written in place, so they must outlive their
 * ramps. Covered are length, linearity, the exact end value, restarting, eviction when the slots
 * are full, and cancelling.
 */
#include <gtest/gtest.h>

#include "OrnEngine.h"
#include "RampManager.h"

namespace
{
    /** Steps until the float stops ramping; returns the number of steps taken. */
    int stepsUntilDone (RampManager& ramps, const float* value, int limit = 1000000)
    {
        // The limit turns a ramp that never ends into a wrong count instead of a test that hangs.
        int steps = 0;
        while (ramps.isRamping (value) && steps < limit)
        {
            ramps.step();
            ++steps;
        }
        return steps;
    }
}

TEST (RampManager, LengthIsCountedAtTheBuildRateWhateverTheEngineRuns)
{
    struct Case { double engineRate; float seconds; int samples; };
    // Lengths count 44100 steps to the second at any engine rate: 0.1 s is 4410 steps even at
    // 96000 Hz. Zero seconds and 0.00001 s, which is 0.441 of a step, both take one step.
    const Case cases[] = {
        { 44100.0, 0.1f, 4410 },
        { 96000.0, 0.1f, 4410 },
        { 22050.0, 0.1f, 4410 },
        { 48000.0, 0.0f, 1 },
        { 48000.0, 0.00001f, 1 },
    };

    for (auto& c : cases)
    {
        OrnEngine engine;
        engine.prepare (c.engineRate);
        auto& ramps = engine.getRampManager();

        float x = 0.0f;
        ramps.setTarget (&x, 1.0f, c.seconds);
        EXPECT_EQ (stepsUntilDone (ramps, &x), c.samples) << c.engineRate << " Hz, " << c.seconds << " s";
        EXPECT_EQ (x, 1.0f);
    }
}

TEST (RampManager, MovesLinearlyAndEndsExactlyOnTarget)
{
    struct Case { float start, target; float seconds; };
    // In the last case the move per step is about 2e-12, far below what a float near 0.1 can
    // resolve, so adding it to the float itself would never get anywhere.
    const Case cases[] = {
        { 0.0f, 1.0f, 0.1f },
        { 0.3f, 0.7f, 0.123f },
        { 1.0f, -0.1f, 0.5f },
        { 0.1f, 0.1f + 1.0e-7f, 1.0f },
    };

    for (auto& c : cases)
    {
        RampManager ramps;
        float x = c.start;
        ramps.setTarget (&x, c.target, c.seconds);

        // The cast drops the fraction: 0.123 s is 5424.3 steps, so n is 5424. The loop makes n - 1
        // steps, which leaves the ramp active with one step to go.
        const int n = (int) (44100.0 * c.seconds);
        for (int k = 1; k < n; ++k)
        {
            ramps.step();
            if (k == n / 2)
            {
                EXPECT_NEAR (x, c.start + (c.target - c.start) * 0.5f, std::abs (c.target - c.start) * 1.0e-3f + 1.0e-6f);
            }
        }

        EXPECT_TRUE (ramps.isRamping (&x));
        ramps.step();
        EXPECT_EQ (x, c.target);
        EXPECT_FALSE (ramps.isRamping (&x));
        EXPECT_EQ (ramps.getNumActive(), 0);
    }
}

TEST (RampManager, RestartReusesTheSlotFromThePresentValue)
{
    RampManager ramps;
    float x = 0.0f;
    ramps.setTarget (&x, 1.0f, 0.1f);
    for (int k = 0; k < 2205; ++k)
        ramps.step();

    const float halfway = x;
    EXPECT_NEAR (halfway, 0.5f, 1.0e-3f);

    // The restart begins at about 0.5 but still takes the full 4410 steps, not the 2205 that were
    // left.
    ramps.setTarget (&x, 0.0f, 0.1f);
    EXPECT_EQ (ramps.getNumActive(), 1);
    EXPECT_EQ (x, halfway);

    EXPECT_EQ (stepsUntilDone (ramps, &x), 4410);
    EXPECT_EQ (x, 0.0f);
}

TEST (RampManager, NinthRampEvictsTheOldestWhichJumpsToItsTarget)
{
    RampManager ramps;
    float values[9] {};

    for (int k = 0; k < 8; ++k)
        ramps.setTarget (&values[k], (float) (k + 1), 1.0f);

    // Restarting the first ramp makes it the youngest; the second is now the oldest.
    ramps.setTarget (&values[0], 10.0f, 1.0f);
    ramps.step();
    // Eight slots are taken, so this ninth ramp needs one freed. The evicted float lands on its
    // own target, 2, rather than stopping midway.
    ramps.setTarget (&values[8], 9.0f, 1.0f);

    EXPECT_EQ (ramps.getNumActive(), 8);
    EXPECT_FALSE (ramps.isRamping (&values[1]));
    EXPECT_EQ (values[1], 2.0f);
    EXPECT_TRUE (ramps.isRamping (&values[0]));
    EXPECT_TRUE (ramps.isRamping (&values[8]));
    for (int k = 2; k < 8; ++k)
        EXPECT_TRUE (ramps.isRamping (&values[k])) << k;
}

TEST (RampManager, CancelKeepsThePresentValue)
{
    RampManager ramps;
    float x = 0.0f, y = 0.0f;
    ramps.setTarget (&x, 1.0f, 0.1f);
    ramps.setTarget (&y, 1.0f, 0.1f);
    for (int k = 0; k < 100; ++k)
        ramps.step();

    const float present = x;
    ramps.cancel (&x);
    // Far more than the 4410 steps a ramp needs, so y finishes while x must stay put.
    for (int k = 0; k < 10000; ++k)
        ramps.step();

    EXPECT_EQ (x, present);
    EXPECT_EQ (y, 1.0f);
    EXPECT_EQ (ramps.getNumActive(), 0);
}
