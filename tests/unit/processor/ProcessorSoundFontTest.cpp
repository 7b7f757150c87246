#include "soundfontlib/LibraryTestSupport.h"

#include "ORNAudioProcessor.h"
#include "OrnCore.h"

#include <gtest/gtest.h>

#include <thread>

using namespace sflib;

namespace
{
/** A processor on its own data folder, prepared at 48 kHz. */
struct ProcessorRig
{
    ProcessorRig()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
        pumpFor (30);   // the first program's assignment is looked at
    }

    OrnSoundFontLibrary& library() { return *processor.getSoundFontLibrary(); }
    OrnEngine& engine() { return processor.getEngine(); }

    juce::AudioBuffer<float> run (juce::MidiBuffer& midi, int n = 256)
    {
        juce::AudioBuffer<float> buffer (2, n);
        buffer.clear();
        processor.processBlock (buffer, midi);
        return buffer;
    }

    TemporaryRoot root;
    ORNAudioProcessor processor;
};
} // namespace

TEST (ProcessorSoundFont, TheVoicePlaysTheLibrarysPlayer)
{
    ProcessorRig rig;
    ASSERT_NE (rig.processor.getSoundFontLibrary(), nullptr);
    auto& state = rig.library().getPlayerState();
    EXPECT_EQ (rig.engine().getVoice().getSoundFontPlayer(), &state);
    EXPECT_EQ (state.getSampleRate(), 48000.0f);
    EXPECT_NEAR (state.getPitchRatio(), rig.engine().getVoice().getTuning() / 440.0f, 1.0e-6f);
}

TEST (ProcessorSoundFont, ExtSourceNames)
{
    ProcessorRig rig;
    rig.processor.setExtSource (0);
    EXPECT_EQ (rig.processor.getExtSourceName(), "INPUT");
    rig.processor.setExtSource (1);
    EXPECT_EQ (rig.processor.getExtSourceName(), "NOISE");
    EXPECT_EQ (rig.library().getLoadStatus(), 0);

    // SOUNDFONT before the library has a status text.
    rig.engine().setParameter (8, 2);
    EXPECT_EQ (rig.processor.getExtSourceName(), "SOUNDFONT");

    // Through the parameter: the program has no SoundFont.
    rig.processor.setExtSource (2);
    EXPECT_EQ (rig.processor.getExtSourceName(), "MISSING");
}

TEST (ProcessorSoundFont, SelectingAPresetPlaysItAtItsPitch)
{
    ProcessorRig rig;
    const auto bytes = buildSineSoundFont (44100, 100, 0);
    OrnSoundFontLibrary::getSoundFontsFolder().getChildFile ("Sine.sf2").replaceWithData (bytes.data(), bytes.size());

    rig.processor.setCurrentProgram (12);
    pumpFor (30);
    rig.processor.selectSoundFontPreset ("Sine.sf2", 0);

    const auto edit = rig.library().getEditSelection();
    EXPECT_EQ (edit.program, 12);
    EXPECT_EQ (edit.assignment, (SoundFontAssignment { "Sine.sf2", 0 }));
    EXPECT_TRUE (edit.modified);
    EXPECT_EQ (rig.engine().getParameter (8), 2);
    EXPECT_EQ (rig.processor.getParameters()[8]->getValue(), 1.0f);

    ASSERT_TRUE (pumpUntil ([&] { return rig.library().getLoadStatus() == 2; }, 10000));
    EXPECT_EQ (rig.processor.getExtSourceName(), "005 Sine Lead");

    // Only the external source, breath alone on the amplifier, source 1 untransposed (the
    // player follows its pitch).
    for (const auto& [index, value] : std::vector<std::pair<int, int>> { { 0, 0 }, { 1, 0 }, { 7, -100 }, { 51, 0 }, { 24, 0 }, { 50, 0 } })
        rig.engine().setParameter (index, value);

    std::vector<float> out;
    for (int block = 0; block < 48000 / 256; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 2, 127), 0);
        }
        const auto b = rig.run (midi);
        out.insert (out.end(), b.getReadPointer (0), b.getReadPointer (0) + b.getNumSamples());
    }

    const double f = fftPeakFrequency (out, 12000, out.size(), 48000.0, 400.0, 480.0);
    EXPECT_NEAR (centsBetween (f, 441.0), 0.0, 2.0) << f;
}

TEST (ProcessorSoundFont, ProgramChangesFromTheAudioThreadLoadOnTheMessageThread)
{
    ProcessorRig rig;
    const auto bytes = buildSineSoundFont (44100, 100, 0);
    OrnSoundFontLibrary::getSoundFontsFolder().getChildFile ("Sine.sf2").replaceWithData (bytes.data(), bytes.size());
    rig.library().setAssignment (20, "Sine.sf2", 0);
    rig.library().setAssignment (21, "Sine.sf2", 0);

    // The bank's program 20 plays a SoundFont.
    rig.processor.setCurrentProgram (20);
    rig.engine().setParameter (8, 2);
    rig.engine().storeProgram (20);
    rig.processor.setCurrentProgram (0);
    // Program 20's load may still run here: when it ends it must not bring its status back over
    // program 0's "nothing to load" (a slow machine then saw a stale "loaded" below).
    ASSERT_TRUE (pumpUntil ([&] { return rig.library().getLoadStatus() == 0; }, 10000));
    pumpFor (300);
    ASSERT_EQ (rig.library().getLoadStatus(), 0);

    const int serial = rig.library().getLoadStatusSerial();
    std::thread audio ([&]
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::programChange (1, 20), 0);
        rig.run (midi);
    });
    audio.join();

    EXPECT_EQ (rig.engine().getCurrentProgramIndex(), 20);
    EXPECT_EQ (rig.library().getLoadStatusSerial(), serial) << "nothing loads on the audio thread";

    // The host values' refresh may load program 20 a moment before the library's own poll
    // takes up the program change and moves the edit selection: wait for both.
    EXPECT_TRUE (pumpUntil ([&] { return rig.library().getLoadStatus() == 2
                                         && rig.library().getEditSelection().program == 20; }, 10000))
        << rig.library().getEditSelection().program;

    // Host automation of EXT SRC on the audio thread: deferred the same way.
    auto* extSource = rig.processor.getParameters()[8];
    std::thread automation ([&] { extSource->setValueNotifyingHost (0.0f); });
    automation.join();
    EXPECT_EQ (rig.engine().getParameter (8), 0);
    EXPECT_EQ (rig.library().getLoadStatus(), 2);
    ASSERT_TRUE (pumpUntil ([&] { return rig.library().getLoadStatus() == 0; }));
}

// A change of save location looks up the library's files again (the favourites here), but the
// bank does not change with it: neither the SoundFont choices stored with its programs nor a
// pick not yet stored give way to a legacy assignments file.
TEST (ProcessorSoundFont, StoringCarriesTheChoiceAndTheSaveLocationKeepsIt)
{
    ProcessorRig rig;
    rig.processor.setCurrentProgram (5);
    pumpFor (30);
    rig.processor.selectSoundFontPreset ("Pick.sf2", 2);
    rig.engine().storeProgram (9);
    EXPECT_EQ (rig.library().getAssignments().at (9), (SoundFontAssignment { "Pick.sf2", 2 }));

    OrnSoundFontLibrary::getLegacyAssignmentsFile().replaceWithText (R"({"programs": {"5": {"file": "Legacy.sf2", "preset": 4}}})");
    OrnSoundFontLibrary::getFavouritesFile().replaceWithText (R"({"favorites": [{"file": "Fav.sf2", "preset": 1}]})");
    rig.processor.setStorageLocation (0);

    ASSERT_EQ (rig.library().getAssignments().size(), 1u);
    EXPECT_EQ (rig.library().getAssignments().at (9), (SoundFontAssignment { "Pick.sf2", 2 }));
    EXPECT_TRUE (rig.library().isFavourite ("Fav.sf2", 1));
    const auto edit = rig.library().getEditSelection();
    EXPECT_EQ (edit.program, 5);
    EXPECT_EQ (edit.assignment, (SoundFontAssignment { "Pick.sf2", 2 }));
    EXPECT_TRUE (edit.modified);
}
