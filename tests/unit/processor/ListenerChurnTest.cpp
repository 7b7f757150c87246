#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "ProcessorTestRig.h"
#include "TemporaryRoot.h"

#include <atomic>
#include <thread>

namespace
{
/** Stands in for a screen: it hears the audio thread's direct callbacks and must never hear one
    once it has left the list. */
struct ScreenStandIn final : OrnManagerListener
{
    explicit ScreenStandIn (std::atomic<int>& strays) : stray (strays) {}

    void systemSettingChanged (int, float) override { note(); }
    void currentProgramChanged() override { note(); }
    void programListChanged() override { note(); }

    void note()
    {
        if (! registered.load())
            ++stray;
        ++heard;
    }

    std::atomic<bool> registered { false };
    std::atomic<int> heard { 0 };
    std::atomic<int>& stray;
};
} // namespace

// Screens join and leave the engine's listener list on the message thread while the audio thread
// broadcasts NRPN setting edits and program changes; a screen that has left is never called.
TEST (ListenerChurn, ScreensComeAndGoWhileTheAudioThreadBroadcasts)
{
    TemporaryRoot root;
    ProcessorTestRig rig (44100.0, 64);
    auto& engine = rig.processor.getEngine();
    std::atomic<bool> playing { true };
    std::atomic<int> strays { 0 }, blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        for (int n = 0; playing.load(); ++n)
        {
            juce::MidiBuffer midi;
            ProcessorTestRig::addSettingNrpn (midi, 0, 1, 4400 + (n % 50));
            midi.addEvent (juce::MidiMessage::programChange (1, n % 8), 16);
            rig.processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    int heard = 0;
    for (int i = 0; i < 100; ++i)
    {
        auto screen = std::make_unique<ScreenStandIn> (strays);
        screen->registered = true;
        engine.addListener (screen.get());
        const auto start = blocks.load();
        messageloop::runUntil ([&] { return blocks.load() > start + 2; }, 2000);
        engine.removeListener (screen.get());
        screen->registered = false;
        heard += screen->heard.load();
        // Destroyed right away, as a closing editor's screen is.
        screen.reset();
    }

    playing = false;
    audio.join();

    EXPECT_EQ (strays.load(), 0);
    EXPECT_GT (heard, 0);
}
