#include <gtest/gtest.h>

#include "EffectTestTools.h"
#include "OrnDelay.h"
#include "OrnDoubling.h"
#include "OrnExciter.h"
#include "OrnMasterEQ.h"
#include "OrnVerb.h"
#include "OutputShelf.h"

#include <cstring>
#include <functional>
#include <memory>

using namespace effecttest;

namespace
{
    struct BlockCase
    {
        const char* name;
        std::function<std::unique_ptr<OrnFX>()> make;
        std::vector<int> values;
    };

    template <typename FX>
    std::function<std::unique_ptr<OrnFX>()> maker()
    {
        return [] { return std::make_unique<FX>(); };
    }

    /** Bursts of different noise on the two sides with long silences between them, so that
        every gate opens, rings out, closes inside a block and opens again. */
    Stereo burstsAndSilence (double rate)
    {
        const auto burst = (size_t) (rate * 0.2);
        const auto gap = (size_t) (rate * 2.5);
        Stereo in;

        for (uint32_t seed : { 11u, 23u })
        {
            const auto left = noise (burst, 0.7f, seed), right = noise (burst, 0.5f, seed + 1);
            in.left.insert (in.left.end(), left.begin(), left.end());
            in.right.insert (in.right.end(), right.begin(), right.end());
            in.left.resize (in.left.size() + gap, 0.0f);
            in.right.resize (in.right.size() + gap, 0.0f);
        }
        return in;
    }
}

// The engine hands the effects whole blocks while none of their values ramps; what comes out
// must be the very samples that one call per sample gives, whatever the block lengths.
TEST (EffectBlocks, BlocksOfAnyLengthGiveTheSamplesOfSingleSteps)
{
    const BlockCase cases[] = {
        { "exciter", maker<OrnExciter>(), { 37, -80 } },
        { "exciter, delay rounding to two lengths", maker<OrnExciter>(), { 90, 50 } },
        { "exciter, shortest delay", maker<OrnExciter>(), { 100, 60 } },
        { "doubling", maker<OrnDoubling>(), { 12, 80 } },
        { "delay", maker<OrnDelay>(), { 8, 45, 40, 60 } },
        { "delay, long echo", maker<OrnDelay>(), { 70, 10, 0, 50 } },
        { "reverb", maker<OrnVerb>(), { 20, 60, 40, 70 } },
        { "reverb, no damping", maker<OrnVerb>(), { 10, 0, 100, 100 } },
        { "equaliser", maker<OrnMasterEQ>(), { -9, 12, 4 } },
    };

    for (double rate : { 22050.0, 44100.0, 96000.0 })
    {
        const auto in = burstsAndSilence (rate);

        for (const auto& c : cases)
        {
            auto single = c.make(), blocked = c.make();
            for (auto* fx : { single.get(), blocked.get() })
            {
                fx->prepare (rate);
                for (size_t i = 0; i < c.values.size(); ++i)
                    fx->setParameter ((int) i, c.values[i]);
            }

            Stereo a = in, b = in;
            for (size_t i = 0; i < a.left.size(); ++i)
                single->process (&a.left[i], &a.right[i]);

            uint32_t seed = 99;
            for (size_t done = 0; done < b.left.size();)
            {
                seed = seed * 1664525u + 1013904223u;
                const size_t n = std::min<size_t> (1 + (seed >> 8) % 700, b.left.size() - done);
                blocked->processBlock (&b.left[done], &b.right[done], (int) n);
                done += n;
            }

            EXPECT_EQ (0, std::memcmp (a.left.data(), b.left.data(), a.left.size() * sizeof (float))) << c.name << " at " << rate << " Hz";
            EXPECT_EQ (0, std::memcmp (a.right.data(), b.right.data(), a.right.size() * sizeof (float))) << c.name << " at " << rate << " Hz";

            // The end of the first silence is past every tail: the gate had closed there.
            const auto beforeSecondBurst = (size_t) (rate * 2.7) - 1;
            EXPECT_EQ (0.0f, b.left[beforeSecondBurst]) << c.name << " at " << rate << " Hz";
        }
    }
}

// Without noise the engine hands the equaliser its output shelves, which then take each pair of
// samples on the way out: that must give the samples of the equaliser and then the shelves,
// through the gate's openings and closings and for any block lengths.
TEST (EffectBlocks, EqualiserThroughTheShelvesGivesTheSamplesOfTheTwoInTurn)
{
    for (double rate : { 22050.0, 44100.0, 96000.0 })
    {
        const auto in = burstsAndSilence (rate);
        const int values[3] = { -9, 12, 4 };
        OrnMasterEQ single, blocked;
        OutputShelf shelves[4];

        for (auto* eq : { &single, &blocked })
        {
            eq->prepare (rate);
            for (int i = 0; i < 3; ++i)
                eq->setParameter (i, values[i]);
        }
        for (auto& shelf : shelves)
            shelf.design (rate);

        Stereo a = in, b = in;
        for (size_t i = 0; i < a.left.size(); ++i)
        {
            single.process (&a.left[i], &a.right[i]);
            a.left[i] = shelves[0].processSample (a.left[i]);
            a.right[i] = shelves[1].processSample (a.right[i]);
        }

        uint32_t seed = 7;
        for (size_t done = 0; done < b.left.size();)
        {
            seed = seed * 1664525u + 1013904223u;
            const size_t n = std::min<size_t> (1 + (seed >> 8) % 700, b.left.size() - done);
            blocked.processBlockThroughShelves (&b.left[done], &b.right[done], (int) n, shelves[2], shelves[3]);
            done += n;
        }

        EXPECT_EQ (0, std::memcmp (a.left.data(), b.left.data(), a.left.size() * sizeof (float))) << rate << " Hz";
        EXPECT_EQ (0, std::memcmp (a.right.data(), b.right.data(), a.right.size() * sizeof (float))) << rate << " Hz";
        EXPECT_TRUE (shelves[2].isAtRest() && shelves[3].isAtRest()) << rate << " Hz";
    }
}
