#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ProcessorTestRig.h"
#include "OrnCore.h"
#include "voice/VoiceRig.h"

// A scripted wind phrase played through the whole processor, as a host would play it, and judged
// by what comes out: pitch, glide, bend, vibrato, breath level, silence and idle skipping.

namespace
{
    struct Event
    {
        double time;
        int status, data1, data2;
    };

    /** Phrase times in seconds. */
    namespace at
    {
        constexpr double noteOn = 0.0, swellStart = 0.3, swellEnd = 1.3;
        constexpr double legato = 2.0, bendUp = 3.0, bendDown = 3.6, bendCentre = 4.2;
        constexpr double vibratoStart = 4.4, vibratoEnd = 5.4, fadeStart = 5.8, fadeEnd = 6.3, noteOff = 6.4;
        constexpr double end = 7.5;
    }

    constexpr int firstNote = 69, secondNote = 74;
    constexpr double bendRange = 2.0; // BEND UP WIDTH and BEND DOWN WIDTH of the program

    std::vector<Event> windPhrase()
    {
        std::vector<Event> e;
        auto breathRamp = [&e] (double from, double to, int start, int stop)
        {
            for (double t = from; t <= to + 1.0e-9; t += 0.01)
                e.push_back ({ t, 0xb0, 2, (int) std::lround (start + (stop - start) * (t - from) / (to - from)) });
        };

        e.push_back ({ at::noteOn, 0xb0, 2, 0 });
        e.push_back ({ at::noteOn, 0x90, firstNote, 100 });
        breathRamp (at::swellStart, at::swellEnd, 0, 127);
        e.push_back ({ at::legato, 0x90, secondNote, 100 });        // glides: the first note is still held
        e.push_back ({ at::legato + 0.05, 0x80, firstNote, 0 });
        e.push_back ({ at::bendUp, 0xe0, 0x7f, 0x7f });             // 16383: bend = 8191/8192
        e.push_back ({ at::bendDown, 0xe0, 0, 0 });                 // 0: bend = -1
        e.push_back ({ at::bendCentre, 0xe0, 0, 0x40 });            // 8192: no bend

        for (double t = at::vibratoStart; t < at::vibratoEnd; t += 0.01)
            e.push_back ({ t, 0xb0, 1, (int) std::lround (64.0 + 24.0 * std::sin (2.0 * 3.141592653589793 * 5.0 * (t - at::vibratoStart))) });
        e.push_back ({ at::vibratoEnd, 0xb0, 1, 64 });

        breathRamp (at::fadeStart, at::fadeEnd, 127, 0);
        e.push_back ({ at::noteOff, 0x80, secondNote, 0 });
        return e;
    }

    /** A wind program: source 1 alone, its level set by breath only (no amplifier envelope),
        fixed-time glide, the vibrato controller (not the bend) as vibrato, effects bypassed, no
        analogue drift, TUNING 440. */
    void setUpWindProgram (OrnEngine& engine)
    {
        for (int i = 0; i < engine.getNumParameterEntries(); ++i)
            engine.setParameter (i, engine.getParameterDefault (i));

        engine.setParameter (24, 0);   // S1 VCA EG DEPTH
        engine.setParameter (50, 0);   // S2 VCA EG DEPTH
        engine.setParameter (51, 0);   // S2 OUT LEVEL
        engine.setParameter (61, (int) bendRange);
        engine.setParameter (77, (int) bendRange);
        engine.setParameter (78, 2);   // GLIDE MODE FIXED
        engine.setParameter (79, 75);  // GLIDE TIME

        engine.setSystemSetting (OrnEngine::tuning, 440.0f);
        engine.setSystemSetting (OrnEngine::analog, 0.0f);
        engine.setSystemSetting (OrnEngine::noise, 0.0f);
        engine.setSystemSetting (OrnEngine::glideDepth, 100.0f);
        engine.setSystemSetting (OrnEngine::bendAsVibrato, 0.0f);
        for (int s : { OrnEngine::bypassExciter, OrnEngine::bypassDoubling, OrnEngine::bypassDelay, OrnEngine::bypassReverb })
            engine.setSystemSetting (s, 1.0f);
    }

    struct Take
    {
        std::vector<float> left, right;
        int idleFrom = -1;           // first sample of the first block the voice skipped
        long long skippedAtEnd = 0;  // the voice's count of skipped samples after the last block
        int renderedAfterIdle = 0;   // samples the processor rendered from idleFrom on
    };

    Take play (double rate)
    {
        constexpr int blockSize = 256;
        ProcessorTestRig rig (rate, blockSize);
        auto& engine = rig.processor.getEngine();
        setUpWindProgram (engine);

        const auto events = windPhrase();
        const int total = (int) (rate * at::end);
        Take take;
        size_t next = 0;

        for (int pos = 0; pos < total; pos += blockSize)
        {
            juce::MidiBuffer midi;
            while (next < events.size() && (int) (events[next].time * rate) < pos + blockSize)
            {
                const auto& e = events[next++];
                midi.addEvent (juce::MidiMessage ((juce::uint8) e.status, (juce::uint8) e.data1, (juce::uint8) e.data2),
                               (int) (e.time * rate) - pos);
            }

            const auto out = rig.run (midi, blockSize);
            for (int i = 0; i < blockSize; ++i)
            {
                take.left.push_back (out.getSample (0, i));
                take.right.push_back (out.getSample (1, i));
            }

            if (take.idleFrom < 0 && engine.getVoice().isIdle() && engine.getVoice().getSkippedSampleCount() > 0)
                take.idleFrom = pos;
            if (take.idleFrom >= 0)
                take.renderedAfterIdle += blockSize;
        }

        take.skippedAtEnd = engine.getVoice().getSkippedSampleCount();
        return take;
    }

    double noteHz (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }
}

TEST (WindPhrase, PitchGlideBendBreathAndIdleThroughTheProcessor)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        const auto take = play (rate);
        const auto& x = take.left;
        auto sample = [rate] (double t) { return (size_t) (t * rate); };
        auto pitchBetween = [&] (double from, double to) { return measureFrequency (x, sample (from), sample (to), rate); };
        auto levelBetween = [&] (double from, double to) { return rmsDb (x, sample (from), sample (to)); };

        // Output finite and in range everywhere, both channels.
        for (size_t i = 0; i < x.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (x[i]) && std::isfinite (take.right[i])) << "sample " << i;
            ASSERT_LE (std::abs (x[i]), 1.0f);
        }

        // Breath 0 is silence, even with the note held; breath up gives level, rising with it.
        EXPECT_LT (levelBetween (0.05, at::swellStart), -90.0);
        double previous = -200.0;
        for (double t = at::swellStart + 0.2; t + 0.2 <= at::swellEnd; t += 0.2)
        {
            const double level = levelBetween (t, t + 0.2);
            EXPECT_GT (level, previous) << "swell at " << t << " s";
            previous = level;
        }
        EXPECT_GT (levelBetween (1.5, at::legato), -30.0);

        // The fundamental follows the note within 2 cents at TUNING 440.
        EXPECT_NEAR (cents (pitchBetween (1.5, at::legato), noteHz (firstNote)), 0.0, 2.0);

        // Glide: FIXED, GLIDE TIME 75 at GLIDE DEPTH 100 gives rate P = 96, a step of
        // (128 - 96) / 4096 semitones of 3 ms each, about 26 semitones a second at any host rate.
        const double glidePerSecond = (128 - 96) * 0.00244140625 * 5333.333333333333 / 16.0;
        const double mid = at::legato + 0.075;
        const double expectedGlideNote = firstNote + glidePerSecond * (mid - at::legato);
        EXPECT_NEAR (cents (pitchBetween (mid - 0.025, mid + 0.025), noteHz (expectedGlideNote)), 0.0, 15.0);
        EXPECT_NEAR (cents (pitchBetween (at::legato + 0.5, at::bendUp), noteHz (secondNote)), 0.0, 2.0);

        // Bend: full up is 8191/8192 of BEND UP WIDTH, full down all of BEND DOWN WIDTH.
        EXPECT_NEAR (cents (pitchBetween (at::bendUp + 0.1, at::bendDown), noteHz (secondNote + bendRange * 8191.0 / 8192.0)), 0.0, 2.0);
        EXPECT_NEAR (cents (pitchBetween (at::bendDown + 0.1, at::bendCentre), noteHz (secondNote - bendRange)), 0.0, 2.0);
        EXPECT_NEAR (cents (pitchBetween (at::bendCentre + 0.1, at::vibratoStart), noteHz (secondNote)), 0.0, 2.0);

        // Vibrato swings the pitch around the note, and it returns once the controller rests.
        double lowest = 1.0e9, highest = -1.0e9;
        for (double t = at::vibratoStart + 0.2; t + 0.02 <= at::vibratoEnd; t += 0.02)
        {
            const double c = cents (pitchBetween (t, t + 0.02), noteHz (secondNote));
            lowest = std::min (lowest, c);
            highest = std::max (highest, c);
        }
        EXPECT_GT (highest - lowest, 10.0);
        EXPECT_LT (highest - lowest, 200.0);
        EXPECT_NEAR (cents (pitchBetween (at::vibratoEnd + 0.3, at::fadeStart), noteHz (secondNote)), 0.0, 2.0);

        // Breath back at 0 silences the voice; 20 ms of settled silence later it is skipped, and
        // every sample from then on is counted as skipped and is exactly zero.
        EXPECT_LT (levelBetween (at::fadeEnd + 0.05, at::noteOff), -90.0);

        size_t lastSound = x.size();
        while (lastSound > 0 && juce::exactlyEqual (x[lastSound - 1], 0.0f))
            --lastSound;
        ASSERT_GE (take.idleFrom, 0) << "the voice never went idle";
        const double silentBeforeIdle = (take.idleFrom - (double) lastSound) / rate;
        EXPECT_GE (silentBeforeIdle, 0.02 - 256.0 / rate);
        EXPECT_LT (silentBeforeIdle, 0.5);
        EXPECT_EQ (take.skippedAtEnd, take.renderedAfterIdle);
        for (size_t i = (size_t) take.idleFrom; i < x.size(); ++i)
            ASSERT_EQ (x[i], 0.0f) << "sample " << i;
    }
}
