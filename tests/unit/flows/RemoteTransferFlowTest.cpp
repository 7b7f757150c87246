/*
 * Drives OrnRemoteTransferFlow from start to end or cancel and checks what reaches its two
 * handlers. The first two tests run it over a real link to a fake remote, on a loop that moves
 * only when the test pumps or advances it. The next two swap in a ScriptedRemote, where the test
 * itself makes each report and then drains the queue, so late and crossed reports can be put in an
 * exact order. Presented records the steps and results in both settings. The last test needs no
 * flow and checks only how a closing text becomes a Result.
 */
#include <gtest/gtest.h>

#include "OrnRemoteTransferFlow.h"
#include "ProgramReceiver.h"
#include "ProgramSender.h"
#include "remote/RemoteTestRig.h"

namespace
{
using Direction = OrnRemoteTransferFlow::Direction;
using Result = OrnRemoteTransferFlow::Result;

/** What the flow hands its presenter. */
struct Presented
{
    OrnRemoteTransferFlow::ProgressHandler progress()
    {
        // The handler captures this object by address, so a Presented must stay in place for as
        // long as a flow may still call it.
        return [this] (double p, const juce::String& text) { steps.push_back ({ p, text }); };
    }

    OrnRemoteTransferFlow::FinishHandler finish()
    {
        return [this] (const Result& r) { results.push_back (r); };
    }

    std::vector<std::pair<double, juce::String>> steps;
    std::vector<Result> results;
};

/** A remote whose reports the test makes, with a queue that runs only when the test says. */
struct ScriptedRemote
{
    OrnRemoteTransferFlow::Remote remote()
    {
        OrnRemoteTransferFlow::Remote r;
        // Callbacks are kept in order of start, so callbacks[n] belongs to started[n] and can
        // still be called after that transfer was replaced or has ended.
        r.start = [this] (Direction d, int mode, TransferProgressCallback c) { started.push_back ({ d, mode }); callbacks.push_back (std::move (c)); };
        r.cancel = [this] (Direction d) { cancelled.push_back (d); };
        r.post = [this] (std::function<void()> w) { queue.push_back (std::move (w)); };
        return r;
    }

    void runQueue()
    {
        while (! queue.empty())
        {
            // The work is taken out of the queue before it runs, because it may post more work and
            // change the deque. Whatever it posts is run in the same drain.
            auto w = std::move (queue.front());
            queue.pop_front();
            w();
        }
    }

    std::vector<std::pair<Direction, int>> started;
    std::vector<TransferProgressCallback> callbacks;
    std::vector<Direction> cancelled;
    std::deque<std::function<void()>> queue;
};

FakeRemote::StoredProgram someProgram (const OrnEngine& engine)
{
    FakeRemote::StoredProgram p { "FLUTE", {} };
    for (int i = 0; i < OrnEngine::numParameters; ++i)
        p.values.push_back (engine.getParameterMin (i));
    return p;
}
} // namespace

TEST (RemoteTransferFlow, EndsWithTheTransfersResultThroughTheRealLink)
{
    // remoteSetup: 0 answers everything, 1 refuses, 2 answers no request.
    struct Case { const char* what; Direction direction; int remoteSetup; int advanceMs; Result result; const char* firstStep; };
    // A null firstStep means that the steps are not checked. Only the unanswered receive needs
    // time to pass: nothing ends it but its timeout, so the loop is moved on by 3000 ms.
    const std::vector<Case> cases {
        { "send accepted", Direction::send, 0, 0, { true, ProgramSender::completedText }, "Sending Program..." },
        { "send refused", Direction::send, 1, 0, { false, ProgramSender::refusedText }, nullptr },
        { "receive answered", Direction::receive, 0, 0, { true, ProgramReceiver::oneReceivedText }, ProgramReceiver::requestingText },
        { "receive unanswered", Direction::receive, 2, 3000, { false, ProgramReceiver::timedOutText }, ProgramReceiver::requestingText },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RemoteRig rig;
        rig.remote.setProgram (rig.engine->getCurrentProgramIndex(), someProgram (*rig.engine));
        rig.remote.refuseWith = c.remoteSetup == 1 ? 3 : 0;
        rig.remote.answerRequestsBelow = c.remoteSetup == 2 ? -1000 : 1000;
        ASSERT_TRUE (rig.connect());

        auto remote = OrnRemoteTransferFlow::Remote::of (*rig.link);
        // Posted work goes to the rig's loop, so the flow handles its reports only while the test
        // pumps. It has to be set before the flow is built from this remote.
        remote.post = [&rig] (std::function<void()> w) { rig.loop.post (std::move (w)); };
        OrnRemoteTransferFlow flow (remote);
        Presented presented;

        flow.start (c.direction, 0, presented.progress(), presented.finish());
        EXPECT_TRUE (flow.isRunning());
        rig.loop.settle (20);
        rig.loop.advance (c.advanceMs);
        ASSERT_TRUE (rig.loop.pumpUntil ([&] { return ! presented.results.empty(); }));

        EXPECT_EQ (presented.results.front(), c.result);
        EXPECT_FALSE (flow.isRunning());
        if (c.firstStep != nullptr)
        {
            ASSERT_FALSE (presented.steps.empty());
            EXPECT_EQ (presented.steps.front().second, c.firstStep);
        }

        // Ten more seconds let a timer left over from the finished transfer fire, which would show
        // up as a second result.
        rig.loop.advance (10000);
        EXPECT_EQ (presented.results.size(), 1u) << "the end is told once";
    }
}

TEST (RemoteTransferFlow, CancelStopsTheSendAndSilencesIt)
{
    RemoteRig rig;
    ASSERT_TRUE (rig.connect());
    // With one acknowledgement held back the send cannot complete, so the cancel below meets a
    // transfer that is still running.
    rig.remote.dropAcknowledgement = 40;

    auto remote = OrnRemoteTransferFlow::Remote::of (*rig.link);
    remote.post = [&rig] (std::function<void()> w) { rig.loop.post (std::move (w)); };
    OrnRemoteTransferFlow flow (remote);
    Presented presented;

    flow.start (Direction::send, 0, presented.progress(), presented.finish());
    ASSERT_TRUE (rig.loop.pumpUntil ([&] { return rig.remote.sentMessages().size() >= 40u; }));
    rig.loop.settle (20);
    ASSERT_FALSE (presented.steps.empty());
    // Counted after the loop has settled, so that steps already on their way are not mistaken for
    // steps shown after the cancel.
    const auto shown = presented.steps.size();

    flow.cancel();
    EXPECT_FALSE (flow.isRunning());
    EXPECT_FALSE (rig.link->isSending());

    // A late acknowledgement and the passing of time are two things that could wake a send that is
    // still waiting. After the cancel neither may add a step or a result.
    rig.remote.say (FakeRemote::inputId, RemoteProtocol::acknowledgement (0));
    rig.loop.settle();
    rig.loop.advance (10000);
    EXPECT_EQ (presented.steps.size(), shown);
    EXPECT_TRUE (presented.results.empty()) << "a cancelled transfer neither succeeds nor fails";
}

TEST (RemoteTransferFlow, ReportsArriveLaterAndOnlyFromTheLatestTransfer)
{
    ScriptedRemote scripted;
    Presented presented;
    OrnRemoteTransferFlow flow (scripted.remote());

    flow.start (Direction::receive, 1, presented.progress(), presented.finish());
    // The second start comes without a cancel and replaces the first. From here callbacks[0] is
    // the abandoned receive and callbacks[1] the running send.
    flow.start (Direction::send, 1, presented.progress(), presented.finish());
    ASSERT_EQ (scripted.started, (std::vector<std::pair<Direction, int>> { { Direction::receive, 1 }, { Direction::send, 1 } }));

    scripted.callbacks[1] (0.5, false, "Sending Program 64/128");
    // The old transfer reports its end while the new one is half done. A flow that did not tell
    // them apart would stop here and present the receive's timeout as the send's result.
    scripted.callbacks[0] (0.5, true, ProgramReceiver::timedOutText);
    EXPECT_TRUE (presented.steps.empty()) << "nothing is handled inside the remote's call";

    scripted.runQueue();
    EXPECT_EQ (presented.steps, (std::vector<std::pair<double, juce::String>> { { 0.5, "Sending Program 64/128" } }));
    EXPECT_TRUE (presented.results.empty()) << "the replaced transfer's end is not this one's";
    EXPECT_TRUE (flow.isRunning());

    scripted.callbacks[1] (1.0, true, ProgramSender::completedText);
    scripted.runQueue();
    EXPECT_EQ (presented.results, (std::vector<Result> { { true, ProgramSender::completedText } }));

    // Cancel after the end reaches no remote.
    flow.cancel();
    // The list is never cleared, so this also shows that replacing the receive with the send asked
    // the remote for no cancel.
    EXPECT_TRUE (scripted.cancelled.empty());
}

TEST (RemoteTransferFlow, AFinishedOrGoneFlowTakesNoLateReports)
{
    ScriptedRemote scripted;
    Presented presented;
    {
        OrnRemoteTransferFlow flow (scripted.remote());
        flow.start (Direction::send, 0, presented.progress(), presented.finish());
        scripted.callbacks[0] (0.1, false, "Sending Program...");
        scripted.callbacks[0] (0.2, true, ProgramSender::refusedText);
        // All three reports are queued before the first is handled. The refusal at 0.2 ends the
        // transfer, so the completion at 0.3 must not overturn it.
        scripted.callbacks[0] (0.3, true, ProgramSender::completedText);
        scripted.runQueue();
        EXPECT_EQ (presented.results, (std::vector<Result> { { false, ProgramSender::refusedText } }));

        flow.start (Direction::receive, 0, presented.progress(), presented.finish());
        // This report is still queued when the flow is destroyed at the end of the scope. The
        // queue is run only afterwards, when the work must no longer reach the flow.
        scripted.callbacks[1] (0.0, false, ProgramReceiver::requestingText);
    }

    scripted.runQueue();
    // The one step is the 0.1 report of the first transfer; closing reports go to the finish
    // handler and add no step.
    EXPECT_EQ (presented.steps.size(), 1u) << "the report posted before the flow ended is dropped";
    EXPECT_EQ (presented.results.size(), 1u);
}

TEST (RemoteTransferFlow, OnlyAnErrorTextIsAFailure)
{
    // The last two cases mark the border: "error" counts in lower case too, but only at the start
    // of the text, so "No Error" is a success. The text itself is carried into the Result
    // unchanged.
    struct Case { const char* text; bool succeeded; };
    const std::vector<Case> cases {
        { ProgramSender::completedText, true },
        { ProgramReceiver::allReceivedText, true },
        { ProgramReceiver::oneReceivedText, true },
        { ProgramSender::timedOutText, false },
        { ProgramSender::refusedText, false },
        { ProgramReceiver::unreadableText, false },
        { "error: lower case", false },
        { "No Error", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Result::fromClosingText (c.text), (Result { c.succeeded, c.text })) << c.text;
}
