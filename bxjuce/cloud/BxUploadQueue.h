#pragma once

#include "BxCloudStorageProvider.h"

namespace bxjuce
{

/**
    The background uploads of a cloud provider with a local cache.

    Waiting paths form an ordered set: saving a path that already waits does not add it twice, and
    no other waiting path is dropped. One worker thread uploads one path at a time and waits for
    each result before it takes the next, so uploads of one provider never overlap. A failed path
    stays in the failed set and is tried again with the next save; while any path is left in it,
    the worker ends with a SyncError report instead of Idle.
*/
class BxUploadQueue
{
public:
    /** What the queue needs of its provider. */
    struct Client
    {
        virtual ~Client() = default;
        virtual bool readCachedCopy (const juce::String& path, juce::MemoryBlock& data) = 0;
        virtual void startUpload (const juce::String& path, const juce::MemoryBlock& data,
                                  std::function<void (bool, juce::String)> done) = 0;
        virtual void reportSync (BxCloudStorageProvider::SyncStatus status, const juce::String& text) = 0;
    };

    static std::shared_ptr<BxUploadQueue> create();

    /** Adds a path (and every failed path) to the waiting set and starts the worker when none runs.
        The worker holds the client only while it works on a path, never while it waits. */
    void add (const juce::String& path, std::weak_ptr<Client> client);

    /** Retries every failed path. */
    void retryFailed (std::weak_ptr<Client> client);

    /** Keeps every path not yet uploaded (waiting, under way or failed) in this file from now
        on, so that a queue made after a restart finds them again; the paths the file already
        holds count as failed. A default juce::File keeps them in memory only. */
    void keepPendingIn (const juce::File& file);

    /** Stops the worker at its next step; called by the provider's destructor. */
    void close();

    bool isRunning() const;
    juce::StringArray getFailedPaths() const;

    /** How long the worker waits for one upload's result before it counts the upload as failed. */
    std::atomic<int> resultTimeoutMs { 10 * 60 * 1000 };

private:
    BxUploadQueue() = default;
    void startWorkerLocked (std::weak_ptr<Client> client);
    void run (std::weak_ptr<Client> client);
    void persist();

    std::weak_ptr<BxUploadQueue> self;
    mutable juce::CriticalSection lock;
    juce::StringArray waiting, failed;
    juce::String current;
    bool running = false;
    std::atomic<bool> closed { false };

    // Taken before lock, so that the file is written in the order in which the set changed.
    juce::CriticalSection persistLock;
    juce::File pendingFile;
    juce::StringArray persisted;
};

} // namespace bxjuce
