/*
 * Reads and writes a Google Drive through its v3 REST interface and refreshes the OAuth access
 * token when a request needs it. Most operations go through sendAuthorised(), which runs the HTTP
 * call on a launched thread and posts the answer to the message thread; uploadFile() blocks
 * instead, and downloads send their own request. Drive addresses entries by id, so paths are
 * walked one part at a time from the folder "root". Background work holds the provider weakly, and
 * a Drive answer that arrives after it has gone is dropped.
 */
#include "BxGoogleDriveProvider.h"
#include "BxCloudHttp.h"
#include "OrnTextFile.h"
#include "BxCloudPath.h"

namespace bxjuce
{

namespace
{
const juce::String folderMimeType ("application/vnd.google-apps.folder");
const juce::String networkFailureText ("Network error: the sign-in service could not be reached.");
const juce::String clientCredentialsText ("Client credentials not set.");
const juce::String repeatedPageTokenText ("Listing stopped: the service sent a page token again.");

/** A failure text for a request: its own text when no HTTP answer came, else the status and
    the start of the service's reply. */
juce::String describeFailure (int status, const juce::String& text)
{
    if (status == 0)
        return text;

    // Status 404 with the reply "not found" gives "HTTP 404: not found"; the cut at 500 characters
    // keeps a whole error page out of the message.
    return "HTTP " + juce::String (status) + ": " + text.trim().substring (0, 500);
}

/** Runs fn on the message thread with the provider, unless the provider is gone by then. */
template <typename Fn>
void postIfAlive (std::weak_ptr<BxGoogleDriveProvider> weak, Fn fn)
{
    // The weak pointer is locked when the message runs, not when it is posted: a queued message
    // does not keep the provider alive, yet the provider cannot disappear while fn is running.
    juce::MessageManager::callAsync ([weak = std::move (weak), fn = std::move (fn)]() mutable
    {
        if (auto self = weak.lock())
            fn (*self);
    });
}

juce::var firstFileOf (const juce::String& replyText)
{
    // The result is a void var when the list is missing or empty or its first entry is no object.
    // Reading a property of a void var gives the default, so callers need only test whether the id
    // is empty.
    const auto parsed = OrnTextFile::parseJson (replyText);

    if (auto* files = parsed.getProperty ("files", {}).getArray())
        if (! files->isEmpty() && files->getFirst().isObject())
            return files->getFirst();

    return {};
}

juce::String makeBoundary()
{
    auto& random = juce::Random::getSystemRandom();
    // Both halves pass through uint32 because nextInt() is signed: a low half of -1 widened
    // directly to 64 bits would be all ones and would wipe out the high half in the OR. The 64
    // random bits make it very unlikely that the boundary occurs in the uploaded data.
    const auto high = (juce::uint64) (juce::uint32) random.nextInt();
    const auto low = (juce::uint64) (juce::uint32) random.nextInt();
    return "---bxjuce-boundary-" + juce::String::toHexString ((juce::int64) ((high << 32) | low));
}

juce::MemoryBlock multipartBody (const juce::var& metadata, const juce::MemoryBlock& data, const juce::String& boundary)
{
    // The metadata part has to come before the content part. The file is written as a raw block
    // because it may contain zero bytes, and the line break in front of the closing boundary
    // belongs to the boundary, not to the file.
    juce::MemoryOutputStream body;
    body << "--" << boundary << "\r\n"
         << "Content-Type: application/json; charset=UTF-8\r\n\r\n"
         << juce::JSON::toString (metadata)
         << "\r\n--" << boundary << "\r\n"
         << "Content-Type: application/octet-stream\r\n\r\n";
    body.write (data.getData(), data.getSize());
    body << "\r\n--" << boundary << "--\r\n";
    return body.getMemoryBlock();
}

bool hasMember (const juce::var& object, const char* name)
{
    // A property that is present but null or empty still counts, which lets callers tell a missing
    // field from an empty one.
    if (auto* o = object.getDynamicObject())
        return o->hasProperty (name) && ! o->getProperty (name).isMethod();

    return false;
}
} // namespace

//==============================================================================
BxGoogleDriveProvider::BxGoogleDriveProvider() : BxGoogleDriveProvider (Settings()) {}

BxGoogleDriveProvider::BxGoogleDriveProvider (Settings s) : settings (std::move (s))
{
    // No shared_ptr owns the object during construction, so weakSelf() would give an empty pointer
    // here; whatever runs at this point must not depend on it.
    loadTokens();
}

std::weak_ptr<BxGoogleDriveProvider> BxGoogleDriveProvider::weakSelf()
{
    // The base class supplies a weak pointer to its own type, hence the lock and the cast. For a
    // provider that no shared_ptr owns the result is empty, and postIfAlive() would then drop its
    // answers.
    return std::static_pointer_cast<BxGoogleDriveProvider> (weak_from_this().lock());
}

juce::File BxGoogleDriveProvider::getTokenFile() const
{
    // A default juce::File in the settings stands for "no folder given" and selects the shared
    // default folder.
    const auto folder = settings.tokenFolder != juce::File() ? settings.tokenFolder : BxCloudTokenStore::getDefaultFolder();
    return folder.getChildFile ("google_drive_tokens.json");
}

juce::String BxGoogleDriveProvider::getProviderName() const { return "Google Drive"; }
int BxGoogleDriveProvider::getProviderType() const          { return BxCloudProviderType::GoogleDrive; }

//==============================================================================
void BxGoogleDriveProvider::setTokens (const juce::String& access, const juce::String& refresh, int expiresInSeconds)
{
    // The token is treated as expired 100 seconds early, so that it does not run out during a
    // request: 3600 seconds are kept as 3500. A lifetime of 100 seconds or less counts as expired
    // at once. The widening to 64 bits comes before the multiplication by 1000, which could
    // overflow an int.
    takeTokens (access, refresh, juce::Time::currentTimeMillis() + (juce::int64) (expiresInSeconds - 100) * 1000);
}

void BxGoogleDriveProvider::authenticate (ResultCallback callback)
{
    if (settings.clientId.isEmpty() || settings.clientSecret.isEmpty())
    {
        // The refusal is posted rather than called directly, so the caller gets its answer after
        // this method has returned.
        if (callback)
            juce::MessageManager::callAsync ([callback] { callback (false, clientCredentialsText); });
        return;
    }

    signInByRefresh (std::move (callback), { "Already authenticated.", "Authentication refreshed successfully.",
                                             networkFailureText, false });
}

void BxGoogleDriveProvider::refreshAccessToken (std::function<void (bool, juce::String)> completion)
{
    // completion is posted to the message thread from whichever thread finishes, so callers may
    // touch state that belongs to the message thread. An empty completion is accepted, and the
    // refresh still takes effect.
    auto finish = [completion] (bool ok, juce::String text)
    {
        if (completion)
            juce::MessageManager::callAsync ([completion, ok, text] { completion (ok, text); });
    };

    juce::uint64 generation = 0;
    // The generation is taken together with the refresh token, before the request leaves. If it is
    // 3 now and a sign-out makes it 4 while the request runs, the reply no longer matches and
    // applyTokenReply() discards its tokens.
    const auto t = tokens.get (generation);

    if (t.refreshToken.isEmpty())
        return finish (false, "No refresh token available.");

    BxCloudHttp::Request request;
    request.url = settings.oauthBase + "token";
    request.method = "POST";
    request.headers.set ("Content-Type", "application/x-www-form-urlencoded");
    request.timeoutMs = settings.requestTimeoutMs;
    request.maxRedirects = 0; // the body carries the client secret and refresh token
    const auto form = "client_id=" + BxCloudHttp::escape (settings.clientId)
                    + "&client_secret=" + BxCloudHttp::escape (settings.clientSecret)
                    + "&refresh_token=" + BxCloudHttp::escape (t.refreshToken)
                    + "&grant_type=refresh_token";
    // The length in bytes is used because it leaves out the terminating zero, which must not be
    // sent as part of the form.
    request.body.append (form.toRawUTF8(), form.getNumBytesAsUTF8());

    auto weak = weakSelf();

    juce::Thread::launch ([weak, request, generation, finish]
    {
        const auto response = BxCloudHttp::perform (request);

        // A lost connection says nothing about the tokens, so they and authStatus stay as they
        // were. finish needs no provider, so this answer is delivered even if the provider has
        // gone; the reply below is used only while it lives.
        if (! response.connected)
            return finish (false, networkFailureText);

        if (auto self = weak.lock())
            self->applyTokenReply (response.text(), generation, finish);
    });
}

void BxGoogleDriveProvider::parseTokenResponse (const juce::String& replyText, ResultCallback result)
{
    // The generation is read at the time of this call, so only a change made while the reply is
    // being applied can make it stale. result is called on the calling thread, before this method
    // returns.
    applyTokenReply (replyText, tokens.getGeneration(), std::move (result));
}

void BxGoogleDriveProvider::applyTokenReply (const juce::String& replyText, juce::uint64 generation, ResultCallback result)
{
    // result is captured by reference, which holds because answer is only called before this
    // method returns.
    auto answer = [&result] (bool ok, const juce::String& text)
    {
        if (result)
            result (ok, text);
    };

    // Every state change is made under the token lock and only while the generation holds, so
    // that a sign-out or hand-over made meanwhile keeps the state it set.
    auto setStatusIfCurrent = [this, generation] (int s)
    {
        tokens.updateIf (generation, [this, s] (BxCloudTokenStore::Tokens&) { authStatus = s; });
    };

    const auto reply = OrnTextFile::parseJson (replyText);

    if (! reply.isObject())
    {
        setStatusIfCurrent (BxCloudAuthStatus::AuthError);
        return answer (false, "Failed to parse token response.");
    }

    // An empty access token signs nobody in: the reply is read as if it held none.
    if (hasMember (reply, "access_token") && reply["access_token"].toString().isNotEmpty())
    {
        const bool applied = tokens.updateIf (generation, [this, &reply] (BxCloudTokenStore::Tokens& t)
        {
            t.accessToken = reply["access_token"].toString();

            // Refresh replies often leave out the refresh token; the stored one must then stay, or
            // the next refresh would have nothing to send.
            if (hasMember (reply, "refresh_token"))
                t.refreshToken = reply["refresh_token"].toString();

            // The same 100 seconds are taken off as in setTokens(). Without this field the old
            // expiry stays, so the new token may still count as expired, a case that
            // sendAuthorised() ends after one refresh.
            if (hasMember (reply, "expires_in"))
                t.expiryMs = juce::Time::currentTimeMillis() + ((juce::int64) reply["expires_in"] - 100) * 1000;

            authStatus = BxCloudAuthStatus::Authenticated;
        });

        // Signed out (or handed new tokens) while this refresh ran: its tokens stay forgotten.
        if (! applied)
            return answer (false, signedOutText);

        // The file is written after the token lock has been released. updateIf() did not raise the
        // generation, so the number still fits unless a sign-out or hand-over came in between, and
        // then nothing is written.
        tokens.saveIf (generation, getTokenFile());
        return answer (true, {});
    }

    if (hasMember (reply, "error"))
    {
        const auto error = reply["error"].toString();
        const auto description = reply.getProperty ("error_description", {}).toString();

        // This OAuth error means that the refresh token itself is no longer accepted, so trying it
        // again is pointless and both the tokens and their file go. The file is deleted under the
        // generation that the clearing started, so tokens from a newer sign-in keep theirs. Other
        // errors keep the tokens for a later attempt.
        if (error == "invalid_grant")
        {
            if (const auto cleared = tokens.clearIf (generation, [this] { authStatus = BxCloudAuthStatus::NotAuthenticated; }))
                tokens.deleteFileIf (*cleared, getTokenFile());
        }
        else
        {
            setStatusIfCurrent (BxCloudAuthStatus::AuthError);
        }

        return answer (false, error + ": " + description);
    }

    setStatusIfCurrent (BxCloudAuthStatus::AuthError);
    answer (false, "Failed to parse token response.");
}

//==============================================================================
void BxGoogleDriveProvider::makeAuthorisedRequestAsync (const juce::String& url, const juce::String& method,
                                                        const juce::StringPairArray& headers, const juce::MemoryBlock& body,
                                                        RequestCallback callback)
{
    // A request from outside starts with its one refresh still unused.
    sendAuthorised (url, method, headers, body, std::move (callback), true);
}

void BxGoogleDriveProvider::makeAuthorisedRequestAsync (const juce::String& url, const juce::String& method,
                                                        const juce::StringPairArray& headers, const juce::String& body,
                                                        RequestCallback callback)
{
    // The text is sent as UTF-8 bytes, counted in bytes and not in characters, without the
    // terminating zero.
    sendAuthorised (url, method, headers, juce::MemoryBlock (body.toRawUTF8(), body.getNumBytesAsUTF8()),
                    std::move (callback), true);
}

void BxGoogleDriveProvider::sendAuthorised (juce::String url, juce::String method, juce::StringPairArray headers,
                                            juce::MemoryBlock body, RequestCallback callback, bool mayRefresh)
{
    // With a valid token the request is sent at once; otherwise it waits for a refresh and enters
    // this method again with mayRefresh false. The callback receives success, HTTP status and
    // reply text, where status 0 means that no HTTP answer exists and the text is a message made
    // here. The arguments are taken by value because the work goes on after the caller has
    // returned.
    auto weak = weakSelf();
    const auto t = tokens.get();

    if (! t.isAccessTokenValid())
    {
        // One refresh per request at most: a token reply that still leaves the token invalid
        // ends the request instead of refreshing again and again.
        if (! mayRefresh)
        {
            postIfAlive (weak, [callback] (BxGoogleDriveProvider&) { if (callback) callback (false, 0, "Authentication required."); });
            return;
        }

        refreshAccessToken ([weak, url, method, headers, body, callback] (bool, juce::String)
        {
            auto self = weak.lock();

            if (self == nullptr)
                return;

            // The tokens as they stand decide: after a sign-out the request fails.
            if (self->tokens.get().isAccessTokenValid())
                self->sendAuthorised (url, method, headers, body, callback, false);
            else if (callback)
                callback (false, 0, "Authentication required.");
        });
        return;
    }

    BxCloudHttp::Request request;
    request.url = url;
    request.method = method;
    request.headers = headers;
    request.headers.set ("Authorization", "Bearer " + t.accessToken);
    request.timeoutMs = settings.requestTimeoutMs;

    // A body is sent only with POST and PATCH; one passed with another method is dropped.
    if ((method == "POST" || method == "PATCH") && ! body.isEmpty())
        request.body = body;

    // The request carries copies of the token, the headers and the body, so the worker thread
    // touches no member of the provider.
    juce::Thread::launch ([weak, request, callback]
    {
        const auto response = BxCloudHttp::perform (request);

        postIfAlive (weak, [response, callback] (BxGoogleDriveProvider&)
        {
            if (! callback)
                return;

            if (! response.connected)
                callback (false, 0, "Failed to connect to server.");
            else
                callback (response.succeeded(), response.status, response.text());
        });
    });
}

juce::var BxGoogleDriveProvider::makeAuthorisedRequest (const juce::String& url, const juce::String& method,
                                                        const juce::StringPairArray& headers, const juce::MemoryBlock& body,
                                                        int& statusCode)
{
    // This is the blocking counterpart of sendAuthorised() and belongs on a worker thread. It does
    // not refresh: an expired token gives status 401 without a request being sent, and a failed
    // connection gives status 0. In both cases the returned var is a message and not a reply, so
    // callers must look at statusCode before they read it.
    const auto t = tokens.get();

    if (! t.isAccessTokenValid())
    {
        statusCode = 401;
        return "Authentication required.";
    }

    BxCloudHttp::Request request;
    request.url = url;
    request.method = method;
    request.headers = headers;
    request.headers.set ("Authorization", "Bearer " + t.accessToken);
    request.timeoutMs = settings.blockingTimeoutMs;

    if ((method == "POST" || method == "PATCH") && ! body.isEmpty())
        request.body = body;

    const auto response = BxCloudHttp::perform (request);

    if (! response.connected)
    {
        statusCode = 0;
        return "Failed to connect to server.";
    }

    statusCode = response.status;
    return OrnTextFile::parseJson (response.text());
}

//==============================================================================
juce::String BxGoogleDriveProvider::quoteForQuery (const juce::String& value)
{
    // Backslashes must be doubled first. "Bob's" becomes "Bob\'s"; in the opposite order the new
    // backslash would itself be doubled, and the quote would then end the string inside the query.
    return value.replace ("\\", "\\\\").replace ("'", "\\'");
}

BxCloudStorageProvider::FileInfo BxGoogleDriveProvider::fileInfoFromJson (const juce::var& item)
{
    FileInfo info;
    info.name = item.getProperty ("name", {}).toString();
    info.id = item.getProperty ("id", {}).toString();
    info.mimeType = item.getProperty ("mimeType", {}).toString();
    info.modifiedTime = juce::Time::fromISO8601 (item.getProperty ("modifiedTime", {}).toString());
    // Drive sends the size as a JSON string, so it is read through text, which also accepts the
    // plain number that findEntryByPath() writes. An entry without a size, such as a folder, gets
    // 0.
    info.size = item.getProperty ("size", {}).toString().getLargeIntValue();
    info.isFolder = info.mimeType == folderMimeType;
    return info;
}

void BxGoogleDriveProvider::listFiles (const juce::String& folderId, ListCallback callback)
{
    // An empty id stands for the top folder, which Drive knows under the alias "root".
    listPage (folderId.isEmpty() ? juce::String ("root") : folderId, {}, {}, {}, std::move (callback));
}

void BxGoogleDriveProvider::listPage (juce::String folderId, juce::String pageToken, juce::Array<FileInfo> soFar,
                                      juce::StringArray tokensSeen, ListCallback callback)
{
    // Each call fetches one page, adds it to soFar and starts the next call with the new token, so
    // the callback receives either the whole folder or a failure, not a part. The next page is
    // requested from a posted answer, so many pages do not deepen the stack.
    const auto query = "'" + quoteForQuery (folderId) + "' in parents and trashed=false";
    // The field list names what fileInfoFromJson() reads, and also nextPageToken, without which
    // the listing would end after the first page.
    auto url = settings.driveBase + "drive/v3/files?q=" + BxCloudHttp::escape (query)
             + "&fields=nextPageToken,files(id,name,mimeType,modifiedTime,size)";

    if (pageToken.isNotEmpty())
        url << "&pageToken=" << BxCloudHttp::escape (pageToken);

    auto weak = weakSelf();

    makeAuthorisedRequestAsync (url, "GET", {}, juce::MemoryBlock(),
        [weak, folderId, soFar, tokensSeen, callback] (bool ok, int status, juce::String text) mutable
        {
            auto fail = [&callback] (const juce::String& message) { if (callback) callback (false, {}, message); };

            if (! ok)
                return fail ("API request to list files failed: " + describeFailure (status, text));

            const auto reply = OrnTextFile::parseJson (text);
            auto* files = reply.getProperty ("files", {}).getArray();

            if (! reply.isObject() || files == nullptr)
                return fail ("Failed to parse list files response.");

            // Entries that are not objects are skipped; they do not make the whole listing fail.
            for (const auto& item : *files)
                if (item.isObject())
                    soFar.add (fileInfoFromJson (item));

            // Large folders come in pages; every page is read so no entry is missed. A service
            // that hands out a token again would keep the listing going for ever, and a listing
            // cut short must not pass for the whole folder.
            const auto next = reply.getProperty ("nextPageToken", {}).toString();

            if (next.isEmpty())
            {
                if (callback) callback (true, soFar, {});
                return;
            }

            if (tokensSeen.contains (next))
                return fail (repeatedPageTokenText);

            auto self = weak.lock();

            if (self == nullptr)
                return;

            const int maxPages = self->settings.maxListPages;

            // tokensSeen holds one token for each page after the first. With a limit of 3, the
            // third reply finds two tokens in it, and 2 + 1 reaches the limit, so a token for a
            // fourth page ends the listing with an error. A folder of exactly 3 pages is still
            // listed.
            if (tokensSeen.size() + 1 >= maxPages)
                return fail ("Listing stopped: the folder has more than " + juce::String (maxPages) + " pages.");

            tokensSeen.add (next);
            self->listPage (folderId, next, soFar, tokensSeen, callback);
        });
}

void BxGoogleDriveProvider::resolveFolderPath (const juce::StringArray& names, const juce::String& parentId, int index,
                                               std::function<void (bool, juce::String, juce::String)> callback)
{
    // Each call settles one folder and passes its id on as the parent of the next. For "Banks" and
    // "Lead" below "root", index 0 finds or creates "Banks", index 1 does the same for "Lead"
    // inside it, and index 2 hands the id of "Lead" to the callback.
    auto weak = weakSelf();

    // With no names left the parent is the answer, which also covers an empty list. It is posted,
    // so even this short way answers after the call has returned.
    if (index >= names.size())
    {
        postIfAlive (weak, [callback, parentId] (BxGoogleDriveProvider&) { if (callback) callback (true, parentId, {}); });
        return;
    }

    const auto name = names[index];
    // The type condition keeps a plain file of the same name from being taken for the folder, and
    // folders in the bin do not count.
    const auto query = "'" + quoteForQuery (parentId) + "' in parents and name = '" + quoteForQuery (name)
                     + "' and mimeType = '" + folderMimeType + "' and trashed = false";
    const auto url = settings.driveBase + "drive/v3/files?q=" + BxCloudHttp::escape (query) + "&fields=files(id)";

    makeAuthorisedRequestAsync (url, "GET", {}, juce::MemoryBlock(),
        [weak, names, index, name, parentId, callback] (bool ok, int status, juce::String text)
        {
            auto self = weak.lock();

            if (self == nullptr)
                return;

            auto fail = [&callback] (const juce::String& message) { if (callback) callback (false, {}, message); };

            if (status == 0)
                return fail ("API connection failed while checking for folder.");

            // An error reply says nothing about the folder; creating one now could make a duplicate.
            if (! ok)
                return fail ("Folder lookup failed: " + describeFailure (status, text));

            const auto found = firstFileOf (text).getProperty ("id", {}).toString();

            // Drive allows several folders with one name in the same place; the first in the reply
            // is used.
            if (found.isNotEmpty())
                return self->resolveFolderPath (names, found, index + 1, callback);

            // The var built from this pointer takes over the reference-counted object, so it is
            // not deleted by hand.
            auto* meta = new juce::DynamicObject();
            meta->setProperty ("name", name);
            meta->setProperty ("mimeType", folderMimeType);
            meta->setProperty ("parents", juce::Array<juce::var> { parentId });

            juce::StringPairArray headers;
            headers.set ("Content-Type", "application/json");

            self->makeAuthorisedRequestAsync (self->settings.driveBase + "drive/v3/files", "POST", headers,
                                              juce::JSON::toString (juce::var (meta)),
                [weak, names, index, callback] (bool created, int createStatus, juce::String reply)
                {
                    auto owner = weak.lock();

                    if (owner == nullptr || ! callback)
                        return;

                    if (! created)
                        return callback (false, {}, "Failed to create folder: " + describeFailure (createStatus, reply));

                    // The id comes from the creation reply, so the next level can go on without
                    // looking the new folder up again.
                    const auto id = OrnTextFile::parseJson (reply).getProperty ("id", {}).toString();

                    if (id.isEmpty())
                        return callback (false, {}, "Failed to parse created folder ID.");

                    owner->resolveFolderPath (names, id, index + 1, callback);
                });
        });
}

void BxGoogleDriveProvider::findEntryByPath (const juce::StringArray& parts, const juce::String& parentId, int index,
                                             DataCallback callback, bool metadataOnly)
{
    // Each level is listed in full and the names are compared here, exactly and with regard to
    // case. The result takes one of two forms: the file's bytes, or, with metadataOnly, an empty
    // block and a JSON description in the text argument. parts must not be empty, as index 0 would
    // already be past the end.
    auto weak = weakSelf();

    if (index >= parts.size())
    {
        postIfAlive (weak, [callback] (BxGoogleDriveProvider&) { if (callback) callback (false, {}, "Invalid path index."); });
        return;
    }

    listFiles (parentId, [weak, parts, index, callback, metadataOnly] (bool ok, juce::Array<FileInfo> entries, juce::String error)
    {
        auto self = weak.lock();

        if (self == nullptr)
            return;

        if (! ok)
        {
            if (callback) callback (false, {}, "Failed to list files: " + error);
            return;
        }

        const auto& wanted = parts[index];
        const bool isLast = index + 1 == parts.size();

        for (const auto& entry : entries)
        {
            // The second test skips entries of the wrong kind. For "Lead/Soft.xml" the first part
            // is not the last, so files named "Lead" are passed over; the second part is the last,
            // so folders named "Soft.xml" are.
            if (entry.name != wanted || entry.isFolder == isLast)
                continue;

            // The first matching folder decides: if the rest of the path is not in it, another
            // folder of the same name is not searched.
            if (! isLast)
                return self->findEntryByPath (parts, entry.id, index + 1, callback, metadataOnly);

            if (! metadataOnly)
                return self->downloadFile (entry.id, callback);

            // The property names are those that fileInfoFromJson() reads, because
            // getFileInfoByPath() turns this text back into a FileInfo; a name changed here has to
            // change there too.
            auto* description = new juce::DynamicObject();
            description->setProperty ("id", entry.id);
            description->setProperty ("name", entry.name);
            description->setProperty ("mimeType", entry.mimeType);
            description->setProperty ("modifiedTime", entry.modifiedTime.toISO8601 (true));
            description->setProperty ("size", entry.size);

            if (callback) callback (true, {}, juce::JSON::toString (juce::var (description)));
            return;
        }

        if (callback) callback (false, {}, "File or folder not found: " + wanted);
    });
}

void BxGoogleDriveProvider::getFileInfoByPath (const juce::String& path, std::function<void (bool, const FileInfo&)> callback)
{
    juce::StringArray parts;

    if (! BxCloudPath::split (path, parts) || parts.isEmpty())
    {
        // The callback carries no reason: a refused path, a missing file and a failed listing all
        // arrive as false with an empty FileInfo.
        postIfAlive (weakSelf(), [callback] (BxGoogleDriveProvider&) { if (callback) callback (false, FileInfo()); });
        return;
    }

    findEntryByPath (parts, "root", 0, [callback] (bool ok, juce::MemoryBlock, juce::String description)
    {
        if (! callback)
            return;

        const auto parsed = ok ? OrnTextFile::parseJson (description) : juce::var();

        if (parsed.isObject())
            callback (true, fileInfoFromJson (parsed));
        else
            callback (false, FileInfo());
    }, true);
}

//==============================================================================
bool BxGoogleDriveProvider::uploadFile (const juce::String& path, const juce::MemoryBlock& data)
{
    // This upload blocks and uses makeAuthorisedRequest() throughout. No refresh is attempted, so
    // an expired token makes it return false before anything is sent. Folders are found or created
    // first, then the file is replaced or created. A failure in between leaves the folders made so
    // far, which the next attempt finds and uses again.
    if (! tokens.get().isAccessTokenValid())
        return false;

    juce::StringArray parts;

    if (! BxCloudPath::split (path, parts) || parts.isEmpty())
        return false;

    const auto fileName = parts[parts.size() - 1];
    juce::String parent ("root");
    int status = 0;

    // Each lookup stores its HTTP status in the shared variable, which has to be tested before the
    // reply is read and before the next request overwrites it.
    auto lookup = [this, &status] (const juce::String& query)
    {
        return makeAuthorisedRequest (settings.driveBase + "drive/v3/files?q=" + BxCloudHttp::escape (query) + "&fields=files(id)",
                                      "GET", {}, {}, status);
    };

    auto firstId = [] (const juce::var& reply)
    {
        if (auto* files = reply.getProperty ("files", {}).getArray())
            if (! files->isEmpty() && files->getFirst().isObject())
                return files->getFirst().getProperty ("id", {}).toString();

        return juce::String();
    };

    // The last part is the file name, so the loop stops before it: "A/B/x.xml" handles "A" and
    // "B", and a path of one part leaves the parent at "root".
    for (int i = 0; i < parts.size() - 1; ++i)
    {
        const auto reply = lookup ("'" + quoteForQuery (parent) + "' in parents and name = '" + quoteForQuery (parts[i])
                                   + "' and mimeType = '" + folderMimeType + "' and trashed = false");

        // An unclear answer ends the upload, because creating the folder anyway could make a
        // second one with the same name.
        if (! BxCloudHttp::isSuccess (status))
            return false;

        const auto found = firstId (reply);

        if (found.isNotEmpty())
        {
            parent = found;
            continue;
        }

        auto* meta = new juce::DynamicObject();
        meta->setProperty ("name", parts[i]);
        meta->setProperty ("mimeType", folderMimeType);
        meta->setProperty ("parents", juce::Array<juce::var> { parent });
        const auto json = juce::JSON::toString (juce::var (meta));

        juce::StringPairArray headers;
        headers.set ("Content-Type", "application/json");
        const auto created = makeAuthorisedRequest (settings.driveBase + "drive/v3/files", "POST", headers,
                                                    juce::MemoryBlock (json.toRawUTF8(), json.getNumBytesAsUTF8()), status);

        if (! BxCloudHttp::isSuccess (status) || ! created.isObject())
            return false;

        parent = created.getProperty ("id", {}).toString();
    }

    // Folders are excluded, so a folder that has the file's name is not mistaken for an earlier
    // copy of the file.
    const auto existing = lookup ("'" + quoteForQuery (parent) + "' in parents and name = '" + quoteForQuery (fileName)
                                  + "' and mimeType != '" + folderMimeType + "' and trashed = false");

    if (! BxCloudHttp::isSuccess (status))
        return false;

    const auto existingId = firstId (existing);
    juce::StringPairArray headers;

    // A file that exists keeps its id and only its content is replaced. A new one needs a name and
    // a parent as well, so these travel with the content in one multipart request.
    if (existingId.isNotEmpty())
    {
        headers.set ("Content-Type", "application/octet-stream");
        makeAuthorisedRequest (settings.driveBase + "upload/drive/v3/files/" + BxCloudHttp::escape (existingId) + "?uploadType=media",
                               "PATCH", headers, data, status);
    }
    else
    {
        auto* meta = new juce::DynamicObject();
        meta->setProperty ("name", fileName);
        meta->setProperty ("parents", juce::Array<juce::var> { parent });
        const auto boundary = makeBoundary();

        headers.set ("Content-Type", "multipart/related; boundary=" + boundary);
        makeAuthorisedRequest (settings.driveBase + "upload/drive/v3/files?uploadType=multipart", "POST", headers,
                               multipartBody (juce::var (meta), data, boundary), status);
    }

    return BxCloudHttp::isSuccess (status);
}

void BxGoogleDriveProvider::uploadFileToFolder (const juce::String& fileName, const juce::MemoryBlock& data,
                                                const juce::String& parentFolder, ResultCallback callback)
{
    // The literal "path" changes what fileName means: it is then a whole path from the top folder.
    // Any other value is taken as the id of the parent folder, and fileName is used as it stands.
    if (parentFolder != "path")
        return uploadOrUpdateFile (fileName, data, parentFolder, std::move (callback));

    juce::StringArray parts;

    if (! BxCloudPath::split (fileName, parts) || parts.isEmpty())
    {
        postIfAlive (weakSelf(), [callback] (BxGoogleDriveProvider&) { if (callback) callback (false, BxCloudPath::invalidPathText); });
        return;
    }

    // The name is copied before the last part is removed below, after which parts holds just the
    // folders to resolve.
    const auto name = parts[parts.size() - 1];

    if (parts.size() == 1)
        return uploadOrUpdateFile (name, data, "root", std::move (callback));

    parts.remove (parts.size() - 1);
    auto weak = weakSelf();

    resolveFolderPath (parts, "root", 0, [weak, name, data, callback] (bool ok, juce::String folderId, juce::String error)
    {
        auto self = weak.lock();

        if (self == nullptr)
            return;

        if (! ok)
        {
            if (callback) callback (false, "Failed to create folder path: " + error);
            return;
        }

        // This step runs only once the whole folder chain exists, so the file does not land in a
        // folder further up when a level fails.
        self->uploadOrUpdateFile (name, data, folderId, callback);
    });
}

void BxGoogleDriveProvider::uploadOrUpdateFile (const juce::String& fileName, const juce::MemoryBlock& data,
                                                const juce::String& parentIdIn, ResultCallback callback)
{
    // The search for an existing file comes first because Drive would accept a second file of the
    // same name beside it. Depending on the id found, the upload becomes a content update or a new
    // file.
    const auto parentId = parentIdIn.isEmpty() ? juce::String ("root") : parentIdIn;
    const auto query = "'" + quoteForQuery (parentId) + "' in parents and name = '" + quoteForQuery (fileName)
                     + "' and mimeType != '" + folderMimeType + "' and trashed = false";
    auto weak = weakSelf();

    makeAuthorisedRequestAsync (settings.driveBase + "drive/v3/files?q=" + BxCloudHttp::escape (query) + "&fields=files(id)",
                                "GET", {}, juce::MemoryBlock(),
        [weak, fileName, data, parentId, callback] (bool ok, int status, juce::String text)
        {
            auto self = weak.lock();

            if (self == nullptr)
                return;

            if (status == 0)
            {
                if (callback) callback (false, "API connection failed while checking for existing file.");
                return;
            }

            // Without a clear answer a new file would duplicate the one that may be there.
            if (! ok)
            {
                if (callback) callback (false, "Failed to check for existing file: " + describeFailure (status, text));
                return;
            }

            // If several files share the name, the first in the reply is the one updated.
            const auto existingId = firstFileOf (text).getProperty ("id", {}).toString();

            if (existingId.isNotEmpty())
                self->updateFileContent (existingId, data, callback);
            else
                self->createFileMultipart (fileName, data, parentId, callback);
        });
}

void BxGoogleDriveProvider::createFileMultipart (const juce::String& fileName, const juce::MemoryBlock& data,
                                                 const juce::String& parentId, ResultCallback callback)
{
    auto* meta = new juce::DynamicObject();
    meta->setProperty ("name", fileName);

    if (parentId.isNotEmpty())
        meta->setProperty ("parents", juce::Array<juce::var> { parentId });

    const auto boundary = makeBoundary();

    juce::StringPairArray headers;
    headers.set ("Content-Type", "multipart/related; boundary=" + boundary);

    makeAuthorisedRequestAsync (settings.driveBase + "upload/drive/v3/files?uploadType=multipart", "POST", headers,
                                multipartBody (juce::var (meta), data, boundary),
        [callback] (bool ok, int status, juce::String text)
        {
            if (! callback)
                return;

            // A success status alone is not enough: the reply must also name the id of the stored
            // file. Status 200 without an id is therefore reported as "Upload failed: HTTP 200: "
            // and the reply text.
            if (ok && hasMember (OrnTextFile::parseJson (text), "id"))
                callback (true, "File uploaded successfully");
            else
                callback (false, "Upload failed: " + describeFailure (status, text));
        });
}

void BxGoogleDriveProvider::updateFileContent (const juce::String& fileId, const juce::MemoryBlock& data, ResultCallback callback)
{
    juce::StringPairArray headers;
    headers.set ("Content-Type", "application/octet-stream");

    // This address takes the raw content alone, so the file's name and parent folder stay as they
    // are.
    makeAuthorisedRequestAsync (settings.driveBase + "upload/drive/v3/files/" + BxCloudHttp::escape (fileId) + "?uploadType=media",
                                "PATCH", headers, data,
        [callback] (bool ok, int status, juce::String text)
        {
            if (! callback)
                return;

            if (ok && hasMember (OrnTextFile::parseJson (text), "id"))
                callback (true, "File updated successfully");
            else
                callback (false, "Update failed: " + describeFailure (status, text));
        });
}

void BxGoogleDriveProvider::uploadByPath (const juce::String& path, const juce::MemoryBlock& data, ResultCallback callback)
{
    uploadFileToFolder (path, data, "path", [callback] (bool ok, juce::String text)
    {
        if (callback)
            callback (ok, text);
    });
}

void BxGoogleDriveProvider::createFolder (const juce::String& folderName, const juce::String& parentFolderId, ResultCallback callback)
{
    // Going through resolveFolderPath() makes an existing folder count as success instead of
    // creating a twin. The name is passed as a single list element, so a "/" in it is part of the
    // name and not a separator. The id of the folder is not handed on; the callback gets only the
    // outcome and an error text.
    resolveFolderPath (juce::StringArray (folderName), parentFolderId.isEmpty() ? juce::String ("root") : parentFolderId, 0,
        [callback] (bool ok, juce::String, juce::String error)
        {
            if (callback)
                callback (ok, error);
        });
}

//==============================================================================
void BxGoogleDriveProvider::downloadFile (const juce::String& fileId, DataCallback callback)
{
    // Downloads do not use sendAuthorised(), because that passes the reply on as text, while a
    // file has to arrive as its unchanged bytes. The token check and the single refresh are
    // therefore repeated here.
    if (tokens.get().isAccessTokenValid())
        return startDownload (fileId, std::move (callback));

    auto weak = weakSelf();

    refreshAccessToken ([weak, fileId, callback] (bool, juce::String)
    {
        auto self = weak.lock();

        if (self == nullptr)
            return;

        // startDownload() does not check the token again, so this test after the refresh is what
        // keeps an expired or forgotten token from being sent, and no second refresh can follow.
        if (self->tokens.get().isAccessTokenValid())
            self->startDownload (fileId, callback);
        else if (callback)
            callback (false, {}, "Authentication required.");
    });
}

void BxGoogleDriveProvider::startDownload (juce::String fileId, DataCallback callback)
{
    BxCloudHttp::Request request;
    request.url = settings.driveBase + "drive/v3/files/" + BxCloudHttp::escape (fileId) + "?alt=media";
    // Downloads have a time limit of their own, separate from the one for ordinary requests.
    request.timeoutMs = settings.downloadTimeoutMs;
    request.headers.set ("Authorization", "Bearer " + tokens.get().accessToken);
    auto weak = weakSelf();

    juce::Thread::launch ([weak, request, callback]
    {
        const auto response = BxCloudHttp::perform (request);

        postIfAlive (weak, [response, callback] (BxGoogleDriveProvider&)
        {
            if (! callback)
                return;

            // Only a 2xx reply is the file; an error page must never pass for its content.
            if (! response.connected)
                callback (false, {}, "Failed to create download stream.");
            else if (! response.succeeded())
                callback (false, {}, "Failed to download file content. Status: " + juce::String (response.status));
            else
                callback (true, response.body, {});
        });
    });
}

void BxGoogleDriveProvider::deleteFile (const juce::String& fileId, ResultCallback callback)
{
    makeAuthorisedRequestAsync (settings.driveBase + "drive/v3/files/" + BxCloudHttp::escape (fileId), "DELETE", {},
                                juce::MemoryBlock(),
        [callback] (bool, int status, juce::String text)
        {
            if (! callback)
                return;

            // Drive confirms a deletion with 204 and no body, so the status is all there is to
            // test. A file that is already gone gives 404 and is reported as a failure.
            if (status == 200 || status == 204)
                callback (true, "File deleted.");
            else
                callback (false, "Delete failed: " + describeFailure (status, text));
        });
}


void BxGoogleDriveProvider::loadFile (const juce::String& path, DataCallback callback)
{
    // With a cache the answer may come from the cached copy; without one, the path is walked in
    // Drive and the file downloaded on each call.
    if (hasLocalCache())
        return loadThroughCache (path, std::move (callback));

    juce::StringArray parts;

    if (! BxCloudPath::split (path, parts) || parts.isEmpty())
    {
        postIfAlive (weakSelf(), [callback] (BxGoogleDriveProvider&) { if (callback) callback (false, {}, "Invalid file path"); });
        return;
    }

    // metadataOnly is false, so the walk ends in downloadFile() and the callback receives the
    // bytes, or the error text of the step that failed.
    findEntryByPath (parts, "root", 0, [callback] (bool ok, juce::MemoryBlock data, juce::String text)
    {
        if (callback)
            callback (ok, data, text);
    }, false);
}

void BxGoogleDriveProvider::loadThroughCache (const juce::String& path, DataCallback callback)
{
    // The cached copy is offered first, and the flag behind delivered, shared with the later
    // steps, tells whether the callback has received it. After that an error is kept back, since
    // the caller already has usable data, but a newer cloud copy is still passed on. The callback
    // must therefore be ready to run a second time.
    auto delivered = deliverCachedCopy (path, callback);

    auto weak = weakSelf();

    getFileInfoByPath (path, [weak, path, callback, delivered] (bool found, const FileInfo& info)
    {
        auto self = weak.lock();

        if (self == nullptr)
            return;

        // This covers a file that Drive does not have as well as a lookup that failed, for
        // instance without a connection.
        if (! found)
        {
            if (! *delivered && callback)
                callback (false, {}, "File not in cache and could not check cloud.");
            return;
        }

        auto cache = self->getCache();

        if (cache == nullptr)
            return;

        // The modification time from Drive decides whether the cached copy is still good; if it
        // is, the download is spared.
        if (cachedCopyIsCurrent (*cache, path, info.modifiedTime))
            return;

        juce::StringArray parts;
        // The result need not be tested: getFileInfoByPath() reports a file as found only for a
        // path that has been split into at least one part.
        BxCloudPath::split (path, parts);

        self->findEntryByPath (parts, "root", 0, [weak, path, callback, delivered] (bool ok, juce::MemoryBlock data, juce::String text)
        {
            auto owner = weak.lock();

            if (owner == nullptr)
                return;

            if (ok)
            {
                // The cache is fetched again because it may have been replaced or removed during
                // the download. Its save gets no callback, so a failure to store the copy does not
                // keep the data from the caller.
                if (auto c = owner->getCache())
                    c->saveFile (path, data, nullptr);

                if (callback) callback (true, data, {});
            }
            else if (! *delivered && callback)
            {
                callback (false, {}, text);
            }
        }, false);
    });
}

} // namespace bxjuce
