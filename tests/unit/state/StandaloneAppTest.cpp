/*
 * Checks that a request to save the standalone program's state changes no file when the process is
 * not that program.
 */
#include "StateTestSupport.h"

#include "OrnStandAloneApp.h"

using namespace statetest;

namespace
{
juce::Array<juce::File> everythingBelow (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFilesAndDirectories, true);
    files.sort();
    return files;
}
} // namespace

TEST_F (StateTest, OutsideTheStandaloneProgramSavingItsStateTouchesNothing)
{
    ORNAudioProcessor p;
    makeUsed (p);

    const auto bank = p.getUserBank().getUserBankFile();
    // JUCE counts months from 0, so this is 2 March 2022. The file list compares paths only; a
    // rewritten bank shows in its time.
    const juce::Time longAgo (2022, 2, 2, 2, 2);
    ASSERT_TRUE (bank.setLastModificationTime (longAgo));
    const auto before = everythingBelow (root.get());

    juce::OrnStandAloneApp::saveStateIfStandalone();

    EXPECT_EQ (everythingBelow (root.get()), before);
    EXPECT_EQ (bank.getLastModificationTime(), longAgo);
}
