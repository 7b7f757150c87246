/*
 * Drives a tutorial controller against a fake host and checks which steps run, what the overlay
 * shows and what the host is asked to do. Scripts come from the embedded resources or from small
 * inline JSON, and a small fixture ties host, controller and a count of completions together.
 * Completion and the removal of an ended overlay go through the message loop, so tests deliver
 * pending messages before they look at those results. Without that, an expected count of zero
 * would prove nothing.
 */
#include <gtest/gtest.h>

#include "FakeTutorialHost.h"
#include "MessageLoop.h"
#include "TutorialTestSupport.h"
#include "bxjuce/tutorial/BxTutorialController.h"

using bxjuce::BxTutorialController;
using bxjuce::BxTutorialRect;
using bxjuce::BxTutorialScript;

namespace
{
// Reports a bad script with EXPECT and not ASSERT, because gtest's fatal assertions return without
// a value and so cannot stand in a function that returns one.
BxTutorialScript parse (const juce::String& text)
{
    juce::String error;
    auto script = BxTutorialScript::parse (text, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return script;
}

/** Steps "a", "b", "c" for the desktop; "b" waits for x then y, "c" jumps to "a" on "back". */
BxTutorialScript threeSteps()
{
    // The event "gone" points at a step that does not exist, so that a jump without a target can
    // be tested. Only "b" names a page, and there are cards for the desktop layout only.
    return parse (R"({ "id": "three", "steps": [
        { "id": "a", "text": { "en": "first" }, "desktop": { "card": { "x": 10, "y": 10, "w": 300, "h": 120 } } },
        { "id": "b", "advance": "events", "events": [ "x", "y" ], "text": { "en": "second" },
          "desktop": { "card": { "x": 10, "y": 10, "w": 300, "h": 120 }, "page": "vcf" } },
        { "id": "c", "onEvent": { "back": "a", "gone": "nowhere" }, "text": { "en": "third", "ja": "三" },
          "desktop": { "card": { "x": 10, "y": 10, "w": 300, "h": 120 } } } ] })");
}

// Binds one host to one controller. The completion callback captures this object, so a run has to
// stay where it was constructed.
struct TutorialRun
{
    explicit TutorialRun (const juce::String& layout = "desktop", bool standalone = false) : host (layout, standalone) {}

    bool start (BxTutorialScript script)
    {
        return controller.start (&host, std::move (script), [this] { ++finished; });
    }

    // Needs a running tutorial: the controller has no overlay before a start or after the end has
    // been carried out.
    juce::String counter() { return controller.getOverlay()->getCounterLabel().getText(); }

    // Declared before the controller, so it is destroyed after it: a controller that goes while
    // its tutorial runs still calls its host to restore the program.
    FakeTutorialHost host;
    BxTutorialController controller;
    int finished = 0;
};

// The ids left after the steps that do not apply were dropped, in the order they run.
std::vector<juce::String> runningIds (const BxTutorialController& c)
{
    std::vector<juce::String> ids;
    for (const auto& s : c.getRunningSteps())
        ids.push_back (s.id);
    return ids;
}
} // namespace

TEST (TutorialController, PluginKeepsOnlyTheStepsWithoutStandaloneCondition)
{
    TutorialRun run ("desktop", false);
    ASSERT_TRUE (run.start (tutorialtest::embeddedScript ("firstrun_json")));
    EXPECT_EQ (runningIds (run.controller), (std::vector<juce::String> { "step-15", "step-16", "step-17", "step-18" }));
    // Pins how often the controller asks about standalone during the start; a new question
    // anywhere on that path changes the count.
    EXPECT_EQ (run.host.standaloneQuestions, 13);
    EXPECT_EQ (run.host.applied, 1);
    EXPECT_EQ (run.host.appliedFactoryIndex, 0);

    auto* overlay = run.controller.getOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getParentComponent(), &run.host.screen);
    EXPECT_EQ (overlay->getBounds(), run.host.screen.getLocalBounds());
    EXPECT_EQ (overlay->getTitleLabel().getText(), "Getting Started with ORK8810");

    // Calls next() three times for four steps, so the loop ends with the last step still on
    // display and its button reading "Done".
    for (int i = 1; i <= 4; ++i)
    {
        EXPECT_EQ (run.counter(), juce::String (i) + "/4");
        EXPECT_EQ (overlay->getNextButton().getButtonText(), i == 4 ? "Done" : "Next");
        if (i < 4)
            run.controller.next();
    }

    EXPECT_EQ (overlay->getTextLabel().getText(), "This tutorial is now complete. Enjoy ORK8810!");
    const auto shownBefore = run.host.stepShownCalls;
    // triggerClick only posts the click, so nothing has ended until the messages are delivered.
    // One delivery covers both the click and the clean-up that follows it.
    overlay->getNextButton().triggerClick();
    messageloop::deliverPending();

    EXPECT_FALSE (run.controller.isRunning());
    EXPECT_EQ (run.finished, 1);
    EXPECT_EQ (run.host.restored, 1);
    // The end of a tutorial calls tutorialStepShown once more, so a host can update itself when no
    // step is left as well.
    EXPECT_EQ (run.host.stepShownCalls, shownBefore + 1);
    EXPECT_EQ (run.host.screen.getNumChildComponents(), 0);
    EXPECT_EQ (run.controller.getOverlay(), nullptr);
}

TEST (TutorialController, StandaloneLandscapeRunsEveryStep)
{
    TutorialRun run ("landscape", true);
    ASSERT_TRUE (run.start (tutorialtest::embeddedScript ("firstrun_ls_json")));
    ASSERT_EQ (run.controller.getRunningSteps().size(), 20u);

    // Stops on step 20 without pressing on, since one more next() would end the run and take away
    // the overlay that the counter is read from.
    for (int i = 1; i <= 20; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (run.counter(), juce::String (i) + "/20");
        EXPECT_TRUE (run.controller.getCurrentLayout() != nullptr);
        if (i < 20)
            run.controller.next();
    }
}

TEST (TutorialController, MissingLayoutEntriesGetTheDefaultCard)
{
    struct Case { const char* layout; BxTutorialRect card; };
    // The default card keeps 16 units free at each side and is 128 high, centred vertically. On
    // the 568 by 320 canvas that gives a width of 568 - 32 = 536 and a top of (320 - 128) / 2 =
    // 96.
    const Case cases[] = { { "landscape", { 16, 96, 536, 128 } } };

    for (const auto& c : cases)
    {
        TutorialRun run (c.layout, true);
        ASSERT_TRUE (run.start (tutorialtest::embeddedScript ("firstrun_pt_json")));
        ASSERT_EQ (run.controller.getRunningSteps().size(), 20u);

        for (const auto& step : run.controller.getRunningSteps())
        {
            const auto* layout = step.findLayout (c.layout);
            ASSERT_NE (layout, nullptr);
            EXPECT_EQ (layout->card, c.card);
            EXPECT_EQ (layout->highlight, BxTutorialRect {});
        }

        // The fake screen has the size of the canvas, so the overlay shows the design rectangle
        // unscaled.
        EXPECT_EQ (run.controller.getOverlay()->getCard().getBounds(), juce::Rectangle<int> (16, 96, 536, 128));
    }

    // Portrait keeps the script's own cards, and fills only empty ones.
    TutorialRun portrait ("portrait", true);
    auto script = tutorialtest::embeddedScript ("firstrun_pt_json");
    // Emptied before the start, because that is when the gaps are filled. On the 320 by 568 canvas
    // the default is 320 - 32 = 288 wide, with its top at (568 - 128) / 2 = 220.
    script.steps[2].layouts["portrait"].card = {};
    ASSERT_TRUE (portrait.start (std::move (script)));
    EXPECT_EQ (portrait.controller.getRunningSteps()[0].findLayout ("portrait")->card, (BxTutorialRect { 18, 113, 288, 132 }));
    EXPECT_EQ (portrait.controller.getRunningSteps()[2].findLayout ("portrait")->card, (BxTutorialRect { 16, 220, 288, 128 }));
}

// The order of the checks matters here: an unlisted layout or an empty script is refused before
// the running tutorial is touched, while a script whose steps are all filtered out is refused only
// after the old one has been taken down.
TEST (TutorialController, RefusedStarts)
{
    TutorialRun run;
    ASSERT_TRUE (run.start (threeSteps()));

    // A layout the script does not list leaves the running tutorial alone.
    FakeTutorialHost portrait ("portrait");
    auto desktopOnly = threeSteps();
    desktopOnly.layouts = { "desktop" };
    EXPECT_FALSE (run.controller.start (&portrait, std::move (desktopOnly), {}));
    EXPECT_TRUE (run.controller.isRunning());
    EXPECT_EQ (run.counter(), "1/3");

    EXPECT_FALSE (run.controller.start (&portrait, BxTutorialScript {}, {}));
    EXPECT_TRUE (run.controller.isRunning());

    // No applicable step: the old tutorial is gone, nothing new runs.
    FakeTutorialHost plugin ("desktop", false);
    auto allStandalone = threeSteps();
    for (auto& step : allStandalone.steps)
        step.when = "standalone";
    // The callback adds to the same counter as the first run's, so the zero at the end of the test
    // shows that neither the replaced tutorial nor the refused one reported completion.
    EXPECT_FALSE (run.controller.start (&plugin, std::move (allStandalone), [&] { ++run.finished; }));
    EXPECT_FALSE (run.controller.isRunning());
    // The replaced tutorial gives its own host the program back, and the new host is never given
    // one to apply.
    EXPECT_EQ (run.host.restored, 1);
    EXPECT_EQ (plugin.applied, 0);
    EXPECT_EQ (plugin.screen.getNumChildComponents(), 0);
    EXPECT_EQ (run.host.screen.getNumChildComponents(), 0);

    // The refused host is not asked anything afterwards, not even when its program is a
    // tutorial's that another controller loaded.
    plugin.programActive = true;
    run.controller.reset();
    EXPECT_EQ (plugin.restored, 0);
    EXPECT_EQ (plugin.stepShownCalls, 0);

    // An empty script never starts.
    EXPECT_FALSE (run.controller.start (&plugin, parse (R"({ "id": "none", "steps": [] })"), {}));
    // Completion arrives as a message, so a wrongly posted one has to get its chance to run before
    // the count is read.
    messageloop::deliverPending();
    EXPECT_EQ (run.finished, 0);
}

TEST (TutorialController, EventsAdvanceInOrderAndJumpsDecideAlone)
{
    TutorialRun run;
    ASSERT_TRUE (run.start (threeSteps()));
    EXPECT_TRUE (run.host.pagesShown.empty());

    // A "next" step advances by its button only.
    run.controller.handleEvent ("x");
    EXPECT_EQ (run.controller.getCurrentStepId(), "a");
    run.controller.next();
    EXPECT_EQ (run.controller.getCurrentStepId(), "b");
    EXPECT_EQ (run.host.pagesShown, std::vector<juce::String> { "vcf" });
    // A step that waits for events offers no button, so the player cannot skip the action it asks
    // for.
    EXPECT_FALSE (run.controller.getOverlay()->getNextButton().isVisible());

    // y before x is ignored and leaves x expected.
    run.controller.handleEvent ("y");
    EXPECT_TRUE (run.controller.isEventExpected ("x"));
    run.controller.handleEvent ("x");
    EXPECT_EQ (run.controller.getCurrentStepId(), "b");
    EXPECT_TRUE (run.controller.isEventExpected ("y"));
    EXPECT_FALSE (run.controller.isEventExpected ("x"));
    // An empty name matches nothing and uses up nothing: "y" is still the expected event on the
    // next line.
    run.controller.handleEvent ("");
    run.controller.handleEvent ("y");
    EXPECT_EQ (run.controller.getCurrentStepId(), "c");

    // Unknown targets do nothing; a known one jumps.
    run.controller.handleEvent ("gone");
    EXPECT_EQ (run.controller.getCurrentStepId(), "c");
    run.controller.goToStep ("nowhere");
    EXPECT_EQ (run.controller.getCurrentStepId(), "c");
    run.controller.handleEvent ("back");
    EXPECT_EQ (run.controller.getCurrentStepId(), "a");
    // The counter shows the position in the list and not how many steps were shown, so a jump back
    // lowers it.
    EXPECT_EQ (run.counter(), "1/3");
}

TEST (TutorialController, ListStepJumpsPastItsCloseStep)
{
    TutorialRun run ("desktop", true);
    ASSERT_TRUE (run.start (tutorialtest::embeddedScript ("firstrun_json")));
    // Jumps straight to the step under test; goToStep does not need the steps before it to have
    // been completed.
    run.controller.goToStep ("step-13");
    ASSERT_TRUE (run.controller.isEventExpected ("programList.closed"));
    run.controller.handleEvent ("programList.closed");
    EXPECT_EQ (run.controller.getCurrentStepId(), "step-15");
    EXPECT_EQ (run.controller.getCurrentStepPlace(), "main");

    // In the plug-in the same jump's target exists, but one into a dropped step does nothing.
    TutorialRun plugin ("desktop", false);
    ASSERT_TRUE (plugin.start (tutorialtest::embeddedScript ("firstrun_ls_json")));
    // Steps run in the order of the script and not of the numbers in their ids: here step-19 comes
    // first and step-15 follows it.
    ASSERT_EQ (plugin.controller.getCurrentStepId(), "step-19");
    plugin.controller.next();
    ASSERT_EQ (plugin.controller.getCurrentStepId(), "step-15");
    plugin.controller.handleEvent ("settings.opened");
    EXPECT_EQ (plugin.controller.getCurrentStepId(), "step-15");
    // A jump may also lead backwards, here from the second running step to the first.
    plugin.controller.handleEvent ("fx.opened");
    EXPECT_EQ (plugin.controller.getCurrentStepId(), "step-19");
}

TEST (TutorialController, TextsFollowTheHostsLanguage)
{
    tutorialtest::ScopedTranslations japanese ("ja");
    TutorialRun run ("portrait", true);
    run.host.language = "ja";
    ASSERT_TRUE (run.start (tutorialtest::embeddedScript ("firstrun_pt_json")));

    auto* overlay = run.controller.getOverlay();
    EXPECT_EQ (overlay->getTitleLabel().getText(), juce::String::fromUTF8 ("ORK8810をはじめよう"));
    EXPECT_EQ (overlay->getTextLabel().getText(), juce::String::fromUTF8 ("このボタンを押すと設定画面が開きます。"));
    run.controller.goToStep ("step-4");
    EXPECT_EQ (overlay->getNextButton().getButtonText(), juce::String::fromUTF8 ("次へ"));
    run.controller.goToStep ("step-18");
    EXPECT_EQ (overlay->getNextButton().getButtonText(), juce::String::fromUTF8 ("完了"));

    // Every other language reads English, in the touch layouts too.
    run.host.language = "en";
    run.controller.goToStep ("step-2");
    EXPECT_EQ (overlay->getTextLabel().getText(), "Press this button to open the settings screen.");
    EXPECT_EQ (overlay->getTitleLabel().getText(), "Getting Started");
}

TEST (TutorialController, LiveTargetsOverrideTheScript)
{
    TutorialRun run;
    // Twice the 1024 by 768 canvas, and set before the start, so that script rectangles and host
    // rectangles can be told apart by their scale.
    run.host.screen.setSize (2048, 1536);
    run.host.highlightTargets["a"] = { 500, 500, 100, 40 };
    run.host.cardTargets["a"] = { 56, 300, 420, 96 };
    ASSERT_TRUE (run.start (threeSteps()));
    auto* overlay = run.controller.getOverlay();
    // The host's rectangles are taken as screen coordinates and are not scaled; doubled, this card
    // would begin at x = 112.
    EXPECT_EQ (overlay->getCard().getBounds(), juce::Rectangle<int> (56, 300, 420, 96));

    // The card stays where the host put it when the host no longer knows it.
    run.host.cardTargets.clear();
    run.controller.refreshTargetBounds();
    EXPECT_EQ (overlay->getCard().getBounds(), juce::Rectangle<int> (56, 300, 420, 96));
    run.host.cardTargets["a"] = { 60, 310, 420, 96 };
    run.controller.refreshTargetBounds();
    EXPECT_EQ (overlay->getCard().getBounds(), juce::Rectangle<int> (60, 310, 420, 96));

    // The next step starts from its script rectangles (design scale 2).
    run.controller.next();
    // The script's card of 10, 10, 300, 120 times 2. The position the host gave for "a" does not
    // carry over to "b".
    EXPECT_EQ (overlay->getCard().getBounds(), juce::Rectangle<int> (20, 20, 600, 240));

    // Back at the size of the canvas the scale is 1, and the card is laid out again from the
    // script at once, without a step change.
    run.controller.setOverlayBounds ({ 0, 0, 1024, 768 });
    EXPECT_EQ (overlay->getCard().getBounds(), juce::Rectangle<int> (10, 10, 300, 120));
}

TEST (TutorialController, AStepWhoseLiveControlIsMissingOutlinesNothing)
{
    // Every step outlines a rectangle of its script; "a" and "c" are about live controls.
    const auto script = parse (R"({ "id": "outlined", "steps": [
        { "id": "a", "desktop": { "highlight": { "x": 100, "y": 100, "w": 80, "h": 40 }, "card": { "x": 400, "y": 10, "w": 300, "h": 120 } } },
        { "id": "b", "desktop": { "highlight": { "x": 100, "y": 100, "w": 80, "h": 40 }, "card": { "x": 400, "y": 10, "w": 300, "h": 120 } } },
        { "id": "c", "desktop": { "highlight": { "x": 100, "y": 100, "w": 80, "h": 40 }, "card": { "x": 400, "y": 10, "w": 300, "h": 120 } } } ] })");

    TutorialRun run;
    // Marks the two steps as being about live controls although no bounds are known yet, which is
    // the state the first row of the table needs.
    run.host.liveTargets = { "a", "c" };
    ASSERT_TRUE (run.start (script));
    auto* overlay = run.controller.getOverlay();

    struct Case
    {
        const char* step;
        bool controlOnScreen;
        bool outlined;
        juce::Rectangle<int> outline;   // where, when outlined
    };

    const juce::Rectangle<int> live { 600, 300, 50, 30 }, scripted { 100, 100, 80, 40 };
    // The rows form one sequence on a single run, so their order matters: the third shows that an
    // outline drawn by the second is taken away again.
    const Case cases[] = {
        { "a", false, false, {} },
        { "a", true, true, live },
        { "a", false, false, {} },     // the control went again (the timer asks anew)
        { "b", false, true, scripted }, // no live control: the script's rectangle
        { "c", false, false, {} },
        { "c", true, true, live },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.step) + (c.controlOnScreen ? " on screen" : " missing"));

        if (c.controlOnScreen)
            run.host.highlightTargets[c.step] = live;
        else
            run.host.highlightTargets.erase (c.step);

        // Stays on the step when it is already current, so the repeated rows test the refresh,
        // while the first rows of "b" and "c" test the arrival at a step.
        if (run.controller.getCurrentStepId() != c.step)
            run.controller.goToStep (c.step);
        else
            run.controller.refreshTargetBounds();

        ASSERT_EQ (run.controller.getCurrentStepId(), c.step);
        EXPECT_EQ (overlay->isOutlineShown(), c.outlined);
        EXPECT_TRUE (overlay->getCard().isVisible());
        // Only the outline depends on the control. The card keeps its script position in each row,
        // so the step can still be read.
        EXPECT_EQ (overlay->getCard().getBounds(), juce::Rectangle<int> (400, 10, 300, 120));

        const auto image = tutorialtest::snapshot (run.host.screen);
        // Looks for an outline along the top edge of a rectangle, where one reddish,
        // non-transparent pixel is enough. The card covers 400 to 700 across and 10 to 130 down,
        // so it hides neither of the two edges.
        const auto red = [&] (juce::Rectangle<int> r)
        {
            for (int x = r.getX(); x < r.getRight(); ++x)
                if (image.getPixelAt (x, r.getY()).getRed() > 60 && image.getPixelAt (x, r.getY()).getAlpha() > 0)
                    return true;
            return false;
        };

        // Both places are checked in each row, so an outline left behind at the old place fails
        // the test as well as a missing one.
        EXPECT_EQ (red (scripted), c.outlined && c.outline == scripted);
        EXPECT_EQ (red (live), c.outlined && c.outline == live);
    }
}

TEST (TutorialController, EndingAndResetting)
{
    {
        SCOPED_TRACE ("end twice ends once; nothing moves afterwards");
        TutorialRun run;
        ASSERT_TRUE (run.start (threeSteps()));
        run.controller.end();
        run.controller.end();
        run.controller.next();
        run.controller.goToStep ("b");
        run.controller.handleEvent ("back");
        // The running state goes at once, which is why the calls above do nothing, but the
        // callback waits for the message loop. The second end() must not post another one.
        EXPECT_EQ (run.controller.getCurrentStep(), nullptr);
        EXPECT_TRUE (run.controller.getCurrentStepId().isEmpty());
        EXPECT_EQ (run.finished, 0);
        messageloop::deliverPending();
        EXPECT_EQ (run.finished, 1);
        EXPECT_EQ (run.host.restored, 1);
    }
    {
        SCOPED_TRACE ("reset while the end is pending");
        TutorialRun run;
        ASSERT_TRUE (run.start (threeSteps()));
        // A SafePointer turns null when its component is deleted, so the test can see when the
        // overlay really goes.
        juce::Component::SafePointer<juce::Component> overlay (run.controller.getOverlay());
        run.controller.end();
        run.controller.reset();
        // The overlay outlives the call and is deleted from the message loop. The button that ends
        // a tutorial sits on the overlay, and deleting it inside its own click would pull it away
        // from under the running handler.
        EXPECT_NE (overlay.getComponent(), nullptr);
        messageloop::deliverPending();
        EXPECT_EQ (overlay.getComponent(), nullptr);
        // A reset withdraws the completion that end() had already scheduled, yet the overlay is
        // still cleaned up.
        EXPECT_EQ (run.finished, 0);
    }
    {
        SCOPED_TRACE ("the last expected event ends");
        TutorialRun run;
        auto script = threeSteps();
        // Drops "c" and so makes "b" the last step; its second event then has nowhere to advance
        // to and ends the tutorial.
        script.steps.resize (2);
        ASSERT_TRUE (run.start (std::move (script)));
        run.controller.next();
        run.controller.handleEvent ("x");
        run.controller.handleEvent ("y");
        EXPECT_FALSE (run.controller.isRunning());
        messageloop::deliverPending();
        EXPECT_EQ (run.finished, 1);
    }
    {
        SCOPED_TRACE ("destroying a running controller restores the program once");
        FakeTutorialHost host;
        int finished = 0;
        {
            BxTutorialController controller;
            ASSERT_TRUE (controller.start (&host, threeSteps(), [&] { ++finished; }));
            // Cleared after the start so that the count below covers the destructor alone. The
            // inner scope ends the controller while the host and the counter still exist.
            host.stepShownCalls = 0;
        }
        EXPECT_EQ (host.restored, 1);
        EXPECT_EQ (host.stepShownCalls, 1);
        // Checked before any message is delivered: unlike end(), the destructor removes the
        // overlay from the screen right away.
        EXPECT_EQ (host.screen.getNumChildComponents(), 0);
        messageloop::deliverPending();
        EXPECT_EQ (finished, 0);
    }
}
