/*
 * Checks when an effect stops working on its input, and what its bypass does to the sound. The
 * gate tests play a burst and some silence, then send one very quiet sample through and see
 * whether it comes back bit for bit. The bypass tests set the effect's bypass amount directly or
 * let a RampManager move it, and compare the result with the plain input. The helpers take effects
 * by value, so each check starts from the same unplayed state.
 */
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "EffectTestTools.h"
#include "OrnDelay.h"
#include "OrnDoubling.h"
#include "OrnExciter.h"
#include "OrnMasterEQ.h"
#include "OrnVerb.h"
#include "RampManager.h"

using namespace effecttest;

namespace
{
    // Below the gate's threshold, so feeding it never reopens the gate by itself.
    constexpr float probeLeft = 5.0e-7f, probeRight = -3.0e-7f;

    // Values go to parameters 0, 1, 2 and so on in list order, after prepare has set the rate.
    // Parameters beyond the end of the list keep their defaults.
    template <typename FX>
    FX configured (double rate, std::initializer_list<int> values)
    {
        FX fx;
        fx.prepare (rate);
        int index = 0;
        for (int v : values)
            fx.setParameter (index++, v);
        return fx;
    }

    /** Whether the effect, after `silence` zero samples, still touches a quiet sample. */
    template <typename FX>
    bool touchesProbeAfter (FX fx, const std::vector<float>& burst, size_t silence)
    {
        auto input = burst;
        input.resize (burst.size() + silence, 0.0f);
        run (fx, input);

        float l = probeLeft, r = probeRight;
        fx.process (&l, &r);
        return ! juce::exactlyEqual (l, probeLeft) || ! juce::exactlyEqual (r, probeRight); // exact: an untouched sample keeps every bit
    }

    template <typename FX>
    void expectGateClosesAfterTail (FX fx, double rate)
    {
        // The burst lasts 0.1 s. After 100 samples of silence the gate must still be open; after
        // 30 s even a long tail must have ended and the gate closed.
        const auto burst = noise ((size_t) (rate * 0.1), 0.5f);
        EXPECT_TRUE (touchesProbeAfter (fx, burst, 100));
        EXPECT_FALSE (touchesProbeAfter (fx, burst, (size_t) (rate * 30.0)));
    }

    template <typename FX>
    void expectBypassPassesInputAndKeepsLine (FX fx, size_t echoDelay)
    {
        *fx.getBypassAmountAddress() = 1.0f;
        // The burst is half as long as the echo delay, so it lies whole in the line when the
        // bypass ends. With a delay of 1323 it fills samples 0 to 660, whose echoes fall at 1323
        // to 1983.
        const auto input = noise (echoDelay / 2, 0.5f);
        const auto out = run (fx, input);
        for (size_t i = 0; i < input.size(); ++i)
        {
            ASSERT_EQ (out.left[i], input[i]) << i;
            ASSERT_EQ (out.right[i], input[i]) << i;
        }

        // What was played while bypassed is still in the line and is heard once the bypass ends.
        *fx.getBypassAmountAddress() = 0.0f;
        // Silent input means that sound found here can come only from the line. The run covers
        // samples 661 to 1983 in the example above, just enough to hold the whole echo.
        const auto after = run (fx, std::vector<float> (echoDelay, 0.0f));
        EXPECT_GT (rms (after.left, 0, after.left.size()), 0.01);
    }

    /** The bypass glides over 0.1 s (4410 samples) from the effect's sound to the plain input. */
    template <typename FX>
    void expectBypassRamps (FX fx)
    {
        // Copied before the ramp is attached, so the reference goes on giving the unbypassed sound
        // that the expected mix is computed from.
        FX reference = fx;
        RampManager ramps;
        fx.setRamp (&ramps);
        ramps.setTarget (fx.getBypassAmountAddress(), 1.0f, 0.1f);

        const auto input = noise (6000, 0.5f);
        for (size_t i = 0; i < input.size(); ++i)
        {
            float l = input[i], r = input[i];
            float wetL = input[i], wetR = input[i];
            fx.process (&l, &r);
            reference.process (&wetL, &wetR);
            // Stepping after process makes sample 0 play with the bypass still at 0, which matches
            // a progress of i / 4410.
            ramps.step();

            // At sample 2205 progress is 0.5, so the expected output lies halfway between the
            // effect's sound and the input.
            const float progress = std::min (1.0f, (float) i / 4410.0f);
            ASSERT_NEAR (l, wetL + (input[i] - wetL) * progress, 2e-4f) << i;
            ASSERT_NEAR (r, wetR + (input[i] - wetR) * progress, 2e-4f) << i;
            // Once the glide has ended a near match is not enough: the input must come through
            // exactly.
            if (i >= 4410)
            {
                ASSERT_EQ (l, input[i]) << i;
                ASSERT_EQ (r, input[i]) << i;
            }
        }
    }
}

TEST (EffectGate, StopsExactlyHalfASecondAfterTheTail)
{
    // With EX:FREQ 100 and EX:MIX 0 the exciter's own signal ends two samples after its input,
    // so the gate must close after exactly that plus half a second's hold.
    for (double rate : { 22050.0, 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        const auto fx = configured<OrnExciter> (rate, { 100, 0 });
        const auto burst = noise (100, 0.5f);
        const auto hold = (size_t) (rate * 0.5);

        // At 44100 Hz the hold is 22050 samples, so the probe is still changed after 22051 zeros
        // and left alone after 22052. The pair pins the closing point to a single sample.
        EXPECT_TRUE (touchesProbeAfter (fx, burst, hold + 1));
        EXPECT_FALSE (touchesProbeAfter (fx, burst, hold + 2));
    }
}

TEST (EffectGate, EveryEffectRestsAfterItsTailAndLeavesSamplesUntouched)
{
    const double rate = 44100.0;
    expectGateClosesAfterTail (configured<OrnExciter> (rate, { 50, 100 }), rate);
    expectGateClosesAfterTail (configured<OrnDoubling> (rate, { 30, 30 }), rate);
    expectGateClosesAfterTail (configured<OrnDelay> (rate, { 50, 50, 50, 50 }), rate);
    expectGateClosesAfterTail (configured<OrnVerb> (rate, { 70, 50, 100, 20 }), rate);
    expectGateClosesAfterTail (configured<OrnMasterEQ> (rate, { 6, -6, 3 }), rate);
}

TEST (EffectGate, FreshEffectLeavesSilenceAlone)
{
    // The mix is at 100, so an open gate would alter the probe. Nothing has been played yet, which
    // shows that the gate starts closed.
    auto fx = configured<OrnVerb> (44100.0, { 100, 0, 100, 100 });
    float l = probeLeft, r = probeRight;
    fx.process (&l, &r);
    EXPECT_EQ (l, probeLeft);
    EXPECT_EQ (r, probeRight);
}

TEST (EffectBypass, BypassedEffectPassesItsInputButKeepsListening)
{
    // Both effects run at a mix of 100 so that the echo is clearly audible. The last argument is
    // the echo delay in samples: 1323 is 30 ms and 2205 is 50 ms at 44.1 kHz.
    expectBypassPassesInputAndKeepsLine (configured<OrnDoubling> (44100.0, { 30, 100 }), 1323);
    expectBypassPassesInputAndKeepsLine (configured<OrnDelay> (44100.0, { 20, 0, 50, 100 }), 2205);
}

TEST (EffectBypass, BypassGlidesOverATenthOfASecond)
{
    // The RampManager is not told this rate, so the expected glide remains 4410 steps.
    const double rate = 48000.0;
    expectBypassRamps (configured<OrnExciter> (rate, { 80, 100 }));
    expectBypassRamps (configured<OrnDoubling> (rate, { 1, 100 }));
    expectBypassRamps (configured<OrnDelay> (rate, { 1, 30, 80, 100 }));
    expectBypassRamps (configured<OrnVerb> (rate, { 80, 20, 50, 60 }));
}
