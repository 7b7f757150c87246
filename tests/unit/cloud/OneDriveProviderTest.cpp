/*
 * Drives the OneDrive provider against an in-memory drive behind a fake HTTP service, with its
 * token file and cache in a scratch folder. A test builds the provider with make, usually stores
 * tokens the fake accepts, starts an operation and pumps messages until the answer or the sync
 * status arrives. It then checks the recorded requests, the fake's items, the files on disk and
 * the reported states. Failures and races are set up through the fake's override, which can
 * replace a reply or hold it until a gate is signalled.
 */
#include <gtest/gtest.h>
#include "CloudTestSupport.h"
#include "FakeHttpService.h"
#include "SyncRecorder.h"
#include "bxjuce/cloud/BxCloudStorageManager.h"
#include "bxjuce/cloud/BxLocalStorageProvider.h"
#include "bxjuce/cloud/BxOneDriveProvider.h"
#include "bxjuce/cloud/BxPendingUploads.h"

#include <map>
#include <optional>
#include <sys/stat.h>
#include <thread>

using namespace bxjuce;
using cloudtest::bytes;
using cloudtest::FakeHttpService;
using Status = BxCloudStorageProvider::SyncStatus;

namespace
{
/** An in-memory OneDrive: item metadata and content by path, pre-authorised download addresses,
    and the consumers token endpoint. */
struct FakeGraph
{
    struct Item
    {
        juce::MemoryBlock content;
        juce::Time modified;
    };

    explicit FakeGraph (FakeHttpService& s) : service (s)
    {
        // The handler captures this, so it must not outlive the object. The destructor replaces it
        // for that reason.
        service.setHandler ([this] (const FakeHttpService::Request& r) { return handle (r); });
    }

    ~FakeGraph()
    {
        // In the fixture the service is declared before the graph and so is destroyed after it.
        // Requests that arrive in between get a plain 503 instead of reaching a dead object.
        service.setHandler ([] (const FakeHttpService::Request&) { return FakeHttpService::json (503, {}); });
    }

    FakeHttpService& service;
    std::map<juce::String, Item> items; // by decoded path
    juce::String currentToken { "at-1" };
    int tokenCounter = 1;
    // Other text is issued as the token as it stands, except "none", which makes a successful
    // reply carry an empty access_token.
    juce::String accessTokenToGive; // empty: a fresh one
    // Asked before the normal handling. An empty optional lets the request through to it, so a
    // test can change one kind of request and leave the others working.
    std::function<std::optional<FakeHttpService::Reply> (const FakeHttpService::Request&)> override;

    void put (const juce::String& path, const juce::String& content, juce::Time modified = juce::Time::getCurrentTime())
    {
        // The map is shared with handle, which serves requests while a test is running, so the
        // helpers used by tests go through the service's lock.
        service.locked ([&] { items[path] = { bytes (content), modified }; });
    }

    void setOverride (std::function<std::optional<FakeHttpService::Reply> (const FakeHttpService::Request&)> fn)
    {
        service.locked ([&] { override = std::move (fn); });
    }

    bool has (const juce::String& path) const
    {
        return service.locked ([&] { return items.count (path) == 1; });
    }

    juce::String contentOf (const juce::String& path) const
    {
        return service.locked ([&] { auto it = items.find (path); return it != items.end() ? it->second.content.toString() : juce::String(); });
    }

    FakeHttpService::Reply handle (const FakeHttpService::Request& r)
    {
        if (override)
            if (auto reply = override (r))
                return *reply;

        if (r.path == "/consumers/oauth2/v2.0/token")
        {
            // "rt-1" is the one refresh token accepted; another value is answered like a revoked
            // one.
            if (r.form()["refresh_token"] != "rt-1")
                return FakeHttpService::json (400, R"({"error":"invalid_grant","error_description":"AADSTS70000"})");

            // The first refresh gives "at-2", since the counter starts at 1. Changing currentToken
            // also makes the earlier access token invalid, so a client that goes on using it gets
            // a 401.
            currentToken = accessTokenToGive.isNotEmpty() ? accessTokenToGive : "at-" + juce::String (++tokenCounter);
            return FakeHttpService::json (200, "{\"token_type\":\"Bearer\",\"access_token\":\"" + (accessTokenToGive == "none" ? juce::String() : currentToken)
                                                   + "\",\"refresh_token\":\"rt-1\",\"expires_in\":3600}");
        }

        // Handled before the Authorization check, because a download address must work without a
        // token.
        if (r.path.startsWith ("/dl/"))
        {
            // Undoes the escaping applied when the address was built for the metadata reply, as
            // the items are keyed by decoded path.
            auto it = items.find (juce::URL::removeEscapeChars (r.path.fromFirstOccurrenceOf ("/dl/", false, false)));

            if (it == items.end())
                return FakeHttpService::json (404, R"({"error":"gone"})");

            FakeHttpService::Reply reply;
            reply.binaryBody = it->second.content;
            reply.contentType = "application/octet-stream";
            return reply;
        }

        if (r.headers["Authorization"] != "Bearer " + currentToken)
            return FakeHttpService::json (401, R"({"error":{"code":"InvalidAuthenticationToken"}})");

        const juce::String prefix ("/v1.0/me/drive/root:/");

        if (! r.path.startsWith (prefix))
            return FakeHttpService::json (400, R"({"error":"unexpected"})");

        auto path = juce::URL::removeEscapeChars (r.path.fromFirstOccurrenceOf (prefix, false, false));

        if (r.method == "PUT" && path.endsWith (":/content"))
        {
            // Removes the nine characters of ":/content", so "Dir/a.dat:/content" is stored as
            // "Dir/a.dat".
            path = path.dropLastCharacters (9);
            // The body passes through a string and gets the current time as its modification time,
            // so uploads in these tests are text and count as fresh.
            put (path, r.body.toString());
            return FakeHttpService::json (201, "{\"id\":\"x\",\"name\":\"" + path.fromLastOccurrenceOf ("/", false, false) + "\"}");
        }

        if (r.method == "GET")
        {
            juce::DynamicObject::Ptr o (new juce::DynamicObject());
            o->setProperty ("name", path.fromLastOccurrenceOf ("/", false, false));

            auto it = items.find (path);

            if (it != items.end())
            {
                o->setProperty ("size", (juce::int64) it->second.content.getSize());
                o->setProperty ("lastModifiedDateTime", it->second.modified.toISO8601 (true));
                o->setProperty ("@microsoft.graph.downloadUrl", service.baseUrl() + "dl/" + juce::URL::addEscapeChars (path, false));
                return FakeHttpService::json (200, juce::JSON::toString (juce::var (o.get())));
            }

            // Folders are not stored. A path is a folder when some item lies below it: with
            // "Bank/Pad.dat" present, "Bank" is one, and the added slash keeps "Ban" from
            // matching.
            for (auto& [p, item] : items)
                if (p.startsWith (path + "/"))
                {
                    o->setProperty ("folder", new juce::DynamicObject());
                    return FakeHttpService::json (200, juce::JSON::toString (juce::var (o.get())));
                }

            return FakeHttpService::json (404, R"({"error":{"code":"itemNotFound"}})");
        }

        return FakeHttpService::json (400, R"({"error":"unexpected"})");
    }
};

// One callback's result. The called flag tells a failure that was reported from an answer that has
// not come yet.
struct Answer
{
    bool called = false, ok = false;
    juce::String text;
    juce::MemoryBlock data;
};

struct OneDrive : ::testing::Test
{
    // The graph keeps a reference to the service and the settings take their addresses from it, so
    // it is declared first.
    FakeHttpService service;
    FakeGraph graph { service };
    cloudtest::ScratchFolder scratch;
    juce::File tokenFolder = scratch.get().getChildFile ("appdata/BELMORAX/RodudUve");
    juce::File cacheRoot = scratch.get().getChildFile ("RodudUveLocal");
    std::shared_ptr<BxOneDriveProvider> drive;
    std::shared_ptr<BxLocalStorageProvider> cache;
    cloudtest::SyncRecorder sync;

    BxOneDriveProvider::Settings settings() const
    {
        BxOneDriveProvider::Settings s;
        s.clientId = "ms client";
        s.loginBase = service.baseUrl();
        // The base address ends in a slash. The login base keeps it and the graph base is given
        // without it.
        s.graphBase = service.baseUrl().dropLastCharacters (1);
        s.tokenFolder = tokenFolder;
        s.requestTimeoutMs = s.blockingTimeoutMs = 30000;
        return s;
    }

    // Calling this again over the same folders acts as a restart of the program: tokens, cached
    // files and the pending list can only come from disk.
    void make (bool withCache = true)
    {
        drive = std::make_shared<BxOneDriveProvider> (settings());

        if (withCache)
        {
            cache = std::make_shared<BxLocalStorageProvider> (cacheRoot);
            drive->setLocalCache (cache);
        }

        sync.attach (*drive);
    }

    // "at-1" is the token the fake starts with, so requests succeed at once without a refresh.
    void signIn() { drive->storeTokens ("at-1", "rt-1"); }

    // For operations that answer exactly once, whether during the call or later. In both cases the
    // test goes on only after the answer.
    Answer call (const std::function<void (BxCloudStorageProvider::ResultCallback)>& start)
    {
        Answer a;
        start ([&a] (bool ok, juce::String t) { a = { true, ok, t, {} }; });
        EXPECT_TRUE (cloudtest::pumpUntil ([&] { return a.called; }));
        return a;
    }

    std::vector<Answer> load (const juce::String& path, int expected)
    {
        // A load may answer twice, first from the cache and then from the cloud. The list is
        // shared with the callback, so an answer that comes after this helper has returned still
        // has somewhere to go.
        auto answers = std::make_shared<std::vector<Answer>>();
        drive->loadFile (path, [answers] (bool ok, juce::MemoryBlock d, juce::String t) { answers->push_back ({ true, ok, t, d }); });
        EXPECT_TRUE (cloudtest::pumpUntil ([&] { return (int) answers->size() >= expected; }));
        // Waits a little longer than needed, so that an answer too many shows up in the size
        // checks of the callers.
        cloudtest::pumpFor (60);
        return *answers;
    }

    void waitForUploads()
    {
        // The end of the upload is not enough by itself: the final state must also have been
        // reported, because the tests read the recorder straight afterwards.
        EXPECT_TRUE (cloudtest::pumpUntil ([&] { return ! drive->isUploading() && (sync.endsWith (Status::Idle) || sync.endsWith (Status::SyncError)); }));
    }
};

// Keeps the permission bits alone, without the file type, so the result can be compared with 0600
// or 0700.
int modeOf (const juce::File& f)
{
    struct stat st {};
    ::stat (f.getFullPathName().toRawUTF8(), &st);
    return (int) (st.st_mode & 0777);
}
} // namespace

TEST_F (OneDrive, RefreshesTheTokenAndKeepsThePrivateTokenFile)
{
    // This first provider is needed just to learn where the token file is. The second one, made
    // after the file is written, finds the tokens there.
    make();
    // An expiry of 0 lies in the past, so the stored access token cannot be used and authenticate
    // has to refresh.
    BxCloudTokenStore::Tokens t { "old", "rt-1", 0 };
    ASSERT_TRUE (BxCloudTokenStore::writeFile (drive->getTokenFile(), t));
    make();

    auto a = call ([&] (auto cb) { drive->authenticate (cb); });
    EXPECT_TRUE (a.ok);
    EXPECT_EQ (a.text, "Refreshed token successfully");
    EXPECT_EQ (drive->getAuthStatus(), BxCloudAuthStatus::Authenticated);

    auto requests = service.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].path, "/consumers/oauth2/v2.0/token");
    // Spaces are sent as %20, both in the client id and between the two scopes.
    EXPECT_EQ (requests[0].bodyText(), "client_id=ms%20client&scope=files.ReadWrite%20offline_access&refresh_token=rt-1&grant_type=refresh_token");
    EXPECT_FALSE (requests[0].bodyText().contains ("client_secret"));

    const auto stored = juce::JSON::parse (drive->getTokenFile().loadFileAsString());
    EXPECT_EQ (stored["access_token"].toString(), "at-2");
    // The reply grants 3600 seconds but 3500 are stored, so a token counts as expired 100 seconds
    // early. The tolerance of 5 seconds covers the time the test takes.
    EXPECT_NEAR ((double) (juce::int64) stored["token_expiry"], (double) (juce::Time::currentTimeMillis() + 3500000), 5000.0);
    EXPECT_EQ (modeOf (drive->getTokenFile()), 0600);
    EXPECT_EQ (modeOf (tokenFolder), 0700);

    EXPECT_EQ (call ([&] (auto cb) { drive->authenticate (cb); }).text, "Already authenticated");
}

TEST_F (OneDrive, RejectedOfflineAndUnconfiguredSignIns)
{
    make();
    EXPECT_EQ (call ([&] (auto cb) { drive->authenticate (cb); }).text, "device flow authentication required");

    // The second call clears the access token. The service still answers the refresh below with a
    // 400, so the empty refresh token did not replace the stored one.
    drive->storeTokens ("x", "rt-revoked");
    drive->storeTokens ("", "");
    auto rejected = call ([&] (auto cb) { drive->authenticate (cb); });
    EXPECT_TRUE (rejected.text.startsWith ("device flow authentication required (Refresh token failed. Status: 400, Response: ")) << rejected.text;
    EXPECT_EQ (drive->getAuthStatus(), BxCloudAuthStatus::NotAuthenticated);

    auto offline = settings();
    // Nothing is expected to listen on port 1, so the connection fails. Unlike a rejection, this
    // leaves the refresh token in place and gives AuthError, so signing in can be tried again.
    offline.loginBase = "http://127.0.0.1:1/";
    drive = std::make_shared<BxOneDriveProvider> (offline);
    drive->storeTokens ("", "rt-1");
    EXPECT_EQ (call ([&] (auto cb) { drive->authenticate (cb); }).text, "Network error: Stream creation failed.");
    EXPECT_EQ (drive->getAuthStatus(), BxCloudAuthStatus::AuthError);
    EXPECT_EQ (drive->getTokens().refreshToken, "rt-1");


    // Without a client id nothing is sent, as with Google.
    auto anonymous = settings();
    anonymous.clientId = {};
    drive = std::make_shared<BxOneDriveProvider> (anonymous);
    drive->storeTokens ("", "rt-1");
    // Clears what the rejected refresh recorded, so the count of 0 speaks for this provider alone.
    service.clearRequests();
    EXPECT_EQ (call ([&] (auto cb) { drive->authenticate (cb); }).text, "Client credentials not set.");
    EXPECT_EQ (service.count(), 0);
}

TEST_F (OneDrive, ASignOutDuringARefreshWins)
{
    make (false);
    // The fixed seed repeats the same delays in each run of the test, though the thread timing
    // around them still varies.
    juce::Random random (19);

    // The sign-out comes while the service holds the token reply, or at any moment around the
    // reply's arrival and the message that applies it.
    for (bool replyHeld : { true, false })
        for (bool throughRequest : { false, true })
            for (int run = 0; run < (replyHeld ? 5 : 30); ++run)
            {
                // The held case has a fixed order and needs few runs. The other depends on timing,
                // so it gets 30 runs with varied delays.
                SCOPED_TRACE (std::string (replyHeld ? "held" : "any moment") + (throughRequest ? ", request" : ", authenticate")
                              + ", run " + std::to_string (run));
                service.clearRequests();
                drive->storeTokens ("", "rt-1");

                // Each run needs a fresh gate that has not been signalled. It is shared because
                // the service may still hold the reply that refers to it.
                auto gate = std::make_shared<juce::WaitableEvent>();
                graph.setOverride ([gate] (const FakeHttpService::Request& r) -> std::optional<FakeHttpService::Reply>
                {
                    if (r.path != "/consumers/oauth2/v2.0/token")
                        return {};
                    auto reply = FakeHttpService::json (200, R"({"access_token":"late","refresh_token":"rt-late"})");
                    reply.holdUntil = gate;
                    return reply;
                });

                Answer a;
                if (throughRequest)
                    drive->saveFile ("a.dat", bytes ("x"), [&a] (bool ok, juce::String t) { a = { true, ok, t, {} }; });
                else
                    drive->authenticate ([&a] (bool ok, juce::String t) { a = { true, ok, t, {} }; });

                // The refresh must have reached the service before the sign-out, or the test would
                // not cover a sign-out in the middle of one.
                ASSERT_TRUE (cloudtest::pumpUntil ([&] { return service.count ("POST", "/consumers") == 1; }));

                if (! replyHeld)
                {
                    // Releases the reply and then waits 0 to 3999 microseconds, so the sign-out
                    // falls before, during or after its arrival. The sleep does not pump messages.
                    gate->signal();
                    std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (4000)));
                }

                drive->signOut();
                // Releases the reply in the held case. In the other case the gate is already open
                // and this changes nothing.
                gate->signal();
                ASSERT_TRUE (cloudtest::pumpUntil ([&] { return a.called; }));

                EXPECT_FALSE (a.ok);
                // The two ways in report the same event differently: the save fails as a 401
                // because it has no token to send, while authenticate names the sign-out.
                EXPECT_TRUE (throughRequest ? a.text.startsWith ("Upload failed for file: a.dat. Status: 401")
                                            : a.text == "Signed out while refreshing.") << a.text;
                EXPECT_TRUE (drive->getTokens().accessToken.isEmpty());
                EXPECT_TRUE (drive->getTokens().refreshToken.isEmpty());
                EXPECT_EQ (drive->getAuthStatus(), BxCloudAuthStatus::NotAuthenticated);
                EXPECT_FALSE (drive->getTokenFile().exists());
                EXPECT_EQ (service.count ("PUT", "/"), 0) << "the pending request is never sent";
            }
}

TEST_F (OneDrive, AnEmptyAccessTokenEndsTheRequestAfterOneRefresh)
{
    make (false);
    drive->storeTokens ("", "rt-1");
    // The refresh succeeds with status 200 but brings no token. Unless that counts as a failed
    // refresh, the request would ask for a new token again and again.
    graph.accessTokenToGive = "none";

    auto a = call ([&] (auto cb) { drive->saveFile ("a.dat", bytes ("x"), cb); });
    // Gives a second refresh time to happen, so that the count of 1 below means something.
    cloudtest::pumpFor (100);
    EXPECT_FALSE (a.ok);
    EXPECT_TRUE (a.text.startsWith ("Upload failed for file: a.dat. Status: 401, Response: \"Refresh token failed. Status: 200, Response: {")) << a.text;
    EXPECT_FALSE (a.text.contains ("rt-1")) << "a refresh token never reaches a failure text";
    EXPECT_EQ (service.count ("POST", "/consumers"), 1);
    EXPECT_EQ (service.count ("PUT", "/"), 0);

    // An empty access token signs nobody in.
    EXPECT_NE (drive->getAuthStatus(), BxCloudAuthStatus::Authenticated);
    EXPECT_FALSE (call ([&] (auto cb) { drive->authenticate (cb); }).ok);
    EXPECT_EQ (drive->getAuthStatus(), BxCloudAuthStatus::NotAuthenticated);
}

TEST_F (OneDrive, SavesAndLoadsNestedFilesThroughTheCache)
{
    make();
    signIn();
    const juce::String path (juce::CharPointer_UTF8 ("Presets/My Bank/Lead \xc3\xa4.dat"));

    Answer a;
    // The answer is checked without pumping: with a cache, a save succeeds as soon as the local
    // copy is written, and the upload follows in the background.
    drive->saveFile (path, bytes ("lead"), [&a] (bool ok, juce::String t) { a = { true, ok, t, {} }; });
    EXPECT_TRUE (a.called && a.ok);
    waitForUploads();

    auto requests = service.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "PUT");
    // The slashes between the parts stay as they are, while the space becomes %20 and the two
    // UTF-8 bytes of the last letter become %C3%A4.
    EXPECT_EQ (requests[0].target, "/v1.0/me/drive/root:/Presets/My%20Bank/Lead%20%C3%A4.dat:/content");
    EXPECT_EQ (requests[0].headers["Content-Type"], "application/octet-stream");
    EXPECT_EQ (requests[0].headers["Authorization"], "Bearer at-1");
    EXPECT_EQ (requests[0].bodyText(), "lead");
    EXPECT_EQ (sync.countOf (Status::Syncing, "Uploading " + path), 1);
    EXPECT_EQ (sync.countOf (Status::Synced, "Synced: " + path), 1);
    EXPECT_TRUE (sync.endsWith (Status::Idle));

    // The cloud copy is dated an hour before the cached one, which is written now. The load
    // therefore asks for the metadata, the second request after the upload, and downloads nothing.
    graph.put ("Current.dat", "same", juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
    cache->saveFile ("Current.dat", bytes ("same"), nullptr);
    EXPECT_EQ (load ("Current.dat", 1).size(), 1u) << "the cached copy is current";
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return service.count() == 2; }));

    // A newer cloud copy: cached bytes first, then the download, which lands in the cache.
    graph.put ("Bank/Pad.dat", "cloud pad");
    cache->saveFile ("Bank/Pad.dat", bytes ("old pad"), nullptr);
    // Dates the cached file back an hour, so the cloud copy stored just above is the newer one.
    cacheRoot.getChildFile ("Bank/Pad.dat").setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
    service.clearRequests();

    auto answers = load ("Bank/Pad.dat", 2);
    ASSERT_EQ (answers.size(), 2u);
    EXPECT_EQ (answers[0].data.toString(), "old pad");
    EXPECT_EQ (answers[1].data.toString(), "cloud pad");
    EXPECT_EQ (cacheRoot.getChildFile ("Bank/Pad.dat").loadFileAsString(), "cloud pad");
    requests = service.requests();
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[0].target, "/v1.0/me/drive/root:/Bank/Pad.dat");
    EXPECT_TRUE (requests[1].path.startsWith ("/dl/"));
    EXPECT_TRUE (requests[1].headers["Authorization"].isEmpty()) << "the download address is pre-authorised";

    // The file is neither in the cache nor in the cloud, and the two misses are reported in a
    // single answer.
    auto missing = load ("Nowhere.dat", 1);
    ASSERT_EQ (missing.size(), 1u);
    EXPECT_EQ (missing[0].text, "File not in cache and could not check cloud.");
}

TEST_F (OneDrive, ErrorRepliesFromTheDownloadAddressAreNeverFileContent)
{
    make();
    signIn();
    graph.put ("Keep.dat", "newer");
    // The cached copy is made older than the cloud's, so a download is attempted and its error
    // reply is actually met.
    cache->saveFile ("Keep.dat", bytes ("good copy"), nullptr);
    cacheRoot.getChildFile ("Keep.dat").setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));

    graph.setOverride ([] (const FakeHttpService::Request& r) -> std::optional<FakeHttpService::Reply>
    {
        if (r.path.startsWith ("/dl/"))
            return FakeHttpService::json (403, R"({"error":"expired"})");
        return {};
    });

    auto answers = load ("Keep.dat", 1);
    // One answer, even after the extra wait in load: the caller already has the cached copy, so
    // the failed download is not passed on as a second result.
    ASSERT_EQ (answers.size(), 1u);
    EXPECT_EQ (answers[0].data.toString(), "good copy");
    EXPECT_EQ (cacheRoot.getChildFile ("Keep.dat").loadFileAsString(), "good copy");

    // Without a cache there is nothing to fall back on, and the same failure reaches the caller
    // with its status.
    drive->setLocalCache (nullptr);
    auto direct = load ("Keep.dat", 1);
    ASSERT_EQ (direct.size(), 1u);
    EXPECT_EQ (direct[0].text, "Failed to download file content. Status: 403");
}

TEST_F (OneDrive, ADownloadAddressOtherThanAWebAddressIsNotOpened)
{
    make (false);
    signIn();
    const auto secret = scratch.get().getChildFile ("secret.txt");
    secret.replaceWithText ("local secret");

    // A file address, plain http to another host, and https with quote and shell characters in its
    // path. The expected text has no status because no request is made for the content.
    for (auto address : { juce::String ("file://") + secret.getFullPathName(), juce::String ("http://example.com/x"),
                          juce::String ("https://host/a\"$(touch x)") })
    {
        graph.setOverride ([address] (const FakeHttpService::Request& r) -> std::optional<FakeHttpService::Reply>
        {
            if (r.method == "GET" && r.path.startsWith ("/v1.0/"))
            {
                // The object is reference counted, and the var made from it below takes ownership.
                auto* o = new juce::DynamicObject();
                o->setProperty ("name", "x.dat");
                o->setProperty ("@microsoft.graph.downloadUrl", address);
                return FakeHttpService::json (200, juce::JSON::toString (juce::var (o)));
            }
            return {};
        });

        auto answers = load ("x.dat", 1);
        ASSERT_EQ (answers.size(), 1u);
        EXPECT_FALSE (answers[0].ok);
        EXPECT_EQ (answers[0].text, "Failed to download file content.") << address;
        EXPECT_FALSE (answers[0].data.toString().contains ("secret"));
    }
}

TEST_F (OneDrive, NoSaveIsLostAndFailuresStayPending)
{
    make();
    signIn();
    auto gate = std::make_shared<juce::WaitableEvent>();
    // Atomic because the service's handler counts while the test thread reads.
    std::atomic<int> calls { 0 };
    graph.setOverride ([gate, &calls] (const FakeHttpService::Request& r) -> std::optional<FakeHttpService::Reply>
    {
        if (r.method != "PUT")
            return {};

        // Only the first PUT, the one for A, is held and then refused. B, C and the later retry
        // get the numbers 2 to 4 and pass through.
        const int n = ++calls;

        if (n == 1)
        {
            auto reply = FakeHttpService::json (503, R"({"error":"busy"})");
            reply.holdUntil = gate;
            return reply;
        }
        return {};
    });

    // Returns while the upload of A is still held, because the save is answered from the cache. B
    // and C are therefore saved while A is under way.
    call ([&] (auto cb) { drive->saveFile ("A.dat", bytes ("a"), cb); });
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return calls == 1; }));
    call ([&] (auto cb) { drive->saveFile ("B.dat", bytes ("b"), cb); });
    call ([&] (auto cb) { drive->saveFile ("C.dat", bytes ("c"), cb); });
    cloudtest::pumpFor (150);
    EXPECT_EQ (calls.load(), 1) << "one upload at a time";

    gate->signal();
    waitForUploads();

    // A failed, B and C went up; the error state stays while A waits.
    EXPECT_TRUE (sync.endsWith (Status::SyncError));
    EXPECT_EQ (drive->getFailedUploads(), juce::StringArray ("A.dat"));
    EXPECT_EQ (graph.has ("B.dat"), true);
    EXPECT_EQ (graph.has ("C.dat"), true);
    const auto reports = sync.get();
    const auto failure = std::find_if (reports.begin(), reports.end(), [] (auto& r) { return r.status == Status::SyncError; });
    ASSERT_NE (failure, reports.end());
    EXPECT_TRUE (failure->text.startsWith ("Sync Error: Upload failed for file: A.dat. Status: 503, Response: {")) << failure->text;
    // The handler's literal has no space after the colon and the expected text has one: the reply
    // is parsed and written out again on its way into the message.
    EXPECT_TRUE (failure->text.contains ("\"error\": \"busy\"")) << failure->text;

    drive->retryFailedUploads();
    // Waiting for the item as well keeps the test from passing on the idle moment before the retry
    // begins.
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return graph.has ("A.dat") && ! drive->isUploading(); }));
    waitForUploads();
    EXPECT_TRUE (sync.endsWith (Status::Idle));
    EXPECT_TRUE (drive->getFailedUploads().isEmpty());
}

TEST_F (OneDrive, AFailedUploadIsSentAfterARestartWithTheNextSignIn)
{
    make();
    signIn();
    std::atomic<bool> serviceDown { true };
    graph.setOverride ([&serviceDown] (const FakeHttpService::Request& r) -> std::optional<FakeHttpService::Reply>
    {
        if (serviceDown && r.method == "PUT")
            return FakeHttpService::json (503, R"({"error":"busy"})");
        return {};
    });

    // The save itself is answered by the cache. Only the upload behind it fails, and that puts the
    // path on the pending list.
    call ([&] (auto cb) { drive->saveFile ("Bank/A.dat", bytes ("a"), cb); });
    waitForUploads();
    const juce::File pendingFile (cacheRoot.getFullPathName() + "/~onedrive_pending_uploads.txt");
    EXPECT_EQ (drive->getPendingUploadsFile(), pendingFile);
    EXPECT_EQ (BxPendingUploads::read (pendingFile), juce::StringArray ("Bank/A.dat"));

    // Signing out must not empty the pending list. Releasing both objects leaves the next provider
    // nothing but the files on disk.
    drive->signOut();
    drive.reset();
    cache.reset();
    serviceDown = false;

    make();
    EXPECT_EQ (drive->getFailedUploads(), juce::StringArray ("Bank/A.dat"));
    // Storing the tokens is enough to start the waiting upload. The new provider was never given
    // the bytes and the pending list holds only paths, so the content comes from the cached file.
    signIn();
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return graph.has ("Bank/A.dat"); }));
    waitForUploads();
    EXPECT_TRUE (sync.endsWith (Status::Idle));
    EXPECT_EQ (graph.contentOf ("Bank/A.dat"), "a");
    EXPECT_FALSE (pendingFile.exists());
}

TEST_F (OneDrive, FolderOperationsAreNotOffered)
{
    make (false);
    int failures = 0;
    // Counts a call only when it both fails and gives the expected text, so a different error
    // would leave the total short of five.
    auto count = [&failures] (bool ok, juce::String t) { if (! ok && t == "Not implemented") ++failures; };
    drive->listFiles ({}, [&] (bool ok, juce::Array<BxCloudStorageProvider::FileInfo>, juce::String t) { count (ok, t); });
    drive->uploadFileToFolder ("a", bytes ("x"), "f", count);
    drive->downloadFile ("id", [&] (bool ok, juce::MemoryBlock, juce::String t) { count (ok, t); });
    drive->deleteFile ("id", count);
    drive->createFolder ("f", {}, count);
    // An empty callback must be accepted too. It adds nothing to the count, which stays at five
    // for six calls.
    drive->deleteFile ("id", nullptr);
    EXPECT_EQ (failures, 0) << "answers arrive only after the call";
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return failures == 5; }));
    // Leaves time for a callback that wrongly answers twice.
    cloudtest::pumpFor (30);
    EXPECT_EQ (failures, 5);
    EXPECT_EQ (service.count(), 0);
}

TEST_F (OneDrive, PathsAreEncodedPartByPart)
{
    // Empty and blank parts are dropped, so doubled, leading and trailing slashes disappear and a
    // path made only of them becomes empty. Brackets, quotes and commas are kept as they are.
    const char* cases[][2] = { { "/Presets//My Bank/ ", "Presets/My%20Bank" },
                               { "a(b)'c,d", "a(b)'c,d" },
                               { "\xc3\xa4", "%C3%A4" },
                               { " / // ", "" } };

    for (auto& c : cases)
        EXPECT_EQ (BxOneDriveProvider::encodeDrivePath (juce::CharPointer_UTF8 (c[0])), c[1]) << c[0];
}

TEST_F (OneDrive, BlockingUploadAndRepliesAfterTheProviderIsGone)
{
    make (false);
    // Without tokens the blocking upload gives up before sending anything. The request count of 2
    // further down relies on this.
    EXPECT_FALSE (drive->uploadFile ("a.dat", bytes ("x")));
    signIn();
    bool ok = false;
    // The join keeps this thread from pumping messages, so the upload has to finish without the
    // help of the message loop.
    std::thread worker ([&] { ok = drive->uploadFile ("Dir/a.dat", bytes ("blocking")); });
    worker.join();
    EXPECT_TRUE (ok);
    EXPECT_EQ (graph.contentOf ("Dir/a.dat"), "blocking");

    auto gate = std::make_shared<juce::WaitableEvent>();
    graph.setOverride ([gate] (const FakeHttpService::Request&) -> std::optional<FakeHttpService::Reply>
    {
        auto reply = FakeHttpService::json (200, "{}");
        reply.holdUntil = gate;
        return reply;
    });
    bool called = false;
    drive->getFileInfoByPath ("a.dat", [&] (bool, const BxCloudStorageProvider::FileInfo&) { called = true; });
    // The two requests are the blocking upload and this query. Waiting for the second makes sure
    // it is under way when the provider is destroyed.
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return service.count() == 2; }));
    drive.reset();
    // The reply arrives with its provider gone. It must be dropped without touching the old object
    // or calling the callback, and the pumping gives a late call the chance to show.
    gate->signal();
    cloudtest::pumpFor (150);
    EXPECT_FALSE (called);
}
