/*
 * Checks how the storage manager turns a chosen provider's state, answers and sync reports into
 * the status record its listener receives. A scripted provider holds the state and keeps the
 * authentication callback, so a test decides when a sign-in is answered and with which text.
 * Choosing a provider changes the record at once, while provider answers and sync reports take
 * effect only when the message loop runs, which is why tests pump before they look. The fixture
 * collects each report in a vector and reads the current record through now().
 */
#include <gtest/gtest.h>
#include "CloudTestSupport.h"
#include "bxjuce/cloud/BxCloudStorageManager.h"

using namespace bxjuce;

namespace
{
/** A provider whose state and authentication answer the test decides. */
class ScriptedProvider : public BxCloudStorageProvider
{
public:
    ScriptedProvider (int typeToUse, juce::String nameToUse) : type (typeToUse), name (std::move (nameToUse)) {}

    // Read anew on each getAuthStatus() call, so a test sets it before it sends the answer that
    // makes the manager look.
    int state = BxCloudAuthStatus::NotAuthenticated;
    bool cache = false;
    // Holds the callback of the latest authenticate() call; a further call replaces one that was
    // not yet answered.
    ResultCallback pendingAnswer;
    int authenticateCalls = 0;

    void authenticate (ResultCallback cb) override { ++authenticateCalls; pendingAnswer = std::move (cb); }
    void signOut() override {}
    int getAuthStatus() const override { return state; }
    juce::String getProviderName() const override { return name; }
    int getProviderType() const override { return type; }
    void saveFile (const juce::String&, const juce::MemoryBlock&, ResultCallback) override {}
    bool uploadFile (const juce::String&, const juce::MemoryBlock&) override { return false; }
    void loadFile (const juce::String&, DataCallback) override {}
    void listFiles (const juce::String&, ListCallback) override {}
    void uploadFileToFolder (const juce::String&, const juce::MemoryBlock&, const juce::String&, ResultCallback) override {}
    void downloadFile (const juce::String&, DataCallback) override {}
    void deleteFile (const juce::String&, ResultCallback) override {}
    void createFolder (const juce::String&, const juce::String&, ResultCallback) override {}
    void setLocalCache (std::shared_ptr<BxCloudStorageProvider>) override {}
    bool hasLocalCache() const override { return cache; }

    // Answers the pending sign-in once. authenticate() must have been called before, since calling
    // an empty std::function throws. The callback is moved out first, so a new authenticate() made
    // from inside it would store its own callback without disturbing the one that is running.
    void answer (bool ok, const juce::String& text)
    {
        auto cb = std::move (pendingAnswer);
        cb (ok, text);
    }

private:
    int type;
    juce::String name;
};

struct Manager : ::testing::Test
{
    // Held by pointer so that a test can destroy the manager while callbacks are still
    // outstanding.
    std::unique_ptr<BxCloudStorageManager> manager = std::make_unique<BxCloudStorageManager>();
    std::vector<BxCloudStorageStatus> reports;

    Manager()
    {
        manager->statusListener = [this] (const BxCloudStorageStatus& s) { reports.push_back (s); };
    }

    // Returns a reference into the manager, so it must not be used after the manager has been
    // reset.
    const BxCloudStorageStatus& now() const { return manager->getStatus(); }
};
} // namespace

TEST_F (Manager, WithoutProvidersEveryChoiceEndsInProviderNotFound)
{
    manager->selectProvider (0);
    EXPECT_TRUE (reports.empty()) << "choosing the initial type again does nothing";

    // No provider is registered for type 2, so the choice ends in an error. isReady is still true:
    // it tells that no sign-in is under way, not that the storage can be used.
    manager->selectProvider (2);
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (now().authState, BxCloudAuthStatus::AuthError);
    EXPECT_EQ (now().statusText, "Error: Provider not found");
    EXPECT_FALSE (now().isAuthenticated);
    EXPECT_FALSE (now().isAvailable);
    EXPECT_TRUE (now().isReady);
    EXPECT_EQ (now().previousProviderType, 0);

    // Unlike the repeated choice of type 0 above, this one is carried out again, because the
    // record is in the error state.
    manager->selectProvider (2);
    EXPECT_EQ (reports.size(), 2u) << "an error can be retried by choosing again";

    manager->selectProvider (0);
    EXPECT_EQ (now().statusText, "Error: Provider not found");
    EXPECT_EQ (now().previousProviderType, 2);
}

TEST_F (Manager, ShowsNameAuthenticationAndSyncState)
{
    auto drive = std::make_shared<ScriptedProvider> (2, "Google Drive");
    drive->state = BxCloudAuthStatus::Authenticated;
    // The sync suffix depends on this flag; the end of the test clears it and the suffix
    // disappears although the sync state is Syncing.
    drive->cache = true;
    manager->setProvider (2, drive);

    // The provider is already authenticated, so the manager shows its state directly and never
    // calls authenticate().
    manager->selectProvider (2);
    EXPECT_EQ (now().statusText, "Google Drive (Authenticated)");
    EXPECT_TRUE (now().isAuthenticated && now().isAvailable && now().isReady);
    EXPECT_EQ (drive->authenticateCalls, 0);

    // Reports made on a worker thread reach the record on the message thread, in order.
    std::thread worker ([drive]
    {
        drive->syncStatusCallback (BxCloudStorageProvider::Syncing, "Uploading a");
        drive->syncStatusCallback (BxCloudStorageProvider::Synced, "Synced: a");
    });
    // After the join both reports are queued, yet the loop has not run, so the record must still
    // show the old text.
    worker.join();

    EXPECT_EQ (now().statusText, "Google Drive (Authenticated)") << "nothing is touched off the message thread";
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return now().syncStatus == BxCloudStorageProvider::Synced; }));
    EXPECT_EQ (now().statusText, "Google Drive (Authenticated) - Synced");
    // Synced is the last report and Syncing the one before it, which shows that the first was not
    // swallowed by the second.
    EXPECT_EQ (reports[reports.size() - 2].statusText, "Google Drive (Authenticated) - Syncing...");

    drive->cache = false;
    manager->setSyncStatus (BxCloudStorageProvider::Syncing);
    EXPECT_EQ (now().statusText, "Google Drive (Authenticated)");
}

TEST_F (Manager, DeviceSignInKeepsAuthenticatingUntilTheFlowEnds)
{
    auto drive = std::make_shared<ScriptedProvider> (3, "OneDrive");
    manager->setProvider (3, drive);

    manager->selectProvider (3);
    EXPECT_EQ (now().statusText, "OneDrive (Authenticating...)");
    EXPECT_FALSE (now().isReady);

    // The manager recognises the device flow by this answer text. The attempt counts as refused,
    // but the record stays at Authenticating with deviceFlowPending set instead of turning into an
    // error.
    drive->answer (false, "device flow authentication required");
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return now().deviceFlowPending; }));
    EXPECT_EQ (now().statusText, "OneDrive (Authenticating...)");
    EXPECT_FALSE (now().isReady);

    // The panel hands the tokens over; the flow has ended.
    drive->state = BxCloudAuthStatus::Authenticated;
    // The manager takes the new state from the provider, so the state had to change before this
    // call.
    manager->deviceSignInFinished (true);
    EXPECT_FALSE (now().deviceFlowPending);
    EXPECT_TRUE (now().isReady);
    EXPECT_EQ (now().statusText, "OneDrive (Authenticated)");
}

TEST_F (Manager, ChoosingAnotherStorageEndsAPendingSignIn)
{
    auto drive = std::make_shared<ScriptedProvider> (2, "Google Drive");
    auto local = std::make_shared<ScriptedProvider> (0, "Local");
    local->state = BxCloudAuthStatus::Authenticated;
    manager->setProvider (2, drive);
    manager->setProvider (0, local);

    manager->selectProvider (2);
    drive->answer (false, "device flow authentication required");
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return now().deviceFlowPending; }));

    // The pending flag must go with the old choice, although no panel has reported an end. The
    // text comes from the storage type: the provider's own name is just "Local".
    manager->selectProvider (0);
    EXPECT_EQ (now().statusText, "Local Storage");
    EXPECT_TRUE (now().isReady);
    EXPECT_FALSE (now().deviceFlowPending);

    // Cancelled sign-in: back on the cloud storage, the state is the provider's own again.
    manager->selectProvider (2);
    drive->answer (false, "device flow authentication required");
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return now().deviceFlowPending; }));
    // A cancelled flow leaves the scripted state at NotAuthenticated, and the record goes back to
    // that.
    manager->deviceSignInFinished (false);
    EXPECT_EQ (now().statusText, "Google Drive (Not Authenticated)");
    EXPECT_TRUE (now().isReady);
}

TEST_F (Manager, AnswersForAnEarlierChoiceAreIgnored)
{
    auto drive = std::make_shared<ScriptedProvider> (2, "Google Drive");
    auto local = std::make_shared<ScriptedProvider> (0, "Local");
    local->state = BxCloudAuthStatus::Authenticated;
    manager->setProvider (2, drive);
    manager->setProvider (0, local);

    manager->selectProvider (2);
    manager->selectProvider (0);
    // The answer belongs to the choice of type 2, while type 0 is now selected. Taken at face
    // value it would put a device sign-in over the local storage.
    drive->answer (false, "device flow authentication required");
    // An ignored answer gives no event to wait for, so the loop just runs for a short time.
    cloudtest::pumpFor (30);
    EXPECT_FALSE (now().deviceFlowPending);
    EXPECT_EQ (now().statusText, "Local Storage");
}

TEST_F (Manager, OfflineIsNotReportedAsASignInProblem)
{
    auto drive = std::make_shared<ScriptedProvider> (2, "Google Drive");
    manager->setProvider (2, drive);
    manager->selectProvider (2);

    // The same provider state, AuthError, is used for both halves of this test. Only the answer
    // text differs: a network error is shown as Offline, any other refusal as Authentication
    // Error.
    drive->state = BxCloudAuthStatus::AuthError;
    drive->answer (false, "Network error: the sign-in service could not be reached.");
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return now().authState != BxCloudAuthStatus::Authenticating; }));
    EXPECT_EQ (now().statusText, "Google Drive (Offline)");
    EXPECT_FALSE (now().deviceFlowPending);
    EXPECT_TRUE (now().isReady);

    // Another refusal shows the provider's own state.
    manager->selectProvider (2);
    drive->state = BxCloudAuthStatus::AuthError;
    drive->answer (false, "invalid_client: bad secret");
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return now().authState != BxCloudAuthStatus::Authenticating; }));
    EXPECT_EQ (now().statusText, "Google Drive (Authentication Error)");
}

TEST_F (Manager, ProviderStatesMapToTheShownState)
{
    auto drive = std::make_shared<ScriptedProvider> (2, "Google Drive");
    // The provider still claims to be authenticating after it has refused. Shown as it is, the
    // record would stay busy with nothing left to end it, so it becomes Not Authenticated.
    drive->state = BxCloudAuthStatus::Authenticating;
    manager->setProvider (2, drive);
    manager->selectProvider (2);
    drive->answer (false, "refused");
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return now().authState != BxCloudAuthStatus::Authenticating; }));
    EXPECT_EQ (now().statusText, "Google Drive (Not Authenticated)");

    auto local = std::make_shared<ScriptedProvider> (0, "Local");
    local->state = BxCloudAuthStatus::Authenticated;
    local->cache = true;
    // The provider's own type is 0, but it is registered and chosen as 1. The text follows the
    // registered type, which has an empty base text, so only the suffix is left.
    manager->setProvider (1, local);
    manager->selectProvider (1);
    manager->setSyncStatus (BxCloudStorageProvider::SyncError);
    EXPECT_EQ (now().statusText, " - Sync Error") << "the iCloud location has no text of its own";
}

TEST_F (Manager, DeletingTheManagerWithAnswersInFlightIsSafe)
{
    auto drive = std::make_shared<ScriptedProvider> (2, "Google Drive");
    manager->setProvider (2, drive);
    manager->selectProvider (2);
    // This copy keeps the manager's callback callable after the manager is gone, as a worker
    // thread might do.
    auto listener = drive->syncStatusCallback;

    manager.reset();

    // Both callbacks come from the destroyed manager. The test passes if neither they nor anything
    // they post touches it; there is no value left to compare.
    drive->answer (true, "Authentication refreshed successfully.");
    listener (BxCloudStorageProvider::Synced, "Synced: a");
    cloudtest::pumpFor (30);
    SUCCEED();
}
