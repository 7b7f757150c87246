/*
 * Uploads saved paths one after another on a background thread that starts on demand and ends when
 * nothing waits. A path moves from waiting to current, then out of the queue or into failed, and
 * add puts the failed ones back into waiting. lock guards these sets and the running flag; persist
 * writes their union to a file under persistLock. Client calls and file writes happen outside
 * lock, so that neither holds up a caller who only asks for the state.
 */
#include "BxUploadQueue.h"
#include "BxPendingUploads.h"

namespace bxjuce
{

std::shared_ptr<BxUploadQueue> BxUploadQueue::create()
{
    // The constructor is private, so std::make_shared cannot reach it. self is weak, or the queue
    // would keep itself alive.
    std::shared_ptr<BxUploadQueue> queue (new BxUploadQueue());
    queue->self = queue;
    return queue;
}

void BxUploadQueue::add (const juce::String& path, std::weak_ptr<Client> client)
{
    {
        const juce::ScopedLock sl (lock);
        // A path under way has already left waiting, so saving it again queues another upload,
        // which reads the cached copy afresh.
        waiting.addIfNotAlreadyThere (path);

        for (const auto& p : failed)
            waiting.addIfNotAlreadyThere (p);

        startWorkerLocked (std::move (client));
    }

    // Called after lock is released: persist takes persistLock first, and the opposite order could
    // deadlock with the worker.
    persist();
}

void BxUploadQueue::keepPendingIn (const juce::File& file)
{
    const auto kept = file != juce::File() ? BxPendingUploads::read (file) : juce::StringArray();

    {
        const juce::ScopedLock pl (persistLock);
        const juce::ScopedLock sl (lock);
        pendingFile = file;
        persisted = kept;
        persisted.sort (false);

        // Loading starts no upload; these paths wait in failed for the next add or retryFailed.
        for (const auto& p : kept)
            failed.addIfNotAlreadyThere (p);
    }

    // Brings in paths that were queued before the file was named. If there are none, the set
    // equals persisted and nothing is written.
    persist();
}

void BxUploadQueue::persist()
{
    const juce::ScopedLock pl (persistLock);
    juce::File file;
    juce::StringArray paths;

    {
        const juce::ScopedLock sl (lock);
        file = pendingFile;

        // The order matters when there are more paths than the file may hold: the first ones are
        // kept, so the path under way leads and failed ones come last.
        if (current.isNotEmpty())
            paths.add (current);

        for (const auto& p : waiting)
            paths.addIfNotAlreadyThere (p);

        for (const auto& p : failed)
            paths.addIfNotAlreadyThere (p);
    }

    if (file == juce::File())
        return;

    auto sorted = paths;
    // Case-sensitive, so that paths differing only in case have one fixed order and the comparison
    // below holds.
    sorted.sort (false);

    // A path moving from waiting to under way changes nothing on disk.
    if (sorted == persisted)
        return;

    // A failed write is tried again at the next change; the paths stay pending in memory.
    if (BxPendingUploads::write (file, paths))
        persisted = sorted;
}

void BxUploadQueue::retryFailed (std::weak_ptr<Client> client)
{
    const juce::ScopedLock sl (lock);

    if (failed.isEmpty())
        return;

    // The paths also stay in failed until an upload succeeds. The set of unsent paths is therefore
    // unchanged and needs no persist.
    for (const auto& p : failed)
        waiting.addIfNotAlreadyThere (p);

    startWorkerLocked (std::move (client));
}

// The caller holds lock. If a worker already runs, it goes on with its own client and this one is
// not used.
void BxUploadQueue::startWorkerLocked (std::weak_ptr<Client> client)
{
    if (running || closed)
        return;

    running = true;
    // The thread owns a strong reference, so the queue outlives its creator until run returns.
    auto queue = self.lock();

    if (! juce::Thread::launch ([queue, client] { queue->run (client); }))
        running = false;
}

void BxUploadQueue::close()
{
    // Only sets the flag and does not wait for the worker, which may still be finishing a step.
    closed = true;
}

bool BxUploadQueue::isRunning() const
{
    const juce::ScopedLock sl (lock);
    return running;
}

juce::StringArray BxUploadQueue::getFailedPaths() const
{
    const juce::ScopedLock sl (lock);
    return failed;
}

void BxUploadQueue::run (std::weak_ptr<Client> weakClient)
{
    // Shared with the upload's callback, which may come after the worker has given up waiting.
    struct Outcome
    {
        juce::WaitableEvent done;
        bool ok = false;
        juce::String text;
    };

    auto stop = [this]
    {
        const juce::ScopedLock sl (lock);
        running = false;
    };

    for (;;)
    {
        juce::String path;
        int stillFailed = 0;

        {
            const juce::ScopedLock sl (lock);

            if (closed)
            {
                running = false;
                return;
            }

            if (! waiting.isEmpty())
            {
                path = waiting[0];
                waiting.remove (0);
                current = path;
            }

            stillFailed = failed.size();
        }

        auto client = weakClient.lock();

        if (client == nullptr)
            return stop();

        if (path.isEmpty())
        {
            // Reported outside the lock, so that a receiver may save again at once; the worker
            // counts as running until it has looked once more for paths saved meanwhile.
            if (stillFailed > 0)
                client->reportSync (BxCloudStorageProvider::SyncError,
                                    "Sync Error: " + juce::String (stillFailed) + " file(s) not uploaded");
            else
                client->reportSync (BxCloudStorageProvider::Idle, {});

            const juce::ScopedLock sl (lock);

            // The last look at waiting and the clearing of running share one lock. Otherwise a
            // path added in between would find a worker running that no longer takes it.
            if (closed || waiting.isEmpty())
            {
                running = false;
                return;
            }

            continue;
        }

        client->reportSync (BxCloudStorageProvider::Syncing, "Uploading " + path);

        juce::MemoryBlock data;

        // An empty copy counts as a failed read. The path goes to failed, not back to waiting, so
        // the loop cannot spin on it.
        if (! client->readCachedCopy (path, data) || data.isEmpty())
        {
            client->reportSync (BxCloudStorageProvider::SyncError, "Sync Error: Could not read from cache for upload.");

            {
                const juce::ScopedLock sl (lock);
                failed.addIfNotAlreadyThere (path);
                current.clear();
            }

            persist();
            continue;
        }

        auto outcome = std::make_shared<Outcome>();
        client->startUpload (path, data, [outcome] (bool ok, juce::String text)
        {
            outcome->ok = ok;
            outcome->text = text;
            outcome->done.signal();
        });
        // Lets the provider be destroyed during a long wait; its destructor calls close, which the
        // loop below notices.
        client.reset();

        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) resultTimeoutMs.load();
        bool answered = false;

        // Waits in slices of 50 ms, so that close and the deadline are seen soon after they take
        // effect.
        while (! (answered = outcome->done.wait (50)))
        {
            if (closed)
                return stop();

            if (juce::Time::getMillisecondCounter() > deadline)
                break;
        }

        // Outcome is read only once it has been signalled. An answer after the deadline is
        // ignored, and the path stays in failed to be sent again.
        const bool ok = answered && outcome->ok;
        const auto failure = answered ? outcome->text : juce::String ("No answer from the service.");

        {
            const juce::ScopedLock sl (lock);

            if (ok)
                failed.removeString (path);
            else
                failed.addIfNotAlreadyThere (path);

            // Cleared under the same lock that updates failed, so persist cannot catch a failed
            // path in neither place.
            current.clear();
        }

        // Comes before the client is looked up again, so the result reaches the file even if the
        // provider has gone.
        persist();

        client = weakClient.lock();

        if (client == nullptr)
            return stop();

        if (ok)
            client->reportSync (BxCloudStorageProvider::Synced, "Synced: " + path);
        else
            client->reportSync (BxCloudStorageProvider::SyncError, "Sync Error: " + failure);
    }
}

} // namespace bxjuce
