/*
 * Runs a Google Drive sign-in and one cached save end to end, with the real manager, panel,
 * provider and local cache talking to a fake HTTP service. The manager only reports that a device
 * sign-in is pending; the test creates the panel, whose completion handler gives the tokens to the
 * provider before it tells the manager that the flow has ended. The save then goes through the
 * cache and the upload worker to the in-memory drive, while a listener gathers the status texts in
 * order. Each wait runs the message loop so that callbacks can arrive.
 */
#include <gtest/gtest.h>
#include "CloudTestSupport.h"
#include "FakeDrive.h"
#include "bxjuce/cloud/BxCloudAuthComponent.h"
#include "bxjuce/cloud/BxCloudStorageManager.h"
#include "bxjuce/cloud/BxGoogleDriveProvider.h"
#include "bxjuce/cloud/BxLocalStorageProvider.h"

using namespace bxjuce;
using cloudtest::FakeHttpService;

// The whole road: the manager asks for a device sign-in, the panel obtains the tokens, the
// provider takes them, and a save through the cache is shown syncing, then synced, and once the
// upload worker has nothing left, idle again.
TEST (CloudRoad, DeviceSignInThenCachedSaveIsSynced)
{
    FakeHttpService service;
    cloudtest::FakeDrive model (service);
    cloudtest::ScratchFolder scratch;

    // Only the two device-flow requests are answered here; anything else falls through to the
    // model. The token handed out, "at-1", is the one the model accepts from the start, so the
    // later Drive requests pass its bearer check without a refresh.
    model.setOverride ([] (const FakeHttpService::Request& r) -> std::optional<FakeHttpService::Reply>
    {
        if (r.path == "/oauth/device/code")
            return FakeHttpService::json (200, R"({"device_code":"dc","user_code":"WXYZ-1234","verification_url":"https://www.google.com/device","interval":1})");

        if (r.path == "/oauth/token" && r.form()["grant_type"] == "urn:ietf:params:oauth:grant-type:device_code")
            return FakeHttpService::json (200, R"({"access_token":"at-1","refresh_token":"rt-1","expires_in":3599})");

        return {};
    });

    BxGoogleDriveProvider::Settings settings;
    settings.clientId = "cid";
    settings.clientSecret = "csecret";
    settings.oauthBase = service.baseUrl() + "oauth/";
    settings.driveBase = service.baseUrl();
    settings.tokenFolder = scratch.get().getChildFile ("tokens");
    auto drive = std::make_shared<BxGoogleDriveProvider> (settings);
    drive->setLocalCache (std::make_shared<BxLocalStorageProvider> (scratch.get().getChildFile ("cache")));

    BxCloudStorageManager manager;
    juce::StringArray texts;
    // Adjacent repeats are dropped, so the list holds changes of text rather than single reports:
    // A, A, B is kept as A, B.
    manager.statusListener = [&texts] (const BxCloudStorageStatus& s)
    {
        if (texts.isEmpty() || texts[texts.size() - 1] != s.statusText)
            texts.add (s.statusText);
    };
    manager.setProvider (BxCloudProviderType::GoogleDrive, drive);
    manager.selectProvider (BxCloudProviderType::GoogleDrive);
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return manager.getStatus().deviceFlowPending; }));
    EXPECT_EQ (manager.getStatus().statusText, "Google Drive (Authenticating...)");

    BxCloudAuthComponent::Settings panelSettings;
    panelSettings.googleOAuthBase = service.baseUrl() + "oauth/";
    panelSettings.secondMs = 10;
    BxCloudAuthComponent panel (panelSettings);
    panel.googleClientId = "cid";
    panel.googleClientSecret = "csecret";
    panel.onComplete = [&] (bool ok, juce::String, juce::String access, juce::String refresh)
    {
        // The tokens must be in the provider before the manager hears of the end, because the
        // manager then shows the provider's own state.
        if (ok)
            drive->setTokens (access, refresh, 3599);

        manager.deviceSignInFinished (ok);
    };
    panel.startAuthentication();
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return manager.getStatus().isReady; }));
    EXPECT_EQ (manager.getStatus().statusText, "Google Drive (Authenticated)");
    EXPECT_TRUE (drive->getTokenFile().existsAsFile());

    // The sign-in texts are dropped so that the list compared below holds the save's stages and
    // nothing else.
    texts.clear();
    drive->saveFile ("Presets/Road.dat", cloudtest::bytes ("road"), nullptr);

    // The worker reports Idle only after the upload's result, so the last text has no suffix.
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return ! drive->isUploading()
                                                    && texts.contains ("Google Drive (Authenticated) - Synced")
                                                    && manager.getStatus().statusText == "Google Drive (Authenticated)"; }))
        << texts.joinIntoString (" | ");
    EXPECT_EQ (texts, juce::StringArray ({ "Google Drive (Authenticated) - Syncing...",
                                           "Google Drive (Authenticated) - Synced",
                                           "Google Drive (Authenticated)" }));

    // The pointer is checked with ASSERT, which leaves the test, because the next line
    // dereferences it.
    ASSERT_NE (model.find ("Presets/Road.dat"), nullptr);
    EXPECT_EQ (model.find ("Presets/Road.dat")->content.toString(), "road");
    EXPECT_EQ (model.countNamed ("Presets"), 1);
    EXPECT_TRUE (drive->getFailedUploads().isEmpty());
}
