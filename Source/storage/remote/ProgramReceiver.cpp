/*
 * Works through a chain of requests: start() asks for a program, handleProgramDump() checks the
 * answer, applyDump() stores it, and in a full receive the next request follows until the last
 * slot is filled. A time-out is armed with each request and disarmed by a usable dump or the end.
 * finish() makes the closing report, and once it has run later dumps are ignored.
 */
#include "ProgramReceiver.h"

#include "OrnEngine.h"

// receiveAll is declared before targetProgram, so its value is ready when targetProgram is chosen:
// 0 for all programs, -1 for one.
ProgramReceiver::ProgramReceiver (OrnEngine& e, RemoteSendFunction sendFunction, int mode,
                                  TransferProgressCallback progressCallback, Timeouts t, DelayedCall delayedCall)
    : engine (e),
      send (std::move (sendFunction)),
      callback (std::move (progressCallback)),
      receiveAll (mode == allPrograms),
      timeouts (t),
      callAfterDelay (std::move (delayedCall)),
      targetProgram (receiveAll ? 0 : -1)
{
    if (! callAfterDelay)
        callAfterDelay = [] (int ms, std::function<void()> work) { juce::Timer::callAfterDelay (ms, std::move (work)); };
}

ProgramReceiver::~ProgramReceiver()
{
    stopTimeout();
}

void ProgramReceiver::startTimeout (int milliseconds)
{
    // The new token expires the previous time-out. A delayed call is not withdrawn, so it tests
    // its token before it touches this, which may be gone by then.
    timeoutToken = std::make_shared<char>();
    callAfterDelay (milliseconds, [this, token = std::weak_ptr<char> (timeoutToken)]
    {
        if (! token.expired())
            timedOut();
    });
}

void ProgramReceiver::start()
{
    if (callback)
        callback (0.0, false, requestingText);

    requestProgram();
    startTimeout (timeouts.firstAnswerMs);
}

void ProgramReceiver::requestProgram()
{
    if (send)
        send (RemoteProtocol::requestProgram (targetProgram));
}

void ProgramReceiver::finish (double finalProgress, const juce::String& text)
{
    stopTimeout();
    finished = true;

    // The callback may destroy this receiver; nothing is touched after it.
    if (auto report = callback)
        report (finalProgress, true, text);
}

void ProgramReceiver::timedOut()
{
    stopTimeout();
    if (! finished)
        finish (progress, timedOutText);
}

void ProgramReceiver::handleProgramDump (const juce::MidiMessage& message)
{
    if (finished)
        return;

    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();

    if (RemoteProtocol::getCommand (data, size) != (int) RemoteSysExCommand::programDump)
        return;

    RemoteProtocol::ProgramDump dump;
    // The name length is left unlimited here, so an overlong name ends the receive with an error
    // below instead of being dropped by the parser.
    if (! RemoteProtocol::parseProgramDump (data, size, std::numeric_limits<int>::max(), dump))
        return;

    if ((int) dump.name.size() > maxNameLength || (int) dump.values.size() != OrnEngine::numParameters)
    {
        finish (progress, unreadableText);
        return;
    }

    stopTimeout();
    applyDump (dump);

    // Program index 63 gives 64 / 128 = 0.5. A single receive has index -1 and gets 0, but it
    // closes with 1.0 below.
    progress = (targetProgram + 1) / (double) OrnEngine::numPrograms;

    if (! receiveAll)
    {
        finish (1.0, oneReceivedText);
        return;
    }

    if (callback)
        callback (progress, false, "Received program " + juce::String (targetProgram + 1));

    if (++targetProgram < OrnEngine::numPrograms)
    {
        requestProgram();
        startTimeout (timeouts.nextAnswerMs);
    }
    else
    {
        finish (1.0, allReceivedText);
    }
}

void ProgramReceiver::applyDump (const RemoteProtocol::ProgramDump& dump)
{
    const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());

    // The values pass through the edit buffer, so the destination is selected before they are
    // written, and stored before the earlier selection returns. One guard spans it all, so other
    // holders of the guard do not meet the switch halfway.
    const int previous = engine.getCurrentProgramIndex();
    const int destination = targetProgram < 0 ? previous : targetProgram;

    engine.selectProgram (destination);
    engine.setProgramName (destination, dump.name.c_str());

    writeDumpValues (engine, dump.values);
    engine.storeProgram (destination);
    engine.selectProgram (previous);
}

void ProgramReceiver::writeDumpValues (OrnEngine& engine, const std::vector<int>& values)
{
    // Held to the parameter's range so that the edit buffer and the module keep the same value.
    for (int i = 0; i < (int) values.size() && i < OrnEngine::numParameters; ++i)
        engine.setParameter (i, juce::jlimit (engine.getParameterMin (i), engine.getParameterMax (i), values[(size_t) i]));
}
