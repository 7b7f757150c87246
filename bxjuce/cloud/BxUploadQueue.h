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

    std::weak_ptr<BxUploadQueue> self;
    mutable juce::CriticalSection lock;
    juce::StringArray waiting, failed;
    bool running = false;
    std::atomic<bool> closed { false };
};

} // namespace bxjuce
