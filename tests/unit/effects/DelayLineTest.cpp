#include <gtest/gtest.h>

#include "EffectTestTools.h"
#include "OrnDelayLine.h"

#include <cstring>
#include <vector>

using namespace effecttest;

// The echo effects run their line a block at a time; every tap the block gives (the high-passed
// ones from the first the caller asks for) and every sample it stores must be those of single
// reads and writes, through the line's wrap and with feedback loud enough to be clipped.
TEST (DelayLine, EchoBlocksGiveTheTapsAndWritesOfSingleSteps)
{
    struct Case
    {
        const char* name;
        int delay, block, keepFrom;
        double highPassHz, lowPassHz;
        float feedback;
        bool feedLowPassed;
    };

    const Case cases[] = {
        { "shortest delay, all taps kept", OrnDelayLine::minBlockDelay, OrnDelayLine::minBlockDelay, 0, 1.0, 20000.0, 0.5f, false },
        { "odd block, high-passed taps from the middle", 301, 37, 17, 500.0, 3000.0, 0.9f, true },
        { "longest block, only the last high-passed tap", 900, OrnDelayLine::Echoes::most, OrnDelayLine::Echoes::most - 1, 120.0, 8000.0, 1.4f, true },
        { "no high-passed tap kept", 650, 200, 200, 40.0, 12000.0, 1.2f, false },
    };

    for (const auto& c : cases)
    {
        OrnDelayLine single (1024), blocked (1024);
        for (auto* line : { &single, &blocked })
            line->setCorners (c.highPassHz, c.lowPassHz, 44100.0);

        const auto input = noise (6000, 0.8f, 5);
        for (size_t i = 0; i < 1500; ++i)
        {
            single.write (input[i]);
            blocked.write (input[i]);
        }

        for (size_t at = 1500; at + (size_t) c.block <= input.size(); at += (size_t) c.block)
        {
            OrnDelayLine::Echoes e;
            blocked.echoBlock (input.data() + at, c.delay, c.block, c.feedback, c.feedLowPassed, c.keepFrom, e);

            for (int i = 0; i < c.block; ++i)
            {
                const auto tap = single.read (c.delay);
                const float written = single.write (input[at + (size_t) i] + c.feedback * (c.feedLowPassed ? tap.lowPassed : tap.delayed));

                ASSERT_EQ (0, std::memcmp (&tap.delayed, &e.delayed[i], sizeof (float))) << c.name << ", sample " << at + (size_t) i;
                ASSERT_EQ (0, std::memcmp (&tap.lowPassed, &e.lowPassed[i], sizeof (float))) << c.name << ", sample " << at + (size_t) i;
                ASSERT_EQ (0, std::memcmp (&written, &e.written[i], sizeof (float))) << c.name << ", sample " << at + (size_t) i;
                if (i >= c.keepFrom)
                {
                    ASSERT_EQ (0, std::memcmp (&tap.highPassed, &e.highPassed[i], sizeof (float))) << c.name << ", sample " << at + (size_t) i;
                }
            }
        }
    }
}
