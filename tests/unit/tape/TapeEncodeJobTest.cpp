/*
 * Runs encode jobs and checks what they report through their post function. MessageQueue collects
 * the posted callbacks, and Outcome records what they deliver once the test drains the queue. The
 * first two tests run the job on the calling thread and drain afterwards; the last starts a real
 * thread and drains while it works, cancelling it from a progress callback.
 */
#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <utility>

#include "TapeEncodeJob.h"
#include "TapeTestSupport.h"

using namespace tapetest;

namespace
{
    /** Stands in for the message thread: the job's posts queue up here and run when drained. */
    struct MessageQueue
    {
        // Guards pending and posters, which the encoder thread fills while the test thread drains.
        std::mutex lock;
        std::deque<std::function<void()>> pending;
        juce::WaitableEvent posted, drained;
        std::vector<juce::Thread::ThreadID> posters;
        bool holdFirstPost = false;     // the poster waits until its first post has run

        // The returned function keeps a pointer to this queue, so the queue must stay in place and
        // outlive the job.
        std::function<void (std::function<void()>)> poster()
        {
            return [this] (std::function<void()> f)
            {
                {
                    std::lock_guard<std::mutex> g (lock);
                    pending.push_back (std::move (f));
                    posters.push_back (juce::Thread::getCurrentThreadId());
                }
                posted.signal();

                // The exchange clears the flag, so only the first post waits. The signal above
                // comes first so that the draining thread wakes and can release this one. Leave
                // the flag off when the job runs on the draining thread, or the wait lasts its
                // full ten seconds.
                if (std::exchange (holdFirstPost, false))
                    drained.wait (10000);
            };
        }

        void drain()
        {
            for (;;)
            {
                std::function<void()> f;
                {
                    std::lock_guard<std::mutex> g (lock);
                    if (pending.empty())
                        return;
                    // The callback is taken out under the lock but called after its release, so it
                    // may post again without deadlock and does not hold up the encoder.
                    f = std::move (pending.front());
                    pending.pop_front();
                }
                f();
                drained.signal();
            }
        }
    };

    struct Outcome
    {
        std::vector<double> progress;
        std::vector<TapeEncodeResult> results;
        bool progressAfterResult = false;
    };

    // The callbacks refer to queue and outcome, so both must outlive the job and its queued posts.
    std::shared_ptr<TapeJobState> makeJob (MessageQueue& queue, Outcome& outcome, bool cancelled = false)
    {
        auto job = std::make_shared<TapeJobState>();
        // MemoryBlock copies the bytes, so the temporary dump may go at the end of this statement.
        job->dump = std::make_shared<juce::MemoryBlock> (makeDump (makeBank(), 0).data(), (size_t) TapeBankDump::size);
        job->cancelFlag = std::make_shared<std::atomic<bool>> (cancelled);
        job->temporaryFile = juce::File ("/tmp/ZEL4400 0-63 5 Jan 2026 9-03-07.wav");
        job->post = queue.poster();
        job->onProgress = [&outcome] (double v)
        {
            // Once set, this stays set, so a single late progress report is enough to fail the
            // test.
            outcome.progressAfterResult = outcome.progressAfterResult || ! outcome.results.empty();
            outcome.progress.push_back (v);
        };
        job->onFinished = [&outcome] (const TapeEncodeResult& r) { outcome.results.push_back (r); };
        return job;
    }
}

TEST (TapeEncodeJob, PostsProgressThenExactlyOneResultWithTheRecording)
{
    MessageQueue queue;
    Outcome outcome;
    auto job = makeJob (queue, outcome);
    std::weak_ptr<TapeJobState> watch = job;

    runTapeEncodeJob (std::move (job));
    // The posts are still queued at this point, so this also shows that they do not keep the job
    // state alive.
    EXPECT_TRUE (watch.expired());                 // the job state goes with the thread body
    EXPECT_TRUE (outcome.results.empty());         // nothing reaches the screens directly

    queue.drain();
    ASSERT_EQ (outcome.results.size(), 1u);
    const auto& r = outcome.results[0];
    EXPECT_TRUE (r.ok);
    EXPECT_FALSE (r.cancelled);
    EXPECT_TRUE (r.error.isEmpty());
    ASSERT_NE (r.wav, nullptr);
    EXPECT_EQ (r.wav->getSize(), 9167268u);
    EXPECT_EQ (r.temporaryFile.getFileName(), "ZEL4400 0-63 5 Jan 2026 9-03-07.wav");
    EXPECT_EQ (r.suffix, ".wav");

    EXPECT_FALSE (outcome.progressAfterResult);
    EXPECT_TRUE (std::is_sorted (outcome.progress.begin(), outcome.progress.end()));
    ASSERT_FALSE (outcome.progress.empty());
    EXPECT_EQ (outcome.progress.back(), 1.0);
}

TEST (TapeEncodeJob, ACancelledOrEmptyJobStillPostsAFailedResult)
{
    {
        MessageQueue queue;
        Outcome outcome;
        runTapeEncodeJob (makeJob (queue, outcome, true));
        queue.drain();

        ASSERT_EQ (outcome.results.size(), 1u);
        EXPECT_FALSE (outcome.results[0].ok);
        EXPECT_TRUE (outcome.results[0].cancelled);
        EXPECT_EQ (outcome.results[0].error, "cancelled");
        // A cancelled job delivers an empty block rather than a null pointer, so the result can be
        // dereferenced here.
        EXPECT_EQ (outcome.results[0].wav->getSize(), 0u);
    }
    {
        MessageQueue queue;
        Outcome outcome;
        auto job = makeJob (queue, outcome);
        // Without a dump the job still finishes through the normal result path, with an error text
        // and the cancelled mark unset.
        job->dump = nullptr;
        runTapeEncodeJob (std::move (job));
        queue.drain();

        ASSERT_EQ (outcome.results.size(), 1u);
        EXPECT_FALSE (outcome.results[0].ok);
        EXPECT_FALSE (outcome.results[0].cancelled);
        EXPECT_EQ (outcome.results[0].error, "bank buffer too small");
    }
}

TEST (TapeEncodeJob, RunsOnAThreadOfItsOwnAndCanBeCancelled)
{
    MessageQueue queue;
    Outcome outcome;
    auto job = makeJob (queue, outcome);
    // Keeps a share of the flag, because the job itself is moved into start below.
    auto cancel = job->cancelFlag;
    const auto caller = juce::Thread::getCurrentThreadId();

    // Cancel as soon as the first progress report arrives here; the encoder goes on only
    // once that has happened, so the cancellation lands inside the leader.
    queue.holdFirstPost = true;
    job->onProgress = [&outcome, cancel] (double v) { outcome.progress.push_back (v); *cancel = true; };

    ASSERT_TRUE (TapeEncodeJob::start (std::move (job)));

    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    // The callbacks run inside drain on this thread, so outcome needs no lock. Several posts may
    // share one signal, but each drain empties the queue. The deadline ends the loop if no result
    // arrives within 60 seconds.
    while (outcome.results.empty() && juce::Time::getMillisecondCounter() < deadline)
    {
        queue.posted.wait (100);
        queue.drain();
    }

    ASSERT_EQ (outcome.results.size(), 1u);
    EXPECT_TRUE (outcome.results[0].cancelled);
    EXPECT_FALSE (outcome.results[0].ok);
    EXPECT_EQ (outcome.results[0].wav->getSize(), 0u);
    EXPECT_FALSE (outcome.progress.empty());
    // The bound is about 0.733, so a job that ignored the flag and ran on to 1.0 would fail here.
    EXPECT_LT (outcome.progress.back(), 18000.0 / 24569.0);     // stopped inside the leader

    std::lock_guard<std::mutex> g (queue.lock);
    for (auto id : queue.posters)
        EXPECT_NE (id, caller);
}
