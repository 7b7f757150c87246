/*
 * Measures the equaliser's two shelves, its DC blocking and its output gain. Most checks send a
 * sine through a newly built equaliser and compare the gain in dB with the expected figure. The
 * last test instead reads the output gain directly while a RampManager moves it, without playing
 * any audio.
 */
#include <gtest/gtest.h>

#include "EffectTestTools.h"
#include "OrnMasterEQ.h"
#include "RampManager.h"

using namespace effecttest;

namespace
{
    // Takes the values in dB in parameter order: EQ:LOW, EQ:HIGH, EQ:GAIN. No RampManager is
    // attached.
    OrnMasterEQ makeEQ (double rate, int low, int high, int gain)
    {
        OrnMasterEQ fx;
        fx.prepare (rate);
        fx.setParameter (0, low);
        fx.setParameter (1, high);
        fx.setParameter (2, gain);
        return fx;
    }
}

TEST (MasterEQ, ShelvesReachTheirGainAtTheEndsAndActAroundTheirCorners)
{
    struct Case { int low, high; double hz, expectedDb, toleranceDb; };
    // At its corner frequency a shelf set to 18 dB reaches 15 dB, 3 dB short of its full gain. The
    // wider tolerance of 0.5 dB is used where the curve is still sloping.
    const Case cases[] = {
        // The 250 Hz low shelf: full gain deep in the bass, about 2 dB a decade above.
        { 18, 0, 30.0, 18.0, 0.3 },  { -18, 0, 30.0, -18.0, 0.3 }, { 6, 0, 30.0, 6.0, 0.3 },
        { 18, 0, 10000.0, 0.0, 0.3 }, { 18, 0, 2500.0, 2.0, 0.5 },  { 18, 0, 250.0, 15.0, 0.5 },
        // The 5 kHz high shelf: full gain at the top, about 2 dB a decade below.
        { 0, 18, 18000.0, 18.0, 0.3 }, { 0, -18, 18000.0, -18.0, 0.3 }, { 0, -6, 18000.0, -6.0, 0.3 },
        { 0, 18, 100.0, 0.0, 0.3 },    { 0, 18, 500.0, 2.0, 0.5 },      { 0, 18, 5000.0, 15.0, 0.5 },
        // Both at once act independently.
        { 12, -12, 30.0, 12.0, 0.3 },  { 12, -12, 18000.0, -12.0, 0.3 },
    };

    // The same figures must hold at both rates, so the corners have to stay at their frequencies
    // in Hz when the rate changes.
    for (double rate : { 44100.0, 48000.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz: EQ:LOW " << c.low << " EQ:HIGH " << c.high << " at " << c.hz << " Hz");
            auto fx = makeEQ (rate, c.low, c.high, 0);
            EXPECT_NEAR (sineGainDb (fx, c.hz, rate), c.expectedDb, c.toleranceDb);
        }
}

TEST (MasterEQ, CutMirrorsBoost)
{
    for (int gain : { 3, 9, 18 })
        for (double hz : { 50.0, 250.0, 1000.0, 5000.0, 15000.0 })
        {
            SCOPED_TRACE (testing::Message() << gain << " dB at " << hz << " Hz");
            // Each direction gets its own equaliser, because filter state left by one measurement
            // would disturb the next.
            auto lowBoost = makeEQ (44100.0, gain, 0, 0);
            auto lowCut = makeEQ (44100.0, -gain, 0, 0);
            auto highBoost = makeEQ (44100.0, 0, gain, 0);
            auto highCut = makeEQ (44100.0, 0, -gain, 0);

            // The DC blocker's tiny loss at 50 Hz is common to both and cancels in the sum.
            EXPECT_NEAR (sineGainDb (lowBoost, hz, 44100.0) + sineGainDb (lowCut, hz, 44100.0), 0.0, 0.05);
            // A boost of 9 dB and a cut of 9 dB must add up to 0 dB at each tone, on the slope as
            // well as on the flat parts.
            EXPECT_NEAR (sineGainDb (highBoost, hz, 44100.0) + sineGainDb (highCut, hz, 44100.0), 0.0, 0.05);
        }
}

TEST (MasterEQ, FlatSettingsPassTheBandAndBlockDC)
{
    for (double hz : { 40.0, 250.0, 1000.0, 5000.0, 16000.0 })
    {
        auto fx = makeEQ (44100.0, 0, 0, 0);
        EXPECT_NEAR (sineGainDb (fx, hz, 44100.0), 0.0, 0.05) << hz;
    }

    // With both shelves and the gain raised by 6 dB, a constant input of 0.5 must still have faded
    // to almost nothing after 2 s.
    auto fx = makeEQ (44100.0, 6, 6, 6);
    const auto out = run (fx, std::vector<float> (88200, 0.5f));
    EXPECT_LT (std::abs (out.left.back()), 1e-6f);
    EXPECT_LT (std::abs (out.right.back()), 1e-6f);
}

TEST (MasterEQ, GainSetsTheOutputLevelInDecibels)
{
    struct Case { int gain; double expectedDb; };
    // The last two cases lie outside the range of -18 to 18 and must act as its ends.
    const Case cases[] = { { -18, -18.0 }, { -6, -6.0 }, { 0, 0.0 }, { 6, 6.0 }, { 18, 18.0 }, { 127, 18.0 }, { -128, -18.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gain);
        auto fx = makeEQ (44100.0, 0, 0, c.gain);
        EXPECT_NEAR (sineGainDb (fx, 1000.0, 44100.0), c.expectedDb, 0.02);
        // The reported gain is a linear factor and must agree with the level measured in the
        // sound.
        EXPECT_NEAR (toDb (fx.getOutputGain()), c.expectedDb, 0.02);
    }
}

TEST (MasterEQ, OutputLevelAndGainCombineAndRamp)
{
    // OUTPUT LEVEL 50 (a factor of 0.5, heard squared) with EQ:GAIN +6 dB: 0.25 × 1.995.
    RampManager ramps;
    OrnMasterEQ fx;
    // The ramp is attached before the gain and level are set, so that both changes glide.
    fx.setRamp (&ramps);
    fx.prepare (44100.0);
    fx.setParameter (2, 6);
    fx.setOutputLevel (0.5f);
    // The target is 0.5 × 0.5 × 1.995, about 0.499. It is known at once, while the current gain
    // still stands at 1.
    EXPECT_NEAR (fx.getOutputGainTarget(), 0.499f, 0.001f);
    EXPECT_FLOAT_EQ (fx.getOutputGain(), 1.0f) << "the change glides instead of jumping";

    // 2205 steps are half of the 4410-step glide, so the gain must be midway between 1 and 0.499,
    // about 0.75.
    for (int i = 0; i < 2205; ++i)
        ramps.step();
    EXPECT_NEAR (fx.getOutputGain(), (1.0f + 0.499f) * 0.5f, 0.002f);

    for (int i = 0; i < 2205; ++i)
        ramps.step();
    EXPECT_NEAR (fx.getOutputGain(), 0.499f, 0.001f);

    fx.setOutputLevel (0.0f);
    for (int i = 0; i < 4410; ++i)
        ramps.step();
    // Compared exactly: at level 0 the glide must end on true silence and not on a small
    // remainder, even with EQ:GAIN still at +6 dB.
    EXPECT_EQ (fx.getOutputGain(), 0.0f);
}
