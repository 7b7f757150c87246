#include "FlowTestRig.h"
#include "OrnProgramFileFlows.h"
#include "OrnTapeFlows.h"
#include "PipeGuard.h"

// A named pipe picked for IMPORT (a program, a bank) or TAPE import: the flow never opens it
// (the open would wait for a writer on the message thread), says that the file cannot be read,
// and changes nothing.
TEST (PickedFiles, APipeIsRefusedAtOnceByEveryImport)
{
    FlowRig rig;
    OrnProgramFileFlows files { rig.context };
    OrnTapeFlows tape { rig.context };

    struct Case
    {
        const char* name;
        std::function<void()> open;
        const char* title;
        const char* message;
    };

    const Case cases[] = {
        { "Pipe.ork8kprog", [&] { files.importProgram(); }, OrnProgramFileFlows::loadProgramFailedTitle, OrnProgramFileFlows::loadProgramFailedMessage },
        { "Pipe.ork8kbank", [&] { files.importBank(); }, OrnProgramFileFlows::loadBankFailedTitle, OrnProgramFileFlows::loadBankFailedMessage },
        { "Pipe.wav", [&] { tape.importTape(); }, OrnTapeFlows::importFailedTitle, OrnTapeFlows::unreadableMessage },
    };

    const auto before = rig.bank();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto pipe = rig.scratch.getChildFile ("out").getChildFile (c.name);
        ASSERT_TRUE (pipeguard::makePipe (pipe));
        rig.alerts.errors.clear();
        c.open();

        EXPECT_FALSE (pipeguard::blocksOn (pipe, [&] { rig.chooser.choose (pipe); }));
        ASSERT_EQ (rig.alerts.errors.size(), 1u);
        EXPECT_EQ (rig.alerts.errors[0].first, c.title);
        EXPECT_EQ (rig.alerts.errors[0].second, c.message);
        EXPECT_TRUE (rig.alerts.questions.empty());
        EXPECT_EQ (rig.bank(), before);
    }
}

// A tape recording is read whole, so a file larger than a recording of 64 programs can be is
// refused before it is read, with the reason.
TEST (PickedFiles, ATapeFileLargerThanARecordingCanBeIsRefusedUnread)
{
    FlowRig rig;
    OrnTapeFlows tape { rig.context };
    const auto huge = rig.scratch.getChildFile ("out").getChildFile ("Huge.wav");
    {
        // Sparse: it takes no room on the disk.
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (out.setPosition (OrnTapeFlows::maxRecordingBytes));
        ASSERT_TRUE (out.writeByte (1));
    }
    ASSERT_GT (huge.getSize(), OrnTapeFlows::maxRecordingBytes);

    tape.importTape();
    rig.chooser.choose (huge);

    ASSERT_EQ (rig.alerts.errors.size(), 1u);
    EXPECT_EQ (rig.alerts.errors[0].first, OrnTapeFlows::importFailedTitle);
    EXPECT_EQ (rig.alerts.errors[0].second, OrnTapeFlows::tooLargeMessage);
    EXPECT_TRUE (rig.alerts.questions.empty());
}
