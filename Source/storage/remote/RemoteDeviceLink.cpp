/*
 * Ties the engine to a remote over MIDI ports: it finds the input the device answers on, passes
 * edits out and owns the program sender and receiver. setRemoteDevice() opens the output and sends
 * an identity request, handleIncomingMessage() notes the input whose reply carries the right
 * token, and identityCheck() later opens that input or gives up. stateLock guards the port flags,
 * the input identifier and the sender, which the MIDI thread uses too; the receiver belongs to the
 * message thread. Posted and delayed work tests the shared alive flag before it touches the link.
 */
#include "RemoteDeviceLink.h"

#include "OrnEngine.h"

RemoteDeviceLink::RemoteDeviceLink (OrnEngine& e, RemoteMidiPorts& p, Services s, Timing t)
    : engine (e),
      ports (p),
      services (std::move (s)),
      timing (t),
      alive (std::make_shared<std::atomic<bool>> (true))
{
    if (! services.post)
        services.post = [] (std::function<void()> work) { juce::MessageManager::callAsync (std::move (work)); };

    if (! services.callAfterDelay)
        services.callAfterDelay = [] (int ms, std::function<void()> work) { juce::Timer::callAfterDelay (ms, std::move (work)); };
}

RemoteDeviceLink::~RemoteDeviceLink()
{
    // Cleared first, so posted or delayed work that runs later leaves the link untouched. The
    // transfers go before the ports they send through are closed.
    alive->store (false);
    cancelSend();
    receiver.reset();

    ports.closeListeningInputs();
    ports.closeRemoteInput();
    closeOutput();
}

void RemoteDeviceLink::postToMessageThread (std::function<void()> work)
{
    services.post ([flag = alive, work = std::move (work)]
    {
        if (flag->load())
            work();
    });
}

//==============================================================================
juce::String RemoteDeviceLink::getRemoteInputIdentifier() const
{
    const juce::ScopedLock sl (stateLock);
    return remoteInputIdentifier;
}

bool RemoteDeviceLink::isConnected() const
{
    const juce::ScopedLock sl (stateLock);
    // During the handshake the output is open and the remote's input is not, so this is false
    // while isOutputOpen() is already true.
    return remoteInputOpen && outputOpen;
}

bool RemoteDeviceLink::isOutputOpen() const
{
    const juce::ScopedLock sl (stateLock);
    return outputOpen;
}

bool RemoteDeviceLink::isSending() const
{
    const juce::ScopedLock sl (stateLock);
    return sender != nullptr;
}

void RemoteDeviceLink::closeOutput()
{
    // The port and its flag change under one lock, so sendIfOpen() on another thread cannot use a
    // port that is being closed.
    const juce::ScopedLock sl (stateLock);
    if (outputOpen)
        ports.closeOutput();
    outputOpen = false;
}

void RemoteDeviceLink::sendIfOpen (const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (stateLock);
    if (outputOpen)
        ports.sendNow (message);
}

//==============================================================================
void RemoteDeviceLink::setRemoteDevice (const juce::String& id)
{
    if (id == remoteDevice)
        return;

    ports.closeRemoteInput();
    closeOutput();
    {
        const juce::ScopedLock sl (stateLock);
        remoteInputOpen = false;
        remoteInputIdentifier = noDevice;
    }
    remoteDevice = id;
    // If choice 1 is still waiting when choice 2 is made, the first check compares 1 with 2 and
    // returns.
    ++handshakeGeneration;

    {
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        engine.notifyRemoteDisconnected();
    }

    if (id == noDevice)
        return;

    // An earlier handshake that went stale does not close its listening inputs itself, so they may
    // still be open here. They open again before the request is sent, or a quick reply could be
    // missed.
    ports.closeListeningInputs();
    ports.openListeningInputs();

    const bool opened = ports.openOutput (id);
    {
        const juce::ScopedLock sl (stateLock);
        outputOpen = opened;
    }

    if (! opened)
    {
        ports.closeListeningInputs();
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        engine.notifyRemoteDeviceRejected();
        return;
    }

    sendIfOpen (RemoteProtocol::identityRequest (identityToken.load()));

    const int generation = handshakeGeneration;
    services.callAfterDelay (timing.identityWaitMs, [flag = alive, this, generation]
    {
        if (flag->load())
            identityCheck (generation);
    });
}

void RemoteDeviceLink::identityCheck (int generation)
{
    // A later choice of device has its own check; this one is stale.
    if (generation != handshakeGeneration)
        return;

    // A new token turns away replies that come after the wait. It stays within the seven bits of a
    // MIDI data byte: 127 + 1 = 128 becomes 0.
    identityToken.store ((identityToken.load() + 1) & 0x7F);
    ports.closeListeningInputs();

    // Still noDevice when no reply carried the token, since setRemoteDevice() cleared it before
    // the request went out.
    const auto answered = getRemoteInputIdentifier();
    const bool opened = answered != noDevice && ports.openRemoteInput (answered);

    if (! opened)
    {
        closeOutput();
        {
            const juce::ScopedLock sl (stateLock);
            remoteInputIdentifier = noDevice;
        }
        // Without this, choosing the same device again would return at the top of
        // setRemoteDevice() and start no new handshake.
        remoteDevice = noDevice;

        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        engine.notifyRemoteDeviceRejected();
        return;
    }

    {
        const juce::ScopedLock sl (stateLock);
        remoteInputOpen = true;
    }

    const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
    engine.notifyRemoteConnected();
}

void RemoteDeviceLink::midiDevicesChanged()
{
    {
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        engine.notifyMidiDevicesChanged();
    }

    const auto inputs = ports.getInputIdentifiers();
    {
        // Only the loss of the remote's own input ends the connection. A handshake under way has
        // no such input open yet and is left to its own check.
        const juce::ScopedLock sl (stateLock);
        if (inputs.contains (remoteInputIdentifier) || ! remoteInputOpen)
            return;
    }

    ports.closeRemoteInput();
    closeOutput();
    {
        const juce::ScopedLock sl (stateLock);
        remoteInputOpen = false;
        remoteInputIdentifier = noDevice;
    }
    remoteDevice = noDevice;
    ++handshakeGeneration;

    const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
    engine.notifyRemoteDisconnected();
}

//==============================================================================
void RemoteDeviceLink::handleIncomingMessage (const juce::String& source, const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();

    if (size < 1 || data[0] != 0xF0)
        return;

    DBG ("Received SysEx (" << (size - 2) << " bytes): "
         << juce::String::toHexString (data + 1, juce::jmax (0, size - 2)));

    const int command = RemoteProtocol::getCommand (data, size);
    if (command < 0)
        return;

    int token = 0, detail = 0;
    // Handled before the source is checked below, because the reply is what tells which input the
    // remote uses.
    if (RemoteProtocol::parseIdentityReply (data, size, token, detail))
    {
        if (token == identityToken.load())
        {
            const juce::ScopedLock sl (stateLock);
            remoteInputIdentifier = source;
            identityDetail.store (detail);
        }
        return;
    }

    std::shared_ptr<ProgramSender> activeSender;
    {
        const juce::ScopedLock sl (stateLock);

        // Until the handshake has opened the remote's own input, and from any other input, the
        // remote's programs and acknowledgements are not trusted.
        if (! remoteInputOpen || source != remoteInputIdentifier)
            return;

        // The copy keeps the sender alive through this call even if the message thread lets go of
        // it. It is used after stateLock is released, since it takes its own lock and then
        // stateLock again through sendIfOpen().
        activeSender = sender;
    }

    if (command == (int) RemoteSysExCommand::programDump)
    {
        // The message is copied because the work runs after this call has returned, when the
        // caller's message may be gone.
        postToMessageThread ([this, copy = message] { dispatchProgramDump (copy); });
        return;
    }

    int status = 0;
    if (activeSender != nullptr && RemoteProtocol::parseAcknowledgement (data, size, status))
        activeSender->handleAcknowledgement (status);
}

void RemoteDeviceLink::dispatchProgramDump (const juce::MidiMessage& message)
{
    // While a receive runs, a dump counts as its answer; otherwise it goes into the current
    // program. A finished receiver that is not yet released still takes the dump and ignores it.
    if (receiver != nullptr)
        receiver->handleProgramDump (message);
    else
        applySpontaneousDump (message);
}

void RemoteDeviceLink::applySpontaneousDump (const juce::MidiMessage& message)
{
    RemoteProtocol::ProgramDump dump;
    if (! RemoteProtocol::parseProgramDump (message.getRawData(), message.getRawDataSize(),
                                            ProgramRecord::maxNameLength, dump))
        return;

    const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
    const int current = engine.getCurrentProgramIndex();
    engine.setProgramName (current, dump.name.c_str());

    if ((int) dump.values.size() > OrnEngine::numParameters)
        return;

    // Fewer values than parameters are accepted here, unlike in a requested receive: with 10
    // values, only parameters 0 to 9 are written.
    ProgramReceiver::writeDumpValues (engine, dump.values);
    engine.storeProgram (current);
}

//==============================================================================
void RemoteDeviceLink::advanceSequence()
{
    // Counts from 0 to 127 and then returns to 0. Both callers hold stateLock across the send and
    // this step, so messages leave in the order of their numbers.
    sequenceNumber.store ((sequenceNumber.load() + 1) & 0x7F);
}

void RemoteDeviceLink::sendProgramParameter (int index)
{
    int value;
    {
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        value = engine.getParameter (index);
    }

    // Queued even when no remote output is open. Three bytes are read from each message, the
    // length of the control changes that make up an NRPN edit.
    if (services.queueShortMessage)
        for (auto& m : RemoteProtocol::nrpnEdit (index, false, value))
            services.queueShortMessage (m.getRawData()[0], m.getRawData()[1], m.getRawData()[2]);

    const juce::ScopedLock sl (stateLock);
    if (outputOpen)
    {
        ports.sendNow (RemoteProtocol::programParameter (index, value, sequenceNumber.load()));
        advanceSequence();
    }
}

void RemoteDeviceLink::sendSystemSetting (int index)
{
    float value;
    {
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        value = engine.getSystemSetting (index);
    }
    // Converted once with the setting's own scale, so the NRPN and the SysEx message carry the
    // same integer.
    const int carried = RemoteProtocol::carriedSettingValue (value, OrnEngine::getSystemSettingScale (index));

    if (services.queueShortMessage)
        for (auto& m : RemoteProtocol::nrpnEdit (index, true, carried))
            services.queueShortMessage (m.getRawData()[0], m.getRawData()[1], m.getRawData()[2]);

    const juce::ScopedLock sl (stateLock);
    if (outputOpen)
    {
        ports.sendNow (RemoteProtocol::systemSetting (index, carried, sequenceNumber.load()));
        advanceSequence();
    }
}

void RemoteDeviceLink::sendCurrentProgramName (const std::string& nameBytes)
{
    sendIfOpen (RemoteProtocol::currentProgramName (nameBytes));
}

void RemoteDeviceLink::sendToRemoteDevice (const juce::MidiMessage& message)
{
    sendIfOpen (message);
}

//==============================================================================
void RemoteDeviceLink::receivePrograms (int mode, TransferProgressCallback callback)
{
    if (! isOutputOpen())
        return;

    receiver.reset();

    auto wrapped = releasingWhenDone (std::move (callback), services.postReceiverRelease,
                                      &RemoteDeviceLink::releaseFinishedReceiver);

    auto flag = alive;
    receiver = std::make_unique<ProgramReceiver> (engine, [this] (const juce::MidiMessage& m) { sendIfOpen (m); },
                                                  mode, std::move (wrapped), timing.receive,
                                                  [flag, this] (int ms, std::function<void()> work)
                                                  {
                                                      // The link's flag is tested first; the work then
                                                      // tests the receiver's own token, which covers a
                                                      // receiver replaced while the link lives on.
                                                      services.callAfterDelay (ms, [flag, work = std::move (work)] { if (flag->load()) work(); });
                                                  });
    receiver->start();
}

TransferProgressCallback RemoteDeviceLink::releasingWhenDone (TransferProgressCallback callback,
                                                               std::function<void()> postRelease,
                                                               void (RemoteDeviceLink::*release)())
{
    return [this, callback = std::move (callback), postRelease = std::move (postRelease), release]
           (double progress, bool done, const juce::String& text)
    {
        // The caller hears the closing report before the release is posted. If it starts another
        // transfer from there, the release finds an unfinished one and leaves it alone.
        if (callback)
            callback (progress, done, text);

        // The transfer is inside its own call here; it may go only once that call has returned.
        if (done)
        {
            if (postRelease)
                postRelease();
            else
                postToMessageThread ([this, release] { (this->*release)(); });
        }
    };
}

void RemoteDeviceLink::sendPrograms (int mode, TransferProgressCallback callback)
{
    if (! isOutputOpen())
        return;

    cancelSend();

    auto wrapped = releasingWhenDone (std::move (callback), services.postSenderRelease,
                                      &RemoteDeviceLink::releaseFinishedSender);

    auto flag = alive;
    // Shared ownership is required: the sender's reports and its watch go through
    // weak_from_this(), which yields nothing for an object that no shared pointer holds.
    auto newSender = std::make_shared<ProgramSender> (
        engine,
        [this] (const juce::MidiMessage& m) { sendIfOpen (m); },
        mode,
        std::move (wrapped),
        [this] (std::function<void()> work) { postToMessageThread (std::move (work)); },
        [flag, this] (int ms, std::function<void()> work)
        {
            services.callAfterDelay (ms, [flag, work = std::move (work)] { if (flag->load()) work(); });
        },
        timing.sendAcknowledgementMs,
        services.clock);

    {
        // Stored before start(), because the first acknowledgement can arrive on the MIDI thread
        // at once and is dropped when no sender is found.
        const juce::ScopedLock sl (stateLock);
        sender = newSender;
    }
    newSender->start();
}

void RemoteDeviceLink::cancelReceive()
{
    receiver.reset();
}

void RemoteDeviceLink::cancelSend()
{
    std::shared_ptr<ProgramSender> previous;
    {
        const juce::ScopedLock sl (stateLock);
        // Taken out under stateLock but cancelled after its release. A sender holds its own lock
        // while it waits for stateLock in sendIfOpen(), so cancelling it from inside this block
        // could leave both threads waiting.
        previous = std::move (sender);
        sender = nullptr;
    }

    if (previous != nullptr)
        previous->cancel();
}

void RemoteDeviceLink::releaseFinishedReceiver()
{
    if (receiver != nullptr && receiver->isFinished())
        receiver.reset();
}

void RemoteDeviceLink::releaseFinishedSender()
{
    // Declared outside the block, so if this is the last reference the sender is destroyed after
    // stateLock is released.
    std::shared_ptr<ProgramSender> finished;
    {
        const juce::ScopedLock sl (stateLock);
        if (sender == nullptr || ! sender->isFinished())
            return;

        finished = std::move (sender);
        sender = nullptr;
    }
}
