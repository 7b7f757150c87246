/*
 * Reads and writes OneDrive files by path over HTTP, with blocking requests on worker threads and
 * their results handed back through the message queue. Authorised requests go through send, which
 * refreshes a stale access token once before giving up. A load first asks for the file's metadata,
 * takes the download address from it and then fetches the content; with a cache, a stored copy may
 * answer first and the cloud is checked afterwards. Queued work keeps a weak pointer, so the
 * provider must be owned by a shared_ptr for its answers to arrive.
 */
#include "BxOneDriveProvider.h"
#include "BxCloudHttp.h"
#include "OrnTextFile.h"
#include "BxCloudPath.h"

namespace bxjuce
{

namespace
{
const juce::String streamFailureText ("Network error: Stream creation failed.");
const juce::String clientCredentialsText ("Client credentials not set.");

template <typename Fn>
void postIfAlive (std::weak_ptr<BxOneDriveProvider> weak, Fn fn)
{
    // The lock is taken on the message thread and held while fn runs, so the provider cannot be
    // destroyed in the middle of it. If the provider is already gone, fn is dropped and a callback
    // inside it is not called.
    juce::MessageManager::callAsync ([weak = std::move (weak), fn = std::move (fn)]() mutable
    {
        if (auto self = weak.lock())
            fn (*self);
    });
}

/** A token reply as a failure text may show it: a refresh token that came with a reply that
    failed for another reason must not reach a status line or a log. */
juce::String withoutCredentials (const juce::var& reply, const juce::String& text)
{
    auto* object = reply.getDynamicObject();

    // A reply that is not a JSON object, or holds neither of these two tokens, is returned as the
    // original text.
    if (object == nullptr || ! (object->hasProperty ("refresh_token") || object->hasProperty ("access_token")))
        return text;

    // The var shares its object with the caller, so the names are removed from a clone. For
    // example, a reply with "error" and "refresh_token" is shown with "error" alone, while the
    // caller's reply keeps both.
    juce::DynamicObject::Ptr copy (object->clone().release());

    for (auto* name : { "access_token", "refresh_token", "id_token" })
        copy->removeProperty (name);

    return juce::JSON::toString (juce::var (copy.get()), juce::JSON::FormatOptions{}.withSpacing (juce::JSON::Spacing::none));
}

template <typename Fn>
void post (Fn fn)
{
    // Unlike postIfAlive this runs even after the provider is gone, so fn must not touch the
    // provider without locking a weak pointer first.
    juce::MessageManager::callAsync (std::move (fn));
}
} // namespace

BxOneDriveProvider::BxOneDriveProvider() : BxOneDriveProvider (Settings()) {}

BxOneDriveProvider::BxOneDriveProvider (Settings s) : settings (std::move (s))
{
    // The settings have to be in place before this call, because getTokenFile takes its folder
    // from them.
    loadTokens();
}

std::weak_ptr<BxOneDriveProvider> BxOneDriveProvider::weakSelf()
{
    // Yields an empty pointer while no shared_ptr owns the object, as during construction; work
    // posted with it would then be dropped.
    return std::static_pointer_cast<BxOneDriveProvider> (weak_from_this().lock());
}

juce::String BxOneDriveProvider::getProviderName() const { return "OneDrive"; }
int BxOneDriveProvider::getProviderType() const          { return BxCloudProviderType::OneDrive; }

juce::File BxOneDriveProvider::getTokenFile() const
{
    const auto folder = settings.tokenFolder != juce::File() ? settings.tokenFolder : BxCloudTokenStore::getDefaultFolder();
    return folder.getChildFile ("onedrive_tokens.json");
}

bool BxOneDriveProvider::isTokenValid() const
{
    return tokens.get().isAccessTokenValid();
}

//==============================================================================
void BxOneDriveProvider::storeTokens (const juce::String& access, const juce::String& refresh)
{
    // The expiry is counted from now with a fixed lifetime of 3,500,000 ms, which is 58 minutes
    // and 20 seconds, not from a value in the token reply.
    takeTokens (access, refresh, juce::Time::currentTimeMillis() + tokenLifetimeMs);
}

void BxOneDriveProvider::storeTokensIf (juce::uint64 generation, const juce::String& access,
                                        const juce::String& refresh, bool& applied)
{
    // The generation was read together with the refresh token that was sent. If it no longer
    // matches, the reply belongs to an earlier sign-in and applied becomes false.
    applied = tokens.updateIf (generation, [&] (BxCloudTokenStore::Tokens& t)
    {
        t.accessToken = access;

        // A refresh reply may leave out the refresh token; the old one must then stay, or the next
        // refresh would have nothing to send.
        if (refresh.isNotEmpty())
            t.refreshToken = refresh;

        t.expiryMs = juce::Time::currentTimeMillis() + tokenLifetimeMs;
        authStatus = BxCloudAuthStatus::Authenticated;
    });

    // The same generation guards the file, so tokens that were not taken into memory are not
    // written to disk either.
    if (applied)
        tokens.saveIf (generation, getTokenFile());
}

void BxOneDriveProvider::authenticate (ResultCallback callback)
{
    // Without a client id the service can only refuse the refresh.
    if (settings.clientId.isEmpty())
    {
        if (callback) post ([callback] { callback (false, clientCredentialsText); });
        return;
    }

    signInByRefresh (std::move (callback), { "Already authenticated", "Refreshed token successfully",
                                             streamFailureText, true });
}

void BxOneDriveProvider::refreshAccessToken (std::function<void (bool, juce::String)> done)
{
    juce::uint64 generation = 0;
    // Reads the tokens and their generation in one call, so that storeTokensIf can later tell
    // whether they were replaced while the request was under way.
    const auto t = tokens.get (generation);

    if (t.refreshToken.isEmpty())
    {
        if (done) post ([done] { done (false, "No refresh token available."); });
        return;
    }

    BxCloudHttp::Request request;
    request.url = settings.loginBase + "consumers/oauth2/v2.0/token";
    request.method = "POST";
    request.headers.set ("Content-Type", "application/x-www-form-urlencoded");
    request.timeoutMs = settings.requestTimeoutMs;
    request.maxRedirects = 0; // the body carries the refresh token
    // The values are escaped as form parameters, so that a "&" or "=" inside a token cannot split
    // the form. The space in the scope, for example, is sent as "%20".
    const auto form = "client_id=" + juce::URL::addEscapeChars (settings.clientId, true)
                    + "&scope=" + juce::URL::addEscapeChars ("files.ReadWrite offline_access", true)
                    + "&refresh_token=" + juce::URL::addEscapeChars (t.refreshToken, true)
                    + "&grant_type=refresh_token";
    request.body.append (form.toRawUTF8(), form.getNumBytesAsUTF8());

    // Taken before the launch, because the worker may start after the provider is gone and must
    // not reach for it through this.
    auto weak = weakSelf();

    juce::Thread::launch ([weak, request, generation, done]
    {
        if (weak.expired())
            return;

        // No strong pointer is held during the blocking request, so a slow server does not keep
        // the provider alive.
        const auto response = BxCloudHttp::perform (request);

        if (! response.connected)
        {
            if (done) post ([done] { done (false, streamFailureText); });
            return;
        }

        const auto text = response.text();
        const auto reply = OrnTextFile::parseJson (text);

        // An empty access token signs nobody in: such a reply fails like one without it.
        if (response.succeeded() && reply.isObject() && reply.getDynamicObject()->hasProperty ("access_token")
            && reply["access_token"].toString().isNotEmpty())
        {
            // The tokens are stored on the message thread before done is called, so a caller
            // waiting in send finds them in force. When the generation has moved on, done gets
            // false and signedOutText.
            postIfAlive (weak, [generation, reply, done] (BxOneDriveProvider& self)
            {
                bool applied = false;
                self.storeTokensIf (generation, reply["access_token"].toString(),
                                    reply.getProperty ("refresh_token", {}).toString(), applied);

                if (done)
                    done (applied, applied ? juce::String() : signedOutText);
            });
            return;
        }

        const auto failure = "Refresh token failed. Status: " + juce::String (response.status) + ", Response: "
                           + withoutCredentials (reply, text);
        if (done) post ([done, failure] { done (false, failure); });
    });
}

void BxOneDriveProvider::makeAuthorisedRequestAsync (const juce::String& url, const juce::String& method,
                                                     const juce::StringPairArray& headers, const juce::MemoryBlock& body,
                                                     RequestCallback callback)
{
    send (url, method, headers, body, std::move (callback), true);
}

void BxOneDriveProvider::send (juce::String url, juce::String method, juce::StringPairArray headers,
                               juce::MemoryBlock body, RequestCallback callback, bool mayRefresh)
{
    auto weak = weakSelf();
    // One copy serves both the validity check and the header below, so a token replaced in between
    // cannot mix the two.
    const auto t = tokens.get();

    if (! t.isAccessTokenValid())
    {
        // At most one refresh per request, so a token reply that leaves no valid token cannot
        // start an endless round of refreshes.
        if (! mayRefresh)
        {
            postIfAlive (weak, [callback] (BxOneDriveProvider&) { if (callback) callback (false, 401, juce::var ("Authentication required.")); });
            return;
        }

        // With an expired token the first pass comes here; the retry passes false for mayRefresh,
        // so a token that is still not valid ends in a 401 instead of a second refresh.
        refreshAccessToken ([weak, url, method, headers, body, callback] (bool, juce::String text)
        {
            // The refresh can answer through post after the provider is gone, so it has to be
            // locked again here.
            auto self = weak.lock();

            if (self == nullptr)
                return;

            // The tokens as they stand decide: after a sign-out the request fails.
            if (self->isTokenValid())
                self->send (url, method, headers, body, callback, false);
            else if (callback)
                callback (false, 401, juce::var (text));
        });
        return;
    }

    BxCloudHttp::Request request;
    request.url = url;
    request.method = method;
    request.headers = headers;
    // Set after the caller's headers are copied, so it replaces an Authorization value among them.
    request.headers.set ("Authorization", "Bearer " + t.accessToken);
    request.timeoutMs = settings.requestTimeoutMs;
    request.body = body;

    juce::Thread::launch ([weak, request, callback]
    {
        if (weak.expired())
            return;

        const auto response = BxCloudHttp::perform (request);

        postIfAlive (weak, [response, callback] (BxOneDriveProvider&)
        {
            if (! callback)
                return;

            if (! response.connected)
                return callback (false, 0, juce::var (streamFailureText));

            const auto text = response.text();
            // An empty body becomes a void var and is not parsed, so a reply without content still
            // counts as a success if its status does.
            callback (response.succeeded(), response.status, text.isEmpty() ? juce::var() : OrnTextFile::parseJson (text));
        });
    });
}

juce::String BxOneDriveProvider::encodeDrivePath (const juce::String& path)
{
    juce::StringArray parts;
    // The result is ignored because the methods here that build an address have already split the
    // same path and turned away a bad one.
    BxCloudPath::split (path, parts);

    // Each part is escaped on its own so that the slashes between them survive: "My Docs/a.txt"
    // becomes "My%20Docs/a.txt".
    for (auto& part : parts)
        part = juce::URL::addEscapeChars (part, false);

    return parts.joinIntoString ("/");
}

//==============================================================================
void BxOneDriveProvider::listFiles (const juce::String&, ListCallback callback)
{
    // Posted instead of called directly, so the answer comes after this method has returned when
    // it is used on the message thread. The other operations below that are not implemented answer
    // in the same way.
    if (callback) post ([callback] { callback (false, {}, "Not implemented"); });
}

void BxOneDriveProvider::uploadFileToFolder (const juce::String&, const juce::MemoryBlock&, const juce::String&, ResultCallback callback)
{
    if (callback) post ([callback] { callback (false, "Not implemented"); });
}

void BxOneDriveProvider::downloadFile (const juce::String&, DataCallback callback)
{
    if (callback) post ([callback] { callback (false, {}, "Not implemented"); });
}

void BxOneDriveProvider::deleteFile (const juce::String&, ResultCallback callback)
{
    if (callback) post ([callback] { callback (false, "Not implemented"); });
}

void BxOneDriveProvider::createFolder (const juce::String&, const juce::String&, ResultCallback callback)
{
    if (callback) post ([callback] { callback (false, "Not implemented"); });
}

//==============================================================================
void BxOneDriveProvider::getFileInfoByPath (const juce::String& path, std::function<void (bool, const FileInfo&)> callback)
{
    juce::StringArray parts;

    // An empty path would address the drive's root and not a file, so it fails here without a
    // request.
    if (! BxCloudPath::split (path, parts) || parts.isEmpty())
    {
        postIfAlive (weakSelf(), [callback] (BxOneDriveProvider&) { if (callback) callback (false, FileInfo()); });
        return;
    }

    makeAuthorisedRequestAsync (settings.graphBase + "/v1.0/me/drive/root:/" + encodeDrivePath (path), "GET", {}, {},
        [callback] (bool ok, int, const juce::var& reply)
        {
            if (! callback)
                return;

            if (! ok || ! reply.isObject())
                return callback (false, FileInfo());

            FileInfo info;
            info.name = reply.getProperty ("name", {}).toString();
            // Despite its name, id holds the temporary download address and not the item's id;
            // loadFile passes it to startDownload as the address to fetch.
            info.id = reply.getProperty ("@microsoft.graph.downloadUrl", {}).toString();
            info.modifiedTime = juce::Time::fromISO8601 (reply.getProperty ("lastModifiedDateTime", {}).toString());
            info.size = (juce::int64) reply.getProperty ("size", 0);
            info.isFolder = reply.getDynamicObject()->hasProperty ("folder");
            callback (true, info);
        });
}

void BxOneDriveProvider::startDownload (const juce::String& path, const juce::String& address, bool writeCache,
                                        std::shared_ptr<std::atomic<bool>> delivered, DataCallback callback)
{
    auto weak = weakSelf();

    auto fail = [weak, delivered, callback] (const juce::String& text)
    {
        postIfAlive (weak, [delivered, callback, text] (BxOneDriveProvider&)
        {
            // The flag is read at the moment of delivery. It holds back failures only: after a
            // cached copy has been handed over, a failed download stays silent, while a successful
            // one calls the callback again with the new content.
            if (callback && ! *delivered)
                callback (false, {}, text);
        });
    };

    // The download address comes from the service's reply; only a web address is fetched, never
    // a local file or another scheme.
    if (! BxCloudHttp::isSafeServiceUrl (address))
        return fail ("Failed to download file content.");

    // No Authorization header is set, so the access token is not sent to whatever host the
    // download address names.
    BxCloudHttp::Request request;
    request.url = address;
    request.timeoutMs = settings.requestTimeoutMs;

    juce::Thread::launch ([weak, request, path, writeCache, delivered, callback, fail]
    {
        if (weak.expired())
            return;

        const auto response = BxCloudHttp::perform (request);

        if (! response.connected)
            return fail ("Failed to download file content.");

        // An expired download address or a server error is not the file.
        if (! response.succeeded())
            return fail ("Failed to download file content. Status: " + juce::String (response.status));

        postIfAlive (weak, [path, writeCache, response, callback] (BxOneDriveProvider& self)
        {
            // The cache is written before the callback runs, so a load started from inside the
            // callback can already find the new copy.
            if (writeCache)
                if (auto cache = self.getCache())
                    cache->saveFile (path, response.body, nullptr);

            if (callback)
                callback (true, response.body, {});
        });
    });
}

void BxOneDriveProvider::loadFile (const juce::String& path, DataCallback callback)
{
    auto weak = weakSelf();
    juce::StringArray parts;
    const bool valid = BxCloudPath::split (path, parts);

    if (! hasLocalCache())
    {
        // Without a cache the path is checked here to give a precise error. With one, a bad path
        // fails in getFileInfoByPath and ends in the cache message below.
        if (! valid || parts.isEmpty())
        {
            const juce::String text (valid ? "File path cannot be empty." : BxCloudPath::invalidPathText);
            postIfAlive (weak, [callback, text] (BxOneDriveProvider&) { if (callback) callback (false, {}, text); });
            return;
        }

        getFileInfoByPath (path, [weak, path, callback] (bool ok, const FileInfo& info)
        {
            auto self = weak.lock();

            if (self == nullptr)
                return;

            // A folder has no content to fetch, so it is reported like a missing file.
            if (! ok || info.isFolder)
            {
                if (callback) callback (false, {}, "File not found or metadata request failed.");
                return;
            }

            // Nothing has been delivered on this route, so the flag starts false and a failed
            // download reaches the callback.
            self->startDownload (path, info.id, false, std::make_shared<std::atomic<bool>> (false), callback);
        });
        return;
    }

    // The cache is asked before the metadata request starts, and the flag it returns is shared
    // with the later steps so that they know whether an answer has been given.
    auto delivered = deliverCachedCopy (path, callback);

    getFileInfoByPath (path, [weak, path, callback, delivered] (bool ok, const FileInfo& info)
    {
        auto self = weak.lock();

        if (self == nullptr)
            return;

        if (! ok || info.isFolder)
        {
            // When the cached copy has already answered, a failed cloud check adds nothing and the
            // caller keeps that copy.
            if (! *delivered && callback)
                callback (false, {}, "File not in cache and could not check cloud.");
            return;
        }

        auto cache = self->getCache();

        if (cache == nullptr)
            return;

        // The modification time from the metadata decides: a current copy ends the load here and
        // saves the download.
        if (cachedCopyIsCurrent (*cache, path, info.modifiedTime))
            return;

        self->startDownload (path, info.id, true, delivered, callback);
    });
}

void BxOneDriveProvider::uploadByPath (const juce::String& path, const juce::MemoryBlock& data, ResultCallback callback)
{
    juce::StringArray parts;
    const bool valid = BxCloudPath::split (path, parts);

    if (! valid || parts.isEmpty())
    {
        const juce::String text (valid ? "File path cannot be empty." : BxCloudPath::invalidPathText);
        postIfAlive (weakSelf(), [callback, text] (BxOneDriveProvider&) { if (callback) callback (false, text); });
        return;
    }

    juce::StringPairArray headers;
    headers.set ("Content-Type", "application/octet-stream");

    // The ":/content" suffix addresses the file's bytes instead of its metadata, as in
    // "root:/My%20Docs/a.txt:/content".
    makeAuthorisedRequestAsync (settings.graphBase + "/v1.0/me/drive/root:/" + encodeDrivePath (path) + ":/content",
                                "PUT", headers, data,
        [path, callback] (bool ok, int status, const juce::var& reply)
        {
            if (! callback)
                return;

            if (ok)
                callback (true, "Upload successful");
            else
                callback (false, "Upload failed for file: " + path + ". Status: " + juce::String (status)
                                     + ", Response: " + juce::JSON::toString (reply));
        });
}

bool BxOneDriveProvider::uploadFile (const juce::String& path, const juce::MemoryBlock& data)
{
    juce::StringArray parts;
    // This method blocks the calling thread and does not refresh: an expired token gives false at
    // once, without a request. The copied token stays the same for the whole call.
    const auto t = tokens.get();

    if (! BxCloudPath::split (path, parts) || parts.isEmpty() || ! t.isAccessTokenValid())
        return false;

    BxCloudHttp::Request request;
    request.url = settings.graphBase + "/v1.0/me/drive/root:/" + encodeDrivePath (path) + ":/content";
    request.method = "PUT";
    request.headers.set ("Content-Type", "application/octet-stream");
    request.headers.set ("Authorization", "Bearer " + t.accessToken);
    request.body = data;
    // A separate limit, 15 seconds by default against 30 for the worker requests, because the
    // caller is waiting.
    request.timeoutMs = settings.blockingTimeoutMs;
    return BxCloudHttp::perform (request).succeeded();
}


} // namespace bxjuce
