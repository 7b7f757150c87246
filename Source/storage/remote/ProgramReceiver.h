#pragma once

#include <juce_events/juce_events.h>

#include "RemoteProtocol.h"

#include <memory>

class OrnEngine;

/** Fetches programs from the hardware remote: one program (requested as program -1 and stored
    into the current program) or all 128 into programs 0 to 127. It sends each request, applies
    each dump to the bank, reports progress and gives up after a time-out.

    Message thread only: start(), handleProgramDump() and the time-out all run there; the remote's
    MIDI input thread hands the dumps over by posting them. Every outcome reaches the callback with
    done set exactly once: all received, one received, a time-out or an unreadable dump (the last
    two with a text starting "Error:"). Destroying the receiver stops it without a callback. */
class ProgramReceiver
{
public:
    enum Mode { currentProgramOnly = 0, allPrograms = 1 };

    struct Timeouts
    {
        int firstAnswerMs = 3000;
        int nextAnswerMs = 1000;
    };

    static constexpr int maxNameLength = 32;

    static constexpr const char* requestingText = "Requesting program(s)...";
    static constexpr const char* allReceivedText = "All programs received.";
    static constexpr const char* oneReceivedText = "Program received.";
    static constexpr const char* timedOutText = "Error: Timed out waiting for device response.";
    static constexpr const char* unreadableText = "Error: The device sent a program that cannot be read.";

    /** Mode 1 fetches all programs; any other mode fetches one. The time-outs run through
        callAfterDelay (the framework's timer when empty). */
    ProgramReceiver (OrnEngine& engine, RemoteSendFunction send, int mode,
                     TransferProgressCallback callback, Timeouts timeouts, DelayedCall callAfterDelay = {});
    ~ProgramReceiver();

    /** Reports "Requesting program(s)...", sends the first request and starts the time-out. */
    void start();

    /** One 0x0B message from the remote. A dump whose bytes do not hold what its lengths
        announce is dropped and the time-out runs on; a complete dump that this receiver cannot
        use (a name over 32 bytes, a count other than 124) ends the receive with an error. Takes
        the engine's edit guard itself. */
    void handleProgramDump (const juce::MidiMessage& message);

    /** Writes dump values into the edit buffer and the modules, each held to its parameter's
        range, raising the pending flags; the caller holds the engine's edit guard. */
    static void writeDumpValues (OrnEngine& engine, const std::vector<int>& values);

    bool isFinished() const noexcept { return finished; }
    int getTargetProgram() const noexcept { return targetProgram; }

private:
    void startTimeout (int milliseconds);
    void stopTimeout() noexcept { timeoutToken.reset(); }
    void timedOut();
    void requestProgram();
    void finish (double progress, const juce::String& text);
    void applyDump (const RemoteProtocol::ProgramDump& dump);

    OrnEngine& engine;
    RemoteSendFunction send;
    TransferProgressCallback callback;
    const bool receiveAll;
    const Timeouts timeouts;
    DelayedCall callAfterDelay;

    // Each armed time-out holds this token weakly; replacing or dropping it disarms the time-out.
    std::shared_ptr<char> timeoutToken;

    int targetProgram;
    double progress = 0.0;
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE (ProgramReceiver)
};
