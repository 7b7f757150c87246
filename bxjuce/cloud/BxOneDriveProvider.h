#pragma once

#include "BxCachedCloudProvider.h"
#include "BxCloudTokenStore.h"
#include <juce_events/juce_events.h>

namespace bxjuce
{

/**
    OneDrive storage through the Microsoft Graph drive service: files addressed by path, OAuth
    tokens kept in a private token file and refreshed by themselves, and, with a local cache,
    saves that answer at once and upload in the background.

    Every answer arrives on the message thread (a save through the cache and the first answer of a
    cached load arrive inside the call). Work in flight holds the provider only weakly.
*/
class BxOneDriveProvider : public BxCachedCloudProvider
{
public:
    struct Settings
    {
        juce::String clientId;
        /** Kept beside the client id; the public-client refresh does not send it. */
        juce::String clientSecret;
        /** Base of the Microsoft identity platform; "consumers/oauth2/v2.0/token" is appended. */
        juce::String loginBase { "https://login.microsoftonline.com/" };
        /** Base of the Graph service, without a trailing slash; "/v1.0/..." is appended. */
        juce::String graphBase { "https://graph.microsoft.com" };
        /** Folder of "onedrive_tokens.json"; empty means "BELMORAX/RodudUve" in the user's
            application-data folder. */
        juce::File tokenFolder;
        int requestTimeoutMs = 30000;
        int blockingTimeoutMs = 15000;
    };

    /** Answer of an authorised request: 2xx or not, the status (0 without an HTTP answer, 401
        when no valid token could be had) and the reply parsed as JSON, or a failure text. */
    using RequestCallback = std::function<void (bool, int, const juce::var&)>;

    BxOneDriveProvider();
    explicit BxOneDriveProvider (Settings settings);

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
    /** Takes new tokens (from a device sign-in); an empty refresh token keeps the one in force.
        State 2 when the access token is not empty, and the files still waiting for upload are
        sent. */
    void storeTokens (const juce::String& accessToken, const juce::String& refreshToken);
    bool isTokenValid() const;

    void refreshAccessToken (std::function<void (bool, juce::String)> done) override;
    void makeAuthorisedRequestAsync (const juce::String& url, const juce::String& method,
                                     const juce::StringPairArray& headers, const juce::MemoryBlock& body,
                                     RequestCallback callback);

    /** The path as Graph item addresses take it: parts escaped, joined by "/", no outer slashes. */
    static juce::String encodeDrivePath (const juce::String& path);

    void getFileInfoByPath (const juce::String& path, std::function<void (bool, const FileInfo&)> callback);
    void uploadByPath (const juce::String& path, const juce::MemoryBlock& data, ResultCallback callback) override;


    /** How long a token from the service is taken to live. */
    static constexpr juce::int64 tokenLifetimeMs = 3500000;

protected:
    juce::String getPendingUploadsFileName() const override { return "~onedrive_pending_uploads.txt"; }

private:
    std::weak_ptr<BxOneDriveProvider> weakSelf();
    void send (juce::String url, juce::String method, juce::StringPairArray headers, juce::MemoryBlock body,
               RequestCallback callback, bool mayRefresh);
    void storeTokensIf (juce::uint64 generation, const juce::String& access, const juce::String& refresh, bool& applied);
    void startDownload (const juce::String& path, const juce::String& address, bool writeCache,
                        std::shared_ptr<std::atomic<bool>> delivered, DataCallback callback);

    Settings settings;

    JUCE_DECLARE_NON_COPYABLE (BxOneDriveProvider)
};

} // namespace bxjuce
