#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

/** The MIDI devices that the remote link uses, kept behind an interface so that the link runs
    without hardware. The processor implements it with the framework's MIDI inputs and outputs;
    every input it opens delivers its messages to RemoteDeviceLink::handleIncomingMessage with the
    input's identifier. Called on the message thread, except sendNow(), which the link serialises
    with closeOutput() itself. */
class RemoteMidiPorts
{
public:
    /** Where the opened inputs deliver their messages, with the input's identifier. */
    using Handler = std::function<void (const juce::String& sourceIdentifier, const juce::MidiMessage& message)>;

    virtual ~RemoteMidiPorts() = default;

    /** Identifiers of the MIDI inputs that the system lists now. */
    virtual juce::StringArray getInputIdentifiers() = 0;

    /** Opens the output that becomes the remote output; false when it does not open. */
    virtual bool openOutput (const juce::String& identifier) = 0;
    virtual void closeOutput() = 0;

    /** Sends at once on the open remote output. */
    virtual void sendNow (const juce::MidiMessage& message) = 0;

    /** Opens and starts every listed input for the identity handshake (those that fail to open
        are skipped), and closes them all again. */
    virtual void openListeningInputs() = 0;
    virtual void closeListeningInputs() = 0;

    /** Opens and starts the input that answered the handshake; false when it does not open. */
    virtual bool openRemoteInput (const juce::String& identifier) = 0;
    virtual void closeRemoteInput() = 0;
};
