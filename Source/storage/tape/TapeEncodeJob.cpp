/*
 * Runs one encoding from start to result: the worker calls encodeTapeDump, and both progress and
 * the outcome leave through deliver, which uses the job's post function if there is one. A thread
 * that fails to start reports through the same path.
 */
#include "TapeEncodeJob.h"
#include "TapeEncoder.h"

namespace
{
    void deliver (const TapeJobState& job, std::function<void()> f)
    {
        if (job.post)
            job.post (std::move (f));
        else
            f();
    }

    void postResult (const TapeJobState& job, TapeEncodeResult result)
    {
        if (! job.onFinished)
            return;

        // The callback and result are captured by value because the posted function may run after
        // the job is gone.
        deliver (job, [onFinished = job.onFinished, result = std::move (result)] { onFinished (result); });
    }
}

void runTapeEncodeJob (std::shared_ptr<TapeJobState> job)
{
    if (job == nullptr)
        return;

    auto wav = std::make_shared<juce::MemoryBlock>();
    juce::String error;

    std::function<void (double)> progress;

    // Capturing job by reference is enough here, as the encoder calls this only before it returns;
    // the posted function inside copies what it needs.
    if (job->onProgress)
        progress = [&job] (double value)
        {
            deliver (*job, [onProgress = job->onProgress, value] { onProgress (value); });
        };

    const bool ok = job->dump != nullptr
                    && encodeTapeDump (static_cast<const uint8_t*> (job->dump->getData()), job->dump->getSize(),
                                       *wav, error, job->cancelFlag.get(), progress);

    if (job->dump == nullptr)
        error = "bank buffer too small";

    TapeEncodeResult result;
    result.ok = ok;
    // The flag is read again, so a cancel arriving after the encoder's last check yields both ok
    // and cancelled true.
    result.cancelled = (job->cancelFlag != nullptr && job->cancelFlag->load()) || error == "cancelled";
    result.error = error;
    result.wav = wav;
    result.temporaryFile = job->temporaryFile;
    result.suffix = job->suffix;

    postResult (*job, std::move (result));
    job.reset();
}

bool TapeEncodeJob::start (std::shared_ptr<TapeJobState> job)
{
    if (job == nullptr)
        return false;

    if (juce::Thread::launch ([job] { runTapeEncodeJob (job); }))
        return true;

    // wav stays null here, whereas a failed encoding hands back an empty block.
    TapeEncodeResult result;
    result.error = "could not start the encoder thread";
    result.temporaryFile = job->temporaryFile;
    result.suffix = job->suffix;
    postResult (*job, std::move (result));
    return false;
}
