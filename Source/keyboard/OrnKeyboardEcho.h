#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class ORNAudioProcessor;

/** What a key of an on-screen keyboard plays: the note and a breath, queued for the instrument
    and (unless told otherwise) echoed to the hardware remote, as a wind controller would send them.

    Notes go out on channel 1. The breath goes where the BREATH CC setting says (channel
    pressure for AFT TOUCH), so the voice hears it whatever the player chose. The voice is
    monophonic and still sounds a key that is held: letting another key go keeps the breath, and
    only the last key up takes it away. A press always has a velocity of at least 1, since
    velocity 0 would make it a note-off.

    Message thread. The keyboard's state must already know of the change when a call comes, as
    the framework's keyboard state does when it tells its listeners. */
class OrnKeyboardEcho
{
public:
    /** Whether the hardware remote hears the keys too; the program lists' keyboard only plays. */
    enum class Remote { echoed, silent };

    OrnKeyboardEcho (ORNAudioProcessor& processor, const juce::MidiKeyboardState& keys, Remote remote = Remote::echoed);

    void keyPressed (int note, float velocity);
    void keyReleased (int note, float velocity);

    /** BREATH CC's setting that stands for channel pressure instead of a controller. */
    static constexpr int aftertouchSetting = 96;
    static constexpr int breathOn = 100;

private:
    void send (const juce::MidiMessage& message);
    juce::MidiMessage breath (int level) const;
    bool anyKeyHeld() const;

    ORNAudioProcessor& processor;
    const juce::MidiKeyboardState& keys;
    const Remote remote;

    JUCE_DECLARE_NON_COPYABLE (OrnKeyboardEcho)
};
