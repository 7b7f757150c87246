#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <juce_core/juce_core.h>

/** What the encoder thread hands back to the message thread when it ends. */
struct TapeEncodeResult
{
    bool ok = false;
    bool cancelled = false;
    juce::String error;
    std::shared_ptr<juce::MemoryBlock> wav;
    juce::File temporaryFile;
    juce::String suffix;
};

/** Everything the encoder thread needs, owned by the thread for its lifetime. The callbacks
    reach the export's program list and progress alert; they hold those only weakly, since
    either may be closed while the encoder runs. */
struct TapeJobState
{
    std::shared_ptr<const juce::MemoryBlock> dump;
    std::shared_ptr<std::atomic<bool>> cancelFlag;
    juce::File temporaryFile;
    juce::String suffix { ".wav" };

    /** Delivers a function to the message thread (the export passes the message manager's
        asynchronous call). Without it the callbacks run on the encoder thread. */
    std::function<void (std::function<void()>)> post;

    std::function<void (double)> onProgress;
    std::function<void (const TapeEncodeResult&)> onFinished;
};

/** The body of the encoder thread: encodes the job's dump, posting every progress report and
    finally exactly one result, also after a failure or a cancellation. */
void runTapeEncodeJob (std::shared_ptr<TapeJobState> job);

/** Runs the tape encoder on a detached thread of its own. */
class TapeEncodeJob
{
public:
    /** Starts the thread. When it cannot be started, a failed result is posted as if the encoder
        had failed, so the export always learns how it ended; returns false then. */
    static bool start (std::shared_ptr<TapeJobState> job);
};
