/*
 * Runs the update check against a stub HTTP service, with a plain component as the editor, and
 * checks when a prompt appears, what its buttons do and when no request may be sent. The rig sets
 * the stub's reply, starts the check, runs the message loop until the request has ended and then
 * looks for an alert among the editor's children. Pages to open are recorded in a list instead of
 * reaching a browser. The time of the last prompt and the skipped version are kept in a settings
 * file, so they outlast a check object, and a second prompt in the same rig needs that time moved
 * back first.
 */
#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "FakeHttpService.h"
#include "editor/UpdateCheck.h"
#include "TemporaryRoot.h"
#include "bxjuce/widgets/BxAlertComponent.h"

namespace
{
using cloudtest::FakeHttpService;

// The text "null" stands for a bare JSON null, while other addresses are quoted and escaped. So
// answerFor ("1.0.40") gives null for both pages and the string "1.0.40" as the Windows version.
juce::String answerFor (const juce::String& version,
                        const juce::String& productPage = "null",
                        const juce::String& downloadPage = "null")
{
    auto quoted = [] (const juce::String& s) { return s == "null" ? s : juce::JSON::toString (s); };
    return "{ \"productPageUrl\": " + quoted (productPage) + ", \"downloadPageUrl\": " + quoted (downloadPage)
         + ", \"latest\": { \"windows\": { \"version\": " + juce::JSON::toString (version) + " } } }";
}

/** One editor stand-in, a stub service and the check, in a fresh data folder. */
struct UpdateCheckRig
{
    UpdateCheckRig()
    {
        editor.setSize (568, 320);
        // The reply is looked up at each request and under the service's lock, as answer() sets
        // it, so a test can change the answer between two checks.
        service.setHandler ([this] (const FakeHttpService::Request&)
                            {
                                return service.locked ([this] { return reply; });
                            });
        check->openPage = [this] (const juce::URL& url) { opened.add (url.toString (false)); };
    }

    void answer (int status, const juce::String& body)
    {
        service.locked ([&] { reply = FakeHttpService::json (status, body); return 0; });
    }

    /** Starts the check and waits until its request has ended and any prompt is delivered. */
    bxjuce::BxAlertComponent* runCheck (const juce::String& base = {})
    {
        // An empty base is replaced by the stub's address, so a test of the address from the
        // settings file has to call start itself.
        check->start (&editor, base.isEmpty() ? service.baseUrl() : base, "ork8810");
        messageloop::runUntil ([this] { return ! check->isChecking(); }, 15000);
        messageloop::deliverPending();
        return alert();
    }

    // Looks at direct children only; nullptr means that no prompt is up.
    bxjuce::BxAlertComponent* alert() const
    {
        for (auto* child : editor.getChildren())
            if (auto* a = dynamic_cast<bxjuce::BxAlertComponent*> (child))
                return a;

        return nullptr;
    }

    // Buttons count from 1 here but from 0 in the alert: press (2) clicks getButton (1), "Skip
    // this version". A failed assertion leaves only this helper, and the calling test goes on.
    void press (int button)
    {
        auto* a = alert();
        ASSERT_NE (a, nullptr);
        // triggerClick posts a message instead of clicking at once, hence the wait for the alert
        // to go.
        a->getButton (button - 1)->triggerClick();
        messageloop::runUntil ([this] { return alert() == nullptr; }, 2000);
        messageloop::deliverPending();
    }

    /** A later start of the program: a new check, and the quiet period over. */
    void restartAfterQuietPeriod()
    {
        check = std::make_unique<UpdateCheck>();
        // The new object does not have the recorder set in the constructor, so it is set again.
        check->openPage = [this] (const juce::URL& url) { opened.add (url.toString (false)); };
        const auto settings = UpdateCheck::getSettingsFile();
        // 90,000,000 ms is 25 hours, just over a day. Only this value is changed, so a skipped
        // version stays on file.
        settings->setValue ("lastUpdatePromptMs", juce::String (juce::Time::currentTimeMillis() - 90000000));
        settings->saveIfNeeded();
    }

    // Members are destroyed in reverse order: the check goes first, while the editor and service
    // it uses still exist, and the data folder goes last.
    TemporaryRoot root;
    juce::Component editor;
    FakeHttpService service;
    // By default the latest version equals the installed one, so a test that sets no answer gets
    // no prompt.
    FakeHttpService::Reply reply = FakeHttpService::json (200, answerFor ("1.0.39"));
    juce::StringArray opened;
    std::unique_ptr<UpdateCheck> check = std::make_unique<UpdateCheck>();
};
} // namespace

TEST (UpdateCheck, PromptsOnlyForANewerVersion)
{
    struct Case { const char* latest; bool prompt; };
    const Case cases[] = {
        { "1.0.40", true }, { "1.1", true }, { "1.0.39.1", true }, { "2.0.0-beta", true },
        { " 1.0.40 ", true }, { "1.0.39", false }, { "1.0.3", false }, { "1.0.39.0", false }, { "0.9.99", false },
    };

    // The table is written around this version; when it changes, the cases have to change with it.
    ASSERT_EQ (UpdateCheck::installedVersion(), "1.0.39");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.latest);
        // A new rig for each case, since the quiet period after one prompt would hold back the
        // next.
        UpdateCheckRig rig;
        rig.answer (200, answerFor (c.latest));

        auto* alert = rig.runCheck();
        EXPECT_EQ (rig.service.count ("GET", "/products/ork8810/release"), 1);
        ASSERT_EQ (alert != nullptr, c.prompt);

        if (alert != nullptr)
        {
            EXPECT_EQ (alert->getTitle(), "Update Available");
            EXPECT_EQ (alert->getMessage(), "A newer version of ORK8810 is available.\n\nInstalled: 1.0.39\nLatest: "
                                                + juce::String (c.latest).trim());
            ASSERT_EQ (alert->getNumButtons(), 3);
            EXPECT_EQ (alert->getButton (0)->getButtonText(), "Download");
            EXPECT_EQ (alert->getButton (1)->getButtonText(), "Skip this version");
            EXPECT_EQ (alert->getButton (2)->getButtonText(), "Close");
        }
    }
}

TEST (UpdateCheck, SkippedVersionHoldsAcrossRestartsUntilANewerOne)
{
    UpdateCheckRig rig;
    rig.answer (200, answerFor ("1.0.40"));
    ASSERT_NE (rig.runCheck(), nullptr);
    rig.press (2);

    // The settings file is where the start-up move of the old folder leaves it alone.
    ASSERT_TRUE (OrnDataFolder::migrateLegacyFolder().wasOk());
    EXPECT_EQ (UpdateCheck::getSettingsFile()->getValue ("skippedUpdateVersion"), "1.0.40");

    // With the quiet period over, only the skipped version can be what holds this prompt back.
    rig.restartAfterQuietPeriod();
    EXPECT_EQ (rig.runCheck(), nullptr);

    rig.restartAfterQuietPeriod();
    rig.answer (200, answerFor ("1.0.41"));
    EXPECT_NE (rig.runCheck(), nullptr);
}

TEST (UpdateCheck, ASecondEditorWithinADaySendsNoRequest)
{
    UpdateCheckRig rig;
    rig.answer (200, answerFor ("1.0.40"));
    ASSERT_NE (rig.runCheck(), nullptr);
    // Close skips no version, so the quiet period alone must stop the second check.
    rig.press (3);
    EXPECT_TRUE (UpdateCheck::isPromptThrottled());

    rig.check = std::make_unique<UpdateCheck>();
    EXPECT_EQ (rig.runCheck(), nullptr);
    // Still the one request of the first check: the quiet period is looked at before anything is
    // sent.
    EXPECT_EQ (rig.service.count(), 1);

    // A quiet period that started in the future does not hold anything back.
    const auto settings = UpdateCheck::getSettingsFile();
    // One hour ahead, as can happen when the clock is set back after a prompt.
    settings->setValue ("lastUpdatePromptMs", juce::String (juce::Time::currentTimeMillis() + 3600000));
    settings->saveIfNeeded();
    EXPECT_FALSE (UpdateCheck::isPromptThrottled());
}

TEST (UpdateCheck, SwitchedOffByHandSendsNothing)
{
    UpdateCheckRig rig;
    rig.answer (200, answerFor ("1.0.40"));
    // Written before the check starts and as raw XML, the way a player would edit it, not through
    // the settings object.
    UpdateCheck::getSettingsLocation().replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"UpdateCheckDisabled\" val=\"1\"/></PROPERTIES>\n");

    EXPECT_EQ (rig.runCheck(), nullptr);
    EXPECT_EQ (rig.service.count(), 0);
}

TEST (UpdateCheck, DownloadOpensOnlySecureWebPages)
{
    struct Case { const char* product; const char* download; const char* expected; };
    const Case cases[] = {
        { "https://example.org/ork", "https://example.org/dl", "https://example.org/ork" },
        { "null", "https://example.org/dl", "https://example.org/dl" },
        { "null", "null", "" },
        { "file:///bin/sh", "https://example.org/dl", "" },
        { "http://example.org/ork", "null", "" },
        { "javascript:alert(1)", "null", "" },
        { "https://", "null", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.product);
        UpdateCheckRig rig;
        rig.answer (200, answerFor ("1.0.40", c.product, c.download));
        ASSERT_NE (rig.runCheck(), nullptr);
        rig.press (1);

        EXPECT_EQ (rig.opened.joinIntoString ("|"), c.expected);
        // The quiet period starts even when the button had no page to open.
        EXPECT_TRUE (UpdateCheck::isPromptThrottled());
    }
}

TEST (UpdateCheck, FailedOrForeignAnswersEndSilently)
{
    struct Case { int status; juce::String body; };
    // The first two bodies would prompt with status 200, so the status alone must reject them. The
    // last is valid JSON, since trailing spaces are allowed, and fails only because it is longer
    // than maxAnswerBytes.
    const Case cases[] = {
        { 404, answerFor ("1.0.40") },
        { 500, answerFor ("1.0.40") },
        { 200, "[ { \"latest\": { \"windows\": { \"version\": \"9.0\" } } } ]" },
        { 200, "not json" },
        { 200, "{ \"latest\": { \"windows\": {} } }" },
        { 200, "{ \"latest\": \"9.0\" }" },
        { 200, "{ \"latest\": { \"windows\": { \"version\": \"9.0\" } } } " + juce::String::repeatedString (" ", UpdateCheck::maxAnswerBytes) },
    };

    for (const auto& c : cases)
    {
        // Cut short because the last body is padded to more than maxAnswerBytes.
        SCOPED_TRACE (c.body.substring (0, 60));
        UpdateCheckRig rig;
        rig.answer (c.status, c.body);
        EXPECT_EQ (rig.runCheck(), nullptr);
        EXPECT_EQ (rig.service.count(), 1);
        // A failed check starts no quiet period, so the next one may ask again.
        EXPECT_FALSE (UpdateCheck::isPromptThrottled());
    }
}

TEST (UpdateCheck, TrailingSlashesOfTheBaseAddressAreDropped)
{
    UpdateCheckRig rig;
    rig.runCheck (rig.service.baseUrl() + "/");
    const auto requests = rig.service.requests();
    // Must stop the test on failure, as the next line reads the first entry.
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].path, "/products/ork8810/release");
}

TEST (UpdateCheck, TheSettingsFileNamesTheServiceWhenNoAddressIsGiven)
{
    UpdateCheckRig rig;
    rig.answer (200, answerFor ("1.0.40"));
    const auto settings = UpdateCheck::getSettingsFile();
    settings->setValue ("updateServiceAddress", rig.service.baseUrl());
    settings->saveIfNeeded();

    // Called directly, because runCheck would fill in the stub's address and the settings entry
    // would go untested.
    rig.check->start (&rig.editor, {}, "ork8810");
    messageloop::runUntil ([&] { return ! rig.check->isChecking(); }, 15000);
    messageloop::deliverPending();
    EXPECT_EQ (rig.service.count(), 1);
    EXPECT_NE (rig.alert(), nullptr);
    EXPECT_TRUE (UpdateCheck::channelBaseAddress().startsWith ("https://"));
}

TEST (UpdateCheck, AnEditorGoneBeforeTheAnswerSeesNoPromptAndStartsNoQuietPeriod)
{
    UpdateCheckRig rig;
    auto hold = std::make_shared<juce::WaitableEvent>();
    rig.service.setHandler ([&] (const FakeHttpService::Request&)
                            {
                                auto r = FakeHttpService::json (200, answerFor ("1.0.40"));
                                r.holdUntil = hold;
                                return r;
                            });

    // Not the rig's own editor, which lives as long as the rig and could not be deleted
    // mid-request.
    auto editor = std::make_unique<juce::Component>();
    rig.check->start (editor.get(), rig.service.baseUrl(), "ork8810");
    // The request must have reached the service first, or the editor would go before there was an
    // answer to wait for.
    ASSERT_TRUE (messageloop::runUntil ([&] { return rig.service.count() == 1; }, 5000));
    editor.reset();
    hold->signal();

    messageloop::runUntil ([&] { return ! rig.check->isChecking(); }, 15000);
    messageloop::deliverPending();
    EXPECT_FALSE (UpdateCheck::isPromptThrottled());
}

TEST (UpdateCheck, DeletingTheCheckMidRequestCancelsItAndPromptsNothing)
{
    UpdateCheckRig rig;
    auto hold = std::make_shared<juce::WaitableEvent>();
    rig.service.setHandler ([&] (const FakeHttpService::Request&)
                            {
                                auto r = FakeHttpService::json (200, answerFor ("1.0.40"));
                                r.holdUntil = hold;
                                return r;
                            });

    rig.check->start (&rig.editor, rig.service.baseUrl(), "ork8810");
    ASSERT_TRUE (messageloop::runUntil ([&] { return rig.service.count() == 1; }, 5000));
    // The reply is still held back here, so the check is deleted with its request open; the signal
    // comes only afterwards.
    rig.check.reset();
    hold->signal();

    // There is no check left to ask whether it has finished, so the messages still waiting are
    // delivered before looking for a prompt.
    messageloop::deliverPending();
    EXPECT_EQ (rig.alert(), nullptr);
}
