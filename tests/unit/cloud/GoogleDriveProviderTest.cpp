/*
 * Runs the Google Drive provider against the in-memory drive and checks tokens, cached saves,
 * background uploads, lookups and failures. The fixture owns the service, model, scratch folder
 * and sync recorder; make() builds a provider on them and signIn() gives it the token the model
 * accepts at first. Tests shape single replies through the model's override and often hold one on
 * a gate, so that a sign-out, another save or the provider's end falls at a known moment. Helpers
 * pump the message loop for the answers, and the tests then compare requests, model contents and
 * cache files.
 */
#include <gtest/gtest.h>
#include "CloudTestSupport.h"
#include "FakeDrive.h"
#include "SyncRecorder.h"
#include "bxjuce/cloud/BxCloudStorageManager.h"
#include "bxjuce/cloud/BxGoogleDriveProvider.h"
#include "bxjuce/cloud/BxLocalStorageProvider.h"
#include "bxjuce/cloud/BxPendingUploads.h"

#include <sys/stat.h>
#include <thread>

using namespace bxjuce;
using cloudtest::bytes;
using cloudtest::FakeHttpService;
using Status = BxCloudStorageProvider::SyncStatus;

namespace
{
// Keeps the permission bits and drops the file type. The struct starts zeroed, so a failed stat
// gives 0, which equals neither of the modes expected in these tests.
int modeOf (const juce::File& f)
{
    struct stat st {};
    ::stat (f.getFullPathName().toRawUTF8(), &st);
    return (int) (st.st_mode & 0777);
}

// The called flag tells an answer that reported failure from one that never came.
struct Answer
{
    bool called = false, ok = false;
    juce::String text;
    juce::MemoryBlock data;
};

// The order of the members matters. The model is built on the service and detaches from it when
// destroyed, so the service is declared first; the provider comes later and is therefore released
// before the service, the model and the scratch folder.
struct Drive : ::testing::Test
{
    FakeHttpService service;
    cloudtest::FakeDrive model { service };
    cloudtest::ScratchFolder scratch;
    juce::File tokenFolder = scratch.get().getChildFile ("appdata/BELMORAX/RodudUve");
    juce::File cacheRoot = scratch.get().getChildFile ("RodudUveLocal");
    std::shared_ptr<BxGoogleDriveProvider> drive;
    std::shared_ptr<BxLocalStorageProvider> cache;
    cloudtest::SyncRecorder sync;

    BxGoogleDriveProvider::Settings settings() const
    {
        BxGoogleDriveProvider::Settings s;
        s.clientId = "client-1";
        // The space, slash and plus are there for the form encoding: the token request must carry
        // se%20cret%2F%2B1.
        s.clientSecret = "se cret/+1";
        s.oauthBase = service.baseUrl() + "oauth/";
        s.driveBase = service.baseUrl();
        s.tokenFolder = tokenFolder;
        // The limits are long so that a reply held back by a gate is not taken for a timeout.
        s.requestTimeoutMs = s.blockingTimeoutMs = s.downloadTimeoutMs = 30000;
        return s;
    }

    // Builds a fresh provider on the same token folder and cache root. Calling it again in one
    // test therefore acts like a restart: what the former provider left on disk is found by the
    // new one.
    void make (bool withCache = true)
    {
        drive = std::make_shared<BxGoogleDriveProvider> (settings());

        if (withCache)
        {
            cache = std::make_shared<BxLocalStorageProvider> (cacheRoot);
            drive->setLocalCache (cache);
        }

        sync.attach (*drive);
    }

    // "at-1" is the model's first token. After a refresh the model expects another one, and a test
    // that signs in again must set it back.
    void signIn() { drive->setTokens ("at-1", "rt-1", 3600); }

    // With a cache the answer is the cache's, so the upload may still be running on return;
    // waitForUploads() covers that part. Without a cache it is the result of the upload itself.
    Answer save (const juce::String& path, const juce::String& content)
    {
        Answer a;
        drive->saveFile (path, bytes (content), [&a] (bool ok, juce::String t) { a = { true, ok, t, {} }; });
        EXPECT_TRUE (cloudtest::pumpUntil ([&] { return a.called; }));
        return a;
    }

    /** Waits for the uploads to end: the worker's last report and no worker left. */
    void waitForUploads()
    {
        // Either report can be the last one: a run with a failed upload ends at SyncError and is
        // not followed by Idle.
        EXPECT_TRUE (cloudtest::pumpUntil ([&] { return ! drive->isUploading() && (sync.endsWith (Status::Idle) || sync.endsWith (Status::SyncError)); }));
    }

    /** Loads and collects the answers; with settled given, also waits for the load's requests
        to have reached the service. */
    std::vector<Answer> load (const juce::String& path, int expected, const std::function<bool()>& settled = {})
    {
        // The answers are shared with the callback because a further one can arrive after this
        // method has returned, when a local vector would be gone.
        auto answers = std::make_shared<std::vector<Answer>>();
        drive->loadFile (path, [answers] (bool ok, juce::MemoryBlock d, juce::String t) { answers->push_back ({ true, ok, t, d }); });
        // Only the minimum is awaited here. The short pump at the end gives surplus answers time
        // to arrive, so that a caller's check of the size can notice them.
        EXPECT_TRUE (cloudtest::pumpUntil ([&] { return (int) answers->size() >= expected; }));

        if (settled)
        {
            EXPECT_TRUE (cloudtest::pumpUntil (settled));
        }

        cloudtest::pumpFor (60);
        return *answers;
    }

    // Runs any operation that reports through a ResultCallback and waits for its answer. The
    // caller passes the operation as a function that is given the callback.
    Answer call (const std::function<void (BxCloudStorageProvider::ResultCallback)>& start)
    {
        Answer a;
        start ([&a] (bool ok, juce::String t) { a = { true, ok, t, {} }; });
        EXPECT_TRUE (cloudtest::pumpUntil ([&] { return a.called; }));
        return a;
    }
};
} // namespace

//==============================================================================
TEST_F (Drive, AuthenticatesWithTheStoredRefreshTokenAndKeepsThePrivateTokenFile)
{
    // The expiry is the present moment, so the stored access token is already stale and
    // authenticate() has to use the refresh token.
    BxCloudTokenStore::Tokens old { "expired", "rt-1", juce::Time::currentTimeMillis() };
    ASSERT_TRUE (BxCloudTokenStore::writeFile (tokenFolder.getChildFile ("google_drive_tokens.json"), old));
    make();

    Answer a;
    drive->authenticate ([&a] (bool ok, juce::String t) { a = { true, ok, t, {} }; });
    // This is checked before the loop runs, so the caller can rely on having finished its own
    // setup when the answer comes.
    EXPECT_FALSE (a.called) << "a cloud provider never answers before returning";
    EXPECT_EQ (drive->getAuthStatus(), BxCloudAuthStatus::Authenticating);
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return a.called; }));

    EXPECT_TRUE (a.ok);
    EXPECT_EQ (a.text, "Authentication refreshed successfully.");
    EXPECT_EQ (drive->getAuthStatus(), BxCloudAuthStatus::Authenticated);

    auto requests = service.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "POST");
    EXPECT_EQ (requests[0].path, "/oauth/token");
    EXPECT_EQ (requests[0].headers["Content-Type"], "application/x-www-form-urlencoded");
    EXPECT_EQ (requests[0].bodyText(), "client_id=client-1&client_secret=se%20cret%2F%2B1&refresh_token=rt-1&grant_type=refresh_token");

    const auto file = tokenFolder.getChildFile ("google_drive_tokens.json");
    const auto stored = juce::JSON::parse (file.loadFileAsString());
    // "at-2" is the model's first refreshed token. The reply carries no refresh token, and the
    // stored one must then be kept rather than emptied.
    EXPECT_EQ (stored["access_token"].toString(), "at-2");
    EXPECT_EQ (stored["refresh_token"].toString(), "rt-1");
    // The reply grants 3599 seconds and the provider takes off 100 as a margin, which leaves 3499
    // seconds or 3499000 ms. The tolerance of 5 seconds allows for the time the test itself takes.
    EXPECT_NEAR ((double) (juce::int64) stored["token_expiry"], (double) (juce::Time::currentTimeMillis() + 3499000), 5000.0);
    EXPECT_FALSE (file.loadFileAsString().containsChar ('\n'));
    // Owner-only access for the file and its folder, since the refresh token in it is enough to
    // obtain new access tokens.
    EXPECT_EQ (modeOf (file), 0600);
    EXPECT_EQ (modeOf (tokenFolder), 0700);

    // A valid token answers at once, without a request.
    Answer again = call ([&] (auto cb) { drive->authenticate (cb); });
    EXPECT_EQ (again.text, "Already authenticated.");
    // The count is still 1 from the refresh above, so the second call was answered from the stored
    // token.
    EXPECT_EQ (service.count(), 1);
}

TEST_F (Drive, AuthenticationFailuresSayWhatTheUserMustDo)
{
    auto s = settings();
    // The missing secret is reported before tokens are looked at, so the user is not sent into a
    // sign-in that could not finish.
    s.clientSecret = {};
    drive = std::make_shared<BxGoogleDriveProvider> (s);
    EXPECT_EQ (call ([&] (auto cb) { drive->authenticate (cb); }).text, "Client credentials not set.");

    make();
    // With no refresh token stored there is nothing to renew, so the provider asks for the device
    // flow and its state is NotAuthenticated, not an error.
    EXPECT_EQ (call ([&] (auto cb) { drive->authenticate (cb); }).text, "device flow authentication required");
    EXPECT_EQ (drive->getAuthStatus(), BxCloudAuthStatus::NotAuthenticated);

    // A rejected refresh token signs out and removes the token file.
    drive->setTokens ("at-x", "rt-revoked", 0);
    model.setOverride ([] (const FakeHttpService::Request&) -> std::optional<FakeHttpService::Reply>
    {
        return FakeHttpService::json (400, R"({"error":"invalid_grant","error_description":"Token has been expired or revoked."})");
    });
    EXPECT_TRUE (drive->getTokenFile().existsAsFile());
    EXPECT_EQ (call ([&] (auto cb) { drive->authenticate (cb); }).text, "device flow authentication required");
    EXPECT_FALSE (drive->getTokenFile().exists());
    EXPECT_TRUE (drive->getTokens().refreshToken.isEmpty());

    // Offline is not a sign-in problem: the refresh token is kept.
    auto offline = settings();
    // Nothing is expected to listen on this local port, so the connection fails without any HTTP
    // status. That is what sets this case apart from the rejected token above.
    offline.oauthBase = "http://127.0.0.1:1/";
    drive = std::make_shared<BxGoogleDriveProvider> (offline);
    drive->setTokens ("at-x", "rt-keep", 0);
    const auto text = call ([&] (auto cb) { drive->authenticate (cb); }).text;
    EXPECT_TRUE (text.startsWith (BxCloudStorageManager::networkFailureMarker)) << text;
    EXPECT_EQ (drive->getAuthStatus(), BxCloudAuthStatus::AuthError);
    EXPECT_EQ (drive->getTokens().refreshToken, "rt-keep");
}

TEST_F (Drive, ASignOutDuringARefreshWins)
{
    make();

    // Where the sign-out falls: while the service still holds the token reply, once the refresh
    // thread has taken the reply but before its completion has run on the message thread, or
    // at any moment around the reply's arrival.
    enum class Moment { replyHeld, replyTaken, anyMoment };
    // The fixed seed gives the same series of delays in every test run.
    juce::Random random (19);

    // Each moment is tried through authenticate() and through a listing that needs a refresh
    // first. That makes (5 + 5 + 30) x 2 = 80 runs; the random moment gets more because a single
    // run may miss the narrow window.
    for (auto moment : { Moment::replyHeld, Moment::replyTaken, Moment::anyMoment })
        for (bool throughRequest : { false, true })
            for (int run = 0; run < (moment == Moment::anyMoment ? 30 : 5); ++run)
            {
                SCOPED_TRACE ("moment " + std::to_string ((int) moment) + (throughRequest ? ", request" : ", authenticate")
                              + ", run " + std::to_string (run));
                service.clearRequests();
                drive->setTokens ("old", "rt-1", 0);

                // Each run has its own gate, so a signal from the run before cannot release this
                // reply early.
                auto gate = std::make_shared<juce::WaitableEvent>();
                model.setOverride ([gate] (const FakeHttpService::Request& r) -> std::optional<FakeHttpService::Reply>
                {
                    if (r.path != "/oauth/token")
                        return {};
                    auto reply = FakeHttpService::json (200, R"({"access_token":"late","refresh_token":"rt-late","expires_in":3599})");
                    reply.holdUntil = gate;
                    return reply;
                });

                Answer a;
                if (throughRequest)
                    drive->listFiles ({}, [&a] (bool ok, juce::Array<BxCloudStorageProvider::FileInfo>, juce::String t) { a = { true, ok, t, {} }; });
                else
                    drive->authenticate ([&a] (bool ok, juce::String t) { a = { true, ok, t, {} }; });

                // The sign-out must fall after the refresh has started, so the test waits until
                // the token request has reached the service.
                ASSERT_TRUE (cloudtest::pumpUntil ([&] { return service.count ("POST", "/oauth/token") == 1; }));

                if (moment == Moment::replyTaken)
                {
                    gate->signal();
                    // The refresh thread stores "late" by itself, but its completion needs the
                    // message loop. Waiting without pumping keeps that completion queued, so the
                    // sign-out lands exactly between the two.
                    ASSERT_TRUE (cloudtest::waitWithoutMessages ([&] { return drive->getTokens().accessToken == "late"; }));
                }
                else if (moment == Moment::anyMoment)
                {
                    gate->signal();
                    // A delay from 0 to 3999 microseconds spreads the sign-out around the arrival
                    // of the reply.
                    std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (4000)));
                }

                drive->signOut();
                // For replyHeld this is the first signal: the reply arrives after the sign-out and
                // must be discarded. In the other cases the gate is already open.
                gate->signal();
                ASSERT_TRUE (cloudtest::pumpUntil ([&] { return a.called; }));

                EXPECT_FALSE (a.ok);
                EXPECT_EQ (a.text, throughRequest ? "API request to list files failed: Authentication required."
                                                  : "Signed out while refreshing.");
                // The tokens from the late reply must not come back, neither in memory nor as a
                // file; otherwise the user would be signed in again without having asked for it.
                EXPECT_TRUE (drive->getTokens().accessToken.isEmpty());
                EXPECT_TRUE (drive->getTokens().refreshToken.isEmpty());
                EXPECT_EQ (drive->getAuthStatus(), BxCloudAuthStatus::NotAuthenticated);
                EXPECT_FALSE (drive->getTokenFile().exists());
                EXPECT_EQ (service.count ("GET", "/drive"), 0) << "the pending request is never sent";
            }
}

TEST_F (Drive, TheManagerShowsASignOutThatCameDuringARefresh)
{
    make();
    BxCloudStorageManager manager;
    manager.setProvider (BxCloudProviderType::GoogleDrive, drive);
    drive->setTokens ("old", "rt-1", 0);

    auto gate = std::make_shared<juce::WaitableEvent>();
    model.setOverride ([gate] (const FakeHttpService::Request& r) -> std::optional<FakeHttpService::Reply>
    {
        auto reply = FakeHttpService::json (200, R"({"access_token":"late","expires_in":3599})");
        reply.holdUntil = gate;
        // Only the token request gets the held reply; everything else goes to the model.
        return r.path == "/oauth/token" ? std::optional<FakeHttpService::Reply> (reply) : std::nullopt;
    });

    manager.selectProvider (BxCloudProviderType::GoogleDrive);
    EXPECT_EQ (manager.getStatus().statusText, "Google Drive (Authenticating...)");
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return service.count() == 1; }));
    gate->signal();
    // As above, the new token is stored while its completion is still queued, so the manager has
    // not yet heard of the success when the sign-out happens.
    ASSERT_TRUE (cloudtest::waitWithoutMessages ([&] { return drive->getTokens().accessToken == "late"; }));
    drive->signOut();

    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return manager.getStatus().authState != BxCloudAuthStatus::Authenticating; }));
    // A late success report could still overwrite the record, so the loop runs on for a moment
    // before the text is compared.
    cloudtest::pumpFor (50);
    EXPECT_EQ (manager.getStatus().statusText, "Google Drive (Not Authenticated)");
    EXPECT_FALSE (manager.getStatus().isAuthenticated);
}

TEST_F (Drive, AnEmptyAccessTokenIsNoSignIn)
{
    make (false);

    // One token reply and what parsing it must lead to: the answer, its text and the provider's
    // state.
    struct Case
    {
        const char* reply;
        bool ok;
        juce::String text;
        int status;
    };

    const Case cases[] = {
        { R"({"access_token":"","refresh_token":"rt-2","expires_in":3599})", false, "Failed to parse token response.", BxCloudAuthStatus::AuthError },
        { R"({"access_token":"","error":"invalid_request","error_description":"no"})", false, "invalid_request: no", BxCloudAuthStatus::AuthError },
        { R"({"access_token":"at-9","expires_in":3599})", true, {}, BxCloudAuthStatus::Authenticated },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.reply);
        // Each case starts from the same stale tokens, so nothing carries over from the reply
        // before.
        drive->setTokens ("old", "rt-1", 0);
        Answer a;
        // parseTokenResponse() answers before it returns, so the result is checked without
        // pumping.
        drive->parseTokenResponse (c.reply, [&a] (bool ok, juce::String t) { a = { true, ok, t, {} }; });
        ASSERT_TRUE (a.called);
        EXPECT_EQ (a.ok, c.ok);
        EXPECT_EQ (a.text, c.text);
        EXPECT_EQ (drive->getAuthStatus(), c.status);
        // A rejected reply changes neither token: "old" stays, and the "rt-2" of the first case is
        // not taken either. The accepted reply has no refresh token, so "rt-1" remains there too.
        EXPECT_EQ (drive->getTokens().accessToken, c.ok ? "at-9" : "old");
        EXPECT_EQ (drive->getTokens().refreshToken, "rt-1");
    }

    // Through a refresh, and handed over by a sign-in.
    model.setOverride ([] (const FakeHttpService::Request& r) -> std::optional<FakeHttpService::Reply>
    {
        if (r.path == "/oauth/token")
            return FakeHttpService::json (200, R"({"access_token":"","expires_in":3599})");
        return {};
    });
    drive->setTokens ("old", "rt-1", 0);
    EXPECT_FALSE (call ([&] (auto cb) { drive->authenticate (cb); }).ok);
    EXPECT_NE (drive->getAuthStatus(), BxCloudAuthStatus::Authenticated);

    // The expiry lies an hour ahead, yet an empty access token must not count as signed in.
    drive->setTokens ("", "rt-1", 3600);
    EXPECT_EQ (drive->getAuthStatus(), BxCloudAuthStatus::NotAuthenticated);
}

TEST_F (Drive, ATokenThatStaysInvalidEndsTheRequestAfterOneRefresh)
{
    make();
    drive->setTokens ("old", "rt-1", 0);
    model.expiresIn = 60; // less than the safety margin: the new token is already stale

    bool called = false;
    juce::String error;
    drive->listFiles ({}, [&] (bool ok, juce::Array<BxCloudStorageProvider::FileInfo>, juce::String e) { called = true; error = ok ? "" : e; });
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return called; }));
    // The extra time would let a second refresh or a late listing show up in the counts below.
    cloudtest::pumpFor (100);

    // The stale token leads to one refresh, the new token is stale as well (60 seconds less the
    // margin of 100), and the request then ends with an error. Refreshing again for each stale
    // token would never stop.
    EXPECT_EQ (error, "API request to list files failed: Authentication required.");
    EXPECT_EQ (service.count ("POST", "/oauth/token"), 1);
    EXPECT_EQ (service.count ("GET", "/drive"), 0);
}

//==============================================================================
TEST_F (Drive, SavesLoadsListsAndDeletesNestedFilesThroughTheCache)
{
    make();
    signIn();

    // The caller learns the cache's answer at once; the upload follows in the background.
    Answer a;
    drive->saveFile ("Presets/Bank A/Lead.dat", bytes ("lead v1"), [&a] (bool ok, juce::String t) { a = { true, ok, t, {} }; });
    // No pumping has happened yet, so the answer must have come from inside saveFile().
    EXPECT_TRUE (a.called && a.ok && a.text.isEmpty());
    EXPECT_EQ (cacheRoot.getChildFile ("Presets/Bank A/Lead.dat").loadFileAsString(), "lead v1");
    waitForUploads();

    auto* stored = model.find ("Presets/Bank A/Lead.dat");
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->content.toString(), "lead v1");
    EXPECT_EQ (sync.countOf (Status::Syncing, "Uploading Presets/Bank A/Lead.dat"), 1);
    EXPECT_EQ (sync.countOf (Status::Synced, "Synced: Presets/Bank A/Lead.dat"), 1);
    EXPECT_TRUE (sync.endsWith (Status::Idle));

    // Recorded requests: two folder lookups, each followed by a creation, the file lookup, the upload.
    auto requests = service.requests();
    ASSERT_EQ (requests.size(), 6u);
    EXPECT_EQ (requests[0].query["q"], "'root' in parents and name = 'Presets' and mimeType = 'application/vnd.google-apps.folder' and trashed = false");
    EXPECT_EQ (requests[0].query["fields"], "files(id)");
    EXPECT_EQ (requests[1].method, "POST");
    EXPECT_EQ (requests[1].path, "/drive/v3/files");
    EXPECT_EQ (requests[1].headers["Content-Type"], "application/json");
    const auto folderMeta = juce::JSON::parse (requests[1].bodyText());
    EXPECT_EQ (folderMeta["name"].toString(), "Presets");
    EXPECT_EQ (folderMeta["mimeType"].toString(), "application/vnd.google-apps.folder");
    EXPECT_EQ (folderMeta["parents"][0].toString(), "root");
    // The file lookup excludes folders, so a folder named Lead.dat would not be taken for the file
    // to update.
    EXPECT_EQ (requests[4].query["q"], "'" + model.find ("Presets/Bank A")->id
                                           + "' in parents and name = 'Lead.dat' and mimeType != 'application/vnd.google-apps.folder' and trashed = false");
    EXPECT_EQ (requests[5].target.upToFirstOccurrenceOf ("?", false, false), "/upload/drive/v3/files");
    EXPECT_EQ (requests[5].query["uploadType"], "multipart");
    const auto contentType = requests[5].headers["Content-Type"];
    EXPECT_TRUE (contentType.startsWith ("multipart/related; boundary=---bxjuce-boundary-"));
    const auto boundary = contentType.fromFirstOccurrenceOf ("boundary=", false, false);
    // The body opens with the metadata part, and the content ends right before the closing
    // boundary. The line break in front of that boundary belongs to the separator, not to the
    // file.
    EXPECT_TRUE (requests[5].bodyText().startsWith ("--" + boundary + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n"));
    EXPECT_TRUE (requests[5].bodyText().endsWith ("\r\nlead v1\r\n--" + boundary + "--\r\n"));
    // The token is the same in all six requests, so none of them went through a refresh.
    for (auto& r : requests)
        EXPECT_EQ (r.headers["Authorization"], "Bearer at-1");

    // A second save updates the same file in place.
    service.clearRequests();
    save ("Presets/Bank A/Lead.dat", "lead v2");
    waitForUploads();
    // The save found the id of the existing file and sent a PATCH. No POST at all means that
    // neither a folder nor a file was created a second time.
    EXPECT_EQ (model.countNamed ("Lead.dat"), 1);
    EXPECT_EQ (model.find ("Presets/Bank A/Lead.dat")->content.toString(), "lead v2");
    EXPECT_EQ (service.count ("PATCH", "/upload/drive/v3/files/" + model.find ("Presets/Bank A/Lead.dat")->id), 1);
    EXPECT_EQ (service.count ("POST", "/"), 0);

    // The cached copy is current: one answer, from the cache.
    cacheRoot.getChildFile ("Presets/Bank A/Lead.dat").setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::minutes (1));
    service.clearRequests();
    auto answers = load ("Presets/Bank A/Lead.dat", 1);
    // One listing each finds Presets in the root, Bank A in Presets and Lead.dat in Bank A. The
    // cached file's time was set one minute ahead, so the comparison ends there.
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return service.count() == 3; })) << "three listings walk the path";
    cloudtest::pumpFor (100);
    // The trailing slash limits the count to requests for a single item; the listings use the path
    // without it.
    EXPECT_EQ (service.count ("GET", "/drive/v3/files/"), 0) << "nothing is downloaded";
    ASSERT_EQ (answers.size(), 1u);
    EXPECT_EQ (answers[0].data.toString(), "lead v2");

    // Listing and deleting.
    bool listed = false;
    juce::Array<BxCloudStorageProvider::FileInfo> entries;
    drive->listFiles (model.find ("Presets/Bank A")->id, [&] (bool ok, juce::Array<BxCloudStorageProvider::FileInfo> e, juce::String)
                      { listed = ok; entries = e; });
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return listed; }));
    ASSERT_EQ (entries.size(), 1);
    EXPECT_EQ (entries[0].name, "Lead.dat");
    // "lead v2" has 7 bytes; the service sends the size as text, and the entry holds it as a
    // number.
    EXPECT_EQ (entries[0].size, 7);
    EXPECT_FALSE (entries[0].isFolder);

    const auto id = entries[0].id;
    // Deletion works on the id from the listing, not on a path.
    auto deleted = call ([&] (auto cb) { drive->deleteFile (id, cb); });
    EXPECT_TRUE (deleted.ok);
    EXPECT_EQ (deleted.text, "File deleted.");
    EXPECT_EQ (model.find ("Presets/Bank A/Lead.dat"), nullptr);
}

TEST_F (Drive, ANewerCloudCopyIsDeliveredAfterTheCachedOneAndCached)
{
    make();
    signIn();
    // This goes to the cache directly and starts no upload. The file is then dated two hours back,
    // so the copy in the model is the newer one.
    cache->saveFile ("Bank/Pad.dat", bytes ("old pad"), nullptr);
    cacheRoot.getChildFile ("Bank/Pad.dat").setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2));
    model.addFile ("Pad.dat", model.addFolder ("Bank"), "new pad");
    model.addFile ("Only.dat", "root", "cloud only");

    // Two answers are expected: the cached content at once, then the newer one from the cloud.
    auto answers = load ("Bank/Pad.dat", 2);
    ASSERT_EQ (answers.size(), 2u);
    EXPECT_EQ (answers[0].data.toString(), "old pad");
    EXPECT_EQ (answers[1].data.toString(), "new pad");
    EXPECT_EQ (cacheRoot.getChildFile ("Bank/Pad.dat").loadFileAsString(), "new pad");
    // Writing the download into the cache gives the file a new time, so the next load finds it
    // current and answers just once.
    EXPECT_EQ (load ("Bank/Pad.dat", 1).size(), 1u) << "the refreshed cache counts as current";

    auto only = load ("Only.dat", 1);
    ASSERT_EQ (only.size(), 1u);
    EXPECT_EQ (only[0].data.toString(), "cloud only");
    EXPECT_TRUE (cacheRoot.getChildFile ("Only.dat").existsAsFile());

    // With no copy on either side the caller must still get one answer, here an error.
    auto none = load ("Nowhere.dat", 1);
    ASSERT_EQ (none.size(), 1u);
    EXPECT_EQ (none[0].text, "File not in cache and could not check cloud.");
}

TEST_F (Drive, ListingsFollowEveryPage)
{
    make (false);
    signIn();
    // Five files in pages of two need three requests: without a token, with "2" and with "4". The
    // last recorded request must therefore carry "4".
    model.pageSize = 2;
    const auto folder = model.addFolder ("Big");
    for (int i = 0; i < 5; ++i)
        model.addFile ("f" + juce::String (i) + ".dat", folder, "content " + juce::String (i));

    bool listed = false;
    juce::Array<BxCloudStorageProvider::FileInfo> entries;
    drive->listFiles (folder, [&] (bool ok, juce::Array<BxCloudStorageProvider::FileInfo> e, juce::String) { listed = ok; entries = e; });
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return listed; }));
    EXPECT_EQ (entries.size(), 5);
    EXPECT_EQ (service.requests().back().query["pageToken"], "4");

    // The last page's file is found by a path walk.
    auto answers = load ("Big/f4.dat", 1);
    ASSERT_EQ (answers.size(), 1u);
    EXPECT_TRUE (answers[0].ok) << answers[0].text;
    EXPECT_EQ (answers[0].data.toString(), "content 4");
}

TEST_F (Drive, AListingThatWouldNotEndFails)
{
    auto s = settings();
    // A low limit keeps the case of ever new tokens short.
    s.maxListPages = 6;
    drive = std::make_shared<BxGoogleDriveProvider> (s);
    signIn();

    struct Case
    {
        const char* name;
        // Gives the next-page token sent with the page of that number, counted from 0.
        std::function<juce::String (int)> tokenAfterPage;
        int pages;
        juce::String error;
    };

    const juce::String repeated ("Listing stopped: the service sent a page token again.");
    // The page counts follow from the tokens. "same" comes back with the second page; the cycle
    // gives t0, t1, t2 and then t0 again with the fourth; p0 to p5 are all new, so the limit of 6
    // pages ends the listing.
    const Case cases[] = {
        { "the same token again", [] (int) { return juce::String ("same"); }, 2, repeated },
        { "a cycle of tokens", [] (int page) { return "t" + juce::String (page % 3); }, 4, repeated },
        { "ever new tokens", [] (int page) { return "p" + juce::String (page); }, 6, "Listing stopped: the folder has more than 6 pages." },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        service.clearRequests();
        // The counter is shared with the override, which stays installed after this turn of the
        // loop has ended.
        auto pagesServed = std::make_shared<std::atomic<int>> (0);
        model.setOverride ([&c, pagesServed] (const FakeHttpService::Request& r) -> std::optional<FakeHttpService::Reply>
        {
            if (r.method != "GET" || r.path != "/drive/v3/files")
                return {};
            const int page = (*pagesServed)++;
            return FakeHttpService::json (200, R"({"files":[{"id":"f)" + juce::String (page) + R"(","name":"f.dat"}],"nextPageToken":")"
                                                   + c.tokenAfterPage (page) + "\"}");
        });

        Answer a;
        // A broken-off listing must hand over no entries, so that a partial list is not mistaken
        // for the whole folder.
        drive->listFiles ({}, [&a] (bool ok, juce::Array<BxCloudStorageProvider::FileInfo> e, juce::String t)
                          { a = { true, ok, t, {} }; EXPECT_TRUE (e.isEmpty()); });
        ASSERT_TRUE (cloudtest::pumpUntil ([&] { return a.called; }));
        cloudtest::pumpFor (50);

        EXPECT_FALSE (a.ok);
        EXPECT_EQ (a.text, c.error);
        EXPECT_EQ (service.count(), c.pages);
    }
}

TEST_F (Drive, ErrorRepliesAreNeverFileContent)
{
    make();
    signIn();
    cache->saveFile ("Bank/Keep.dat", bytes ("good copy"), nullptr);
    // The cached copy is made older than the one in the cloud, so each load really tries the
    // download that is then refused.
    cacheRoot.getChildFile ("Bank/Keep.dat").setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2));
    const auto keepId = model.addFile ("Keep.dat", model.addFolder ("Bank"), "newer");

    for (int status : { 401, 404, 500 })
    {
        service.clearRequests();
        model.setOverride ([status] (const FakeHttpService::Request& r) -> std::optional<FakeHttpService::Reply>
        {
            // Only the content request is refused; the listings that lead to it still come from
            // the model.
            if (r.query["alt"] == "media")
                return FakeHttpService::json (status, R"({"error":{"code":)" + juce::String (status) + "}}");
            return {};
        });

        // The cached copy answers at once; the refused download comes after it.
        auto answers = load ("Bank/Keep.dat", 1, [&] { return service.count ("GET", "/drive/v3/files/" + keepId) == 1; });
        ASSERT_EQ (answers.size(), 1u) << status;
        EXPECT_EQ (answers[0].data.toString(), "good copy");
        EXPECT_EQ (cacheRoot.getChildFile ("Bank/Keep.dat").loadFileAsString(), "good copy") << status;
    }

    // Without a cache the failure is reported with its status.
    drive->setLocalCache (nullptr);
    auto direct = load ("Bank/Keep.dat", 1);
    ASSERT_EQ (direct.size(), 1u);
    EXPECT_FALSE (direct[0].ok);
    EXPECT_EQ (direct[0].text, "Failed to download file content. Status: 500");
}

TEST_F (Drive, AFailedLookupNeverCreatesADuplicate)
{
    // Without a cache the callback receives the upload's own result, so the error texts can be
    // checked directly.
    make (false);
    signIn();
    const auto bank = model.addFolder ("Bank");
    model.addFile ("Lead.dat", bank, "v1");

    for (int status : { 403, 429, 503 })
    {
        // Existing-file lookup fails: no second file of that name.
        model.setOverride ([status] (const FakeHttpService::Request& r) -> std::optional<FakeHttpService::Reply>
        {
            // "mimeType != " occurs only in the lookup of an existing file, so the folder lookup
            // before it succeeds and the walk gets as far as the file.
            if (r.method == "GET" && r.query["q"].contains ("mimeType != "))
                return FakeHttpService::json (status, R"({"error":{"code":)" + juce::String (status) + "}}");
            return {};
        });
        // Not knowing whether the file exists differs from knowing that it does not. Only the
        // second may lead to a creation, so the save must fail here.
        auto a = call ([&] (auto cb) { drive->saveFile ("Bank/Lead.dat", bytes ("v2"), cb); });
        EXPECT_FALSE (a.ok);
        EXPECT_TRUE (a.text.startsWith ("Failed to check for existing file: HTTP " + juce::String (status))) << a.text;
        EXPECT_EQ (model.countNamed ("Lead.dat"), 1);

        // Folder lookup fails: no second folder of that name.
        model.setOverride ([status] (const FakeHttpService::Request& r) -> std::optional<FakeHttpService::Reply>
        {
            // "mimeType = " occurs only in the folder lookup, so this time the walk stops at its
            // first step.
            if (r.method == "GET" && r.query["q"].contains ("mimeType = "))
                return FakeHttpService::json (status, "");
            return {};
        });
        auto b = call ([&] (auto cb) { drive->saveFile ("Bank/Other.dat", bytes ("x"), cb); });
        EXPECT_FALSE (b.ok);
        EXPECT_TRUE (b.text.startsWith ("Failed to create folder path: Folder lookup failed: HTTP")) << b.text;
        EXPECT_EQ (model.countNamed ("Bank"), 1);
    }

    // The test put its items straight into the model, so any POST would have been a creation by
    // the provider, and across all statuses there was none.
    EXPECT_EQ (service.count ("POST", "/"), 0);
}

TEST_F (Drive, DeleteSucceedsOnlyOnNoContentOrOk)
{
    make (false);
    signIn();
    const auto id = model.addFile ("gone.dat", "root", "x");

    model.setOverride ([] (const FakeHttpService::Request& r) -> std::optional<FakeHttpService::Reply>
    {
        if (r.method == "DELETE")
            return FakeHttpService::json (503, "");
        return {};
    });
    auto refused = call ([&] (auto cb) { drive->deleteFile (id, cb); });
    EXPECT_FALSE (refused.ok);
    // The reply has no body, so nothing follows the last colon.
    EXPECT_EQ (refused.text, "Delete failed: HTTP 503: ");

    // An empty override lets the model answer again. The refused delete left the file in place, so
    // the last call can still succeed.
    model.setOverride (nullptr);
    auto missing = call ([&] (auto cb) { drive->deleteFile ("nope", cb); });
    EXPECT_FALSE (missing.ok);
    EXPECT_TRUE (missing.text.startsWith ("Delete failed: HTTP 404")) << missing.text;

    EXPECT_TRUE (call ([&] (auto cb) { drive->deleteFile (id, cb); }).ok);
}

//==============================================================================
TEST_F (Drive, NoSaveIsLostWhileAnUploadRuns)
{
    make();
    signIn();
    auto gate = std::make_shared<juce::WaitableEvent>();
    std::atomic<bool> holdFirst { true };
    model.setOverride ([gate, &holdFirst] (const FakeHttpService::Request& r) -> std::optional<FakeHttpService::Reply>
    {
        // exchange() tests and clears the flag in one step, so exactly one upload is held, even if
        // requests come in on several threads.
        if (r.path == "/upload/drive/v3/files" && holdFirst.exchange (false))
        {
            // This reply is made up and stores nothing in the model, so A.dat is judged by its
            // sync report and not by the model's contents.
            auto reply = FakeHttpService::json (200, R"({"id":"held-file"})");
            reply.holdUntil = gate;
            return reply;
        }
        return {};
    });

    save ("A.dat", "a");
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return service.count ("POST", "/upload") == 1; }));
    save ("B.dat", "b");
    save ("C.dat", "c");
    // B.dat is saved twice while it waits. Its entry is not doubled: one upload with the latest
    // content is enough.
    save ("B.dat", "b2");
    cloudtest::pumpFor (150);
    // The two requests are the lookup of A.dat and its held upload.
    EXPECT_EQ (service.count(), 2) << "one upload at a time: nothing else starts while the first waits";

    gate->signal();
    waitForUploads();

    EXPECT_TRUE (sync.endsWith (Status::Idle));
    // Four saves of three different paths give three results, since both saves of B.dat ended in
    // one upload.
    EXPECT_EQ (sync.countOf (Status::Synced), 3);
    EXPECT_EQ (sync.countOf (Status::Synced, "Synced: A.dat"), 1);
    ASSERT_NE (model.find ("B.dat"), nullptr);
    ASSERT_NE (model.find ("C.dat"), nullptr);
    EXPECT_EQ (model.find ("B.dat")->content.toString(), "b2");
    EXPECT_EQ (model.countNamed ("B.dat"), 1);

    // The Idle report comes only after the last result.
    auto reports = sync.get();
    EXPECT_EQ (reports[reports.size() - 2].status, Status::Synced);
}

TEST_F (Drive, AFailedUploadStaysPendingAndKeepsTheErrorState)
{
    make();
    signIn();
    // One refusal only: the first creation fails and any later one reaches the model.
    std::atomic<int> failures { 1 };
    model.setOverride ([&failures] (const FakeHttpService::Request& r) -> std::optional<FakeHttpService::Reply>
    {
        if (r.path == "/upload/drive/v3/files" && failures > 0)
        {
            --failures;
            return FakeHttpService::json (500, "<html>Server Error</html>");
        }
        return {};
    });

    save ("X.dat", "x");
    waitForUploads();
    EXPECT_TRUE (sync.endsWith (Status::SyncError));
    // Idle after a failure would hide the error from the user, so the run must end at SyncError
    // without it.
    EXPECT_EQ (sync.countOf (Status::Idle), 0);
    EXPECT_EQ (drive->getFailedUploads(), juce::StringArray ("X.dat"));
    // The service's reply body is passed on as it came, even though it is not JSON.
    EXPECT_EQ (sync.countOf (Status::SyncError, "Sync Error: Upload failed: HTTP 500: <html>Server Error</html>"), 1);

    // The next save uploads its own file and the one that failed.
    save ("Y.dat", "y");
    waitForUploads();
    // The worker took up X.dat again together with Y.dat, and with nothing left that failed it may
    // report Idle.
    EXPECT_TRUE (sync.endsWith (Status::Idle));
    EXPECT_NE (model.find ("X.dat"), nullptr);
    EXPECT_NE (model.find ("Y.dat"), nullptr);
    EXPECT_TRUE (drive->getFailedUploads().isEmpty());
}

TEST_F (Drive, UploadsNotYetSentSurviveARestart)
{
    // How the provider made after the restart comes to send: a sign-in, a save of another file
    // (its stale token is refreshed on the way), or tokens from before that are still good.
    enum class After { signIn, save, stillSignedIn };
    // The path is joined as text because juce::File treats a name that starts with "~" as an
    // absolute path, so getChildFile() would not look inside the cache root.
    const juce::File pendingFile (cacheRoot.getFullPathName() + "/~google_drive_pending_uploads.txt");
    int round = 0;

    for (auto after : { After::signIn, After::save, After::stillSignedIn })
    {
        SCOPED_TRACE ("after " + std::to_string ((int) after));
        // Each round has its own folder, so a file sent in an earlier round cannot make this one
        // pass.
        const auto path = "Bank " + juce::String (++round) + "/X.dat";
        // A round with a refresh leaves the model expecting a newer token, while signIn() always
        // hands over "at-1".
        service.locked ([this] { model.currentToken = "at-1"; });
        service.clearRequests();
        make();
        signIn();

        auto gate = std::make_shared<juce::WaitableEvent>();
        std::atomic<bool> serviceDown { true };
        model.setOverride ([gate, &serviceDown] (const FakeHttpService::Request& r) -> std::optional<FakeHttpService::Reply>
        {
            // Only uploads fail. Folder and file lookups still work, so the save gets as far as
            // sending its content.
            if (! serviceDown || ! r.path.startsWith ("/upload"))
                return {};
            auto reply = FakeHttpService::json (503, "down");
            reply.holdUntil = gate;
            return reply;
        });

        save (path, "x");
        ASSERT_TRUE (cloudtest::pumpUntil ([&] { return service.count ("POST", "/upload") == 1; }));
        // The path is already on disk before the reply is known, so a program that ends during the
        // upload does not lose track of it.
        EXPECT_EQ (BxPendingUploads::read (pendingFile), juce::StringArray (path)) << "kept while the upload is under way";
        gate->signal();
        waitForUploads();
        EXPECT_EQ (BxPendingUploads::read (pendingFile), juce::StringArray (path)) << "kept after it failed";

        if (after == After::signIn)
        {
            // Signing out removes the tokens but must leave the list of pending files, which the
            // new provider reads below.
            drive->signOut();
        }
        else if (after == After::save)
        {
            // The access token expired a millisecond ago while the refresh token is good. The new
            // provider can therefore send only after a refresh.
            ASSERT_TRUE (BxCloudTokenStore::writeFile (drive->getTokenFile(), { "stale", "rt-1", juce::Time::currentTimeMillis() - 1 }));
        }

        // The old provider and its cache are released before new ones are made, so anything the
        // new provider knows has to come from disk.
        drive.reset();
        cache.reset();
        serviceDown = false;
        service.clearRequests();

        make();
        EXPECT_EQ (drive->getPendingUploadsFile(), pendingFile);
        // The new provider has made no save of its own; the path comes from the pending file.
        EXPECT_EQ (drive->getFailedUploads(), juce::StringArray (path));

        if (after == After::signIn)
        {
            cloudtest::pumpFor (100);
            EXPECT_EQ (service.count(), 0) << "nothing goes before the sign-in";
            signIn();
        }
        else if (after == After::save)
        {
            cloudtest::pumpFor (100);
            EXPECT_EQ (service.count(), 0) << "nothing goes before the save";
            save ("Other " + juce::String (round) + ".dat", "o");
        }

        // With stillSignedIn the test takes no step after make(): valid tokens and a pending file
        // are enough to start the upload.
        waitForUploads();
        EXPECT_TRUE (sync.endsWith (Status::Idle));
        ASSERT_NE (model.find (path), nullptr);
        EXPECT_EQ (model.find (path)->content.toString(), "x");
        EXPECT_TRUE (drive->getFailedUploads().isEmpty());
        EXPECT_FALSE (pendingFile.exists()) << "nothing left to send";
        // Removes the stored tokens, so the next round's provider does not start out signed in.
        drive->signOut();
    }
}

TEST_F (Drive, ADamagedPendingFileCountsAsEmpty)
{
    const juce::File pendingFile (cacheRoot.getFullPathName() + "/~google_drive_pending_uploads.txt");
    std::string huge ("bxjuce pending uploads 1 1\nbig.dat\n");
    // The start of this content is well formed; only its length, 10 bytes over the limit, makes it
    // unacceptable.
    huge.resize ((size_t) BxPendingUploads::maxFileBytes + 10, 'x');
    // In the first case the literal is split because E is also a hex digit: written in one piece,
    // the escape would swallow it.
    const std::pair<const char*, std::string> cases[] = {
        { "not this form", "\x7f""ELF\x01\x02 garbage" },
        { "cut short", "bxjuce pending uploads 1 2\nA.dat\nB.d" },
        { "a path out of the cache", "bxjuce pending uploads 1 1\n../../secret.txt\n" },
        { "too large", huge },
    };

    for (auto& [name, content] : cases)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (cacheRoot.createDirectory());
        ASSERT_TRUE (pendingFile.replaceWithData (content.data(), content.size()));
        service.clearRequests();

        make();
        signIn();
        EXPECT_TRUE (drive->getFailedUploads().isEmpty());
        cloudtest::pumpFor (50);
        // Although the provider is signed in, nothing from the damaged file is sent, not even the
        // entries that can still be read.
        EXPECT_EQ (service.count(), 0);

        save ("Fresh.dat", "f");
        waitForUploads();
        EXPECT_TRUE (sync.endsWith (Status::Idle));
        // A normal save works on top of the damaged file, and the file is gone once there is
        // nothing left to send.
        EXPECT_FALSE (pendingFile.exists());
    }
}

TEST_F (Drive, EmptySavesAreRefusedAndTheCachedCopyKept)
{
    make();
    signIn();
    save ("Keep.dat", "data");
    waitForUploads();

    // The empty string becomes a block of zero bytes. It is refused before the cache is written,
    // so the earlier content is still there.
    auto a = save ("Keep.dat", {});
    EXPECT_FALSE (a.ok);
    EXPECT_EQ (a.text, "Cannot save an empty file.");
    EXPECT_EQ (cacheRoot.getChildFile ("Keep.dat").loadFileAsString(), "data");
}

TEST_F (Drive, CachedCopiesStayInsideTheCacheRoot)
{
    make();
    signIn();

    // A leading slash is a relative path on the drive and in the cache alike.
    save ("/Top.dat", "top");
    waitForUploads();
    EXPECT_TRUE (cacheRoot.getChildFile ("Top.dat").existsAsFile());
    EXPECT_NE (model.find ("Top.dat"), nullptr);

    // The path would lead to a file next to the cache root, inside the scratch folder. It is
    // refused as a whole, and the last check shows that nothing was written there.
    auto bad = save ("../outside.dat", "bad");
    EXPECT_FALSE (bad.ok);
    EXPECT_EQ (bad.text, "Invalid file path.");
    EXPECT_FALSE (scratch.get().getChildFile ("outside.dat").exists());
}

TEST_F (Drive, QueryLiteralsAreEscaped)
{
    make (false);
    signIn();
    auto a = call ([&] (auto cb) { drive->saveFile ("Bob's Bank/it's.dat", bytes ("q"), cb); });
    EXPECT_EQ (a.text, "File uploaded successfully");
    // On the wire the apostrophe is preceded by one backslash; unescaped, it would end the literal
    // and change the query's meaning.
    EXPECT_EQ (service.requests()[0].query["q"],
               "'root' in parents and name = 'Bob\\'s Bank' and mimeType = 'application/vnd.google-apps.folder' and trashed = false");
    EXPECT_NE (model.find ("Bob's Bank/it's.dat"), nullptr);
    // The second save finds the file through the same escaped names. A lookup that missed it would
    // have created a duplicate and answered "uploaded" instead of "updated".
    EXPECT_EQ (call ([&] (auto cb) { drive->saveFile ("Bob's Bank/it's.dat", bytes ("r"), cb); }).text, "File updated successfully");

    // A name given with a folder id is taken whole, backslash included.
    service.clearRequests();
    EXPECT_TRUE (call ([&] (auto cb) { drive->uploadFileToFolder ("a\\b.dat", bytes ("s"), "", cb); }).ok);
    // The name has one backslash and the query two, which the model's parser turns back into one.
    // The slash rules for paths do not apply to it.
    EXPECT_TRUE (service.requests()[0].query["q"].contains ("name = 'a\\\\b.dat'"));
    EXPECT_EQ (model.countNamed ("a\\b.dat"), 1);
}

TEST_F (Drive, BlockingUploadNeedsAValidToken)
{
    make (false);
    drive->setTokens ("at-1", "rt-1", 0);
    // The blocking upload does not renew a stale token: it returns false without sending anything,
    // although a refresh token is there.
    EXPECT_FALSE (drive->uploadFile ("a/b.dat", bytes ("x")));
    EXPECT_EQ (service.count(), 0);

    signIn();
    bool ok = false;
    // The call blocks its thread until the upload is done, so it runs on a worker. The empty parts
    // of "a//b.dat/" are skipped, which makes it the same path as "a/b.dat".
    std::thread worker ([&] { ok = drive->uploadFile ("a//b.dat/", bytes ("blocking")); });
    worker.join();
    // The result is read only after the join, so the two threads do not touch it at the same time.
    EXPECT_TRUE (ok);
    ASSERT_NE (model.find ("a/b.dat"), nullptr);
    EXPECT_EQ (model.find ("a/b.dat")->content.toString(), "blocking");
}

TEST_F (Drive, RepliesAfterTheProviderIsGoneAreDropped)
{
    make();
    signIn();
    auto gate = std::make_shared<juce::WaitableEvent>();
    // Any request is held, so both the listing and the upload's lookup are waiting when the
    // provider is released.
    model.setOverride ([gate] (const FakeHttpService::Request&) -> std::optional<FakeHttpService::Reply>
    {
        auto reply = FakeHttpService::json (200, R"({"files":[]})");
        reply.holdUntil = gate;
        return reply;
    });

    auto manager = std::make_unique<BxCloudStorageManager>();
    manager->setProvider (2, drive);
    manager->selectProvider (2);

    bool called = false;
    drive->listFiles ({}, [&] (bool, juce::Array<BxCloudStorageProvider::FileInfo>, juce::String) { called = true; });
    drive->saveFile ("late.dat", bytes ("late"), nullptr);
    // Both requests must have reached the service before anything is released, or there would be
    // no late replies to drop.
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return service.count() >= 2; }));

    std::weak_ptr<BxGoogleDriveProvider> watch = drive;
    // The manager was given the provider too, so both references have to go before it can be
    // destroyed.
    manager.reset();
    drive.reset();
    cache.reset();
    gate->signal();
    // Work in progress may hold the provider a little longer, so the test waits until the last
    // owner has let go instead of expecting it at once.
    EXPECT_TRUE (cloudtest::pumpUntil ([&] { return watch.expired(); }));
    cloudtest::pumpFor (100);
    // The listing's reply arrived after the release, and its callback must not run: the caller may
    // be gone by then.
    EXPECT_FALSE (called);
}
