/*
 * Runs the first-run tour of three editor screens on a live message loop and checks when it
 * starts, when it must not, and what it leaves behind. The tests take a snapshot of the edit
 * buffer as the sign that a tour has borrowed the player's program; once the tour ends, the
 * snapshot must be gone and the old bytes back. Each tour expected to start needs settings that do
 * not list it as seen, so a TemporaryRoot is made before the processor and screen. That a tour
 * does not start can only be shown by waiting past its delay.
 */
#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "OnScreen.h"
#include "TemporaryRoot.h"
#include "editview/OrnMainLargeComponent.h"
#include "screens/OrnMainMobileLSComponent.h"
#include "screens/OrnMainMobilePTComponent.h"

#include <cstring>

namespace
{
/** Builds processors as the standalone program does: the tutorial's steps depend on the host. */
struct AsStandalone
{
    // JUCE's AudioProcessor constructor takes its wrapperType from this setting, so it must be set
    // before the processor is built. It is put back to undefined afterwards, or processors built
    // later by other tests would pass for standalone ones too.
    static std::unique_ptr<ORNAudioProcessor> makeProcessor()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        auto p = std::make_unique<ORNAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return p;
    }
};

// Gives nullptr both when the screen has no controller and when it has one that is not running, so
// one check covers both.
bxjuce::BxTutorialController* running (OrnMobileEditorBase& screen)
{
    auto* t = screen.getTutorial();
    return t != nullptr && t->isRunning() ? t : nullptr;
}

// After a timeout this returns nullptr instead of failing, so callers must check the result
// themselves.
bxjuce::BxTutorialController* waitForTutorial (OrnMobileEditorBase& screen)
{
    messageloop::runUntil ([&] { return running (screen) != nullptr; }, 2000);
    return running (screen);
}

/** Lets the message loop run for longer than the tour's delay after a layout. */
void wellPastTheDelay()
{
    // The condition is never true, so the loop runs the full time: three delays, leaving a margin
    // for a late timer.
    messageloop::runUntil ([] { return false; }, 3 * OrnFirstRunSchedule::delayMs);
}

/** The three screens that start a first-run tour, by the keys the player's settings keep. */
struct ScreenKind
{
    const char* name;
    const char* key;
    const char* scriptId;
    // The screen refers to the processor passed in, so the processor must be declared first and
    // outlive it.
    std::function<std::unique_ptr<OrnMobileEditorBase> (ORNAudioProcessor&)> make;
};

const std::vector<ScreenKind>& screenKinds()
{
    static const std::vector<ScreenKind> kinds {
        { "desktop edit view", "first-run", "ftue", [] (ORNAudioProcessor& p) { return std::make_unique<OrnMainLargeComponent> (p); } },
        { "landscape", "first-run_ls", "ftue_ls", [] (ORNAudioProcessor& p) { return std::make_unique<OrnMainMobileLSComponent> (p); } },
        { "portrait", "first-run_pt", "ftue_pt", [] (ORNAudioProcessor& p) { return std::make_unique<OrnMainMobilePTComponent> (p); } },
    };
    return kinds;
}

// Reads the file itself, so a test sees what was really saved. A missing file, broken XML or a
// missing element all give an empty list. Splitting at commas lets callers match whole keys: a
// list holding just "first-run_ls" does not contain "first-run", though a plain text search would
// find it.
juce::StringArray seenInSettingsFile()
{
    const auto settings = juce::parseXML (ORNAudioProcessor::getSystemSettingsFile());
    const auto* seen = settings != nullptr ? settings->getChildByName ("SeenTutorials") : nullptr;
    return seen != nullptr ? juce::StringArray::fromTokens (seen->getAllSubText(), ",", {}) : juce::StringArray();
}
} // namespace

TEST (FirstRunTutorial, RunsOnceOnTheLandscapeScreenAndGivesTheProgramBack)
{
    TemporaryRoot root;

    {
        // This block destroys the first screen and processor before the second pair is made, as
        // quitting the program would, while the outer root keeps the saved settings for both.
        auto made = AsStandalone::makeProcessor();
        auto& processor = *made;
        ASSERT_EQ (processor.wrapperType, juce::AudioProcessor::wrapperType_Standalone);
        auto& engine = processor.getEngine();
        processor.setCurrentProgram (3);
        // A copy, taken before the screen exists: it is the state the tour has to hand back.
        const auto userRecord = engine.getEditBuffer();
        const juce::MemoryBlock bankBefore (engine.getBankData(), (size_t) OrnEngine::numPrograms * ProgramRecord::size);

        OrnMainMobileLSComponent screen (processor);
        ASSERT_TRUE (onscreen::show (screen));
        auto* tutorial = waitForTutorial (screen);
        ASSERT_NE (tutorial, nullptr);
        EXPECT_EQ (tutorial->getRunningSteps().size(), 20u);
        ASSERT_NE (tutorial->getOverlay(), nullptr);
        EXPECT_EQ (tutorial->getOverlay()->getParentComponent(), &screen);

        // The tutorial plays its own program; meanwhile the bank takes no store.
        ASSERT_TRUE (processor.hasEditBufferSnapshot());
        engine.storeProgram (5);
        // The whole bank is compared, not just program 5, so a store landing in any slot would
        // show.
        EXPECT_EQ (juce::MemoryBlock (engine.getBankData(), bankBefore.getSize()), bankBefore);

        tutorial->end();
        // The screen drops its controller later, from the message loop, so the tutorial pointer
        // must not be used after this wait.
        messageloop::runUntil ([&] { return screen.getTutorial() == nullptr; }, 2000);
        EXPECT_EQ (screen.getTutorial(), nullptr);

        EXPECT_FALSE (processor.hasEditBufferSnapshot());
        EXPECT_EQ (processor.getCurrentProgram(), 3);
        EXPECT_EQ (std::memcmp (engine.getEditBuffer().bytes, userRecord.bytes, ProgramRecord::size), 0);

        // Read while the processor is still alive, so the record must not depend on its
        // destructor.
        const auto settings = ORNAudioProcessor::getSystemSettingsFile().loadFileAsString();
        EXPECT_TRUE (settings.contains ("first-run_ls")) << settings;
        EXPECT_TRUE (settings.contains ("ftue_ls")) << settings;
    }

    // The next start shows none.
    auto processor = AsStandalone::makeProcessor();
    OrnMainMobileLSComponent screen (*processor);
    ASSERT_TRUE (onscreen::show (screen));
    wellPastTheDelay();
    EXPECT_EQ (running (screen), nullptr);
}

TEST (FirstRunTutorial, AScreenGoneBeforeItsTutorialStartsLeavesNothingBehind)
{
    TemporaryRoot root;
    ORNAudioProcessor processor;

    for (int i = 0; i < 5; ++i)
    {
        auto screen = std::make_unique<OrnMainMobileLSComponent> (processor);
        ASSERT_TRUE (onscreen::show (*screen));
        // Long enough for some messages to run, but meant to stay below the tour's delay, so each
        // screen is deleted with its start still pending.
        messageloop::runUntil ([] { return false; }, 50);
        screen.reset();
    }

    // Any start left pending by the five deleted screens would come due here.
    wellPastTheDelay();
    EXPECT_FALSE (processor.hasEditBufferSnapshot());
    EXPECT_FALSE (processor.hasSeenTutorial ("first-run_ls"));
}

TEST (FirstRunTutorial, WaitsUntilTheScreenShows)
{
    for (const auto& kind : screenKinds())
    {
        SCOPED_TRACE (kind.name);
        // Made anew for each kind, so that no seen tour carries over to the next.
        TemporaryRoot root;
        ORNAudioProcessor processor;
        processor.setCurrentProgram (6);
        const auto userRecord = processor.getEngine().getEditBuffer();

        // Made and laid out as a host makes an editor it does not show yet: no tour, and the
        // player's program is the one the host saves and edits.
        auto screen = kind.make (processor);
        wellPastTheDelay();
        EXPECT_EQ (running (*screen), nullptr);
        EXPECT_FALSE (processor.hasEditBufferSnapshot());
        EXPECT_EQ (std::memcmp (processor.getEngine().getEditBuffer().bytes, userRecord.bytes, ProgramRecord::size), 0);

        // Shown at last, the screen starts its tour.
        ASSERT_TRUE (onscreen::show (*screen));
        EXPECT_NE (waitForTutorial (*screen), nullptr);
        EXPECT_TRUE (processor.hasEditBufferSnapshot());

        // Shown and hidden again within the delay, a fresh screen waits for the next showing.
        auto second = kind.make (processor);
        // A component without a parent counts as showing only once it has a desktop window, so
        // setVisible alone would not test a showing.
        second->addToDesktop (0);
        second->setVisible (true);
        second->setVisible (false);
        wellPastTheDelay();
        EXPECT_EQ (running (*second), nullptr);
    }
}

TEST (FirstRunTutorial, AScreenThatGoesWhileItsTourRunsEndsItAsTheCloseButtonWould)
{
    using Away = std::function<void (std::unique_ptr<OrnMobileEditorBase>&)>;
    struct Case
    {
        const char* how;
        // Takes the owning pointer by reference so that the "deleted" case can empty it; the other
        // two leave the screen alive to be shown again.
        Away away;
    };

    const Case cases[] = {
        { "hidden", [] (auto& screen) { screen->setVisible (false); } },
        { "taken off the screen", [] (auto& screen) { screen->removeFromDesktop(); } },
        { "deleted", [] (auto& screen) { screen.reset(); } },
    };

    for (const auto& kind : screenKinds())
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (kind.name) + ", " + c.how);
            TemporaryRoot root;
            ORNAudioProcessor processor;
            processor.setCurrentProgram (9);
            const auto userRecord = processor.getEngine().getEditBuffer();

            auto screen = kind.make (processor);
            ASSERT_TRUE (onscreen::show (*screen));
            ASSERT_NE (waitForTutorial (*screen), nullptr);
            ASSERT_TRUE (processor.hasEditBufferSnapshot());

            c.away (screen);
            messageloop::runUntil ([&] { return ! processor.hasEditBufferSnapshot(); }, 2000);

            // The player's program is back, and the tour counts as seen at once.
            EXPECT_FALSE (processor.hasEditBufferSnapshot());
            EXPECT_EQ (processor.getCurrentProgram(), 9);
            EXPECT_EQ (std::memcmp (processor.getEngine().getEditBuffer().bytes, userRecord.bytes, ProgramRecord::size), 0);
            // Read straight after the snapshot is gone, with no further wait, for all nine pairs
            // of screen and way of leaving.
            const auto seen = seenInSettingsFile();
            EXPECT_TRUE (seen.contains (kind.key)) << seen.joinIntoString (",");
            EXPECT_TRUE (seen.contains (kind.scriptId)) << seen.joinIntoString (",");

            // Shown again, or a screen made anew, it starts no second tour.
            if (screen != nullptr)
            {
                ASSERT_TRUE (onscreen::show (*screen));
            }

            auto next = kind.make (processor);
            ASSERT_TRUE (onscreen::show (*next));
            wellPastTheDelay();

            // After the "deleted" case there is no screen left to ask.
            if (screen != nullptr)
            {
                EXPECT_EQ (running (*screen), nullptr);
            }

            EXPECT_EQ (running (*next), nullptr);
            EXPECT_FALSE (processor.hasEditBufferSnapshot());
        }
    }
}
