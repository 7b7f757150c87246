/*
 * Turns key presses and releases into note and breath messages, each passed through send so that
 * the instrument and the remote get them in the same order.
 */
#include "OrnKeyboardEcho.h"

#include "ORNAudioProcessor.h"

namespace
{
constexpr int channel = 1;
}

OrnKeyboardEcho::OrnKeyboardEcho (ORNAudioProcessor& p, const juce::MidiKeyboardState& k, Remote r)
    : processor (p), keys (k), remote (r)
{
}

void OrnKeyboardEcho::keyPressed (int note, float velocity)
{
    // The cast truncates: 0.5 gives 63, and 0.005 gives 0, which the limit raises to 1.
    const int v = juce::jlimit (1, 127, (int) (velocity * 127.0f));
    send (juce::MidiMessage::noteOn (channel, note, (juce::uint8) v));
    send (breath (breathOn));
}

void OrnKeyboardEcho::keyReleased (int note, float velocity)
{
    const int v = juce::jlimit (0, 127, (int) (velocity * 127.0f));
    send (juce::MidiMessage::noteOff (channel, note, (juce::uint8) v));

    if (! anyKeyHeld())
        send (breath (0));
}

void OrnKeyboardEcho::send (const juce::MidiMessage& message)
{
    processor.queueMidiMessage (message);

    if (remote == Remote::echoed)
        processor.sendToRemoteDevice (message);
}

juce::MidiMessage OrnKeyboardEcho::breath (int level) const
{
    const int controller = juce::roundToInt (processor.getEngine().getSystemSetting (OrnEngine::breathController));

    // Settings of 96 and up become channel pressure, so a controller number sent below is under
    // 96.
    if (controller >= aftertouchSetting)
        return juce::MidiMessage::channelPressureChange (channel, level);

    return juce::MidiMessage::controllerEvent (channel, controller, level);
}

bool OrnKeyboardEcho::anyKeyHeld() const
{
    // The mask 0xffff covers all 16 channels, so a key held on another channel also keeps the
    // breath.
    for (int n = 0; n < 128; ++n)
        if (keys.isNoteOnForChannels (0xffff, n))
            return true;

    return false;
}
