/*
 * Plays sound font samples through the player and compares measured pitch, level and block state
 * with values worked out in the tests. Font bytes are built in memory, written to a file, loaded
 * as a shared model and published to a SoundFontPlayerState; a note then fills a voice block and
 * each render call returns one sample. Some tests call the state directly, others go through a
 * voice that holds a pointer to it. A model has to be published before the note that should play
 * it. The handover tests follow who holds the last reference to a model, first step by step on one
 * thread, then with a second thread rendering.
 */
#include "LibraryTestSupport.h"

#include "OrnCore.h"
#include "SoundFontPlayerState.h"
#include "voice/VoiceRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace sflib;

namespace
{
// The random prefix gives each call its own file, so loops that write "sine.sf2" several times do
// not overwrite a font loaded earlier.
juce::File writeFont (const juce::String& name, const orktest::Bytes& bytes)
{
    return orktest::writeTestFile (juce::Uuid().toString() + "-" + name, bytes);
}

/** A voice that hears only its external source, opened by breath alone. */
struct SoundFontVoice
{
    explicit SoundFontVoice (double rate) : rig (rate)
    {
        state.setSampleRate ((float) rate);
        rig.voice.attachSoundFontPlayer (&state);
        rig.voice.setParameter (8, 2);      // EXT SRC SOUNDFONT
        rig.voice.setParameter (7, -100);   // all external, no oscillator 1
        rig.voice.setParameter (51, 0);     // source 2 silent
        rig.voice.setParameter (24, 0);
        rig.voice.setParameter (50, 0);
    }

    // The voice holds a plain pointer to state, so it is detached before the members are
    // destroyed.
    ~SoundFontVoice() { rig.voice.attachSoundFontPlayer (nullptr); }

    // Declared before rig, so it is built first and destroyed last; the voice inside rig does not
    // outlive the player it was given.
    SoundFontPlayerState state;
    VoiceRig rig;
};

// One period of the recorded sine gives its own frequency, which is then shifted by 100 cents per
// key from key 69, by the correction and by the tuning. For 22050 Hz, period 50, correction 12 and
// note 57: 441 Hz moved by -1188 cents is about 222.0 Hz.
double sineFrequencyAt (double sampleRate, int period, int pitchCorrection, int note, double tuning)
{
    return sampleRate / period * std::pow (2.0, ((note - 69) * 100.0 + pitchCorrection) / 1200.0) * tuning / 440.0;
}
} // namespace

TEST (SoundFontPlayer, SineSamplePlaysAtTheNotesPitchThroughTheVoice)
{
    struct Case { double hostRate; uint32_t sampleRate; int period, correction, note; float tuning; };
    // Host and sample rates differ in most rows, so a missing resampling step would show as a
    // wrong pitch; the first row is the plain case, one frame per output sample.
    const Case cases[] = {
        { 44100.0, 44100, 100, 0, 69, 440.0f },
        { 48000.0, 44100, 100, -7, 69, 440.0f },
        { 44100.0, 22050, 50, 12, 57, 440.0f },
        { 48000.0, 32000, 64, 0, 81, 442.0f },
        { 96000.0, 44100, 90, 25, 64, 438.0f },
    };

    for (const auto& c : cases)
    {
        const auto file = writeFont ("sine.sf2", buildSineSoundFont (c.sampleRate, c.period, c.correction));
        const auto model = loadModel (file);
        ASSERT_NE (model, nullptr);

        SoundFontVoice v (c.hostRate);
        v.rig.voice.setTuning (c.tuning);
        // The note looks for its zones in the published model, so this has to come before noteOn.
        v.state.publish (model, 0);
        v.rig.noteOn (c.note);
        v.rig.breath (127);
        const auto x = v.rig.render ((int) (c.hostRate * 0.8));

        const double expected = sineFrequencyAt (c.sampleRate, c.period, c.correction, c.note, c.tuning);
        // The first quarter second is left out, so the onset does not blur the peak. The window of
        // 10 % either way is wider than a semitone, so a note one key off is still found and fails
        // by about 100 cents.
        const double f = fftPeakFrequency (x, (size_t) (c.hostRate * 0.25), x.size(), c.hostRate, expected * 0.9, expected * 1.1);
        EXPECT_NEAR (centsBetween (f, expected), 0.0, 2.0) << c.hostRate << " Hz host, note " << c.note << ": " << f << " Hz";
        // The peak search returns some frequency even for near silence, so the level is checked as
        // well.
        EXPECT_GT (rmsDb (x, (size_t) (c.hostRate * 0.25)), -40.0);
        v.state.publish ({}, 0);
    }
}

TEST (SoundFontPlayer, RealPresetSoundsAtTheRightPitchThroughTheVoice)
{
    const auto model = loadModel (juce::File (timidityFont));
    ASSERT_NE (model, nullptr);

    // GM program 73, the flute: a clear fundamental.
    int preset = -1;
    // The player is addressed by index into getPresets(), not by program number. There is no
    // break: if several presets match, the last one is used.
    for (size_t i = 0; i < model->getPresets().size(); ++i)
        if (model->getPresets()[i].bank == 0 && model->getPresets()[i].program == 73)
            preset = (int) i;
    ASSERT_GE (preset, 0);

    std::string message;
    ASSERT_TRUE (model->loadPresetSamples (preset, message)) << message;

    for (const int note : { 69, 76 })
    {
        // findZones writes the indices of the matching zones here and returns how many there are.
        // The expected pitch below is worked out from the first match alone.
        int zones[ork::SoundFont::maxZoneMatches];
        ASSERT_GT (model->findZones (preset, (float) note, zones), 0);
        const auto& zone = model->getPresets()[(size_t) preset].zones[(size_t) zones[0]];
        const auto& sample = *model->getSample (zone.sampleIndex);

        // What the sample itself sounds like in its loop, which is what a held note plays:
        // the loop repeated, measured at the sample's own rate.
        ASSERT_EQ (zone.sampleModes & 1, 1);
        // An empty loop would add nothing to raw, and the while below would not end.
        ASSERT_LT (sample.loopStart, sample.loopEnd);
        std::vector<float> raw;
        // Whole loops are appended until there are at least two seconds, so every join is the jump
        // from loop end to loop start that a held note makes.
        while (raw.size() < (size_t) sample.sampleRate * 2)
            raw.insert (raw.end(), sample.data + sample.loopStart, sample.data + sample.loopEnd);
        // The correction is what has to be added to bring the recording in tune, so the recording
        // itself lies that much the other way: root key 69 with +10 cents was recorded near 437.5
        // Hz. This value just centres the search window.
        const double nominal = 440.0 * std::pow (2.0, (zone.rootKey - 69) / 12.0 - zone.pitchCorrection / 1200.0);
        const double recorded = fftPeakFrequency (raw, 0, raw.size(), sample.sampleRate, nominal * 0.94, nominal * 1.06);
        // scaleTuning is in cents per key and the correction and fine tune are in cents, so they
        // are summed before dividing by 100; coarseTune is already in semitones. Four keys above
        // the root at 100 cents per key give 4.0.
        const double semitones = ((note - zone.rootKey) * zone.scaleTuning + zone.pitchCorrection + zone.fineTune) / 100.0 + zone.coarseTune;
        const double expected = recorded * std::pow (2.0, semitones / 12.0);

        SoundFontVoice v (48000.0);
        v.state.publish (model, preset);
        v.rig.noteOn (note);
        v.rig.breath (127);
        const auto x = v.rig.render (48000 * 3);

        // From 1 s on the note plays its loop alone.
        const double f = fftPeakFrequency (x, 48000, x.size(), 48000.0, expected * 0.94, expected * 1.06);
        EXPECT_NEAR (centsBetween (f, expected), 0.0, 2.0) << "note " << note << ": " << f << " Hz, expected " << expected
            << " len " << sample.length << " loop " << sample.loopStart << ".." << sample.loopEnd << " rate " << sample.sampleRate << " root " << zone.rootKey << " pc " << zone.pitchCorrection << " fine " << zone.fineTune << " coarse " << zone.coarseTune << " modes " << zone.sampleModes << " recorded " << recorded;
        // The expected value above comes from the same zone fields the player uses, so a field
        // misread by the loader would shift both alike. This compares with the equal-tempered note
        // itself, with room for a flute that is not tuned exactly.
        EXPECT_NEAR (centsBetween (f, 440.0 * std::pow (2.0, (note - 69) / 12.0)), 0.0, 30.0) << "a GM flute is tuned to A440";
        EXPECT_GT (rmsDb (x, 48000), -50.0);
        v.state.publish ({}, 0);
    }
}

TEST (SoundFontPlayer, NotesFillBlocksAndCrossFade)
{
    // Generator 43 is the key range: keys 60 to 72 sound, and note 100 below finds no zone.
    const auto file = writeFont ("ranged.sf2", buildSineSoundFont (44100, 100, 0, { orktest::range (43, 60, 72) }));
    const auto model = loadModel (file);
    ASSERT_NE (model, nullptr);

    SoundFontPlayerState state;
    state.setSampleRate (48000.0f);
    state.setStartTimes (0.0f, 0.0f, 50.0f);
    state.publish (model, 0);

    state.noteOn (64.0f, false);
    ASSERT_EQ (state.getVoiceBlock (0).active, 1);
    // With nothing sounding before it, the first note starts at full level and has no fade in.
    EXPECT_EQ (state.getVoiceBlock (0).fadeLevel, 1.0f);

    // A note that no zone plays changes nothing: no fade starts.
    state.noteOn (100.0f, true);
    EXPECT_EQ (state.getCurrentVoiceIndex(), 0);
    EXPECT_EQ (state.getVoiceBlock (0).fadeIncrement, 0.0f);
    EXPECT_EQ (state.getVoiceBlock (1).active, 0);

    // Legato with LEGATO XFADE 50 at 48 kHz: 2400 samples, equal power on the way.
    state.noteOn (66.0f, true);
    EXPECT_EQ (state.getCurrentVoiceIndex(), 1);
    EXPECT_FLOAT_EQ (state.getVoiceBlock (0).fadeIncrement, -1.0f / 2400.0f);
    EXPECT_FLOAT_EQ (state.getVoiceBlock (1).fadeIncrement, 1.0f / 2400.0f);
    EXPECT_EQ (state.getVoiceBlock (1).fadeLevel, 0.0f);

    for (int i = 0; i < 1200; ++i)
        state.render();

    // fadeLevel moves in a straight line and the gain is the sine of that part of a quarter turn.
    // Halfway both levels are near 0.5, so both gains are near 0.707 and their squares add up to
    // 1; straight-line gains would give 0.5.
    const float a = std::sin (state.getVoiceBlock (0).fadeLevel * juce::MathConstants<float>::halfPi);
    const float b = std::sin (state.getVoiceBlock (1).fadeLevel * juce::MathConstants<float>::halfPi);
    EXPECT_NEAR (a * a + b * b, 1.0f, 0.01f);

    // One sample more than the remaining 1200, so rounding in the summed increments cannot leave
    // the fade just short of its end.
    for (int i = 0; i < 1201; ++i)
        state.render();

    EXPECT_EQ (state.getVoiceBlock (0).active, 0);
    EXPECT_EQ (state.getVoiceBlock (1).fadeLevel, 1.0f);

    // A first (non-legato) note switches over 1 ms.
    state.noteOn (68.0f, false);
    // 1 ms at 48 kHz is 48 samples. Block 0 ended its fade above and is inactive, so the new note
    // takes it again.
    EXPECT_FLOAT_EQ (state.getVoiceBlock (1).fadeIncrement, -1.0f / 48.0f);
    EXPECT_EQ (state.getCurrentVoiceIndex(), 0);

    // Only the newest block follows the voice's pitch.
    state.followPitch (70.5f);
    EXPECT_EQ (state.getVoiceBlock (0).currentPitch, 70.5f);
    EXPECT_EQ (state.getVoiceBlock (1).currentPitch, 66.0f);
}

TEST (SoundFontPlayer, FixedKeyOneShotAndLoopStart)
{
    // Fixed key 60 with root key 60: the sample's own pitch whatever the note, still tuned.
    {
        // Generator 58 overrides the root key and 46 fixes the key that is played. If the fixed
        // key were ignored, note 83 would sound 23 semitones higher, far outside the 400 to 480 Hz
        // window.
        const auto file = writeFont ("fixed.sf2", buildSineSoundFont (44100, 100, 0, { { 58, 60 }, { 46, 60 } }));
        const auto model = loadModel (file);
        ASSERT_NE (model, nullptr);

        SoundFontPlayerState state;
        // The factor is 1/440, so the ratio is 442/440 and the expected pitch is 441 * 442 / 440,
        // about 443.0 Hz. No sample rate is set, so the measurement at 44100 Hz relies on that
        // being the default.
        state.setPitchRatio (442.0f * 0.0022727272f);
        state.publish (model, 0);
        state.noteOn (83.0f, false);
        std::vector<float> x (44100);
        for (auto& s : x)
            s = state.render();

        EXPECT_NEAR (centsBetween (fftPeakFrequency (x, 0, x.size(), 44100.0, 400.0, 480.0), 441.0 * 442.0 / 440.0), 0.0, 1.0);
    }

    // A one-shot sample stops after its last frame.
    {
        const auto model = [&]
        {
            // The same tone without its loop flag.
            std::vector<int16_t> data (4000 + 46);
            // Only the first 4000 frames are filled. The 46 after them stay zero, the gap SF2
            // wants behind each sample.
            for (size_t i = 0; i < 4000; ++i)
                data[i] = (int16_t) (8000.0 * std::sin (2.0 * juce::MathConstants<double>::pi * (double) i / 100.0));
            const orktest::TestSample sample { "Once", 0, 4000, 0, 4000, 44100, 69, 0, 1 };
            // Generator 41 links the preset's zone to instrument 0, and 53 links the instrument's
            // zone to sample 0. No sampleModes generator is given, so the loop points in the
            // sample are not used.
            return loadModel (writeFont ("oneshot.sf2", orktest::buildSoundFont2 ({ { "Once", 0, 0, { { { 41, 0 } } } } },
                                                                                    { { "Once", { { { 53, 0 } } } } }, { sample }, data)));
        }();
        ASSERT_NE (model, nullptr);

        SoundFontPlayerState state;
        state.publish (model, 0);
        state.noteOn (69.0f, false);
        double early = 0.0, late = 0.0;
        for (int i = 0; i < 8000; ++i)
        {
            // Rate and note match the recording, so output sample i is about frame i. The last ten
            // frames of the sine count as late, but at unit gain they add up to only about 0.81,
            // which leaves little room under the limit of 1.0 for sound after the end.
            const float s = state.render();
            (i < 3990 ? early : late) += std::abs (s);
        }
        EXPECT_GT (early, 100.0);
        EXPECT_LT (late, 1.0);
        EXPECT_EQ (state.getVoiceBlock (0).active, 0);
    }

    // A looping sample whose start time lies beyond its end starts inside the loop.
    {
        const auto model = loadModel (writeFont ("loopstart.sf2", buildSineSoundFont (44100, 100, 0)));
        ASSERT_NE (model, nullptr);

        SoundFontPlayerState state;
        state.setStartTimes (100.0f, 0.0f, 0.0f);   // 4410 frames into a 4000-frame loop
        state.publish (model, 0);
        state.noteOn (69.0f, false);
        // The start wraps by the loop length, 4410 - 4000 = 410, where clamping to the end would
        // give 4000.
        EXPECT_NEAR (state.getVoiceBlock (0).zones[0].position, 410.0f, 0.01f);
        EXPECT_EQ (state.getVoiceBlock (0).zones[0].active, 1);
    }
}

TEST (SoundFontPlayer, CompressedAndRomSamplesAreNeverPlayed)
{
    // 0x8001 is the SF2 type of a mono ROM sample; 0x0011 is a mono sample with the bit that SF3
    // files set for compressed data.
    for (const uint16_t type : { (uint16_t) 0x0011, (uint16_t) 0x8001 })
    {
        const auto model = loadModel (writeFont ("packed.sf2", buildSineSoundFont (44100, 100, 0, {}, type)));
        ASSERT_NE (model, nullptr);

        SoundFontPlayerState state;
        state.publish (model, 0);
        state.noteOn (69.0f, false);
        // The font itself loads. The sample is refused when the note starts, so the block stays
        // inactive and the output is exactly zero, not just quiet.
        EXPECT_EQ (state.getVoiceBlock (0).active, 0) << std::hex << type;

        float peak = 0.0f;
        for (int i = 0; i < 4410; ++i)
            peak = std::max (peak, std::abs (state.render()));
        EXPECT_EQ (peak, 0.0f) << std::hex << type;
    }
}

TEST (SoundFontPlayer, BalanceFullyInternalFreezesThePlayerAndLoadingSilencesIt)
{
    const auto model = loadModel (writeFont ("freeze.sf2", buildSineSoundFont (44100, 100, 0)));
    ASSERT_NE (model, nullptr);

    SoundFontVoice v (44100.0);
    v.state.publish (model, 0);
    v.rig.noteOn (69);
    v.rig.breath (127);
    EXPECT_GT (rmsDb (v.rig.render (8820), 4410), -40.0);

    // 100 is the opposite end from the -100 set in SoundFontVoice: all internal, nothing external.
    v.rig.voice.setParameter (7, 100);
    v.rig.render (8820);   // the balance ramp ends
    const float frozen = v.state.getVoiceBlock (0).zones[0].position;
    v.rig.render (4410);
    // An unchanged position after 4410 more samples shows that the voice no longer advances the
    // player, rather than running it and muting the result.
    EXPECT_EQ (v.state.getVoiceBlock (0).zones[0].position, frozen);

    v.rig.voice.setParameter (7, -100);
    v.rig.render (8820);
    v.state.setLoading (true);
    // The block is still sounding here, so the zero comes from the loading flag and not from a
    // note that has ended.
    EXPECT_EQ (v.state.render(), 0.0f);
    v.state.setLoading (false);
    // The position has moved on since the balance went back, so the freeze was a pause.
    EXPECT_NE (v.state.getVoiceBlock (0).zones[0].position, frozen);
}

TEST (SoundFontPlayer, ModelsAreHandedOverWithoutFreeingOnTheAudioThread)
{
    auto a = loadModel (writeFont ("handover-a.sf2", buildSineSoundFont (44100, 100, 0)));
    ASSERT_NE (a, nullptr);
    // Watches the model without keeping it alive. One thread plays both roles in this test, which
    // lets each step of the handover be checked on its own.
    const std::weak_ptr<ork::SoundFont> watchA = a;

    SoundFontPlayerState state;
    state.publish (a, 0);
    // Drops the test's own reference; from here the model lives only as long as the player holds
    // it.
    a.reset();
    state.noteOn (69.0f, false);          // the audio thread takes model A
    EXPECT_TRUE (state.hasPlayingModel());

    state.publish ({}, 0);                // the message thread lets go of A
    EXPECT_FALSE (watchA.expired()) << "still playing";
    state.render();                       // the audio thread takes the empty model and gives A back
    EXPECT_FALSE (state.hasPlayingModel());
    EXPECT_FALSE (watchA.expired()) << "handed back, not freed on the audio thread";
    EXPECT_EQ (state.getVoiceBlock (0).active, 0) << "blocks reset by the audio thread";

    // The message thread's part of the handover: the last reference is dropped here, outside
    // render.
    state.collectReleased();
    EXPECT_TRUE (watchA.expired());
}

TEST (SoundFontPlayer, RenderingWhileModelsAreSwappedRepeatedly)
{
    const auto a = loadModel (writeFont ("swap-a.sf2", buildSineSoundFont (44100, 100, 0)));
    // Rate, period, correction and key range all differ from the first font, so a position or zone
    // carried over from the other model would not fit. Notes above 80 find no zone in this one.
    const auto b = loadModel (writeFont ("swap-b.sf2", buildSineSoundFont (22050, 37, 5, { orktest::range (43, 0, 80) })));
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);

    SoundFontPlayerState state;
    std::atomic<bool> stop { false };
    std::atomic<bool> finite { true };
    std::atomic<int> rendered { 0 };

    // Acts as the audio thread: noteOn, followPitch and render are called from here alone while
    // the main thread publishes.
    std::thread audio ([&]
    {
        int n = 0;
        while (! stop.load())
        {
            // A new note every 97 samples, first and legato in turn: n = 0 gives note 40 as a
            // first note, n = 97 gives note 77 as a legato one.
            if (n % 97 == 0)
                state.noteOn ((float) (40 + n % 60), (n / 97) % 2 == 1);
            state.followPitch (60.0f + (float) (n % 13) * 0.1f);
            const float s = state.render();
            if (! std::isfinite (s) || std::abs (s) > 8.0f)
                finite = false;
            ++n;
            rendered = n;
        }
    });

    // The test keeps a and b until its end, so the counts checked last should come down to 1 and
    // not to 0.
    const std::weak_ptr<ork::SoundFont> watchA = a, watchB = b;

    // The last round is i = 2999, and 2999 % 3 is 2, so the final publish is the empty one that
    // the check of hasPlayingModel relies on.
    for (int i = 0; i < 3000; ++i)
    {
        switch (i % 3)
        {
            case 0: state.publish (a, 0); break;
            case 1: state.publish (b, 0); break;
            default: state.publish ({}, 0); break;
        }

        if (i % 50 == 0)
            std::this_thread::yield();
    }

    // Let the audio thread take the last (empty) publish before stopping it.
    const int seen = rendered.load();
    // A thousand further samples mean that many render calls began after the last publish, enough
    // for the empty model to be taken.
    while (rendered.load() < seen + 1000)
        std::this_thread::yield();

    stop = true;
    // Joined first, so the checks and collectReleased below do not run alongside render.
    audio.join();
    EXPECT_TRUE (finite.load());
    EXPECT_FALSE (state.hasPlayingModel());

    state.collectReleased();
    EXPECT_EQ (watchA.use_count(), 1) << "only the test's own reference is left";
    EXPECT_EQ (watchB.use_count(), 1);
}

TEST (SoundFontPlayer, DlsWavesOf8And16BitsPlayAtTheirUnityNotesPitch)
{
    struct Case { int bits; int unityNote, fineTune, note; };
    // The sine sounds at 275.625 Hz on whichever key is the unity note. The rows should give
    // 551.25 Hz (an octave up), about 408.2 Hz (700 - 20 cents) and about 280.4 Hz (30 cents up).
    const Case cases[] = { { 16, 60, 0, 72 }, { 8, 60, -20, 67 }, { 16, 69, 30, 69 } };

    for (const auto& c : cases)
    {
        // 40 periods of 80 frames at 22050 Hz: 275.625 Hz at the unity note, looped whole.
        orktest::ByteWriter data;
        for (int i = 0; i < 3200; ++i)
        {
            // 16-bit waves hold signed values, so -12000 is written as 0xD120; 8-bit waves are
            // unsigned around 128, here from 38 to 218.
            const double s = std::sin (2.0 * juce::MathConstants<double>::pi * i / 80.0);
            if (c.bits == 16)
                data.u16 ((uint32_t) (uint16_t) (int16_t) std::lround (12000.0 * s));
            else
                data.u8 ((int) std::lround (128.0 + 90.0 * s));
        }

        orktest::DlsTestWave wave;
        wave.bits = c.bits;
        wave.rate = 22050;
        wave.data = data.bytes;
        orktest::DlsTestRegion region;
        region.hasWsmp = true;
        region.unityNote = c.unityNote;
        region.fineTune = c.fineTune;
        region.loopStart = 0;
        region.loopLength = 3200;

        const auto model = loadModel (writeFont ("sine.dls", orktest::buildDls ({ { "Sine", 0, 0, { region } } }, { wave })));
        ASSERT_NE (model, nullptr);

        SoundFontPlayerState state;
        state.publish (model, 0);
        state.noteOn ((float) c.note, false);
        std::vector<float> x (44100);
        for (auto& s : x)
            s = state.render();

        const double expected = 22050.0 / 80.0 * std::pow (2.0, ((c.note - c.unityNote) * 100.0 + c.fineTune) / 1200.0);
        const double f = fftPeakFrequency (x, 0, x.size(), 44100.0, expected * 0.9, expected * 1.1);
        EXPECT_NEAR (centsBetween (f, expected), 0.0, 2.0) << c.bits << " bits, note " << c.note;
    }
}

TEST (SoundFontPlayer, VoiceNotesReachThePlayerTransposedAndRetriggered)
{
    const auto model = loadModel (writeFont ("notes.sf2", buildSineSoundFont (44100, 100, 0)));
    ASSERT_NE (model, nullptr);

    struct Case { int trigger, transpose, first, second; float firstNote, secondNote, afterRelease; int blocksUsed; };
    // The transposed note is held within 0 to 127: 120 + 24 becomes 127 and 10 - 24 becomes 0,
    // while 64 + 24 = 88 and 30 - 24 = 6 pass unchanged.
    const Case cases[] = {
        { 1, 24, 120, 64, 127.0f, 88.0f, 88.0f, 3 },   // MULTI: releasing 120 retriggers the held 64 (as 88)
        { 0, 0, 60, 64, 60.0f, 60.0f, 60.0f, 1 },      // SINGLE: a legato note starts nothing
        { 1, -24, 10, 30, 0.0f, 6.0f, 6.0f, 3 },
    };

    for (const auto& c : cases)
    {
        SoundFontVoice v (44100.0);
        v.state.publish (model, 0);
        v.rig.voice.setParameter (62, c.trigger);
        v.rig.voice.setParameter (87, c.transpose);

        v.rig.noteOn (c.first);
        EXPECT_EQ (v.state.getVoiceBlock (v.state.getCurrentVoiceIndex()).note, c.firstNote);
        v.rig.noteOn (c.second);
        EXPECT_EQ (v.state.getVoiceBlock (v.state.getCurrentVoiceIndex()).note, c.secondNote);
        // The older key is let go while the newer one stays held.
        v.rig.noteOff (c.first);

        int used = 0;
        // Nothing is rendered between the notes, so replaced blocks have not faded out and still
        // count as active. Three blocks therefore mean three starts: first note, second note and
        // the retrigger on release.
        for (int i = 0; i < SoundFontPlayerState::numVoiceBlocks; ++i)
            used += v.state.getVoiceBlock (i).active;
        EXPECT_EQ (used, c.blocksUsed) << c.first;

        EXPECT_EQ (v.state.getVoiceBlock (v.state.getCurrentVoiceIndex()).note, c.afterRelease);
    }
}
