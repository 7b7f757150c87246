/*
 * Opens and closes the MIDI output, the single remote input and a set of listening inputs, and
 * passes incoming messages to one handler. Both kinds of input share the same callback, so the
 * handler tells them apart by the device identifier. The output is independent of the inputs.
 */
#include "OrnRemoteMidiPorts.h"

OrnRemoteMidiPorts::OrnRemoteMidiPorts (Handler h)
    : handler (std::move (h))
{
}

OrnRemoteMidiPorts::~OrnRemoteMidiPorts()
{
    // Inputs are stopped while the handler still exists, since their callback uses it.
    closeListeningInputs();
    closeRemoteInput();
    closeOutput();
}

juce::StringArray OrnRemoteMidiPorts::getInputIdentifiers()
{
    juce::StringArray identifiers;
    for (const auto& device : juce::MidiInput::getAvailableDevices())
        identifiers.add (device.identifier);
    return identifiers;
}

bool OrnRemoteMidiPorts::openOutput (const juce::String& identifier)
{
    // The previous output is replaced even when opening fails, which leaves no output and makes
    // sendNow() do nothing.
    output = juce::MidiOutput::openDevice (identifier);
    return output != nullptr;
}

void OrnRemoteMidiPorts::closeOutput()
{
    output.reset();
}

void OrnRemoteMidiPorts::sendNow (const juce::MidiMessage& message)
{
    if (output != nullptr)
        output->sendMessageNow (message);
}

void OrnRemoteMidiPorts::openListeningInputs()
{
    for (const auto& device : juce::MidiInput::getAvailableDevices())
    {
        // A device that cannot be opened is skipped, and the others still listen.
        if (auto input = juce::MidiInput::openDevice (device.identifier, this))
        {
            input->start();
            listeningInputs.push_back (std::move (input));
        }
    }
}

void OrnRemoteMidiPorts::closeListeningInputs()
{
    for (auto& input : listeningInputs)
        input->stop();
    listeningInputs.clear();
}

bool OrnRemoteMidiPorts::openRemoteInput (const juce::String& identifier)
{
    // The old input is released first, so the same device can be opened again; if opening fails,
    // no remote input remains.
    closeRemoteInput();
    remoteInput = juce::MidiInput::openDevice (identifier, this);

    if (remoteInput == nullptr)
        return false;

    remoteInput->start();
    return true;
}

void OrnRemoteMidiPorts::closeRemoteInput()
{
    if (remoteInput != nullptr)
        remoteInput->stop();
    remoteInput.reset();
}

void OrnRemoteMidiPorts::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
{
    if (handler != nullptr && source != nullptr)
        handler (source->getIdentifier(), message);
}
