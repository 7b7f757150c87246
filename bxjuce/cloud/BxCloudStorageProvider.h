#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>

namespace bxjuce
{

/** Authentication state of a storage provider, as getAuthStatus() reports it. */
enum BxCloudAuthStatus : int
{
    NotAuthenticated = 0,
    Authenticating   = 1,
    Authenticated    = 2,
    AuthError        = 3
};

/** Provider type codes shared by the providers, the manager and the preset save location. */
enum BxCloudProviderType : int
{
    Local       = 0,
    ICloud      = 1,
    GoogleDrive = 2,
    OneDrive    = 3
};

/**
    One storage back end: a local folder, a Google Drive or a OneDrive.

    Files are named by relative "/"-separated paths. Every operation returns at once and answers
    once through its callback (never when the callback is empty). Cloud providers answer on the
    message thread; the local provider answers before returning. Providers are always owned by a
    std::shared_ptr so that background work can watch them through weak references.
*/
class BxCloudStorageProvider : public std::enable_shared_from_this<BxCloudStorageProvider>
{
public:
    struct FileInfo
    {
        juce::String name;
        juce::String id;
        juce::String mimeType;
        juce::Time modifiedTime { (juce::int64) 0 };
        juce::int64 size = 0;
        bool isFolder = false;
    };

    enum SyncStatus : int
    {
        Idle      = 0,
        Syncing   = 1,
        Synced    = 2,
        SyncError = 3
    };

    using ResultCallback = std::function<void (bool, juce::String)>;
    using DataCallback   = std::function<void (bool, juce::MemoryBlock, juce::String)>;
    using ListCallback   = std::function<void (bool, juce::Array<FileInfo>, juce::String)>;

    /** Receives synchronisation reports; it may be called from a worker thread as well as from
        the message thread. */
    std::function<void (SyncStatus, const juce::String&)> syncStatusCallback;

    virtual ~BxCloudStorageProvider() = default;

    virtual void authenticate (ResultCallback callback) = 0;
    virtual void signOut() = 0;
    virtual int getAuthStatus() const = 0;
    virtual juce::String getProviderName() const = 0;
    virtual int getProviderType() const = 0;
    virtual void saveFile (const juce::String& path, const juce::MemoryBlock& data, ResultCallback callback) = 0;
    virtual bool uploadFile (const juce::String& path, const juce::MemoryBlock& data) = 0;
    virtual void loadFile (const juce::String& path, DataCallback callback) = 0;
    virtual void listFiles (const juce::String& folderId, ListCallback callback) = 0;
    virtual void uploadFileToFolder (const juce::String& fileName, const juce::MemoryBlock& data,
                                     const juce::String& parentFolder, ResultCallback callback) = 0;
    virtual void downloadFile (const juce::String& fileId, DataCallback callback) = 0;
    virtual void deleteFile (const juce::String& fileId, ResultCallback callback) = 0;
    virtual void createFolder (const juce::String& folderName, const juce::String& parentFolderId,
                               ResultCallback callback) = 0;
    virtual void setLocalCache (std::shared_ptr<BxCloudStorageProvider> cache) = 0;
    virtual bool hasLocalCache() const = 0;

    /** Wraps a text receiver as a loadFile callback: the bytes are decoded as UTF-8 or, with a
        byte-order mark, as UTF-16. */
    static DataCallback makeTextLoadCallback (std::function<void (bool, juce::String, juce::String)> onText);
};

} // namespace bxjuce
