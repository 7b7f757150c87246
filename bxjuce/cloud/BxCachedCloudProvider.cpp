#include "BxCachedCloudProvider.h"
#include "BxCloudPath.h"
#include "BxLocalStorageProvider.h"
#include <juce_events/juce_events.h>

namespace bxjuce
{

BxCachedCloudProvider::~BxCachedCloudProvider()
{
    uploads->close();
}

void BxCachedCloudProvider::setLocalCache (std::shared_ptr<BxCloudStorageProvider> cache)
{
    {
        const juce::ScopedLock sl (cacheLock);
        localCache = std::move (cache);
    }

    uploads->keepPendingIn (getPendingUploadsFile());

    // Files left over from an earlier run go up at once when the provider is already signed in;
    // otherwise with the next sign-in or save.
    if (getAuthStatus() == BxCloudAuthStatus::Authenticated)
        retryFailedUploads();
}

bool BxCachedCloudProvider::hasLocalCache() const
{
    return getCache() != nullptr;
}

juce::File BxCachedCloudProvider::getPendingUploadsFile() const
{
    // The list of files not yet uploaded lives beside their cached copies. Its name starts with
    // "~", which no storage path may, so no saved file can take its place. It is joined by hand:
    // getChildFile would read a leading "~" as a home folder.
    if (auto* local = dynamic_cast<BxLocalStorageProvider*> (getCache().get()))
        return juce::File (local->getRootFolder().getFullPathName() + juce::File::getSeparatorString() + getPendingUploadsFileName());

    return {};
}

std::shared_ptr<BxCloudStorageProvider> BxCachedCloudProvider::getCache() const
{
    const juce::ScopedLock sl (cacheLock);
    return localCache;
}

void BxCachedCloudProvider::saveFile (const juce::String& path, const juce::MemoryBlock& data, ResultCallback callback)
{
    auto cache = hasLocalCache() ? getCache() : nullptr;

    // An empty save would delete the cached copy while the cloud copy stays and comes back.
    if (data.isEmpty())
    {
        const juce::String refusal ("Cannot save an empty file.");

        if (cache != nullptr)
        {
            if (callback) callback (false, refusal);
        }
        else
        {
            // Without a cache every answer arrives on the message thread, and only while the
            // provider lives.
            juce::MessageManager::callAsync ([weak = weak_from_this(), callback, refusal]
            {
                if (auto self = weak.lock())
                    if (callback) callback (false, refusal);
            });
        }
        return;
    }

    if (cache == nullptr)
        return uploadByPath (path, data, std::move (callback));

    cache->saveFile (path, data, [this, path, &callback] (bool ok, juce::String text)
    {
        if (ok)
            queueUpload (path);

        if (callback)
            callback (ok, text);
    });
}

void BxCachedCloudProvider::queueUpload (const juce::String& path)
{
    juce::StringArray parts;
    BxCloudPath::split (path, parts);

    if (auto self = weak_from_this().lock())
        uploads->add (parts.joinIntoString ("/"), std::shared_ptr<BxUploadQueue::Client> (self, static_cast<BxUploadQueue::Client*> (this)));
}

void BxCachedCloudProvider::retryFailedUploads()
{
    if (auto self = weak_from_this().lock())
        uploads->retryFailed (std::shared_ptr<BxUploadQueue::Client> (self, static_cast<BxUploadQueue::Client*> (this)));
}

std::shared_ptr<std::atomic<bool>> BxCachedCloudProvider::deliverCachedCopy (const juce::String& path, const DataCallback& callback)
{
    auto delivered = std::make_shared<std::atomic<bool>> (false);

    if (auto cache = getCache())
        cache->loadFile (path, [&] (bool ok, juce::MemoryBlock data, juce::String)
        {
            if (ok)
            {
                *delivered = true;
                if (callback) callback (true, data, {});
            }
        });

    return delivered;
}

bool BxCachedCloudProvider::cachedCopyIsCurrent (BxCloudStorageProvider& cache, const juce::String& path, juce::Time cloudModified)
{
    if (auto* local = dynamic_cast<BxLocalStorageProvider*> (&cache))
    {
        const auto cached = local->getFileForPath (path);

        return cached.existsAsFile()
            && cached.getLastModificationTime().toMilliseconds() >= cloudModified.toMilliseconds();
    }

    return false;
}

bool BxCachedCloudProvider::readCachedCopy (const juce::String& path, juce::MemoryBlock& data)
{
    bool ok = false;

    if (auto cache = getCache())
        cache->loadFile (path, [&] (bool loaded, juce::MemoryBlock bytes, juce::String)
        {
            ok = loaded;
            data = std::move (bytes);
        });

    return ok;
}

void BxCachedCloudProvider::startUpload (const juce::String& path, const juce::MemoryBlock& data,
                                         std::function<void (bool, juce::String)> done)
{
    uploadByPath (path, data, std::move (done));
}

void BxCachedCloudProvider::reportSync (SyncStatus status, const juce::String& text)
{
    if (syncStatusCallback)
        syncStatusCallback (status, text);
}

} // namespace bxjuce
