#pragma once

#include <juce_events/juce_events.h>

#include "ProgramReceiver.h"
#include "ProgramSender.h"
#include "RemoteMidiPorts.h"
#include "RemoteProtocol.h"

#include <atomic>
#include <memory>

class OrnEngine;

/** The instrument's side of the hardware remote: choosing the device and proving by a handshake
    that it answers as the remote, echoing edits to it (and as NRPN into the instrument's own MIDI
    queue), dispatching what it sends, and running program transfers.

    Only the input that answered the handshake is trusted once the link is connected: program
    dumps and acknowledgements from any other input are ignored, and dumps are applied on the
    message thread, never on the MIDI input thread.

    Threads: everything runs on the message thread except handleIncomingMessage(), which the MIDI
    input thread calls. Engine access takes the engine's edit guard; callers must not hold it. */
class RemoteDeviceLink
{
public:
    static constexpr const char* noDevice = "None";

    struct Services
    {
        /** Queues one 3-byte message into the instrument's MIDI queue (the NRPN echo). */
        std::function<void (int status, int data1, int data2)> queueShortMessage;

        /** Runs work on the message thread later; the framework's asynchronous call when empty. */
        MessageThreadPoster post;

        /** Runs work on the message thread after a delay; the framework's timer when empty. */
        DelayedCall callAfterDelay;

        /** The clock of the send's acknowledgement time-out; the framework's when empty. */
        MillisecondClock clock;

        /** Arrange for releaseFinishedReceiver() / releaseFinishedSender() to run on the message
            thread once the finished transfer's own call has returned. When empty the link posts
            them itself. */
        std::function<void()> postReceiverRelease;
        std::function<void()> postSenderRelease;
    };

    struct Timing
    {
        int identityWaitMs = 500;
        ProgramReceiver::Timeouts receive;
        int sendAcknowledgementMs = 3000;
    };

    RemoteDeviceLink (OrnEngine& engine, RemoteMidiPorts& ports, Services services, Timing timing);
    ~RemoteDeviceLink();

    //==============================================================================
    /** Chooses the remote by MIDI output identifier, or "None". A device other than the current
        one is asked for its identity; it is connected or rejected identityWaitMs later. */
    void setRemoteDevice (const juce::String& outputIdentifier);

    juce::String getRemoteDevice() const { return remoteDevice; }
    juce::String getRemoteInputIdentifier() const;
    bool isConnected() const;
    bool isOutputOpen() const;
    int getIdentityToken() const noexcept { return identityToken.load(); }
    int getIdentityDetail() const noexcept { return identityDetail.load(); }

    /** The system's MIDI device list changed: tells the listeners, and drops the remote when its
        input is gone. */
    void midiDevicesChanged();

    /** Every message from an opened input (MIDI input thread). */
    void handleIncomingMessage (const juce::String& sourceIdentifier, const juce::MidiMessage& message);

    //==============================================================================
    /** Echoes program parameter i (the module's value) as NRPN and, when an output is open, as
        SysEx with the next sequence number. */
    void sendProgramParameter (int index);

    /** Echoes system setting i (value x display scale) the same way. */
    void sendSystemSetting (int index);

    /** The current program's name (first ten bytes) to the remote, when an output is open. */
    void sendCurrentProgramName (const std::string& nameBytes);

    /** Any message at once to the remote, when an output is open. */
    void sendToRemoteDevice (const juce::MidiMessage& message);

    //==============================================================================
    /** Fetches one program (mode 0) or all (mode 1); nothing starts, and nothing is reported,
        without an open output. A new receive replaces a running one silently. */
    void receivePrograms (int mode, TransferProgressCallback callback);

    /** Writes the current program (mode 0) or all (mode 1) into the remote; as above. */
    void sendPrograms (int mode, TransferProgressCallback callback);

    /** Stops a running send; its callback is not called again. */
    void cancelSend();

    /** Stops a running receive; its callback is not called again. */
    void cancelReceive();

    /** Delete a transfer that has reported done; a newer one that is still running stays. */
    void releaseFinishedReceiver();
    void releaseFinishedSender();

    bool isReceiving() const noexcept { return receiver != nullptr; }
    bool isSending() const;

private:
    void identityCheck (int generation);
    void closeOutput();
    void dispatchProgramDump (const juce::MidiMessage& message);
    void applySpontaneousDump (const juce::MidiMessage& message);
    void sendIfOpen (const juce::MidiMessage& message);
    void postToMessageThread (std::function<void()> work);

    /** The transfer's callback, followed by the finished transfer's release once it reports done. */
    TransferProgressCallback releasingWhenDone (TransferProgressCallback callback,
                                                std::function<void()> postRelease,
                                                void (RemoteDeviceLink::*release)());
    void advanceSequence();

    OrnEngine& engine;
    RemoteMidiPorts& ports;
    Services services;
    const Timing timing;

    std::shared_ptr<std::atomic<bool>> alive;

    juce::String remoteDevice { noDevice };
    int handshakeGeneration = 0;

    // Guards the output, the remote input's identifier and the sender pointer, which the MIDI
    // input thread reads while the message thread changes them.
    mutable juce::CriticalSection stateLock;
    bool outputOpen = false;
    bool remoteInputOpen = false;
    juce::String remoteInputIdentifier { noDevice };
    std::shared_ptr<ProgramSender> sender;

    std::atomic<int> identityToken { 0 };
    std::atomic<int> identityDetail { 0 };
    std::atomic<int> sequenceNumber { 0 };

    std::unique_ptr<ProgramReceiver> receiver;

    JUCE_DECLARE_NON_COPYABLE (RemoteDeviceLink)
};
