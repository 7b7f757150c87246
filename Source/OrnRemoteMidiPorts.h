#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include "RemoteMidiPorts.h"

#include <memory>
#include <vector>

/** The remote link's MIDI devices, opened through the framework. Every opened input delivers
    its messages, on the framework's MIDI input thread, to the handler with the input's
    identifier. Message thread only, except sendNow() and the handler. */
class OrnRemoteMidiPorts : public RemoteMidiPorts,
                           private juce::MidiInputCallback
{
public:
    explicit OrnRemoteMidiPorts (Handler handler);
    ~OrnRemoteMidiPorts() override;

    juce::StringArray getInputIdentifiers() override;
    bool openOutput (const juce::String& identifier) override;
    void closeOutput() override;
    void sendNow (const juce::MidiMessage& message) override;
    void openListeningInputs() override;
    void closeListeningInputs() override;
    bool openRemoteInput (const juce::String& identifier) override;
    void closeRemoteInput() override;

private:
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    Handler handler;
    std::unique_ptr<juce::MidiOutput> output;
    std::unique_ptr<juce::MidiInput> remoteInput;
    std::vector<std::unique_ptr<juce::MidiInput>> listeningInputs;

    JUCE_DECLARE_NON_COPYABLE (OrnRemoteMidiPorts)
};
