/*
 * Tests the reverb by how loud its tail is, how long it lasts and how alike its two sides are.
 * Noise or a single impulse is played into a newly built reverb, and windows of the result are
 * compared with each other. Apart from the dry-signal check, which compares sample by sample, the
 * tests set limits and leave the exact shape of the tail open.
 */
#include <gtest/gtest.h>

#include "EffectTestTools.h"
#include "OrnVerb.h"

using namespace effecttest;

namespace
{
    // Values are passed on unchecked, so a test can hand in ones outside the range and rely on the
    // effect to clamp them.
    OrnVerb makeVerb (double rate, int time, int damp, int width, int mix)
    {
        OrnVerb fx;
        fx.prepare (rate);
        fx.setParameter (0, time);
        fx.setParameter (1, damp);
        fx.setParameter (2, width);
        fx.setParameter (3, mix);
        return fx;
    }

    // Takes the louder side, so a tail on one side still counts. The tiny offset keeps the
    // logarithm finite: complete silence gives -600 dB.
    double windowDb (const Stereo& s, size_t start, size_t length)
    {
        return toDb (std::max (rms (s.left, start, length), rms (s.right, start, length)) + 1e-30);
    }
}

TEST (Verb, TailDecaysAndStaysFiniteAtTheExtremes)
{
    // Wild values are what a damaged program byte gives; clamped they are the longest room.
    struct Case { int time, damp, width, mix; };
    const Case cases[] = {
        { 100, 0, 100, 100 }, { 100, 0, 0, 100 }, { 127, -20, 127, 127 },
        { 1000, 0, 50, 100 }, { 0, 100, 100, 100 }, { -50, 127, -50, 100 },
    };

    // Six rates with six settings, each playing 10 s of audio, make this a slow test.
    for (double rate : allRates)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, RV " << c.time << " " << c.damp << " " << c.width << " " << c.mix);
            auto fx = makeVerb (rate, c.time, c.damp, c.width, c.mix);
            auto input = noise ((size_t) (rate * 0.2));
            const auto second = (size_t) rate;
            input.resize (second * 10, 0.0f);
            const auto out = run (fx, input);

            ASSERT_TRUE (allFiniteAndBelow (out, 16.0f));
            // Compares the second half of the first second, after the 0.2 s of noise has ended,
            // with the tenth second. The tail must have dropped by more than 30 dB, even in the
            // longest room.
            const double early = windowDb (out, second / 2, second / 2);
            const double late = windowDb (out, 9 * second, second);
            EXPECT_LT (late, early - 30.0);
        }
}

TEST (Verb, LongestRoomRingsLongerThanShortest)
{
    const double rate = 44100.0;
    const auto second = (size_t) rate;
    auto input = impulse (3 * second);

    // The two rooms differ in RV:TIME alone, so the difference in level during the third second is
    // due to it.
    auto longRoom = makeVerb (rate, 100, 50, 100, 100);
    auto shortRoom = makeVerb (rate, 0, 50, 100, 100);
    const auto longTail = run (longRoom, input);
    const auto shortTail = run (shortRoom, input);

    EXPECT_GT (windowDb (longTail, 2 * second, second), windowDb (shortTail, 2 * second, second) + 40.0);
}

TEST (Verb, MixZeroIsTheDrySignalAtDoubleLevel)
{
    auto fx = makeVerb (44100.0, 100, 0, 100, 0);
    const auto input = noise (20000, 0.4f);
    const auto out = run (fx, input);

    for (size_t i = 0; i < input.size(); ++i)
    {
        // Sample i of the output is compared with sample i of the input, so the dry path must add
        // no delay.
        ASSERT_FLOAT_EQ (out.left[i], 2.0f * input[i]) << i;
        ASSERT_FLOAT_EQ (out.right[i], 2.0f * input[i]) << i;
    }
}

TEST (Verb, WidthSpreadsTheTailAcrossTheSides)
{
    // Normalised correlation of the two sides: 1 means the same waveform and values near 0 mean
    // unrelated ones. Dividing by both energies takes the level out, so a difference in loudness
    // does not show here.
    auto correlation = [] (int width)
    {
        auto fx = makeVerb (44100.0, 70, 50, width, 100);
        const auto out = run (fx, impulse (44100));
        double lr = 0.0, ll = 0.0, rr = 0.0;
        // Leaves out the first 2000 samples, about 45 ms, so that the result describes the later
        // tail.
        for (size_t i = 2000; i < out.left.size(); ++i)
        {
            lr += (double) out.left[i] * out.right[i];
            ll += (double) out.left[i] * out.left[i];
            rr += (double) out.right[i] * out.right[i];
        }
        return lr / std::sqrt (ll * rr);
    };

    EXPECT_NEAR (correlation (0), 1.0, 1e-6);
    EXPECT_LT (std::abs (correlation (100)), 0.3);
}
