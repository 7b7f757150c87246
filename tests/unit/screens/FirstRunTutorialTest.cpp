/*
 * Checks that the tutorial plays once on the landscape screen, holds the player's edit buffer
 * aside while it runs, and hands program, bytes and bank back at the end. The first test starts
 * the program twice under one TemporaryRoot, so the marks written by the first start are there for
 * the second. The second test destroys screens early and expects neither a snapshot nor a mark.
 * Time passes through messageloop::runUntil, which stops on its condition or at its limit.
 */
#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "TemporaryRoot.h"
#include "screens/OrnMainMobileLSComponent.h"

namespace
{
/** Builds processors as the standalone program does: the tutorial's steps depend on the host. */
struct AsStandalone
{
    static std::unique_ptr<ORNAudioProcessor> makeProcessor()
    {
        // The AudioProcessor constructor reads this setting into wrapperType, so it must be set
        // before the processor is made. It is put back afterwards, or later processors would count
        // as standalone too.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        auto p = std::make_unique<ORNAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return p;
    }
};

// Returns whatever the screen holds when the wait ends, which is null if no tutorial came up in
// time, so the caller has to check it.
bxjuce::BxTutorialController* waitForTutorial (OrnMobileEditorBase& screen)
{
    messageloop::runUntil ([&] { return screen.getTutorial() != nullptr && screen.getTutorial()->isRunning(); }, 2000);
    return screen.getTutorial();
}
} // namespace

TEST (FirstRunTutorial, RunsOnceOnTheLandscapeScreenAndGivesTheProgramBack)
{
    TemporaryRoot root;

    {
        // The inner scope ends the first run: the screen goes before its processor, and both are
        // gone before the second start.
        auto made = AsStandalone::makeProcessor();
        auto& processor = *made;
        ASSERT_EQ (processor.wrapperType, juce::AudioProcessor::wrapperType_Standalone);
        auto& engine = processor.getEngine();
        processor.setCurrentProgram (3);
        // A copy, taken before the screen opens, because the tutorial changes the edit buffer
        // itself.
        const auto userRecord = engine.getEditBuffer();
        const juce::MemoryBlock bankBefore (engine.getBankData(), (size_t) OrnEngine::numPrograms * ProgramRecord::size);

        OrnMainMobileLSComponent screen (processor);
        auto* tutorial = waitForTutorial (screen);
        ASSERT_NE (tutorial, nullptr);
        EXPECT_EQ (tutorial->getRunningSteps().size(), 20u);
        ASSERT_NE (tutorial->getOverlay(), nullptr);
        EXPECT_EQ (tutorial->getOverlay()->getParentComponent(), &screen);

        // The tutorial plays its own program; meanwhile the bank takes no store.
        ASSERT_TRUE (processor.hasEditBufferSnapshot());
        engine.storeProgram (5);
        EXPECT_EQ (juce::MemoryBlock (engine.getBankData(), bankBefore.getSize()), bankBefore);

        tutorial->end();
        // The controller is let go through the message loop, so the restored state is checked only
        // after this wait.
        messageloop::runUntil ([&] { return screen.getTutorial() == nullptr; }, 2000);
        EXPECT_EQ (screen.getTutorial(), nullptr);

        EXPECT_FALSE (processor.hasEditBufferSnapshot());
        EXPECT_EQ (processor.getCurrentProgram(), 3);
        EXPECT_EQ (std::memcmp (engine.getEditBuffer().bytes, userRecord.bytes, ProgramRecord::size), 0);

        const auto settings = ORNAudioProcessor::getSystemSettingsFile().loadFileAsString();
        EXPECT_TRUE (settings.contains ("first-run_ls")) << settings;
        EXPECT_TRUE (settings.contains ("ftue_ls")) << settings;
    }

    // The next start shows none.
    auto processor = AsStandalone::makeProcessor();
    OrnMainMobileLSComponent screen (*processor);
    // The condition is never true, so the whole time passes and a tutorial would have its chance
    // to start.
    messageloop::runUntil ([] { return false; }, 700);
    EXPECT_TRUE (screen.getTutorial() == nullptr || ! screen.getTutorial()->isRunning());
}

TEST (FirstRunTutorial, AScreenGoneBeforeItsTutorialStartsLeavesNothingBehind)
{
    TemporaryRoot root;
    ORNAudioProcessor processor;

    for (int i = 0; i < 5; ++i)
    {
        auto screen = std::make_unique<OrnMainMobileLSComponent> (processor);
        messageloop::runUntil ([] { return false; }, 50);
        screen.reset();
    }

    // Runs on after the last screen has gone, so that a start still pending from one of the five
    // would show up here.
    messageloop::runUntil ([] { return false; }, 600);
    EXPECT_FALSE (processor.hasEditBufferSnapshot());
    EXPECT_FALSE (processor.hasSeenTutorial ("first-run_ls"));
}
