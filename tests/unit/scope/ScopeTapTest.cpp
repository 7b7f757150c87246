#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "voice/VoiceRig.h"

namespace
{
    using Tap = OrnCore::ScopeTap;
    using Block = OrnCore::ScopeBlock;

    bool sameFloat (float a, float b)
    {
        if (std::isnan (a) || std::isnan (b))
            return std::isnan (a) && std::isnan (b);
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }

    /** The trigger rule on two consecutive ring samples. */
    bool risesThroughTrigger (float before, float after)
    {
        return before * 1000.0f <= -0.5f && after * 1000.0f > -0.5f;
    }

    Tap& tapOf (VoiceRig& rig, int t) { return *rig.voice.getScopeSource (t); }

    /** A display on one of the voice's taps for as long as it lives, which keeps all six written. */
    struct ShownTap
    {
        ShownTap (VoiceRig& rig, int t) : tap (tapOf (rig, t)) { tap.addReader(); }
        ~ShownTap() { tap.removeReader(); }
        const Tap& tap;
    };

    /** The most that taps 4 and 5 together stray from three times the voice's output, blocked
        from a blocker settled on its first sample, relative to the blocked signal's peak. */
    double outputTapsError (VoiceRig& rig, const std::vector<float>& out, int firstRingIndex)
    {
        const double c = 1.0 - 16.0 / 44100.0;
        double z = 0.0, previous = 3.0 * out[0], peak = 0.0, worst = 0.0;
        for (size_t i = 0; i < out.size(); ++i)
        {
            const double u = 3.0 * out[i];
            z = c * z + u - previous;
            previous = u;
            const int at = firstRingIndex + (int) i;
            const double rings = (double) tapOf (rig, 4).getSample (at) + tapOf (rig, 5).getSample (at);
            worst = std::max (worst, std::abs (rings - z));
            peak = std::max (peak, std::abs (z));
        }
        return peak > 0.1 ? worst / peak : 1.0;
    }
}

// Six taps fed in blocks against six fed one sample at a time: every ring sample, the write
// index, the filled count, the trigger index and the DC blockers' states must agree bit for bit,
// with each tap at its own rate and ring position, blocks of every length, rings wrapping inside
// a block, rings filling up, and a NaN in one tap.
TEST (ScopeTap, BlockFlushMatchesSampleBySampleWrites)
{
    const double rates[6] = { 44100.0, 48000.0, 96000.0, 22050.0, 192000.0, 8000.0 };
    const int startPositions[6] = { 0, 100, 32700, 32760, 16380, 32767 };

    std::unique_ptr<Tap> reference[6], blocked[6];
    Tap* blockedPointers[6];

    auto signal = [] (int t, int i) -> float
    {
        const double phase = (double) i * (0.003 + 0.0021 * t);
        double v = 0.4 * std::sin (2.0 * 3.141592653589793 * phase) + 0.05 * (t - 2);
        if ((i / 700) % 3 == 1)
            v += 0.3;                         // steps shift the level the blocker has to remove
        if (t == 5 && i == 20000)
            return std::nanf ("");
        return (float) v;
    };

    for (int t = 0; t < 6; ++t)
    {
        reference[t] = std::make_unique<Tap>();
        blocked[t] = std::make_unique<Tap>();
        blockedPointers[t] = blocked[t].get();
        reference[t]->reset (rates[t]);
        blocked[t]->reset (rates[t]);

        for (int i = 0; i < startPositions[t]; ++i)
        {
            reference[t]->write (signal (t, -i));
            blocked[t]->write (signal (t, -i));
        }
    }

    Block block;
    int triggerChanges = 0, wrapsSeen = 0, sample = 0;

    for (int b = 0; sample < 40000; ++b)
    {
        const int length = 1 + (b * 7) % Block::length;
        for (int i = 0; i < length; ++i, ++sample)
        {
            for (int t = 0; t < 6; ++t)
            {
                const float x = signal (t, sample);
                block.rows[block.count][Block::column (t)] = x;

                const int before = reference[t]->getTriggerIndex();
                reference[t]->write (x);
                triggerChanges += reference[t]->getTriggerIndex() != before ? 1 : 0;
            }
            ++block.count;
        }

        const int positionBefore = blocked[3]->getWriteIndex();
        block.flushInto (blockedPointers);
        EXPECT_EQ (block.count, 0);
        wrapsSeen += blocked[3]->getWriteIndex() < positionBefore ? 1 : 0;

        for (int t = 0; t < 6; ++t)
        {
            const Tap& r = *reference[t];
            const Tap& k = *blocked[t];
            ASSERT_EQ (k.getWriteIndex(), r.getWriteIndex()) << "tap " << t << " block " << b;
            ASSERT_EQ (k.getNumFilled(), r.getNumFilled()) << "tap " << t << " block " << b;
            ASSERT_EQ (k.getTriggerIndex(), r.getTriggerIndex()) << "tap " << t << " block " << b;
            ASSERT_TRUE (sameFloat (k.previousInput, r.previousInput)) << "tap " << t << " block " << b;
            ASSERT_TRUE (sameFloat (k.previousOutput, r.previousOutput)) << "tap " << t << " block " << b;
        }
    }

    for (int t = 0; t < 6; ++t)
    {
        EXPECT_EQ (blocked[t]->getNumFilled(), Tap::capacity);
        for (int i = 0; i < Tap::capacity; ++i)
            ASSERT_TRUE (sameFloat (blocked[t]->getSample (i), reference[t]->getSample (i))) << "tap " << t << " at " << i;
    }

    EXPECT_GT (triggerChanges, 100);     // the crossings were exercised, not just the quiet path
    EXPECT_GE (wrapsSeen, 1);
}

// A playing voice, rendered in spans whose lengths are not multiples of the block: after each
// span every tap holds exactly the span's samples, the output taps hold the DC-blocked voice
// signal, and each trigger index marks the last upward crossing in its ring.
TEST (ScopeTap, VoiceSpansLandInTheRings)
{
    VoiceRig rig (44100.0);
    const ShownTap display (rig, 0);
    rig.noteOn (69);
    rig.breath (100);

    std::vector<float> out;
    for (int span : { 1, 100, 37, 2000, 862 })
    {
        const auto x = rig.render (span, 100);
        out.insert (out.end(), x.begin(), x.end());

        for (int t = 0; t < OrnCore::numScopeTaps; ++t)
        {
            EXPECT_EQ (tapOf (rig, t).getWriteIndex(), (int) out.size()) << "tap " << t;
            EXPECT_EQ (tapOf (rig, t).getNumFilled(), (int) out.size()) << "tap " << t;
        }
    }

    // Taps 4 and 5 take each source's output times 1.5 and the voice's output is half their sum,
    // so together they carry three times the output; the blocker is linear, so the sum of the
    // two rings is the blocker applied to that.
    const double c = 1.0 - 16.0 / 44100.0;
    double z = 0.0, previous = 0.0, peak = 0.0, worst = 0.0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        ASSERT_LT (std::abs (out[i]), 1.0f);  // unclipped, so the relation holds
        const double u = 3.0 * out[i];
        z = c * z + u - previous;
        previous = u;
        const double rings = (double) tapOf (rig, 4).getSample ((int) i) + tapOf (rig, 5).getSample ((int) i);
        worst = std::max (worst, std::abs (rings - z));
        peak = std::max (peak, std::abs (z));
    }
    EXPECT_GT (peak, 0.1);
    EXPECT_LT (worst, 1.0e-4 * peak);

    const int end = tapOf (rig, 0).getWriteIndex();
    for (int t = 0; t < OrnCore::numScopeTaps; ++t)
    {
        const Tap& tap = tapOf (rig, t);
        const int trigger = tap.getTriggerIndex();
        ASSERT_GT (trigger, 0) << "tap " << t << " never triggered";
        ASSERT_LT (trigger, end);
        EXPECT_TRUE (risesThroughTrigger (tap.getSample (trigger - 1), tap.getSample (trigger))) << "tap " << t;
        for (int i = trigger + 1; i < end; ++i)
            ASSERT_FALSE (risesThroughTrigger (tap.getSample (i - 1), tap.getSample (i))) << "tap " << t << " later crossing at " << i;
    }

    // Past the ring's length the write index wraps and the filled count stops at the capacity.
    rig.render (Tap::capacity, 100);
    const int total = (int) out.size() + Tap::capacity;
    for (int t = 0; t < OrnCore::numScopeTaps; ++t)
    {
        EXPECT_EQ (tapOf (rig, t).getWriteIndex(), total & Tap::mask) << "tap " << t;
        EXPECT_EQ (tapOf (rig, t).getNumFilled(), Tap::capacity) << "tap " << t;
    }
}

// The display pairs taps through their links; rendering, flushing and preparing leave them as
// SYNCHRONIZE sets them.
TEST (ScopeTap, LinksFollowSynchronise)
{
    struct Case { int synchronise; int links[6]; };   // -1: no link
    const Case cases[] = {
        { 0, { -1, -1, 0, -1, 0, 3 } },
        { 1, { 1, -1, 1, -1, 1, 3 } },
    };

    for (const auto& c : cases)
    {
        VoiceRig rig (44100.0);
        rig.voice.setParameter (5, c.synchronise);
        rig.noteOn (60);
        rig.breath (127);
        rig.render (1000, 100);
        rig.voice.prepare (48000.0);
        rig.render (500, 64);

        for (int t = 0; t < OrnCore::numScopeTaps; ++t)
        {
            const Tap* expected = c.links[t] < 0 ? nullptr : rig.voice.getScopeSource (c.links[t]);
            EXPECT_EQ (tapOf (rig, t).getLink(), expected) << "synchronise " << c.synchronise << ", tap " << t;
        }
    }
}

// A span that ends without the engine's end-of-span call still reaches the rings when prepare()
// comes next: its samples are written under the old rate's blocker, before the blockers are
// reset, so they equal what the end-of-span call would have written.
TEST (ScopeTap, PrepareWritesStagedSamplesBeforeResetting)
{
    constexpr int n = 40;   // two full blocks and a part
    VoiceRig finished (44100.0), interrupted (44100.0);

    const ShownTap displays[] = { { finished, 0 }, { interrupted, 0 } };

    for (VoiceRig* rig : { &finished, &interrupted })
    {
        rig->noteOn (64);
        rig->breath (110);
        rig->render (300, 100);
        ASSERT_FALSE (rig->voice.skip (n));
        for (int i = 0; i < n; ++i)
        {
            float l = 0.0f, r = 0.0f;
            rig->voice.process (&l, &r);
            rig->ramps.step();
        }
    }

    finished.voice.checkIdle (n);
    interrupted.voice.prepare (48000.0);

    for (int t = 0; t < OrnCore::numScopeTaps; ++t)
    {
        const Tap& a = tapOf (finished, t);
        const Tap& b = tapOf (interrupted, t);
        EXPECT_EQ (b.getWriteIndex(), 300 + n) << "tap " << t;
        EXPECT_EQ (b.getNumFilled(), 300 + n) << "tap " << t;
        EXPECT_EQ (b.getTriggerIndex(), a.getTriggerIndex()) << "tap " << t;
        for (int i = 0; i < 300 + n; ++i)
            ASSERT_TRUE (sameFloat (b.getSample (i), a.getSample (i))) << "tap " << t << " at " << i;

        EXPECT_EQ (b.previousInput, 0.0f) << "tap " << t;
        EXPECT_EQ (b.previousOutput, 0.0f) << "tap " << t;
        EXPECT_EQ (b.dcCoefficient, (float) (1.0 - 16.0 / 48000.0)) << "tap " << t;
        EXPECT_EQ (b.getSampleRate(), 48000.0);
    }
}

// With no display on any tap the rings are left alone; a display that opens gets the samples
// from then on, in a ring emptied of the ones before, through a blocker that starts without a
// step; one that closes stops the writes again.
TEST (ScopeTap, RingsRestWhileNoDisplayShowsThem)
{
    VoiceRig rig (44100.0);
    rig.noteOn (69);
    rig.breath (100);

    auto expectRings = [&rig] (int writeIndex, int filled, const char* when)
    {
        for (int t = 0; t < OrnCore::numScopeTaps; ++t)
        {
            EXPECT_EQ (tapOf (rig, t).getWriteIndex(), writeIndex) << when << ", tap " << t;
            EXPECT_EQ (tapOf (rig, t).getNumFilled(), filled) << when << ", tap " << t;
        }
    };

    rig.render (3000, 100);
    expectRings (0, 0, "never shown");

    {
        const ShownTap display (rig, 2);
        const auto out = rig.render (500, 37);
        expectRings (500, 500, "shown");
        EXPECT_LT (outputTapsError (rig, out, 0), 1.0e-4);
    }

    rig.render (1000, 100);
    expectRings (500, 500, "closed");

    const ShownTap display (rig, 5);
    const auto out = rig.render (200, 64);
    expectRings (700, 200, "shown again");
    EXPECT_LT (outputTapsError (rig, out, 500), 1.0e-4);

    float latest[1000];
    EXPECT_EQ (tapOf (rig, 0).readLatest (latest, 1000), 200);
}
