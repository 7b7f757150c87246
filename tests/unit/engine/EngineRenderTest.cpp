/*
 * Renders audio through OrnEngine, OutputShelf and AnalogWarmUp and compares the samples with
 * values worked out separately. In the engine, looped noise is added behind the modules and then
 * passes the output shelf, and a warm-up restart mutes the output for a second before the analog
 * amount climbs. Many tests use the noise as a signal that needs no played note. Engines that are
 * not prepared explicitly run at 44100 Hz, which the sample counts rely on.
 */
#include <gtest/gtest.h>

#include "AnalogWarmUp.h"
#include "OrnCore.h"
#include "OrnEngine.h"
#include "OutputShelf.h"

#include <cmath>
#include <random>
#include <vector>

namespace
{
    // A fixed seed gives the same samples on each run with a given library, and different seeds
    // keep the two channels distinct.
    std::vector<float> randomNoise (size_t n, unsigned seed)
    {
        std::mt19937 generator (seed);
        std::uniform_real_distribution<float> d (-0.5f, 0.5f);
        std::vector<float> v (n);
        for (auto& x : v)
            x = d (generator);
        return v;
    }

    /** Gain of the shelf at a frequency, from the settled amplitude of a fed sine. */
    double shelfGainDb (double rate, double frequency)
    {
        OutputShelf shelf;
        shelf.design (rate);

        // The first tenth of a second is left out of the sums so the filter's start-up does not
        // distort the reading. At 44100 Hz that is 4410 samples, followed by 22050 measured ones.
        const int settle = (int) rate / 10;
        const int measure = (int) rate / 2;
        double inPower = 0.0, outPower = 0.0;

        for (int n = 0; n < settle + measure; ++n)
        {
            const double x = std::sin (2.0 * 3.141592653589793 * frequency * n / rate);
            const double y = shelf.processSample ((float) x);
            if (n >= settle)
            {
                inPower += x * x;
                outPower += y * y;
            }
        }

        // The sums are powers, hence the factor 10 rather than 20; a lift of 1.5 dB is a power
        // ratio of about 1.41.
        return 10.0 * std::log10 (outPower / inPower);
    }
}

// A count of zero, a negative count and a missing left buffer each make render return without
// writing. The comparison with a fresh engine then shows that its internal state did not move
// either.
TEST (EngineRender, EmptyCallsTouchNothing)
{
    OrnEngine engine;
    engine.setNoiseLoop (std::vector<float> (100, 0.5f), std::vector<float> (100, 0.5f), 44100.0);
    engine.setSystemSetting (OrnEngine::noise, 100.0f);

    float left[4] = { 1.0f, 2.0f, 3.0f, 4.0f }, right[4] = { 5.0f, 6.0f, 7.0f, 8.0f };
    engine.render (left, right, 0);
    engine.render (left, right, -3);
    engine.render (nullptr, right, 4);

    EXPECT_EQ (left[0], 1.0f);
    EXPECT_EQ (left[3], 4.0f);
    EXPECT_EQ (right[0], 5.0f);
    EXPECT_EQ (right[3], 8.0f);

    // Nothing advanced: a fresh engine renders the same first sample.
    OrnEngine fresh;
    fresh.setNoiseLoop (std::vector<float> (100, 0.5f), std::vector<float> (100, 0.5f), 44100.0);
    fresh.setSystemSetting (OrnEngine::noise, 100.0f);
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
    engine.render (&a, &b, 1);
    fresh.render (&c, &d, 1);
    EXPECT_EQ (a, c);
    EXPECT_EQ (b, d);
}

TEST (EngineRender, MonoOutputIsTheMeanOfTheTwoChannels)
{
    // The two loops must differ, or the mean could not be told from either channel alone. With
    // 1000 samples each, they wrap twice within the 2500 rendered.
    const auto noiseL = randomNoise (1000, 1), noiseR = randomNoise (1000, 2);

    OrnEngine mono, stereo;
    for (auto* e : { &mono, &stereo })
    {
        e->setNoiseLoop (noiseL, noiseR, 44100.0);
        e->setSystemSetting (OrnEngine::noise, 100.0f);
    }

    std::vector<float> m (2500, 0.3f), l (2500, 0.3f), r (2500, 0.3f);
    // A null right buffer selects mono output.
    mono.render (m.data(), nullptr, 2500);
    stereo.render (l.data(), r.data(), 2500);

    double energy = 0.0;
    for (size_t i = 0; i < m.size(); ++i)
    {
        EXPECT_FLOAT_EQ (m[i], (l[i] + r[i]) * 0.5f) << i;
        energy += m[i] * m[i];
    }
    // Two silent renders would also satisfy the mean, so this makes sure there was a signal.
    EXPECT_GT (energy, 1.0);
}

// The noise is added after the modules, so an engine with noise differs from one without by the
// shelved noise alone.
TEST (EngineRender, NoiseLoopWrapsAndFollowsItsGain)
{
    // The gain is the square of the setting over 100, so 50 gives 0.25 and not 0.5.
    struct Case { float setting; float gain; };
    for (auto c : { Case { 100.0f, 1.0f }, Case { 50.0f, 0.25f }, Case { 0.0f, 0.0f } })
    {
        OrnEngine noisy, quiet;
        // A three-sample loop with one pulse per channel: left at position 0, right at position 1
        // and inverted. A wrong wrap or swapped channels would put a pulse where i % 3 does not
        // expect it.
        const std::vector<float> left { 1.0f, 0.0f, 0.0f }, right { 0.0f, -1.0f, 0.0f };
        noisy.setNoiseLoop (left, right, 44100.0);
        noisy.setSystemSetting (OrnEngine::noise, c.setting);

        std::vector<float> nl (9000), nr (9000), ql (9000), qr (9000);
        noisy.render (nl.data(), nr.data(), 9000);
        quiet.render (ql.data(), qr.data(), 9000);

        // The expected signal has its own shelves, fed one sample per step in order, because their
        // output depends on earlier input. Subtracting the quiet engine works since the shelf is
        // linear.
        OutputShelf shelfL, shelfR;
        shelfL.design (44100.0);
        shelfR.design (44100.0);
        for (int i = 0; i < 9000; ++i)
        {
            const float expectedL = shelfL.processSample (i % 3 == 0 ? c.gain : 0.0f);
            const float expectedR = shelfR.processSample (i % 3 == 1 ? -c.gain : 0.0f);
            ASSERT_NEAR (nl[(size_t) i] - ql[(size_t) i], expectedL, 1.0e-6f) << i;
            ASSERT_NEAR (nr[(size_t) i] - qr[(size_t) i], expectedR, 1.0e-6f) << i;
        }
    }
}

TEST (EngineRender, EmptyNoiseLoopAddsNothing)
{
    OrnEngine withSetting, without;
    withSetting.setSystemSetting (OrnEngine::noise, 100.0f);
    // One empty channel is enough to discard the loop: the right one has a sample, yet the loop
    // counts as empty and its rate reads 0.
    withSetting.setNoiseLoop ({}, { 1.0f }, 44100.0);
    EXPECT_TRUE (withSetting.isNoiseLoopEmpty());
    EXPECT_EQ (withSetting.getNoiseLoopRate(), 0.0);

    std::vector<float> l (64), r (64), ol (64), or_ (64);
    withSetting.render (l.data(), r.data(), 64);
    without.render (ol.data(), or_.data(), 64);
    EXPECT_EQ (l, ol);
    EXPECT_EQ (r, or_);
}

// The lift is tested near the top of the band for each rate, so the shelf has to follow the sample
// rate instead of staying at fixed frequencies.
TEST (EngineRender, OutputShelfIsFlatAtDcAndLiftsTheTop)
{
    struct Case { double rate, frequency, gainDb, tolerance; };
    const Case cases[] = {
        { 44100.0, 20.0, 0.0, 0.01 },
        { 44100.0, 200.0, 0.0, 0.05 },
        { 44100.0, 20000.0, 1.5, 0.1 },
        { 48000.0, 22000.0, 1.5, 0.1 },
        { 96000.0, 40000.0, 1.5, 0.05 },
        { 22050.0, 10000.0, 1.5, 0.2 },
    };

    for (auto& c : cases)
        EXPECT_NEAR (shelfGainDb (c.rate, c.frequency), c.gainDb, c.tolerance) << c.frequency << " Hz at " << c.rate;

    // DC: a constant settles to itself.
    OutputShelf shelf;
    shelf.design (44100.0);
    float y = 0.0f;
    for (int n = 0; n < 44100; ++n)
        y = shelf.processSample (0.25f);
    EXPECT_NEAR (y, 0.25f, 1.0e-6f);
}

// Rates are held between 22050 and 384000 Hz, both included, and each module is given the held
// rate. isSampleRateSupported still answers for the requested rate: after 8000 the engine runs at
// 22050 but reports false.
TEST (EngineRender, PrepareHoldsTheRateInsideTheSupportedRange)
{
    struct Case { double requested, prepared; bool supported; };
    const Case cases[] = {
        { 500000.0, 384000.0, false },
        { 8000.0, 22050.0, false },
        { 48000.0, 48000.0, true },
        { 22050.0, 22050.0, true },
    };

    for (auto& c : cases)
    {
        OrnEngine engine;
        engine.prepare (c.requested);
        EXPECT_EQ (engine.getSampleRate(), c.prepared);
        for (int m = 0; m < OrnEngine::numModules; ++m)
            EXPECT_EQ (engine.getModule (m)->getSampleRate(), c.prepared);
        EXPECT_EQ (engine.isSampleRateSupported(), c.supported) << c.requested;
    }
}

TEST (EngineRender, RestartMutesForASecondThenTheAmountRises)
{
    OrnEngine engine;
    engine.setSystemSetting (OrnEngine::analog, 100.0f);
    engine.setNoiseLoop (std::vector<float> (64, 0.5f), std::vector<float> (64, 0.5f), 44100.0);
    engine.setSystemSetting (OrnEngine::noise, 100.0f);

    std::vector<float> l (44100 + 100), r (44100 + 100);
    engine.render (l.data(), r.data(), 10);
    EXPECT_NE (l[9], 0.0f);
    // The voice receives the setting divided by 1000, so 100 gives 0.1. A new engine starts at the
    // full amount, without a warm-up.
    EXPECT_FLOAT_EQ (engine.getVoice().getAnalogAmount(), 0.1f);

    engine.restartWarmUp();
    engine.render (l.data(), r.data(), (int) l.size());

    // Finds the last sample that is zero in both channels, which marks the end of the mute. One
    // second is samples 0 to 44099; the tolerance of one allows for rounding in the summed time.
    int lastMuted = -1;
    for (int i = 0; i < (int) l.size(); ++i)
        if (juce::exactlyEqual (l[(size_t) i], 0.0f) && juce::exactlyEqual (r[(size_t) i], 0.0f))
            lastMuted = i;

    EXPECT_NEAR (lastMuted, 44099, 1);
    for (int i = 0; i < 44099; ++i)
        ASSERT_EQ (l[(size_t) i], 0.0f) << i;
    EXPECT_NE (l.back(), 0.0f);
    // The rise starts from 10, or 0.010 in the voice. The 100 samples after the mute add only
    // about 1.0e-7, far below the tolerance.
    EXPECT_NEAR (engine.getVoice().getAnalogAmount(), 0.010f, 1.0e-5f);

    engine.setSystemSetting (OrnEngine::analog, 30.0f);
    engine.render (l.data(), r.data(), 1);
    EXPECT_FLOAT_EQ (engine.getVoice().getAnalogAmount(), 0.030f);
}

// The amount runs from 10 to the setting in 1800 seconds, so 900 seconds give 10 + 90 * 0.5 = 55.
// A setting below 10 has no room to rise and applies from the start.
TEST (AnalogWarmUp, RisesLinearlyOverHalfAnHourAfterTheMute)
{
    struct Case { float setting; double afterMute; float expected; };
    const Case cases[] = {
        { 100.0f, 0.0, 10.0f },
        { 100.0f, 900.0, 55.0f },
        { 100.0f, 1800.0, 100.0f },
        { 100.0f, 5000.0, 100.0f },
        { 5.0f, 0.0, 5.0f },
        { 5.0f, 900.0, 5.0f },
    };

    for (auto& c : cases)
    {
        AnalogWarmUp w;
        w.setSetting (c.setting);
        w.tick (0.001);
        w.requestRestart();

        // tick returns true while the output is muted. The second half-second still counts as
        // muted because it begins before the full second is over.
        EXPECT_TRUE (w.tick (0.5));
        EXPECT_TRUE (w.tick (0.5));
        EXPECT_EQ (w.getCurrent(), std::min (c.setting, 10.0f));

        // The amount of a tick uses the time elapsed before it.
        if (c.afterMute > 0.0)
        {
            EXPECT_FALSE (w.tick (c.afterMute));
        }
        // A tick of zero length brings the amount up to date without letting more time pass.
        EXPECT_FALSE (w.tick (0.0));
        EXPECT_NEAR (w.getCurrent(), c.expected, 1.0e-3f) << c.setting << " after " << c.afterMute;
    }
}

TEST (AnalogWarmUp, NewSettingEndsTheRise)
{
    AnalogWarmUp w;
    w.setSetting (100.0f);
    w.requestRestart();
    // This tick uses up the mute, so the next one falls within the rise.
    w.tick (1.0);
    w.tick (600.0);
    EXPECT_TRUE (w.isWarming());

    w.setSetting (70.0f);
    // The new value applies in full at the next tick instead of continuing the climb from the old
    // amount.
    EXPECT_FALSE (w.tick (1.0e-5));
    EXPECT_EQ (w.getCurrent(), 70.0f);
    EXPECT_FALSE (w.isWarming());
}
