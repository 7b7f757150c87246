#include <gtest/gtest.h>

#include "OrnNoiseRecording.h"
#include "ProcessorTestRig.h"

//==============================================================================
// The 16-sample event grid, seen through the output.

TEST (BlockProcessing, EventInsideABlockSplitsItAtTheGridStepItFallsIn)
{
    ProcessorTestRig rig;
    juce::MidiBuffer midi;
    ProcessorTestRig::addNoise (midi, 37, true);

    const auto out = rig.run (midi);

    // Samples 0-31 are rendered before the event, 32-63 after it.
    EXPECT_EQ (ProcessorTestRig::firstAudible (out), 32);
    EXPECT_TRUE (midi.isEmpty());
}

TEST (BlockProcessing, EventsInTheFirstGridStepAreAllHandledBeforeAnyRendering)
{
    ProcessorTestRig rig;
    juce::MidiBuffer midi;
    ProcessorTestRig::addNoise (midi, 5, true);
    ProcessorTestRig::addNoise (midi, 12, false);

    // Both fall on sample 0: the noise is switched on and off again before anything plays.
    EXPECT_TRUE (ProcessorTestRig::isSilent (rig.run (midi)));

    juce::MidiBuffer on;
    ProcessorTestRig::addNoise (on, 5, true);
    EXPECT_EQ (ProcessorTestRig::firstAudible (rig.run (on)), 0);
}

TEST (BlockProcessing, OutOfOrderEventsNeverRenderBackwards)
{
    // The second event (position 20) is handled at the first one's step (32): the block plays
    // exactly as if nothing had happened, sample for sample.
    ProcessorTestRig rig, reference;

    for (auto* r : { &rig, &reference })
    {
        juce::MidiBuffer start;
        ProcessorTestRig::addNoise (start, 0, true);
        r->run (start);
    }

    // MidiBuffer sorts what it is given; build the host's buffer in arrival order instead.
    juce::MidiBuffer sorted40, sorted20, midi;
    ProcessorTestRig::addNoise (sorted40, 40, false);
    ProcessorTestRig::addNoise (sorted20, 20, true);
    ProcessorTestRig::appendUnsorted (midi, sorted40);
    ProcessorTestRig::appendUnsorted (midi, sorted20);

    ASSERT_EQ (midi.getLastEventTime(), 20);

    const auto out = rig.run (midi);
    const auto expected = reference.run();

    EXPECT_TRUE (ProcessorTestRig::sameSamples (out, expected));
}

TEST (BlockProcessing, EventBeyondTheBlockIsHandledAfterTheWholeBlock)
{
    ProcessorTestRig rig;
    juce::MidiBuffer midi;
    ProcessorTestRig::addNoise (midi, 100, true);

    EXPECT_TRUE (ProcessorTestRig::isSilent (rig.run (midi)));
    EXPECT_EQ (ProcessorTestRig::firstAudible (rig.run()), 0);
}

TEST (BlockProcessing, BlockLengthsOffTheGridRenderEverySample)
{
    // 37 samples: spans [0,32) and [32,37); the output must hold noise to the very end.
    ProcessorTestRig rig;
    juce::MidiBuffer midi;
    ProcessorTestRig::addNoise (midi, 0, true);
    ProcessorTestRig::addNoise (midi, 33, true);

    const auto out = rig.run (midi, 37);
    EXPECT_EQ (ProcessorTestRig::firstAudible (out), 0);
    EXPECT_GT (std::abs (out.getSample (0, 36)), 1.0e-7f);
    EXPECT_GT (std::abs (out.getSample (1, 36)), 1.0e-7f);
}

//==============================================================================
// The queue from the other threads.

TEST (BlockProcessing, QueuedMessagesFollowHostEventsAtZeroAndPrecedeLaterOnes)
{
    {
        ProcessorTestRig rig;
        juce::MidiBuffer midi;
        ProcessorTestRig::addNoise (midi, 0, true);
        rig.queueNoise (false);

        // Host "on" at 0, then the queued "off": silence.
        EXPECT_TRUE (ProcessorTestRig::isSilent (rig.run (midi)));
    }
    {
        ProcessorTestRig rig;
        juce::MidiBuffer midi;
        ProcessorTestRig::addNoise (midi, 37, true);
        rig.queueNoise (false);

        // The queued "off" at 0 comes first, the host's "on" at 37 wins from sample 32.
        EXPECT_EQ (ProcessorTestRig::firstAudible (rig.run (midi)), 32);
    }
}

TEST (BlockProcessing, QueueIsEmptiedByOneBlock)
{
    ProcessorTestRig rig;
    rig.queueNoise (true);

    EXPECT_EQ (ProcessorTestRig::firstAudible (rig.run()), 0);

    // Nothing is replayed: once the host switches the noise off, it stays off (the output
    // filter's short tail aside).
    juce::MidiBuffer off;
    ProcessorTestRig::addNoise (off, 0, false);
    EXPECT_LT (ProcessorTestRig::level (rig.run (off)), 0.01f);
    EXPECT_LT (ProcessorTestRig::level (rig.run()), 1.0e-6f);
}

TEST (BlockProcessing, ABusyEngineGivesSilenceAndKeepsTheBlocksMidiInOrder)
{
    ProcessorTestRig rig;

    juce::MidiBuffer start;
    ProcessorTestRig::addNoise (start, 0, true);
    ASSERT_EQ (ProcessorTestRig::firstAudible (rig.run (start)), 0);

    {
        // A message-thread writer holds the edit guard for the whole block.
        const OrnEngine::EditLock::ScopedLockType guard (rig.processor.getEngine().getEditLock());
        juce::MidiBuffer midi;
        rig.queueNoise (true);
        ProcessorTestRig::addNoise (midi, 37, false);

        // The noise was playing: the busy block is silenced all the same.
        EXPECT_TRUE (ProcessorTestRig::isSilent (rig.run (midi)));
        EXPECT_TRUE (midi.isEmpty());
    }

    // The kept events (queued "on", host "off") are applied before this block's own "on" at 0,
    // so the noise plays; applied after it, the kept "off" would silence the block.
    juce::MidiBuffer next;
    ProcessorTestRig::addNoise (next, 0, true);
    const auto resumed = rig.run (next);
    EXPECT_EQ (ProcessorTestRig::firstAudible (resumed), 0);
    EXPECT_GT (ProcessorTestRig::level (resumed), 0.01f);

    // They are applied once only: a replayed "off" would silence the following block.
    EXPECT_GT (ProcessorTestRig::level (rig.run()), 0.01f);
}

//==============================================================================
// The remote-parameter message.

TEST (BlockProcessing, RemoteParameterMessagesAreCheckedClampedAndApplied)
{
    struct Case
    {
        const char* what;
        std::vector<juce::uint8> bytes;
        int parameter;
        bool applied;
        int value; // used when applied; INT_MIN means "the parameter's maximum"
    };

    constexpr int maximum = std::numeric_limits<int>::min();

    const Case cases[] = {
        { "global index 5, 128 clamped to the maximum", { 0xF0, 0x05, 0x10, 0x01, 0x7F, 0x05, 0x41, 0x00, 0x25, 0xF7 }, 5, true, maximum },
        { "bad check byte", { 0xF0, 0x05, 0x10, 0x01, 0x7F, 0x05, 0x41, 0x00, 0x26, 0xF7 }, 5, false, 0 },
        { "module 6 does not exist", { 0xF0, 0x05, 0x10, 0x01, 0x06, 0x05, 0x41, 0x00, 0x9E, 0xF7 }, 5, false, 0 },
        // Module 3 (delay) local 1 = global 114, value 8192 + 40: 64 * 128 + 40.
        { "module-local index", { 0xF0, 0x05, 0x10, 0x01, 0x03, 0x01, 0x40, 0x28, 0x7E, 0xF7 }, 114, true, 40 },
        { "local index past the module", { 0xF0, 0x05, 0x10, 0x01, 0x03, 0x04, 0x40, 0x28, 0x7B, 0xF7 }, 117, false, 0 },
        { "wrong header", { 0xF0, 0x05, 0x10, 0x02, 0x7F, 0x05, 0x41, 0x00, 0x24, 0xF7 }, 5, false, 0 },
        { "short message", { 0xF0, 0x05, 0x10, 0x01, 0x7F, 0x05, 0x41, 0x25, 0xF7 }, 5, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorTestRig rig;
        auto& engine = rig.processor.getEngine();

        // A known starting value that none of the messages carries.
        const int before = engine.getParameterMin (c.parameter);
        {
            const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
            engine.setParameter (c.parameter, before);
        }

        juce::MidiBuffer midi;
        midi.addEvent (c.bytes.data(), (int) c.bytes.size(), 0);
        rig.run (midi);

        const int expected = ! c.applied ? before : (c.value == maximum ? engine.getParameterMax (c.parameter) : c.value);
        EXPECT_EQ (engine.getParameter (c.parameter), expected);
        EXPECT_EQ ((int) (juce::int8) engine.getEditBuffer().bytes[c.parameter], expected);
    }
}

//==============================================================================
// Rates, buses and channels.

TEST (BlockProcessing, MainOutputIsActiveAndInputInactiveByDefault)
{
    ORNAudioProcessor p;
    ASSERT_NE (p.getBus (false, 0), nullptr);
    EXPECT_TRUE (p.getBus (false, 0)->isEnabledByDefault());
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    ASSERT_NE (p.getBus (true, 0), nullptr);
    EXPECT_FALSE (p.getBus (true, 0)->isEnabledByDefault());
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
}

TEST (BlockProcessing, UnsupportedRatesAreSilentAndSaySoInsteadOfPlayingOutOfTune)
{
    for (double rate : { 8000.0, 16000.0, 22049.0, 500000.0 })
    {
        SCOPED_TRACE (rate);
        ProcessorTestRig rig (rate);
        EXPECT_FALSE (rig.processor.isSampleRateSupported());

        juce::MidiBuffer midi;
        ProcessorTestRig::addNoise (midi, 0, true);
        EXPECT_TRUE (ProcessorTestRig::isSilent (rig.run (midi)));

        // The MIDI still took effect, so nothing is lost once the rate is right again.
        EXPECT_FLOAT_EQ (rig.processor.getEngine().getSystemSetting (ProcessorTestRig::noiseSetting), 100.0f);

        rig.processor.prepareToPlay (44100.0, 64);
        EXPECT_TRUE (rig.processor.isSampleRateSupported());
        EXPECT_EQ (ProcessorTestRig::firstAudible (rig.run()), 0);
    }

    for (double rate : { 22050.0, 44100.0, 384000.0 })
    {
        SCOPED_TRACE (rate);
        ProcessorTestRig rig (rate);
        EXPECT_TRUE (rig.processor.isSampleRateSupported());
    }
}

//==============================================================================
// The noise loop.

TEST (BlockProcessing, NoiseLoopIsBuiltOncePerRate)
{
    // A rebuilt loop starts again from its first sample; a kept one carries on.
    ProcessorTestRig rig (48000.0);
    auto& engine = rig.processor.getEngine();
    {
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        engine.setSystemSetting (ProcessorTestRig::noiseSetting, 100.0f);
    }
    EXPECT_EQ (engine.getNoiseLoopRate(), 48000.0);

    const auto first = rig.run();
    rig.processor.prepareToPlay (48000.0, 64);
    const auto second = rig.run();
    EXPECT_FALSE (ProcessorTestRig::sameSamples (first, second));

    rig.processor.prepareToPlay (96000.0, 64);
    EXPECT_EQ (engine.getNoiseLoopRate(), 96000.0);
    const auto afterRateChange = rig.run();

    ProcessorTestRig fresh (96000.0);
    {
        auto& e = fresh.processor.getEngine();
        const OrnEngine::EditLock::ScopedLockType guard (e.getEditLock());
        e.setSystemSetting (ProcessorTestRig::noiseSetting, 100.0f);
    }
    EXPECT_TRUE (ProcessorTestRig::sameSamples (afterRateChange, fresh.run()));
}

TEST (NoiseRecording, ResamplingKeepsPitchAndLength)
{
    // One second of a 1 kHz tone at 44100 Hz played at 48000 Hz must still be 1 kHz and one
    // second long, and its loop must join without a jump.
    constexpr int length = 44100;
    std::vector<float> tone ((size_t) length);
    for (int i = 0; i < length; ++i)
        tone[(size_t) i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 44100.0);

    for (double rate : { 48000.0, 22050.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        std::vector<float> left, right;
        OrnNoiseRecording::resample (tone.data(), tone.data(), length, 44100.0, rate, left, right);

        ASSERT_EQ (left.size(), (size_t) std::lround (rate));
        EXPECT_EQ (left, right);

        double maxError = 0.0;
        for (size_t i = 0; i < left.size(); ++i)
        {
            const double expected = std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) i / rate);
            maxError = std::max (maxError, std::abs (left[i] - expected));
        }

        // Linear interpolation of a 1 kHz tone at 44.1 kHz stays within 0.3 % of full scale.
        EXPECT_LT (maxError, 0.003);
    }

    std::vector<float> same, sameRight;
    OrnNoiseRecording::resample (tone.data(), tone.data(), length, 44100.0, 44100.0, same, sameRight);
    EXPECT_EQ (same, tone);

    // A loop shorter than one output sample still gives one sample.
    const float single[] = { 0.5f };
    OrnNoiseRecording::resample (single, single, 1, 44100.0, 22050.0, same, sameRight);
    EXPECT_EQ (same, std::vector<float> { 0.5f });
}
