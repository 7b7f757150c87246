/*
 * Sends programs as a conversation driven by acknowledgements: beginProgram() copies a record and
 * sends its name, and each accepted answer moves handleAcknowledgement() on to the next parameter,
 * the store command or the next program. The mutex covers the state, the position, the record and
 * the callback, since acknowledgements arrive on another thread than start() and cancel(). A chain
 * of delayed watch() calls ends the send when an answer is overdue. Reports are posted, so the
 * callback runs outside the lock.
 */
#include "ProgramSender.h"

#include "OrnEngine.h"

ProgramSender::ProgramSender (OrnEngine& e, RemoteSendFunction sendFunction, int mode,
                              TransferProgressCallback progressCallback, MessageThreadPoster poster,
                              DelayedCall delayedCall, int acknowledgementTimeoutMs, MillisecondClock millisecondClock)
    : engine (e),
      send (std::move (sendFunction)),
      callback (std::move (progressCallback)),
      post (std::move (poster)),
      callAfterDelay (std::move (delayedCall)),
      clock (std::move (millisecondClock)),
      sendAll (mode == allPrograms),
      timeoutMs (juce::jmax (1, acknowledgementTimeoutMs))
{
    if (! clock)
        clock = [] { return juce::Time::getMillisecondCounter(); };
}

void ProgramSender::start()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (cancelled || state != State::idle)
            return;

        if (sendAll)
        {
            program = 0;
        }
        else
        {
            const OrnEngine::EditLock::ScopedLockType engineGuard (engine.getEditLock());
            program = engine.getCurrentProgramIndex();
        }

        beginProgram();
    }

    scheduleWatch();
}

void ProgramSender::beginProgram()
{
    juce::String name;
    {
        const OrnEngine::EditLock::ScopedLockType engineGuard (engine.getEditLock());
        record = program == engine.getCurrentProgramIndex() ? engine.getEditBuffer()
                                                            : engine.getProgramRecord (program);
        name = engine.getProgramName (program);
    }

    state = State::nameSent;
    // Reset along with the name: if program index 5 of a full send fails before its first
    // parameter, the report says 5 / 128 and does not count the 124 steps of the program before
    // again.
    parameter = 0;
    sendMessage (RemoteProtocol::sendProgramName (name.toStdString()));
}

void ProgramSender::sendParameter()
{
    // Stored bytes outside a parameter's range read as the module would hold them.
    const int value = juce::jlimit (engine.getParameterMin (parameter), engine.getParameterMax (parameter),
                                    record.getValue (parameter));
    sendMessage (RemoteProtocol::sendParameter (parameter, value));
}

void ProgramSender::sendMessage (const juce::MidiMessage& message)
{
    // Stamped before each message, so the time-out measures the wait for one answer, not the
    // length of the whole send.
    lastActivity.store (clock());
    if (send)
        send (message);
}

double ProgramSender::parameterProgress() const
{
    // In a full send at program 64, parameter 62: (62 + 124 * 64) / (124 * 128) = 7998 / 15872,
    // about 0.504. A single send at parameter 62 gives 0.5.
    constexpr double p = OrnEngine::numParameters;
    return sendAll ? (parameter + p * program) / (p * OrnEngine::numPrograms)
                   : parameter / p;
}

void ProgramSender::handleAcknowledgement (int status)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (cancelled || state == State::idle || state == State::finished)
        return;

    if (status != 0)
    {
        fail (refusedText);
        return;
    }

    if (state == State::nameSent)
    {
        state = State::sendingParameters;
        parameter = 0;
        sendParameter();
        return;
    }

    // parameter still names the one just accepted. After 123 it becomes 124, and the program is
    // complete.
    if (++parameter < OrnEngine::numParameters)
    {
        report (parameterProgress(),
                false,
                sendAll ? "Sending Program " + juce::String (program + 1) + "/" + juce::String (OrnEngine::numPrograms)
                        : juce::String ("Sending Program..."));
        sendParameter();
        return;
    }

    // Sent before program is counted up, so it names the slot just transferred. No state waits for
    // its answer: the next acknowledgement handled is taken for the next name.
    sendMessage (RemoteProtocol::storeProgram (program));

    if (sendAll && ++program < OrnEngine::numPrograms)
    {
        beginProgram();
        return;
    }

    state = State::finished;
    report (1.0, true, completedText);
}

void ProgramSender::cancel()
{
    const std::lock_guard<std::mutex> guard (lock);
    cancelled = true;
    callback = nullptr;
}

bool ProgramSender::isFinished() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return state == State::finished;
}

int ProgramSender::getProgram() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return program;
}

void ProgramSender::fail (const juce::String& text)
{
    state = State::finished;
    report (parameterProgress(), true, text);
}

// Callers hold the lock and the posted work takes it again. std::mutex is not recursive, so the
// poster must not run the work inside this call.
void ProgramSender::report (double progress, bool done, const juce::String& text)
{
    if (! post)
        return;

    // Delivered on the message thread; a send that was cancelled or let go of meanwhile says
    // nothing more.
    post ([weak = weak_from_this(), progress, done, text]
    {
        const auto self = weak.lock();
        if (self == nullptr)
            return;

        // Copied out and called with the lock released, so the callback may call cancel(), which
        // locks the same mutex.
        TransferProgressCallback target;
        {
            const std::lock_guard<std::mutex> guard (self->lock);
            if (self->cancelled)
                return;
            target = self->callback;
        }

        if (target)
            target (progress, done, text);
    });
}

void ProgramSender::scheduleWatch()
{
    if (! callAfterDelay)
        return;

    // Looks four times per time-out, with the interval held to 1 to 100 ms: 200 ms gives 50, 3000
    // ms gives 100 instead of 750.
    callAfterDelay (juce::jlimit (1, 100, timeoutMs / 4), [weak = weak_from_this()]
    {
        if (const auto self = weak.lock())
            self->watch();
    });
}

void ProgramSender::watch()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (cancelled || state == State::finished)
            return;

        // With a 32-bit millisecond counter the unsigned difference survives the wrap: from
        // 0xFFFFFFF0 to 0x10 is 32 ms.
        const auto waited = clock() - lastActivity.load();
        if (waited >= (uint32_t) timeoutMs)
        {
            fail (timedOutText);
            return;
        }
    }

    scheduleWatch();
}
