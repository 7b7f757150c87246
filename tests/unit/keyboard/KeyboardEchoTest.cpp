/*
 * Plays notes through the MidiKeyboardState of the on-screen keyboards and compares the bytes that
 * arrive in two places: what went to the remote (takeSent) and what was queued for the instrument
 * (takeQueued). A table of keyboards is crossed with a table of breath settings. A mode's steps
 * run in order on one open keyboard, since a later step depends on the keys that an earlier one
 * left held. Both outputs are emptied before the steps begin and read once per step, so a step is
 * judged by its own bytes.
 */
#include <gtest/gtest.h>

#include "RemoteProcessorRig.h"
#include "editview/OrnMainLargeComponent.h"
#include "extin/OrnExtInSelectorDesktop.h"
#include "lists/OrnProgramListLS.h"
#include "screens/OrnMainMobileLSComponent.h"

#include <functional>

namespace
{
using Bytes = RemoteProcessorRig::Bytes;

/** A keyboard on screen and the state its keys change. */
struct OpenKeyboard
{
    // Owns the component that keys points into, so keys may be used only while this lives.
    std::unique_ptr<juce::Component> owner;
    juce::MidiKeyboardState* keys = nullptr;
};

template <typename Screen>
OpenKeyboard openKeyboard (ORNAudioProcessor& processor)
{
    auto screen = std::make_unique<Screen> (processor);
    // Taken before the move below: moving the unique_ptr changes the owner, not the object's
    // address, so the pointer stays good.
    auto* keys = &screen->getKeyboardState();
    messageloop::deliverPending();
    return { std::move (screen), keys };
}

OpenKeyboard openListKeyboard (ORNAudioProcessor& processor)
{
    auto list = std::make_unique<OrnProgramListLS> (processor, false);
    auto* keys = &list->getKeyboardState();
    messageloop::deliverPending();
    return { std::move (list), keys };
}

/** An on-screen keyboard; the program list's only plays the instrument, the others echo to the
    hardware remote too. */
struct Keyboard { const char* name; std::function<OpenKeyboard (ORNAudioProcessor&)> open; bool remoteHears = true; };

const Keyboard keyboards[] = {
    { "main screen", openKeyboard<OrnMainMobileLSComponent> },
    { "desktop EXT.IN", openKeyboard<OrnExtInSelectorDesktop> },
    { "edit view", openKeyboard<OrnMainLargeComponent> },
    { "program list", openListKeyboard, false },
};

/** One touch of the keys, and what it sends. */
struct Step
{
    const char* what;
    std::function<void (juce::MidiKeyboardState&)> touch;
    // In sending order: the vectors are compared element by element, so a note has to come before
    // its breath.
    std::vector<Bytes> expected;
};

struct BreathMode { const char* name; float setting; std::vector<Step> steps; };

std::vector<BreathMode> breathModes()
{
    // The returned lambdas copy note and velocity, because they run after press has returned. The
    // expected bytes are velocity * 127 cut down to a whole number: 1.0 gives 127 and 0.5 gives
    // 63. In MIDI a note on with velocity 0 means note off, hence the 1 expected at a key's edge.
    auto press = [] (int note, float velocity) { return [=] (juce::MidiKeyboardState& k) { k.noteOn (1, note, velocity); }; };
    auto release = [] (int note, float velocity) { return [=] (juce::MidiKeyboardState& k) { k.noteOff (1, note, velocity); }; };

    // A press at a key's very edge (velocity 0) still sounds; the breath stays with a held key.
    return {
        { "BREATH CC 02:BREATH", 2.0f, {
            { "note on", press (60, 1.0f), { { 0x90, 60, 127 }, { 0xB0, 2, 100 } } },
            { "second note on at the key's edge", press (64, 0.0f), { { 0x90, 64, 1 }, { 0xB0, 2, 100 } } },
            { "note off, another key held", release (60, 0.5f), { { 0x80, 60, 63 } } },
            { "last note off", release (64, 0.0f), { { 0x80, 64, 0 }, { 0xB0, 2, 0 } } },
        } },
        { "BREATH CC 11:EXPRESSION", 11.0f, {
            { "note on", press (60, 1.0f), { { 0x90, 60, 127 }, { 0xB0, 11, 100 } } },
            { "second note on at the key's edge", press (64, 0.0f), { { 0x90, 64, 1 }, { 0xB0, 11, 100 } } },
            { "note off, another key held", release (60, 0.5f), { { 0x80, 60, 63 } } },
            { "last note off", release (64, 0.0f), { { 0x80, 64, 0 }, { 0xB0, 11, 0 } } },
        } },
        { "BREATH CC AFT TOUCH", 96.0f, {
            { "note on", press (60, 1.0f), { { 0x90, 60, 127 }, { 0xD0, 100 } } },
            { "second note on at the key's edge", press (64, 0.0f), { { 0x90, 64, 1 }, { 0xD0, 100 } } },
            { "note off, another key held", release (60, 0.5f), { { 0x80, 60, 63 } } },
            { "last note off", release (64, 0.0f), { { 0x80, 64, 0 }, { 0xD0, 0 } } },
        } },
    };
}
} // namespace

// Every on-screen keyboard plays as the wind controller would: on channel 1, with the breath
// where BREATH CC says, and the same bytes to the hardware remote where the keyboard echoes.
TEST (KeyboardEcho, EveryKeyboardSendsTheSameBytesToTheRemoteAndTheInstrument)
{
    RemoteProcessorRig rig;
    ASSERT_TRUE (rig.connect());

    for (const auto& keyboard : keyboards)
    {
        for (const auto& mode : breathModes())
        {
            // Set before the keyboard opens; the two takes after the opening throw away whatever
            // the setup sent, which would otherwise count towards the first step.
            rig.processor.getEngine().setSystemSetting (OrnEngine::breathController, mode.setting);
            auto open = keyboard.open (rig.processor);
            rig.takeSent();
            rig.takeQueued();

            for (const auto& step : mode.steps)
            {
                SCOPED_TRACE (juce::String (keyboard.name) + ", " + mode.name + ": " + step.what);
                step.touch (*open.keys);
                // A keyboard that does not echo must send nothing at all, so it is compared with
                // an empty list instead of being skipped.
                EXPECT_EQ (rig.takeSent(), keyboard.remoteHears ? step.expected : std::vector<Bytes>());
                EXPECT_EQ (rig.takeQueued(), step.expected);
            }
        }
    }
}

TEST (KeyboardEcho, WithoutARemoteOnlyTheInstrumentHearsTheKeys)
{
    RemoteProcessorRig rig;
    auto open = keyboards[0].open (rig.processor);
    rig.takeQueued();

    open.keys->noteOn (1, 60, 1.0f);
    open.keys->noteOff (1, 60, 1.0f);

    // The rig is never connected and the breath setting is left alone, so the breath goes to
    // controller 2. Both key events are read in one take, which also fixes their order.
    const std::vector<Bytes> expected = { { 0x90, 60, 127 }, { 0xB0, 2, 100 }, { 0x80, 60, 127 }, { 0xB0, 2, 0 } };
    EXPECT_EQ (rig.takeQueued(), expected);
    EXPECT_TRUE (rig.takeSent().empty());
}
