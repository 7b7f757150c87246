#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "TemporaryRoot.h"
#include "editor/ORNAudioProcessorEditor.h"
#include "editor/UpdateCheck.h"

#include <atomic>
#include <thread>

// Editors open and close while the audio thread plays setting edits (NRPN) and program
// changes, as a host does when the user toggles the plug-in window during playback. Under the
// sanitizers this shows that no screen is reached after it left the engine's listeners.
TEST (EditorChurn, OpeningAndClosingWhileTheAudioThreadPlays)
{
    TemporaryRoot root;
    {
        const auto settings = UpdateCheck::getSettingsFile();
        settings->setValue ("updateCheckDisabled", true);
        settings->saveIfNeeded();
    }

    ORNAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (44100.0, 64);
    processor.prepareToPlay (44100.0, 64);
    std::atomic<bool> playing { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        for (int n = 0; playing.load(); ++n)
        {
            juce::MidiBuffer midi;
            const int word = 8192 + (n % 2);  // KNOB MODE, flipping: every open screen restyles
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 99, 126), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 98, 6), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 38, word & 0x7F), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 6, word >> 7), 0);
            midi.addEvent (juce::MidiMessage::programChange (1, n % 6), 32);
            processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    for (int i = 0; i < 100; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        const int start = blocks.load();
        messageloop::runUntil ([&] { return blocks.load() > start + 3; }, 2000);

        // A drain or two while open, as its timer would run them.
        if (auto* shell = dynamic_cast<ORNAudioProcessorEditor*> (editor.get()))
            if (auto* screen = dynamic_cast<juce::Timer*> (shell->getActiveLayoutComponent()))
                screen->timerCallback();

        editor.reset();
    }

    playing = false;
    audio.join();
    messageloop::deliverPending();
    EXPECT_GT (blocks.load(), 100);
}
