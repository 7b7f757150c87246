#pragma once

#include "BxCloudStorageProvider.h"
#include "BxCloudTokenStore.h"
#include "BxUploadQueue.h"
#include <atomic>

namespace bxjuce
{

/**
    What the cloud providers share about their local cache: a save writes the cached copy, answers
    at once and queues the path for a background upload; the upload worker reads the cached copy
    and sends it through the provider's uploadByPath. Paths not yet uploaded are kept in a file in
    the cache folder and sent after a restart with the next sign-in or save. Without a cache a
    save uploads directly.

    The services also share the shape of their sign-in: OAuth tokens in a private token file, an
    access token renewed with the refresh token, and a sign-out that wins over a refresh still
    under way. Each service brings its own token requests and texts.
*/
class BxCachedCloudProvider : public BxCloudStorageProvider,
                              private BxUploadQueue::Client
{
public:
    ~BxCachedCloudProvider() override;

    void saveFile (const juce::String& path, const juce::MemoryBlock& data, ResultCallback callback) override;
    void setLocalCache (std::shared_ptr<BxCloudStorageProvider> cache) override;
    bool hasLocalCache() const override;

    /** Uploads the bytes to the path on the service; answers on the message thread. */
    virtual void uploadByPath (const juce::String& path, const juce::MemoryBlock& data, ResultCallback callback) = 0;

    /** Tries again every saved file whose upload failed. */
    void retryFailedUploads();
    juce::StringArray getFailedUploads() const { return uploads->getFailedPaths(); }
    /** The file that keeps the files not yet uploaded; none without a local cache folder. */
    juce::File getPendingUploadsFile() const;
    bool isUploading() const { return uploads->isRunning(); }

    //==============================================================================
    int getAuthStatus() const override;
    void signOut() override;

    /** The private file that keeps this service's tokens. */
    virtual juce::File getTokenFile() const = 0;
    void saveTokens();
    /** Reads the token file back; returns whether it held tokens. */
    bool loadTokens();
    BxCloudTokenStore::Tokens getTokens() const { return tokens.get(); }

    /** Obtains a new access token with the refresh token; the completion gets success and, on
        failure, a text on the message thread. */
    virtual void refreshAccessToken (std::function<void (bool, juce::String)> completion) = 0;

protected:
    BxCachedCloudProvider() = default;

    /** What a service says in a sign-in through its refresh token. */
    struct SignInTexts
    {
        juce::String alreadySignedIn;
        juce::String refreshed;
        /** The refresh's own text when the service could not be reached. */
        juce::String offline;
        /** Whether the request for a new device sign-in names why the refresh failed. */
        bool failureGivesReason = false;
    };

    static constexpr const char* signedOutText = "Signed out while refreshing.";

    /** Signs in with the tokens in force, or renews them with the refresh token; the answer
        arrives on the message thread. */
    void signInByRefresh (ResultCallback callback, const SignInTexts& texts);

    /** Takes the tokens of a device sign-in, saved to the token file; an empty refresh token keeps
        the one in force. Signed in when the access token is valid, and the files still waiting
        for upload are sent. */
    void takeTokens (const juce::String& accessToken, const juce::String& refreshToken, juce::int64 expiryMs);

    BxCloudTokenStore tokens;
    std::atomic<int> authStatus { BxCloudAuthStatus::NotAuthenticated };

    /** The name of the file, in the cache's root folder, that keeps this provider's files not
        yet uploaded across restarts; it starts with "~". */
    virtual juce::String getPendingUploadsFileName() const = 0;

    std::shared_ptr<BxCloudStorageProvider> getCache() const;

    /** First step of a load through the cache: the caller gets the cached copy at once when there
        is one. The flag returned says whether it got it; later steps report failures only while
        it is false. */
    std::shared_ptr<std::atomic<bool>> deliverCachedCopy (const juce::String& path, const DataCallback& callback);

    /** Whether the cache holds a copy of the path at least as new as the cloud's. */
    static bool cachedCopyIsCurrent (BxCloudStorageProvider& cache, const juce::String& path, juce::Time cloudModified);

private:
    void queueUpload (const juce::String& path);

    bool readCachedCopy (const juce::String& path, juce::MemoryBlock& data) override;
    void startUpload (const juce::String& path, const juce::MemoryBlock& data,
                      std::function<void (bool, juce::String)> done) override;
    void reportSync (SyncStatus status, const juce::String& text) override;

    mutable juce::CriticalSection cacheLock;
    std::shared_ptr<BxCloudStorageProvider> localCache;
    std::shared_ptr<BxUploadQueue> uploads = BxUploadQueue::create();

    JUCE_DECLARE_NON_COPYABLE (BxCachedCloudProvider)
};

} // namespace bxjuce
