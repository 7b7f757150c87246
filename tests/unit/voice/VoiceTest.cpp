/*
 * Plays a synth voice through a test rig and judges it by its rendered samples: pitch as a
 * measured frequency, level as RMS in dB, and idling, vibrato and bend by sample counts or exact
 * comparison. A sound test builds a fresh rig at some sample rate, sets parameters, sends note and
 * breath, renders, and measures a window that leaves out the onset. The rig's voice carries its
 * state from one render call to the next, so the order of events and renders is part of what is
 * tested. Parameter ranges, names and choices are checked on a bare voice without rendering.
 */
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "VoiceRig.h"

namespace
{
    /** Source 1 only, so that the measured pitch is one oscillator's. */
    void soloSourceOne (VoiceRig& rig) { rig.voice.setParameter (51, 0); }

    /** Breath alone opens the amplifiers: no envelope contribution, breath to VCA 100. */
    void breathControlsLevel (VoiceRig& rig)
    {
        // With both of these at 0 the level depends on breath, so breath 0 can be expected to
        // silence a note that is still held.
        rig.voice.setParameter (24, 0);
        rig.voice.setParameter (50, 0);
    }

    // Takes fractional notes, so fine tuning and bends can be stated in semitones: 69 gives 440
    // Hz, 81 gives 880 Hz, and 71.5 gives about 508.4 Hz.
    double noteHz (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

    // Stricter than its name: a sample beyond full scale fails too, so a pass means that the whole
    // buffer lies within -1 to 1.
    bool allFinite (const std::vector<float>& x)
    {
        for (float v : x)
            if (! std::isfinite (v) || std::abs (v) > 1.0f)
                return false;
        return true;
    }
}

TEST (VoicePitch, FundamentalFollowsTheNoteAtTuning440)
{
    // The expected note is a double because FREQ and FINE add up to parts of a semitone: 69 + 3 -
    // 0.5 = 71.5.
    struct Case { double rate; int note; int freq, fine; double expectedNote; };
    const Case cases[] = {
        { 44100.0, 69, 0, 0, 69.0 },
        { 48000.0, 69, 0, 0, 69.0 },
        { 44100.0, 60, 0, 0, 60.0 },
        { 48000.0, 81, 0, 0, 81.0 },
        { 44100.0, 69, 3, -50, 71.5 },   // OSC-1 FREQ 3 with FINE -50: 2.5 semitones up
    };

    for (auto& c : cases)
    {
        VoiceRig rig (c.rate);
        soloSourceOne (rig);
        rig.voice.setParameter (0, c.freq);
        rig.voice.setParameter (1, c.fine);
        rig.noteOn (c.note);
        rig.breath (127);
        const auto x = rig.render ((int) (c.rate * 0.7));

        // The first 0.2 s are left out so that the onset does not disturb the reading, which
        // leaves half a second to measure.
        const double f = measureFrequency (x, (size_t) (c.rate * 0.2), x.size(), c.rate);
        // Comparing in cents makes the tolerance equally strict at low and high notes; 2 cents at
        // 440 Hz are about 0.5 Hz.
        EXPECT_NEAR (cents (f, noteHz (c.expectedNote)), 0.0, 2.0) << c.rate << " Hz, note " << c.note << ": " << f;
        // Guards the pitch check: a frequency read from near silence would mean nothing.
        EXPECT_GT (rmsDb (x, (size_t) (c.rate * 0.2)), -40.0);
    }
}

TEST (VoicePitch, PitchBendMovesByTheProgramsBendWidths)
{
    // The bend is 14 bits wide with its centre at 8192. The top value 16383 is 8191 steps up, so
    // it stops just short of the full width, while 0 reaches the full width down. 4096 is halfway
    // down: half of 24 gives -12 semitones.
    struct Case { int bend14; int upWidth, downWidth; double semitones; };
    const Case cases[] = {
        { 16383, 2, 2, 2.0 * 8191.0 / 8192.0 },   // just under +1
        { 0, 2, 2, -2.0 },
        { 0, 2, 12, -12.0 },
        { 16383, 7, 2, 7.0 * 8191.0 / 8192.0 },
        { 4096, 2, 24, -12.0 },
    };

    for (double rate : { 44100.0, 48000.0 })
        for (auto& c : cases)
        {
            VoiceRig rig (rate);
            soloSourceOne (rig);
            rig.voice.setParameter (77, c.upWidth);
            rig.voice.setParameter (61, c.downWidth);
            rig.noteOn (69);
            rig.breath (127);
            // The note already sounds when the bend arrives, so this tests moving a playing note
            // and not only starting a bent one. The block itself is not measured.
            rig.render ((int) (rate * 0.1));
            rig.bend (c.bend14);
            const auto x = rig.render ((int) (rate * 0.5));

            const double f = measureFrequency (x, (size_t) (rate * 0.1), x.size(), rate);
            EXPECT_NEAR (cents (f, noteHz (69.0 + c.semitones)), 0.0, 2.0) << rate << " bend " << c.bend14;
        }
}

TEST (VoicePitch, GlideMovesFromTheHeldNoteToTheNewOne)
{
    // FIXED glide at GLIDE TIME 100 and GLIDE DEPTH 50 moves (128 - 64) / 4096 semitones per 3 ms
    // step: twelve semitones take about a quarter of a second. OFF, or a time of 0, jumps at once.
    struct Case { int mode, time; bool glides; };
    const Case cases[] = { { 2, 100, true }, { 1, 100, true }, { 0, 100, false }, { 2, 0, false } };

    for (auto& c : cases)
    {
        const double rate = 44100.0;
        VoiceRig rig (rate);
        soloSourceOne (rig);
        rig.voice.setParameter (78, c.mode);
        rig.voice.setParameter (79, c.time);
        rig.midi (0xb0, 5, 127);   // glide controller fully up for VARI
        rig.noteOn (60);
        rig.breath (127);
        // Lets the first note settle on its own pitch, so that a glide has a defined place to
        // start from.
        rig.render ((int) (rate * 0.3));

        rig.noteOn (72);   // legato: 60 is still held
        const auto x = rig.render ((int) (rate * 0.8));

        // Two windows after the new note: 60 to 100 ms, where a glide must still be under way and
        // a jump already finished, and from 0.5 s on, where both must have arrived.
        const double early = measureFrequency (x, (size_t) (rate * 0.06), (size_t) (rate * 0.10), rate);
        const double late = measureFrequency (x, (size_t) (rate * 0.5), x.size(), rate);

        if (c.glides)
        {
            // The inverse of noteHz. The bounds 61 and 71 keep a semitone away from both ends, so
            // neither a voice stuck on 60 nor one that jumped to 72 passes as gliding.
            const double earlyNote = 69.0 + 12.0 * std::log2 (early / 440.0);
            EXPECT_GT (earlyNote, 61.0) << c.mode;
            EXPECT_LT (earlyNote, 71.0) << c.mode;
        }
        else
            EXPECT_NEAR (cents (early, noteHz (72.0)), 0.0, 2.0) << c.mode << "/" << c.time;

        EXPECT_NEAR (cents (late, noteHz (72.0)), 0.0, 2.0) << c.mode;
    }
}

TEST (VoiceBreath, LevelFollowsTheBreath)
{
    // The limits are wide and overlap, so they catch gross errors; the comparison with the
    // previous level is what proves that the cases rise in order.
    struct Case { int breath; double minDb, maxDb; };
    const Case cases[] = {
        { 0, -400.0, -120.0 },   // silence
        { 20, -100.0, -15.0 },
        { 64, -50.0, -5.0 },
        { 127, -40.0, 0.0 },
    };

    for (double rate : { 44100.0, 48000.0 })
    {
        // Lies below the lowest accepted level of -400 dB, so the first case passes the
        // comparison. It starts again for each rate, because levels are compared within one rate.
        double previous = -1000.0;
        for (auto& c : cases)
        {
            VoiceRig rig (rate);
            breathControlsLevel (rig);
            rig.noteOn (62);
            rig.breath (c.breath);
            const auto x = rig.render ((int) (rate * 0.6));
            const double level = rmsDb (x, (size_t) (rate * 0.3));

            EXPECT_GE (level, c.minDb) << rate << " breath " << c.breath;
            EXPECT_LE (level, c.maxDb) << rate << " breath " << c.breath;
            EXPECT_GT (level, previous) << "more breath gives more level";
            previous = level;
        }
    }
}

TEST (VoiceBreath, BreathRampSwellsAndFadesToSilence)
{
    const double rate = 48000.0;
    VoiceRig rig (rate);
    breathControlsLevel (rig);
    rig.noteOn (65);

    std::vector<double> levels;
    // Plays 50 ms at one breath value on the shared rig, so the steps form one continuous ramp.
    // Only the second half is measured, 1200 of 2400 samples, to give the voice time to move
    // towards the new value.
    auto blowFor = [&] (int breath)
    {
        rig.breath (breath);
        const auto x = rig.render ((int) (rate * 0.05));
        levels.push_back (rmsDb (x, x.size() / 2));
    };

    // Steps of 16 from 0 end at 112 and steps of 16 down from 127 end at 15, so both ends of the
    // ramp are blown separately.
    for (int b = 0; b <= 127; b += 16)
        blowFor (b);
    blowFor (127);
    for (int b = 127; b >= 0; b -= 16)
        blowFor (b);
    blowFor (0);
    const auto tail = rig.render ((int) (rate * 0.3));

    // The turning point is taken from the measured levels and not from the step number, since a
    // smoothed level may peak later than the breath does. The 0.5 dB allowance keeps small ripples
    // from counting as a change of direction.
    const size_t peak = (size_t) (std::max_element (levels.begin(), levels.end()) - levels.begin());
    EXPECT_GT (levels[peak], -30.0);
    for (size_t i = 1; i <= peak; ++i)
        EXPECT_GE (levels[i], levels[i - 1] - 0.5) << "rising " << i;
    for (size_t i = peak + 1; i < levels.size(); ++i)
        EXPECT_LE (levels[i], levels[i - 1] + 0.5) << "falling " << i;
    EXPECT_LT (rmsDb (tail, tail.size() / 2), -120.0) << "breath 0 with the note held is silent";
}

TEST (VoiceBreath, FourteenBitBreathAndChannelPressure)
{
    VoiceRig pressure (44100.0);
    breathControlsLevel (pressure);
    pressure.voice.setBreathController (96);   // channel pressure is the breath
    pressure.noteOn (62);
    pressure.breath (127);                     // controller 2 is now no breath
    EXPECT_LT (rmsDb (pressure.render (22050), 11025), -120.0);
    // The same note is still held, so the sound that follows can only come from channel pressure
    // having taken over as breath.
    pressure.midi (0xd0, 100);
    EXPECT_GT (rmsDb (pressure.render (22050), 11025), -50.0);
    EXPECT_NEAR (pressure.voice.getBreathLevel(), 100.0f / 127.0f, 1.0e-6f);

    VoiceRig fine (44100.0);
    fine.midi (0xb0, 2, 64);
    EXPECT_NEAR (fine.voice.getBreathLevel(), 64.0f / 127.0f, 1.0e-6f);
    // Controller 34 carries the low seven bits of controller 2. Before it is seen, 64 is read as
    // 64 / 127 = 0.504; afterwards both parts count, (64 x 128 + 127) / 16383 = 0.508. The low
    // part is sent first, so it must be kept until the high part arrives.
    fine.midi (0xb0, 34, 127);
    fine.midi (0xb0, 2, 64);
    EXPECT_NEAR (fine.voice.getBreathLevel(), (64.0f * 128.0f + 127.0f) / 16383.0f, 1.0e-6f);
}

TEST (VoiceIdle, SilentVoiceIsSkippedTwentyMillisecondsAfterItSettles)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        // 20 ms in samples: 882 at 44100 Hz and 960 at 48000 Hz.
        const int threshold = (int) (rate * 0.02);
        VoiceRig rig (rate);
        breathControlsLevel (rig);

        const auto quiet = rig.render ((int) rate);
        EXPECT_GT (rig.skippedTotal, 0) << rate << ": a voice that never played goes idle";
        EXPECT_TRUE (std::all_of (quiet.begin(), quiet.end(), [] (float v) { return juce::exactlyEqual (v, 0.0f); }));

        // Taken after the idle second, so that an unchanged total proves that no sample of the new
        // note was skipped.
        const long long skippedBefore = rig.skippedTotal;
        rig.noteOn (64);
        rig.breath (127);
        const auto x = rig.render ((int) (rate * 0.3));
        EXPECT_EQ (rig.skippedTotal, skippedBefore) << "a note wakes it in the next block";
        EXPECT_GT (rmsDb (x, x.size() / 2), -40.0);

        rig.breath (0);
        rig.noteOff (64);
        const long long releaseStart = rig.rendered;
        // Clears the position noted during the first idle stretch; the rig must now record where
        // skipping begins after this release.
        rig.firstSkipped = -1;
        const auto release = rig.render ((int) (rate * 3.0));

        // Finds the last sample that is not exactly zero, as a position in the rig's total count,
        // so that it can be set against firstSkipped. If the release holds no sound at all, it
        // stays at the start of the release.
        long long lastSound = releaseStart;
        for (size_t i = 0; i < release.size(); ++i)
            if (! juce::exactlyEqual (release[i], 0.0f))
                lastSound = releaseStart + (long long) i;

        ASSERT_GE (rig.firstSkipped, 0) << rate << ": the released voice never went idle";
        EXPECT_GE (rig.firstSkipped - lastSound, threshold) << rate << ": never before 20 ms of silence";
        EXPECT_LT (rig.firstSkipped - releaseStart, (long long) (rate * 2.5)) << rate << ": once the smoothed breath has settled";
        // Equality means two things: once idle, the voice skips everything up to the end, and the
        // samples skipped in the first idle second are not in this count.
        EXPECT_EQ (rig.voice.getSkippedSampleCount(), rig.rendered - rig.firstSkipped) << "skipped samples are counted";
        EXPECT_TRUE (rig.voice.isIdle());
    }
}

TEST (VoiceSafety, OutputStaysFiniteAtEveryRateAndOversampling)
{
    for (double rate : { 22050.0, 32000.0, 44100.0, 96000.0, 192000.0, 384000.0 })
        for (int type : { 0, 1, 2 })
        {
            VoiceRig rig (rate, type);
            // The harshest corners: full resonance, oscillator FM, sync, wave envelope FM, noise.
            for (int i : { 11, 37, 12, 38, 6, 10, 36 })
                rig.voice.setParameter (i, 100);
            rig.voice.setParameter (5, 1);
            rig.voice.setParameter (8, 1);
            rig.voice.setParameter (7, 0);
            rig.voice.setParameter (2, 2);

            // Goes from the highest note to the lowest while the first is still held, with the
            // bend at its lowest value, so the extremes also meet in the transition.
            rig.noteOn (127);
            rig.breath (127);
            auto x = rig.render ((int) (rate * 0.05));
            rig.noteOn (0);
            rig.bend (0);
            const auto y = rig.render ((int) (rate * 0.05));
            x.insert (x.end(), y.begin(), y.end());

            EXPECT_EQ (rig.voice.getOversamplingFactor(), type == 1 ? 16 : type == 2 ? 64 : 4);
            EXPECT_TRUE (allFinite (x)) << rate << " Hz, oversampling type " << type;
            // Silence would pass the finite check, so the sound must also be audible.
            EXPECT_GT (rmsDb (x), -60.0) << rate << " " << type;
        }
}

TEST (VoiceSafety, NonFiniteAudioInputDoesNotPoisonTheVoice)
{
    VoiceRig rig (44100.0);
    rig.voice.setParameter (7, -100);
    rig.voice.setParameter (8, 0);
    rig.noteOn (60);
    rig.breath (127);
    const float bad[] = { std::nanf (""), INFINITY, -INFINITY };
    // Every seventh input sample is bad, in turn NaN, plus and minus infinity (samples 0, 7, 14,
    // then NaN again at 21), with ordinary samples between them.
    EXPECT_TRUE (allFinite (rig.render (4410, [&] (int i) { return i % 7 == 0 ? bad[(i / 7) % 3] : 0.1f; })));
    // The same voice goes on with a clean sine of about 351 Hz. A NaN kept in any feedback state
    // would still spoil this output.
    const auto y = rig.render (4410, [] (int i) { return (float) (0.1 * std::sin (i * 0.05)); });
    EXPECT_TRUE (allFinite (y));
    EXPECT_GT (rmsDb (y), -60.0) << "the input still plays afterwards";
}

TEST (VoiceParameters, EveryValueIsClampedIntoItsRange)
{
    struct Case { int index, value, stored; };
    const Case cases[] = {
        { 0, 30, 24 }, { 0, -20, -12 }, { 9, -128, -96 }, { 9, 127, 12 }, { 8, 127, 2 },
        { 8, -1, 0 }, { 63, 99, 3 }, { 83, -128, 0 }, { 2, 100, 3 }, { 61, 127, 24 },
        { 65, 16, 15 }, { 108, 127, 100 }, { 7, -101, -100 }, { 32, -2, -2 },
    };

    OrnCore voice;
    for (auto& c : cases)
    {
        voice.setParameter (c.index, c.value);
        EXPECT_EQ (voice.getParameter (c.index), c.stored) << c.index << " = " << c.value;
    }
}

TEST (VoiceParameters, AnyProgramBytesPlaySafely)
{
    // Program bytes from files, host state or the remote can hold anything from -128 to 127.
    for (int pass = 0; pass < 4; ++pass)
    {
        // The four passes give 44100 Hz with type 0, 22050 with 1, 44100 with 2 and 22050 with 0.
        VoiceRig rig (pass % 2 == 0 ? 44100.0 : 22050.0, pass % 3);
        uint32_t seed = 12345u + (uint32_t) pass;
        for (int i = 0; i < OrnCore::numParameters; ++i)
        {
            // A fixed seed repeats the same bytes on every run, so a failure can be reproduced.
            // The top byte is used because the low bits of such a generator repeat after short
            // periods; the signed cast spreads it over -128 to 127.
            seed = seed * 1664525u + 1013904223u;
            rig.voice.setParameter (i, (int) (int8_t) (seed >> 24));
            ASSERT_GE (rig.voice.getParameter (i), rig.voice.getParameterMin (i)) << i;
            ASSERT_LE (rig.voice.getParameter (i), rig.voice.getParameterMax (i)) << i;
        }

        rig.noteOn (70);
        rig.breath (127);
        EXPECT_TRUE (allFinite (rig.render (8820))) << pass;
    }
}

TEST (VoiceParameters, NamesRangesAndChoices)
{
    OrnCore voice;
    EXPECT_EQ (voice.getNumParameters(), 109);
    EXPECT_STREQ (voice.getParameterName (0), "OSC-1 FREQ  ");
    EXPECT_STREQ (voice.getParameterName (9), "EXT GAIN    ");
    EXPECT_STREQ (voice.getParameterName (108), "Reserved 31");
    EXPECT_EQ (voice.getParameterDefault (32), -2);
    EXPECT_EQ (voice.getParameterMin (9), -96);

    struct Case { int index, count; const char* first; const char* last; };
    const Case cases[] = {
        { 2, 4, "SAW", "S+T" }, { 5, 2, "OFF", "ON" }, { 64, 2, "OFF", "ON" }, { 62, 2, "SINGLE", "MULTI" },
        { 8, 3, "INPUT", "SOUNDFONT" }, { 78, 3, "OFF", "FIXED" }, { 83, 4, "GLOBAL", "ZEL" }, { 63, 0, nullptr, nullptr },
    };

    for (auto& c : cases)
    {
        // Starts at a value that no parameter can have, so the voice must write the count even
        // when it returns no labels.
        int count = -1;
        const char* const* labels = voice.getParameterChoices (c.index, &count);
        EXPECT_EQ (count, c.count) << c.index;
        if (c.count > 0)
        {
            ASSERT_NE (labels, nullptr);
            EXPECT_STREQ (labels[0], c.first);
            EXPECT_STREQ (labels[c.count - 1], c.last);
        }
        else
            EXPECT_EQ (labels, nullptr);
    }
}

TEST (VoiceMeters, LiveValuesFollowTheControllers)
{
    VoiceRig rig (44100.0);
    rig.midi (0xb0, 5, 127);      // glide controller
    // Low byte first: 127 + 127 x 128 = 16383, which is 8191 / 8192 of full bend. That is why the
    // check below allows 2.0e-4.
    rig.midi (0xe0, 0x7f, 0x7f);  // bend fully up
    rig.midi (0xb0, 1, 127);      // vibrato controller

    EXPECT_FLOAT_EQ (rig.voice.getGlideLevel(), 1.0f);
    EXPECT_NEAR (rig.voice.getPitchBend(), 1.0f, 2.0e-4f);

    // The smoothed vibrato swings after the controller jump and is shown once it has played.
    rig.render (441);
    EXPECT_GT (std::abs (rig.voice.getVibratoValue()), 1.0e-3f);

    // 0x40 as the high byte is 64 x 128 = 8192, the exact centre, so the bend must read exactly
    // zero.
    rig.midi (0xe0, 0x00, 0x40);
    EXPECT_FLOAT_EQ (rig.voice.getPitchBend(), 0.0f);
}

TEST (VoiceVibrato, DepthBendShareAndVcoAmountApplyInAnyOrder)
{
    // Each of the three settings comes last in one of the orders, so a setting whose change
    // the voice misses shows as a difference between them.
    auto play = [] (const std::vector<int>& order)
    {
        VoiceRig rig (44100.0);
        for (int setting : order)
        {
            if (setting == 0)
                rig.voice.setVibratoDepth (0.5f);
            else if (setting == 1)
                rig.voice.setBendToVibrato (0.5f);
            else
                rig.voice.setParameter (57, 60); // VIB VCO
        }
        rig.noteOn (60);
        rig.breath (100);
        rig.midi (0xb0, 1, 110);
        rig.render (2205);
        // Bend and vibrato controller change while the note sounds, so the compared samples
        // contain the voice's response to both and not just a steady state.
        rig.bend (12000);
        rig.midi (0xb0, 1, 20);
        return rig.render (4410);
    };

    const auto reference = play ({ 0, 1, 2 });
    EXPECT_EQ (reference, play ({ 1, 2, 0 }));
    EXPECT_EQ (reference, play ({ 2, 0, 1 }));
    // Leaving out any one setting must change the samples. Without this, the equalities above
    // would also hold for a setting that does nothing.
    EXPECT_NE (reference, play ({ 0, 1 }));
    EXPECT_NE (reference, play ({ 1, 2 }));
    EXPECT_NE (reference, play ({ 2, 0 }));
}

TEST (VoicePitch, BendWidthsApplyToABendAlreadyHeld)
{
    // Both bends are partial: 12000 is 3808 / 8192 of 7 semitones, about 3.25 up, and 3000 is 5192
    // / 8192 of 12, about 7.6 down.
    struct Case { int parameter, width, bend14; };
    const Case cases[] = { { 77, 7, 12000 }, { 61, 12, 3000 } }; // BEND UP WIDTH, BEND DOWN WIDTH

    for (const auto& c : cases)
    {
        auto play = [&c] (bool widthFirst)
        {
            VoiceRig rig (44100.0);
            rig.noteOn (60);
            rig.breath (100);
            rig.render (441);
            // Nothing is rendered between width and bend, so the two runs differ in order alone
            // and must match sample for sample. A voice that applied the width only when a bend
            // message arrives would fail the second order.
            if (widthFirst)
                rig.voice.setParameter (c.parameter, c.width);
            rig.bend (c.bend14);
            if (! widthFirst)
                rig.voice.setParameter (c.parameter, c.width);
            return rig.render (4410);
        };

        EXPECT_EQ (play (true), play (false)) << c.parameter;
    }
}
