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

//==============================================================================
int BxCachedCloudProvider::getAuthStatus() const { return authStatus.load(); }

void BxCachedCloudProvider::saveTokens()
{
    tokens.saveIf (tokens.getGeneration(), getTokenFile());
}

bool BxCachedCloudProvider::loadTokens()
{
    BxCloudTokenStore::Tokens t;

    if (! tokens.load (getTokenFile(), t))
        return false;

    authStatus = t.isAccessTokenValid() ? BxCloudAuthStatus::Authenticated : BxCloudAuthStatus::NotAuthenticated;
    return true;
}

void BxCachedCloudProvider::takeTokens (const juce::String& access, const juce::String& refresh, juce::int64 expiryMs)
{
    // A hand-over starts a new generation, so a refresh still under way cannot overwrite it.
    auto t = tokens.get();
    t.accessToken = access;

    if (refresh.isNotEmpty())
        t.refreshToken = refresh;

    t.expiryMs = expiryMs;
    tokens.set (t);
    saveTokens();

    // Tokens that give no access (an empty or already stale one) are kept for a refresh but do
    // not count as a sign-in.
    if (t.isAccessTokenValid())
    {
        authStatus = BxCloudAuthStatus::Authenticated;
        retryFailedUploads();
    }
    else
    {
        authStatus = BxCloudAuthStatus::NotAuthenticated;
    }
}

void BxCachedCloudProvider::signOut()
{
    tokens.clear ([this] { authStatus = BxCloudAuthStatus::NotAuthenticated; });
    tokens.deleteFile (getTokenFile());
}

void BxCachedCloudProvider::signInByRefresh (ResultCallback callback, const SignInTexts& texts)
{
    static const juce::String deviceSignInText ("device flow authentication required");

    auto answer = [callback] (bool ok, juce::String text)
    {
        if (callback)
            juce::MessageManager::callAsync ([callback, ok, text] { callback (ok, text); });
    };

    juce::uint64 generation = 0;
    const auto t = tokens.get (generation);

    if (t.isAccessTokenValid())
    {
        authStatus = BxCloudAuthStatus::Authenticated;
        retryFailedUploads();
        return answer (true, texts.alreadySignedIn);
    }

    if (t.refreshToken.isEmpty())
    {
        authStatus = BxCloudAuthStatus::NotAuthenticated;
        return answer (false, deviceSignInText);
    }

    authStatus = BxCloudAuthStatus::Authenticating;
    std::weak_ptr<BxCachedCloudProvider> weak = std::static_pointer_cast<BxCachedCloudProvider> (weak_from_this().lock());

    refreshAccessToken ([weak, callback, generation, texts] (bool ok, juce::String text)
    {
        auto self = weak.lock();

        if (self == nullptr)
            return;

        // The tokens as they stand decide, not the refresh's own result: a sign-out after its
        // reply arrived wins, and a hand-over that overtook it counts as success.
        juce::uint64 now = 0;
        const auto current = self->tokens.get (now);
        auto setStatus = [&self, now] (int s)
        {
            self->tokens.updateIf (now, [&self, s] (BxCloudTokenStore::Tokens&) { self->authStatus = s; });
        };

        auto reply = [&callback] (bool success, const juce::String& message)
        {
            if (callback)
                callback (success, message);
        };

        if (current.isAccessTokenValid())
        {
            setStatus (BxCloudAuthStatus::Authenticated);
            reply (true, texts.refreshed);
            self->retryFailedUploads();
        }
        else if (now != generation && ! text.startsWith ("invalid_grant"))
        {
            // Signed out while the refresh ran; the sign-out has set the state already. A
            // refused grant clears the tokens itself and asks for a new sign-in below.
            reply (false, signedOutText);
        }
        else if (text == texts.offline)
        {
            // Offline: the tokens may still be good; the user is not asked to sign in again.
            setStatus (BxCloudAuthStatus::AuthError);
            reply (false, text);
        }
        else if (ok)
        {
            // The service answered with a token that is already stale.
            setStatus (BxCloudAuthStatus::AuthError);
            reply (false, "Authentication required.");
        }
        else
        {
            setStatus (BxCloudAuthStatus::NotAuthenticated);
            reply (false, texts.failureGivesReason ? deviceSignInText + " (" + text + ")" : deviceSignInText);
        }
    });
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
