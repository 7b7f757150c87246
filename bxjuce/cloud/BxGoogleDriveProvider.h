#pragma once

#include "BxCachedCloudProvider.h"
#include "BxCloudTokenStore.h"
#include <juce_events/juce_events.h>

namespace bxjuce
{

/**
    Google Drive storage: OAuth tokens kept in a private token file and refreshed by themselves,
    Drive API v3 requests on worker threads, and, with a local cache, saves that answer at once and
    upload in the background.

    Every answer arrives on the message thread (a save through the cache and the first answer of a
    cached load arrive inside the call). Work in flight holds the provider only weakly: once its
    owners let it go, late replies are dropped and no callback runs.
*/
class BxGoogleDriveProvider : public BxCachedCloudProvider
{
public:
    struct Settings
    {
        juce::String clientId;
        juce::String clientSecret;
        /** Base of the OAuth token endpoint; "token" is appended. */
        juce::String oauthBase { "https://oauth2.googleapis.com/" };
        /** Base of the Drive API; "drive/v3/..." and "upload/drive/v3/..." are appended. */
        juce::String driveBase { "https://www.googleapis.com/" };
        /** Folder of "google_drive_tokens.json"; empty means "BELMORAX/RodudUve" in the user's
            application-data folder. */
        juce::File tokenFolder;
        int requestTimeoutMs = 30000;
        int blockingTimeoutMs = 15000;
        int downloadTimeoutMs = 60000;
        /** A listing reads at most this many pages; a folder that needs more is reported as failed. */
        int maxListPages = 200;
    };

    /** Answer of an authorised request: whether the service answered with a 2xx status, the
        status (0 when no HTTP answer was had) and the reply text or the failure text. */
    using RequestCallback = std::function<void (bool, int, juce::String)>;

    BxGoogleDriveProvider();
    explicit BxGoogleDriveProvider (Settings settings);

    void authenticate (ResultCallback callback) override;
    juce::String getProviderName() const override;
    int getProviderType() const override;
    bool uploadFile (const juce::String& path, const juce::MemoryBlock& data) override;
    void loadFile (const juce::String& path, DataCallback callback) override;
    void listFiles (const juce::String& folderId, ListCallback callback) override;
    void uploadFileToFolder (const juce::String& fileName, const juce::MemoryBlock& data,
                             const juce::String& parentFolder, ResultCallback callback) override;
    void downloadFile (const juce::String& fileId, DataCallback callback) override;
    void deleteFile (const juce::String& fileId, ResultCallback callback) override;
    void createFolder (const juce::String& folderName, const juce::String& parentFolderId,
                       ResultCallback callback) override;

    //==============================================================================
    juce::File getTokenFile() const override;
    /** Takes the tokens of a device sign-in, saved to the token file; state 2 when the access
        token is valid, and the files still waiting for upload are sent. */
    void setTokens (const juce::String& accessToken, const juce::String& refreshToken, int expiresInSeconds);

    void refreshAccessToken (std::function<void (bool, juce::String)> completion) override;

    /** Applies a token endpoint reply; the result callback is called directly. A reply to a
        refresh that began before the latest sign-out or hand-over changes nothing. */
    void parseTokenResponse (const juce::String& replyText, ResultCallback result);
    void applyTokenReply (const juce::String& replyText, juce::uint64 generation, ResultCallback result);

    void makeAuthorisedRequestAsync (const juce::String& url, const juce::String& method,
                                     const juce::StringPairArray& headers, const juce::MemoryBlock& body,
                                     RequestCallback callback);
    void makeAuthorisedRequestAsync (const juce::String& url, const juce::String& method,
                                     const juce::StringPairArray& headers, const juce::String& body,
                                     RequestCallback callback);
    /** Blocking request for worker threads: the reply parsed as JSON and its status. */
    juce::var makeAuthorisedRequest (const juce::String& url, const juce::String& method,
                                     const juce::StringPairArray& headers, const juce::MemoryBlock& body,
                                     int& statusCode);

    void resolveFolderPath (const juce::StringArray& folderNames, const juce::String& parentId, int index,
                            std::function<void (bool, juce::String, juce::String)> callback);
    void findEntryByPath (const juce::StringArray& parts, const juce::String& parentId, int index,
                          DataCallback callback, bool metadataOnly);
    void getFileInfoByPath (const juce::String& path, std::function<void (bool, const FileInfo&)> callback);

    void uploadOrUpdateFile (const juce::String& fileName, const juce::MemoryBlock& data,
                             const juce::String& parentId, ResultCallback callback);
    void createFileMultipart (const juce::String& fileName, const juce::MemoryBlock& data,
                              const juce::String& parentId, ResultCallback callback);
    void updateFileContent (const juce::String& fileId, const juce::MemoryBlock& data, ResultCallback callback);
    void uploadByPath (const juce::String& path, const juce::MemoryBlock& data, ResultCallback callback) override;

    /** The text of a Drive query literal: backslashes and single quotes are escaped. */
    static juce::String quoteForQuery (const juce::String& value);
    static FileInfo fileInfoFromJson (const juce::var& item);


protected:
    juce::String getPendingUploadsFileName() const override { return "~google_drive_pending_uploads.txt"; }

private:
    std::weak_ptr<BxGoogleDriveProvider> weakSelf();
    void sendAuthorised (juce::String url, juce::String method, juce::StringPairArray headers,
                         juce::MemoryBlock body, RequestCallback callback, bool mayRefresh);
    void listPage (juce::String folderId, juce::String pageToken, juce::Array<FileInfo> soFar,
                   juce::StringArray tokensSeen, ListCallback callback);
    void startDownload (juce::String fileId, DataCallback callback);
    void loadThroughCache (const juce::String& path, DataCallback callback);

    Settings settings;

    JUCE_DECLARE_NON_COPYABLE (BxGoogleDriveProvider)
};

} // namespace bxjuce
