#include <gtest/gtest.h>

#include "OrnEngine.h"

#include <vector>

namespace
{
    /** A note swelling in on breath, released, a long silence in which every tail dies away,
        then the same note again; rendered in host-sized blocks. */
    std::vector<float> playPhrase (OrnEngine& engine, bool stereo)
    {
        constexpr int block = 512;
        const int noteBlocks = 44100 / 2 / block, silenceBlocks = 44100 * 6 / block;
        std::vector<float> out;
        std::vector<float> left (block), right (block);

        auto renderBlocks = [&] (int count)
        {
            for (int b = 0; b < count; ++b)
            {
                engine.render (left.data(), stereo ? right.data() : nullptr, block);
                out.insert (out.end(), left.begin(), left.end());
                if (stereo)
                    out.insert (out.end(), right.begin(), right.end());
            }
        };

        for (int note = 0; note < 2; ++note)
        {
            engine.handleMidi (0x90, 62, 100);
            for (int b = 0; b < noteBlocks; ++b)
            {
                engine.handleMidi (0xb0, 2, 127 * (b + 1) / noteBlocks);
                renderBlocks (1);
            }
            engine.handleMidi (0xb0, 2, 0);
            engine.handleMidi (0x80, 62, 0);
            renderBlocks (silenceBlocks);
        }

        return out;
    }
}

TEST (EngineRest, SilenceAfterTheTailsIsExactAndTheNextNoteSoundsAsWithoutRest)
{
    // The second engine can never take the shortcut of an engine at rest (its noise has a gain
    // but no loop to play, so it adds nothing): every sample of the first must equal its own.
    for (const bool stereo : { true, false })
    {
        SCOPED_TRACE (stereo ? "stereo" : "mono");
        OrnEngine resting, running;

        for (auto* e : { &resting, &running })
        {
            e->prepare (44100.0);
            e->selectProgram (0);
        }

        resting.setNoiseLoop (std::vector<float> (1000, 0.25f), std::vector<float> (1000, -0.25f), 44100.0);
        running.setSystemSetting (OrnEngine::noise, 50.0f);

        const auto a = playPhrase (resting, stereo);
        const auto b = playPhrase (running, stereo);
        ASSERT_EQ (a.size(), b.size());

        size_t differing = 0;
        for (size_t i = 0; i < a.size(); ++i)
            differing += juce::exactlyEqual (a[i], b[i]) ? 0u : 1u;

        EXPECT_EQ (differing, 0u);
        EXPECT_EQ (a.back(), 0.0f);
        EXPECT_GT (std::abs (a[a.size() / 2 + 44100 / 4]), 0.0f);
    }
}
