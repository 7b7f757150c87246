/*
 * Drives the device-code sign-in panel, the form-request helper and the web address check against
 * an in-process HTTP service. In the panel tests, make() builds the panel and installs the service
 * handler, startAuthentication() begins a flow, and pumping the message loop lets replies and
 * clicks arrive. The handler answers device-code requests from one canned reply and token polls
 * from a list, while the panel's callbacks record what happened in the fixture. The handler reads
 * the fixture's members at request time, so a test sets its replies after make() but before it
 * starts the flow they belong to.
 */
#include <gtest/gtest.h>
#include "CloudTestSupport.h"
#include "FakeHttpService.h"
#include "bxjuce/cloud/BxCloudAuthComponent.h"
#include "bxjuce/cloud/BxCloudHttp.h"
#include "bxjuce/cloud/BxOAuthFormRequest.h"

using namespace bxjuce;
using cloudtest::FakeHttpService;

namespace
{
// One call of onComplete. The fixture keeps these in a vector rather than a flag, so a flow that
// completes twice shows up as a second entry.
struct Completion
{
    bool success;
    juce::String error, accessToken, refreshToken;
};

// There is no SetUp(): panel stays null until a test calls make(), which has to come first.
struct Panel : ::testing::Test
{
    FakeHttpService service;
    std::unique_ptr<BxCloudAuthComponent> panel;
    std::vector<Completion> completions;
    juce::StringArray opened;
    int cancels = 0;

    // Carries no "interval", so flows using this reply run on the panel's own starting interval.
    juce::String deviceReply { R"({"device_code":"dev-1","user_code":"ABCD-EFGH","verification_url":"https://www.google.com/device","expires_in":1800})" };
    int deviceStatus = 200;
    // Token replies in poll order. Once the list is used up, or when it is empty, further polls
    // get authorization_pending, which keeps a flow alive until it is cancelled or runs out of
    // polls.
    std::vector<FakeHttpService::Reply> tokenReplies;
    // Counts token requests and also indexes tokenReplies, so a test that runs a second polling
    // flow has to reset it to 0, or the new list is read from the wrong place. Atomic because the
    // handler increments it while the test body reads it.
    std::atomic<int> polls { 0 };

    // Replaces any earlier panel and points it at the fake service. The microsoft client gets no
    // secret, which the request body check for that flow relies on.
    void make (int serviceToUse, int maxPolls = 120)
    {
        BxCloudAuthComponent::Settings s;
        s.googleOAuthBase = service.baseUrl() + "g/";
        s.microsoftBase = service.baseUrl() + "m/";
        // Shrinks a second to 10 ms, so the starting poll interval of 5 seconds takes 50 ms. The
        // pumpFor() times in the tests are chosen against this.
        s.secondMs = 10;
        s.maxPolls = maxPolls;
        s.copiedFeedbackMs = 50;
        panel = std::make_unique<BxCloudAuthComponent> (s);
        panel->service = serviceToUse;
        panel->googleClientId = "gid";
        panel->googleClientSecret = "g secret";
        panel->microsoftClientId = "mid";
        panel->onComplete = [this] (bool ok, juce::String e, juce::String a, juce::String r) { completions.push_back ({ ok, e, a, r }); };
        panel->onCancel = [this] { ++cancels; };
        // Records the address instead of launching a browser; returning true reports it as opened.
        panel->openUrl = [this] (const juce::String& address) { opened.add (address); return true; };

        service.setHandler ([this] (const FakeHttpService::Request& r)
        {
            // The first ending belongs to the Google address, the second to the Microsoft one;
            // every other path is taken as a token poll.
            if (r.path.endsWith ("/device/code") || r.path.endsWith ("/devicecode"))
                return FakeHttpService::json (deviceStatus, deviceReply);

            const int n = polls++;
            if (n < (int) tokenReplies.size())
                return tokenReplies[(size_t) n];
            return FakeHttpService::json (400, R"({"error":"authorization_pending"})");
        });
    }

    // Builds a 400 reply in the OAuth error format. The arguments go into the JSON unescaped, so
    // they must not contain quotes or backslashes.
    static FakeHttpService::Reply error (const juce::String& code, const juce::String& description = {})
    {
        return FakeHttpService::json (400, "{\"error\":\"" + code + "\",\"error_description\":\"" + description + "\"}");
    }
};
} // namespace

TEST_F (Panel, SignsInWithGoogleThroughPendingAndSlowDownReplies)
{
    make (BxCloudAuthComponent::google);
    tokenReplies = { error ("authorization_pending"), error ("slow_down"),
                     FakeHttpService::json (200, R"({"access_token":"at-new","refresh_token":"rt-new","expires_in":3599})") };

    panel->startAuthentication();
    EXPECT_TRUE (panel->isVisible());
    // Nothing has been pumped yet, so the panel counts as polling from the start of the flow,
    // before a device code has arrived.
    EXPECT_TRUE (panel->isPollingForToken());
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return ! completions.empty(); }));

    ASSERT_EQ (completions.size(), 1u);
    EXPECT_TRUE (completions[0].success);
    EXPECT_EQ (completions[0].accessToken, "at-new");
    EXPECT_EQ (completions[0].refreshToken, "rt-new");
    EXPECT_EQ (panel->getProgress(), 1.0);
    EXPECT_EQ (panel->getPollInterval(), 10) << "slow_down adds five seconds";
    EXPECT_EQ (panel->getUserCodeText(), "ABCD-EFGH");
    EXPECT_TRUE (panel->getInstructionsText().startsWith ("1. Click URL or go to https://www.google.com/device\n2. Enter the code"));

    auto requests = service.requests();
    // One device-code request plus three token polls: pending, slow_down, success.
    ASSERT_EQ (requests.size(), 4u);
    EXPECT_EQ (requests[0].method, "POST");
    EXPECT_EQ (requests[0].path, "/g/device/code");
    EXPECT_EQ (requests[0].bodyText(), "client_id=gid&scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fdrive.file");
    EXPECT_EQ (requests[0].headers["Content-Type"], "application/x-www-form-urlencoded");
    EXPECT_EQ (requests[0].headers["Accept"], "application/json");
    EXPECT_EQ (requests[0].headers["User-Agent"], "BxJUCE CloudAuth/1.0");
    EXPECT_EQ (requests[1].path, "/g/token");
    // The space in the secret is sent as %20, not as a plus sign, while the colons of the grant
    // type stay unescaped, unlike those in the scope above.
    EXPECT_EQ (requests[1].bodyText(), "client_id=gid&client_secret=g%20secret&device_code=dev-1&grant_type=urn:ietf:params:oauth:grant-type:device_code");

    // After slow_down the interval is 10 seconds, here 100 ms, so 150 ms is long enough for a
    // stray poll to show.
    cloudtest::pumpFor (150);
    EXPECT_EQ (service.count(), 4) << "no poll after success";
    EXPECT_EQ (completions.size(), 1u);
}

TEST_F (Panel, DeniedOrExpiredSignInEndsAtTheFirstReply)
{
    for (auto code : { "access_denied", "expired_token" })
    {
        service.clearRequests();
        completions.clear();
        // Each round starts a new list, so the index has to go back to 0; otherwise the second
        // round would skip its error and get authorization_pending.
        polls = 0;
        make (BxCloudAuthComponent::google);
        tokenReplies = { error (code, "The user said no") };

        panel->startAuthentication();
        ASSERT_TRUE (cloudtest::pumpUntil ([&] { return ! completions.empty(); }));
        // Covers two 50 ms poll periods, so a panel that went on polling would raise the count
        // above 1.
        cloudtest::pumpFor (120);

        ASSERT_EQ (completions.size(), 1u);
        EXPECT_FALSE (completions[0].success);
        EXPECT_EQ (completions[0].error, juce::String (code) + ": The user said no");
        EXPECT_EQ (polls.load(), 1);
        EXPECT_FALSE (panel->isPollingForToken());
        EXPECT_TRUE (panel->isVisible()) << "the panel stays until the user closes it";
    }
}

// A 200 reply with an empty token ends the flow as a failure, even though it carries a refresh
// token. The same panel is then started again, which shows that a finished flow leaves it
// reusable.
TEST_F (Panel, AnEmptyAccessTokenIsNoSignIn)
{
    make (BxCloudAuthComponent::google);
    tokenReplies = { FakeHttpService::json (200, R"({"access_token":"","refresh_token":"rt"})") };
    panel->startAuthentication();
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return ! completions.empty(); }));
    cloudtest::pumpFor (60);
    ASSERT_EQ (completions.size(), 1u);
    EXPECT_FALSE (completions[0].success);
    EXPECT_EQ (completions[0].error, "Invalid token response");
    EXPECT_TRUE (completions[0].accessToken.isEmpty());
    EXPECT_FALSE (panel->isPollingForToken());

    // Beside an error, the error decides: a pending sign-in is polled on.
    completions.clear();
    polls = 0;
    tokenReplies = { FakeHttpService::json (400, R"({"access_token":"","error":"authorization_pending"})"),
                     FakeHttpService::json (200, R"({"access_token":"at"})") };
    panel->startAuthentication();
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return ! completions.empty(); }));
    EXPECT_TRUE (completions[0].success);
    EXPECT_EQ (completions[0].accessToken, "at");
    EXPECT_EQ (polls.load(), 2);
}

TEST_F (Panel, RepliesAfterCancelAreIgnoredAndPollsNeverOverlap)
{
    make (BxCloudAuthComponent::google);
    // Shared by the test and every copy of the held reply, so the event lives as long as any of
    // them needs it.
    auto gate = std::make_shared<juce::WaitableEvent>();
    auto held = FakeHttpService::json (200, R"({"access_token":"too-late","refresh_token":"r"})");
    held.holdUntil = gate;
    tokenReplies = { held };

    panel->startAuthentication();
    // The poll is counted before its reply is held back, so a count of 1 means the request is in
    // flight and unanswered.
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return polls.load() == 1; }));
    cloudtest::pumpFor (200); // many poll periods
    EXPECT_EQ (polls.load(), 1) << "no second poll while the first is unanswered";

    panel->getCancelButton().triggerClick();
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return cancels == 1; }));
    EXPECT_FALSE (panel->isVisible());
    EXPECT_FALSE (panel->isPollingForToken());

    // Releases a valid 200 reply into a flow that is already cancelled. It must neither complete
    // nor bring back the user code.
    gate->signal();
    cloudtest::pumpFor (150);
    EXPECT_TRUE (completions.empty()) << "cancelling never completes";
    EXPECT_EQ (panel->getUserCodeText(), "Waiting for code...");

    // A new flow ignores replies of the old one too.
    polls = 0;
    tokenReplies = { FakeHttpService::json (200, R"({"access_token":"fresh"})") };
    panel->startAuthentication();
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return ! completions.empty(); }));
    EXPECT_EQ (completions[0].accessToken, "fresh");
    // A reply without refresh_token still completes; the missing value arrives as an empty string.
    EXPECT_TRUE (completions[0].refreshToken.isEmpty());
}

TEST_F (Panel, MicrosoftFlowReadsVerificationUriAndSendsNoEmptySecret)
{
    make (BxCloudAuthComponent::microsoft);
    // Unlike the default reply, this one uses the key verification_uri and sets its own interval
    // of 1 second, here 10 ms.
    deviceReply = R"({"device_code":"md","user_code":"XYZ","verification_uri":"https://microsoft.com/devicelogin","interval":1})";
    tokenReplies = { FakeHttpService::json (200, R"({"access_token":"m-at","refresh_token":"m-rt"})") };

    panel->startAuthentication();
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return ! completions.empty(); }));
    EXPECT_TRUE (completions[0].success);
    auto requests = service.requests();
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[0].path, "/m/consumers/oauth2/v2.0/devicecode");
    EXPECT_EQ (requests[0].bodyText(), "client_id=mid&scope=Files.ReadWrite%20offline_access");
    EXPECT_EQ (requests[1].path, "/m/consumers/oauth2/v2.0/token");
    EXPECT_EQ (requests[1].bodyText(), "client_id=mid&device_code=md&grant_type=urn:ietf:params:oauth:grant-type:device_code");

    // Google's key does not count for Microsoft.
    completions.clear();
    deviceReply = R"({"device_code":"md","user_code":"XYZ","verification_url":"https://microsoft.com/devicelogin"})";
    // This flow ends at the device code and never polls, so polls needs no reset.
    panel->startAuthentication();
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return ! completions.empty(); }));
    EXPECT_EQ (completions[0].error, "Incomplete device code response");
}

TEST_F (Panel, DeviceCodeFailuresAreReported)
{
    make (BxCloudAuthComponent::google);
    // The body is complete and valid, yet 201 is refused: the status decides before the body is
    // read for a code. The raw body becomes part of the error text.
    deviceStatus = 201;
    panel->startAuthentication();
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return ! completions.empty(); }));
    EXPECT_EQ (completions[0].error, "Failed to request device code: " + deviceReply);

    completions.clear();
    deviceStatus = 400;
    deviceReply = R"({"error":"invalid_client","error_description":"The OAuth client was not found."})";
    panel->startAuthentication();
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return ! completions.empty(); }));
    EXPECT_EQ (completions[0].error, "Failed to request device code: " + deviceReply);

    completions.clear();
    panel->googleClientSecret = {};
    panel->startAuthentication();
    // No pumping here: missing credentials are reported from inside startAuthentication(), before
    // any request could be answered.
    ASSERT_EQ (completions.size(), 1u);
    EXPECT_EQ (completions[0].error, "Google credentials not set");
}

// A refused address ends the flow with an error and leaves the link disabled, so a click cannot
// reach openUrl. An accepted one is handed over unchanged, including its query and percent
// escapes.
TEST_F (Panel, TheVerificationAddressIsOpenedOnlyWhenItIsAPlainHttpsAddress)
{
    make (BxCloudAuthComponent::google);

    for (auto bad : { "https://example.com/\\\"$(touch /tmp/pwned)\\\"", "https://example.com/`id`", "javascript:alert(1)",
                      "http://example.com/device", "file:///etc/passwd", "https://a b/" })
    {
        completions.clear();
        deviceReply = juce::String (R"({"device_code":"d","user_code":"U","verification_url":")") + bad + "\"}";
        panel->startAuthentication();
        ASSERT_TRUE (cloudtest::pumpUntil ([&] { return ! completions.empty(); })) << bad;
        EXPECT_EQ (completions[0].error, "Invalid verification address") << bad;
        panel->getVerificationLink().triggerClick();
        // triggerClick() only posts the click, so the loop has to run before the empty list proves
        // anything.
        cloudtest::pumpFor (20);
        EXPECT_TRUE (opened.isEmpty()) << bad;
        EXPECT_FALSE (panel->getVerificationLink().isEnabled());
    }

    completions.clear();
    deviceReply = R"({"device_code":"d","user_code":"U","verification_url":"https://www.google.com/device?x=1&y=%41"})";
    panel->startAuthentication();
    // The link is enabled only once the device-code reply has been accepted, which makes it the
    // signal that the address is ready.
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return panel->getVerificationLink().isEnabled(); }));
    panel->getVerificationLink().triggerClick();
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return ! opened.isEmpty(); }));
    EXPECT_EQ (opened, juce::StringArray ("https://www.google.com/device?x=1&y=%41"));
    // The handler would go on answering authorization_pending, so the flow is ended by hand.
    panel->cancelAuthentication();
}

TEST (CloudUrls, OnlyPlainWebAddressesCountAsSafe)
{
    const std::pair<const char*, bool> cases[] = {
        { "https://www.google.com/device", true },
        { "https://microsoft.com/devicelogin?a=1&b=%20", true },
        { "http://127.0.0.1:8080/dl/x", true },
        { "http://localhost/x", true },
        { "http://127.0.0.1:80@evil.example/x", false },
        { "http://example.com/", false },
        { "https://x/\"quoted\"", false },
        { "https://x/$(id)", false },
        { "https://x/'a'", false },
        { "https://x/a b", false },
        { "https://x/\n", false },
        { "ftp://x/", false },
        { "file:///etc/passwd", false },
        { "", false },
    };

    for (auto& [address, safe] : cases)
        EXPECT_EQ (BxCloudHttp::isSafeServiceUrl (address), safe) << address;
}

TEST_F (Panel, GivesUpAfterTheLastPoll)
{
    // tokenReplies stays empty, so all three polls get authorization_pending and the limit alone
    // ends the flow, with progress back at 0.
    make (BxCloudAuthComponent::google, 3);
    panel->startAuthentication();
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return ! completions.empty(); }));
    EXPECT_EQ (completions[0].error, "Authentication timeout");
    EXPECT_EQ (polls.load(), 3);
    EXPECT_EQ (panel->getProgress(), 0.0);
}

TEST_F (Panel, EscapeAndCancelButtonReportInTheirOwnOrder)
{
    make (BxCloudAuthComponent::google);
    std::vector<bool> pollingAtCancel;
    // Takes the place of the counter set in make() and samples the polling state at the moment of
    // the call, which is what tells the two ways of cancelling apart.
    panel->onCancel = [this, &pollingAtCancel] { pollingAtCancel.push_back (panel->isPollingForToken()); };

    panel->startAuthentication();
    // Escape counts even with Shift held, and the return value tells JUCE the key was used; other
    // keys are passed on.
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('a')));

    panel->startAuthentication();
    panel->getCancelButton().triggerClick();
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return pollingAtCancel.size() == 2; }));
    EXPECT_EQ (pollingAtCancel, (std::vector<bool> { true, false })) << "Escape reports before the reset, the button after it";
    EXPECT_TRUE (completions.empty());
}

TEST_F (Panel, CopyButtonsCopyAndShowCopiedForAMoment)
{
    make (BxCloudAuthComponent::google);
    // Test processes run side by side on one display: the system clipboard is theirs to share.
    juce::StringArray copied;
    panel->copyText = [&copied] (const juce::String& text) { copied.add (text); };
    panel->startAuthentication();
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return panel->getCopyCodeButton().isEnabled(); }));

    panel->getCopyCodeButton().triggerClick();
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return panel->getCopyCodeButton().getButtonText() == "Copied!"; }));
    EXPECT_EQ (copied, juce::StringArray ({ "ABCD-EFGH" }));
    // The label may still read "Copied!" at this press, so the check below also shows that the
    // code is copied and not the button's text.
    panel->getCopyCodeButton().triggerClick();
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return copied.size() == 2; })) << "a second press copies again";
    EXPECT_EQ (copied[1], "ABCD-EFGH");
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return panel->getCopyCodeButton().getButtonText() == "Copy Code"; }));

    panel->getCopyUrlButton().triggerClick();
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return copied.size() == 3; }));
    EXPECT_EQ (copied[2], "https://www.google.com/device");
    panel->cancelAuthentication();
}

TEST_F (Panel, LaysOutItsChildrenFromTheWidth)
{
    make (BxCloudAuthComponent::google);
    panel->setSize (600, 500);
    // With margins of 16 the link is 600 - 2 * 16 = 568 wide. The 128 wide buttons are centred:
    // (600 - 128) / 2 = 236.
    EXPECT_EQ (panel->getVerificationLink().getBounds(), juce::Rectangle<int> (16, 104, 568, 24));
    EXPECT_EQ (panel->getCopyUrlButton().getBounds(), juce::Rectangle<int> (236, 136, 128, 24));
    EXPECT_EQ (panel->getCancelButton().getBounds(), juce::Rectangle<int> (236, 280, 128, 24));

    // The image starts out transparent and paint() draws the panel without its children, so the
    // pixel, which lies in the left margin, can only hold the panel's own background.
    juce::Image image (juce::Image::ARGB, 600, 320, true);
    juce::Graphics g (image);
    panel->paint (g);
    EXPECT_EQ (image.getPixelAt (5, 300).getARGB(), 0xff323e44u);
}

//==============================================================================
TEST (FormRequest, DeliversEveryReplyWithItsStatusWhileTheOwnerLives)
{
    FakeHttpService service;
    service.setHandler ([] (const FakeHttpService::Request& r)
    {
        if (r.path == "/empty")
        {
            FakeHttpService::Reply reply;
            reply.status = 204;
            return reply;
        }
        return FakeHttpService::json (400, R"({"error":"authorization_pending"})");
    });

    juce::Component owner;
    std::vector<std::tuple<bool, juce::String, int>> got;
    auto collect = [&got] (bool ok, juce::String text, int status) { got.emplace_back (ok, text, status); };

    // An empty body turns the request into a GET, and a 204 without content still counts as
    // success.
    sendFormRequest (&owner, service.baseUrl() + "empty", {}, collect);
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return got.size() == 1; }));
    EXPECT_EQ (got[0], std::make_tuple (true, juce::String(), 204));
    EXPECT_EQ (service.requests()[0].method, "GET");
    EXPECT_EQ (service.requests()[0].headers["Content-Type"], "application/x-www-form-urlencoded");

    sendFormRequest (&owner, service.baseUrl() + "token", "a=1", collect);
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return got.size() == 2; }));
    // A failing status still delivers the body, which is what lets a caller tell
    // authorization_pending from a real refusal.
    EXPECT_EQ (got[1], std::make_tuple (false, juce::String (R"({"error":"authorization_pending"})"), 400));

    // Port 1 is expected to have no listener. Without any HTTP reply the status is 0 and the text
    // is a fixed message.
    sendFormRequest (&owner, "http://127.0.0.1:1/token", "a=1", collect);
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return got.size() == 3; }));
    EXPECT_EQ (got[2], std::make_tuple (false, juce::String ("Failed to connect to server"), 0));

    // Three requests are started without waiting in between. Each must be answered exactly once,
    // giving 3 + 3 = 6 results; their order is not checked.
    for (int i = 0; i < 3; ++i)
        sendFormRequest (&owner, service.baseUrl() + "token", "n=" + juce::String (i), collect);
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return got.size() == 6; }));
    cloudtest::pumpFor (50);
    EXPECT_EQ (got.size(), 6u);

    // An owner deleted right after the call never hears back, though the request is made.
    auto doomed = std::make_unique<juce::Component>();
    bool called = false;
    sendFormRequest (doomed.get(), service.baseUrl() + "token", "late=1", [&called] (bool, juce::String, int) { called = true; });
    doomed.reset();
    // The service has seen 1 GET, 1 POST and the 3 parallel posts; the refused connection never
    // reached it. The sixth request is therefore the one whose owner is gone, and the pumping
    // afterwards gives its reply time to arrive.
    ASSERT_TRUE (cloudtest::pumpUntil ([&] { return service.count() == 6; }));
    cloudtest::pumpFor (100);
    EXPECT_FALSE (called);
}
