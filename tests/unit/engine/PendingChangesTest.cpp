/*
 * Follows a parameter change from the write to the listeners. A write, a program selection or an
 * explicit mark leaves a pending flag on a parameter, and dispatchPendingChanges turns the flags
 * into parameterChanged calls in ascending index order, closed by one pendingChangesFlushed. The
 * tests drain or clear first to discard what came earlier, then write, drain again and compare.
 * The last one repeats this with a writer on a second thread.
 */
#include <gtest/gtest.h>

#include "OrnEngine.h"
#include "RecordingListener.h"

#include <atomic>
#include <thread>

TEST (PendingChanges, SelectingAProgramFlagsEveryParameterOnce)
{
    OrnEngine engine;
    RecordingListener listener;
    ScopedRegistration registration (engine, listener);

    engine.selectProgram (3);
    // Selecting the program may notify listeners directly. Clearing here leaves only what the
    // drain reports: 124 parameters plus the closing flush make 125 lines.
    listener.calls.clear();
    engine.dispatchPendingChanges();

    ASSERT_EQ (listener.calls.size(), 125u);
    for (int i = 0; i < 124; ++i)
        EXPECT_EQ (listener.calls[(size_t) i], "parameterChanged " + std::to_string (i));
    EXPECT_EQ (listener.calls.back(), "pendingChangesFlushed");
}

TEST (PendingChanges, DrainReportsEachFlaggedParameterOnce)
{
    struct Case { const char* what; std::vector<int> writes; std::vector<std::string> expected; };
    const Case cases[] = {
        { "nothing", {}, { "pendingChangesFlushed" } },
        { "one write", { 110 }, { "parameterChanged 110", "pendingChangesFlushed" } },
        { "same parameter thrice", { 7, 7, 7 }, { "parameterChanged 7", "pendingChangesFlushed" } },
        { "out of order", { 120, 3 }, { "parameterChanged 3", "parameterChanged 120", "pendingChangesFlushed" } },
    };

    for (auto& c : cases)
    {
        OrnEngine engine;
        // Drained before the listeners register, so flags left by construction cannot show up in
        // their lists.
        engine.dispatchPendingChanges();

        RecordingListener first, second;
        ScopedRegistration r1 (engine, first);
        ScopedRegistration r2 (engine, second);

        for (int i : c.writes)
            engine.setParameter (i, 1);

        engine.dispatchPendingChanges();
        EXPECT_EQ (first.calls, c.expected) << c.what;
        EXPECT_EQ (second.calls, c.expected) << c.what;

        first.calls.clear();
        // A second drain with no writes in between must report the flush alone, which shows that
        // the first one cleared the flags.
        engine.dispatchPendingChanges();
        EXPECT_EQ (first.calls, std::vector<std::string> { "pendingChangesFlushed" }) << c.what;
    }
}

TEST (PendingChanges, ModuleAddressedWritesFlagTheirGlobalIndex)
{
    OrnEngine engine;
    engine.dispatchPendingChanges();

    // Parameter 3 of module 4 is global index 120, so the flag and the value must be visible under
    // both addresses.
    engine.setModuleParameter (4, 3, 40);
    EXPECT_TRUE (engine.isParameterChangePending (120));
    EXPECT_EQ (engine.getParameter (120), 40);
    EXPECT_EQ (engine.getModuleParameter (4, 3), 40);

    engine.markParameterChanged (5);
    EXPECT_TRUE (engine.isParameterChangePending (5));

    int flagged = 0;
    for (int i = 0; i < 124; ++i)
        flagged += engine.isParameterChangePending (i) ? 1 : 0;
    EXPECT_EQ (flagged, 2);
}

// A writer on another thread racing with the drain: every last write is reported by one of the
// drains, never lost.
TEST (PendingChanges, ConcurrentWritesAreNeverLost)
{
    OrnEngine engine;
    engine.dispatchPendingChanges();

    struct Counting : OrnManagerListener
    {
        int seen[124] {};
        void parameterChanged (int i) override { ++seen[i]; }
    } listener;

    ScopedRegistration registration (engine, listener);

    std::atomic<bool> done { false };
    std::thread writer ([&]
    {
        for (int round = 0; round < 2000; ++round)
            for (int i = 0; i < 124; i += 7)
                engine.markParameterChanged (i);
        done = true;
    });

    while (! done)
        engine.dispatchPendingChanges();
    writer.join();
    // Marks made after the loop's last drain are still pending here. Joining first guarantees that
    // no further mark can follow this drain.
    engine.dispatchPendingChanges();

    // Marks made between two drains merge into one callback, so 2000 rounds guarantee at least one
    // report, not 2000.
    for (int i = 0; i < 124; i += 7)
        EXPECT_GE (listener.seen[i], 1) << i;
    EXPECT_FALSE (engine.isParameterChangePending (0));
}
