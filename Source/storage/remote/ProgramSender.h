#pragma once

#include <juce_core/juce_core.h>

#include "ProgramRecord.h"
#include "RemoteProtocol.h"

#include <atomic>
#include <memory>
#include <mutex>

class OrnEngine;

/** Writes programs into the hardware remote: the current program or all 128 in order. Each
    program travels as its name, then its 124 parameters one by one, each sent only after the
    remote acknowledged the previous message, and finally a store command.

    The values come straight from the bank slot, or from the edit buffer for the current program
    (unsaved edits included); nothing is selected, so the user's edit buffer and the listeners are
    left alone. Each program is copied once, under the engine's edit guard, when its name is sent.

    Threads: start() and cancel() run on the message thread; acknowledgements arrive on the MIDI
    input thread, which sends the next message at once. Progress always reaches the callback on
    the message thread, in order, and never after cancel(). The object is shared (make it with
    std::make_shared): the MIDI thread keeps its own reference while it handles an
    acknowledgement, so the owner may let go of it at any time.

    Every send ends with done set exactly once: "Completed.", or a text starting "Error:" when the
    remote refuses a message (a non-zero status) or does not answer within the time-out. */
class ProgramSender : public std::enable_shared_from_this<ProgramSender>
{
public:
    enum Mode { currentProgramOnly = 0, allPrograms = 1 };

    static constexpr const char* completedText = "Completed.";
    static constexpr const char* timedOutText = "Error: Timed out waiting for device response.";
    static constexpr const char* refusedText = "Error: The device refused the program.";

    /** Mode 1 sends all programs; any other mode the current one. The time-out is measured
        with clock (the framework's millisecond counter when empty). */
    ProgramSender (OrnEngine& engine, RemoteSendFunction send, int mode,
                   TransferProgressCallback callback, MessageThreadPoster post,
                   DelayedCall callAfterDelay, int acknowledgementTimeoutMs = 3000,
                   MillisecondClock clock = {});

    /** Sends the first program's name and starts waiting for its acknowledgement. */
    void start();

    /** One acknowledgement from the remote (MIDI input thread); status 0 accepts. */
    void handleAcknowledgement (int status);

    /** Stops the send; the callback is never called again. */
    void cancel();

    bool isFinished() const;
    int getProgram() const;

private:
    enum class State { idle, nameSent, sendingParameters, finished };

    void beginProgram();
    void sendParameter();
    void sendMessage (const juce::MidiMessage& message);
    void report (double progress, bool done, const juce::String& text);
    void fail (const juce::String& text);
    void scheduleWatch();
    void watch();
    double parameterProgress() const;

    OrnEngine& engine;
    const RemoteSendFunction send;
    TransferProgressCallback callback;
    const MessageThreadPoster post;
    const DelayedCall callAfterDelay;
    MillisecondClock clock;
    const bool sendAll;
    const int timeoutMs;

    mutable std::mutex lock;
    State state = State::idle;
    bool cancelled = false;
    int program = 0;
    int parameter = 0;
    ProgramRecord record {};
    std::atomic<uint32_t> lastActivity { 0 };

    JUCE_DECLARE_NON_COPYABLE (ProgramSender)
};
