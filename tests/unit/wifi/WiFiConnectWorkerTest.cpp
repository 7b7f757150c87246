/*
 * Checks how a connect attempt is turned into commands and a result, and how real child processes
 * are run. The worker tests script a fake runner's answers, run the worker to its end and then
 * look at the result, the recorded commands and the shared slot for the running command. The last
 * test starts ordinary command-line programs through the real runner, so it needs a system that
 * has them.
 */
#include <gtest/gtest.h>

#include "FakeCommandRunner.h"
#include "bxjuce/wifi/BxWiFiConnectWorker.h"
#include "bxjuce/wifi/BxWiFiProcessRunner.h"

using bxjuce::BxWiFiConnectWorker;
using Answer = FakeCommandRunner::Answer;

namespace
{
// Holds what the worker is handed by reference: the scripted runner, and the slot for the command
// in progress with the lock that guards it.
struct WorkerRig
{
    // Returns once the attempt is over. By default there is no password and the attempt stays
    // wanted throughout.
    BxWiFiConnectWorker::Result run (const juce::String& password = {}, std::function<bool()> wanted = [] { return true; })
    {
        return BxWiFiConnectWorker::run (runner, { lock, process }, wanted, "Home", password, { 0, 10, 100, 10 });
    }

    FakeCommandRunner runner;
    std::mutex lock;
    std::shared_ptr<bxjuce::BxWiFiCommand> process;
};
} // namespace

TEST (WiFiConnectWorker, ResultTexts)
{
    struct Case { Answer connect; bool success; const char* text; };
    // Seven characters of "Error: " and 80 of x; the result keeps the first 50, that is the prefix
    // and 43 x.
    const auto longOutput = juce::String ("Error: ") + juce::String::repeatedString ("x", 80);
    // The third row contains both "supplicant failed" and "Connection activation failed" and must
    // give the password text, so the supplicant match takes precedence. "Error: busy" matches no
    // known failure and is quoted, trimmed. The last two rows cover a command that does not start
    // and one that never ends by itself.
    const Case cases[] = {
        { { true, "ok", 0 }, true, "Successfully connected to: Home" },
        { { true, "Error: 802.1X supplicant failed", 1 }, false, "Authentication failed - incorrect password" },
        { { true, "Connection activation failed: supplicant failed", 1 }, false, "Authentication failed - incorrect password" },
        { { true, "Error: No network with SSID 'Home' found.", 10 }, false, "Network not found: Home" },
        { { true, "Error: Connection activation failed: (1) Unknown", 4 }, false, "Connection activation failed" },
        { { true, "  Error: busy \n", 8 }, false, "Connection failed: Error: busy" },
        { { true, longOutput, 8 }, false, nullptr },
        { { false }, false, "Failed to start connection process" },
        { { true, "", 0, true }, false, "Connection timeout" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.connect.output);
        WorkerRig rig;
        // Words are compared whole, so "connect" does not match the "connection" of the other
        // commands; those get the default answer, an empty success.
        rig.runner.answer = [&] (const juce::StringArray& a) { return FakeCommandRunner::isConnect (a) ? c.connect : Answer {}; };
        const auto result = rig.run();
        EXPECT_EQ (result.success, c.success);
        // A null text marks the long-output row, whose expected text is computed here.
        EXPECT_EQ (result.text, c.text != nullptr ? juce::String (c.text) : "Connection failed: " + longOutput.substring (0, 50));
        // The slot is empty again after every outcome, including the failed start and the timeout.
        EXPECT_EQ (rig.process, nullptr);

        // The final look at the active connections comes only after a success.
        EXPECT_EQ (rig.runner.anyStartedWith ("--active"), c.success);
    }

    WorkerRig timeout;
    timeout.runner.answer = [] (const juce::StringArray& a) { return Answer { true, "", 0, FakeCommandRunner::isConnect (a) }; };
    timeout.run();
    // The flag belongs to the command started last, so this also relies on nothing being started
    // after the connect that timed out.
    EXPECT_TRUE (timeout.runner.lastCommandKilled());
}

TEST (WiFiConnectWorker, StepsAndArguments)
{
    WorkerRig rig;
    rig.run ("pa ss");
    const auto commands = rig.runner.commands();
    // Asserted because the checks below index into the list.
    ASSERT_EQ (commands.size(), 3u);
    EXPECT_EQ (commands[0].arguments, juce::StringArray ({ "sudo", "nmcli", "connection", "down", "preconfigured" }));
    EXPECT_EQ (commands[1].arguments, juce::StringArray ({ "sudo", "nmcli", "--ask", "device", "wifi", "connect", "Home" }));
    // The password goes in on standard input, ended by a newline, and is absent from the
    // arguments; its space needs no quoting.
    EXPECT_EQ (commands[1].input, "pa ss\n");
    EXPECT_EQ (commands[2].arguments, juce::StringArray ({ "sudo", "nmcli", "connection", "show", "--active" }));
    for (const auto& c : commands)
        if (c.arguments != commands[1].arguments)
        {
            EXPECT_TRUE (c.input.isEmpty());
        }

    // A disconnect that cannot start is no reason to stop.
    WorkerRig noDown;
    // Sets only the first field, starts, so the runner returns null for the "down" command and
    // succeeds for the rest.
    noDown.runner.answer = [] (const juce::StringArray& a) { return Answer { ! a.contains ("down") }; };
    EXPECT_TRUE (noDown.run().success);

    // Cancelled before the connect: nothing joins the network behind the user's back.
    WorkerRig cancelled;
    EXPECT_FALSE (cancelled.run ({}, [] { return false; }).success);
    EXPECT_FALSE (cancelled.runner.anyStartedWith ("connect"));
}

TEST (WiFiConnectWorker, ReleasesOnlyItsOwnCommand)
{
    WorkerRig rig;
    // The command outlives its temporary runner because it holds its own answer and shares the
    // killed flag.
    auto later = std::shared_ptr<bxjuce::BxWiFiCommand> (FakeCommandRunner().start ({ "later" }, {}).release());
    // A newer attempt that stored its command meanwhile keeps it in the slot.
    rig.runner.answer = [&] (const juce::StringArray& a)
    {
        // "show" is the worker's last step, so the slot is replaced while the attempt is still
        // running.
        if (a.contains ("show"))
        {
            // Locks from inside the runner's start, so the worker must not hold this lock while it
            // starts a command: std::mutex is not recursive.
            const std::lock_guard<std::mutex> g (rig.lock);
            rig.process = later;
        }
        return Answer {};
    };
    rig.run();
    // The worker may empty the slot only if it still holds the worker's own command.
    EXPECT_EQ (rig.process, later);
}

//==============================================================================
TEST (WiFiProcessRunner, RealChildProcesses)
{
    bxjuce::BxWiFiProcessRunner runner;

    auto cat = runner.start ({ "cat" }, "secret\n");
    ASSERT_NE (cat, nullptr);
    // cat ends only when its input does, so this also shows that the input is closed after the
    // text.
    ASSERT_TRUE (cat->waitForProcessToFinish (5000));
    EXPECT_EQ (cat->readAllProcessOutput(), "secret\n");
    EXPECT_EQ (cat->getExitCode(), 0u);

    // Standard error arrives with standard output; the exit code is the program's.
    auto sh = runner.start ({ "sh", "-c", "echo out; echo err >&2; exit 3" }, {});
    ASSERT_NE (sh, nullptr);
    ASSERT_TRUE (sh->waitForProcessToFinish (5000));
    EXPECT_EQ (sh->readAllProcessOutput(), "out\nerr\n");
    EXPECT_EQ (sh->getExitCode(), 3u);

    // Arguments reach the program as they are, without a shell.
    auto echo = runner.start ({ "printf", "%s|", "a b", "$HOME", "; x" }, {});
    ASSERT_NE (echo, nullptr);
    echo->waitForProcessToFinish (5000);
    // printf repeats its format for each argument, so the bars mark where one argument ends and
    // the next begins.
    EXPECT_EQ (echo->readAllProcessOutput(), "a b|$HOME|; x|");

    // Standard input without text is empty, not the test's own.
    auto empty = runner.start ({ "cat" }, {});
    ASSERT_NE (empty, nullptr);
    EXPECT_TRUE (empty->waitForProcessToFinish (5000));

    auto sleeper = runner.start ({ "sleep", "30" }, {});
    ASSERT_NE (sleeper, nullptr);
    // Running out of time only returns false; the child goes on until it is killed.
    EXPECT_FALSE (sleeper->waitForProcessToFinish (50));
    EXPECT_TRUE (sleeper->kill());
    EXPECT_TRUE (sleeper->waitForProcessToFinish (5000));
    EXPECT_NE (sleeper->getExitCode(), 0u);

    // A long output does not block the child while it is waited for.
    auto big = runner.start ({ "head", "-c", "300000", "/dev/zero" }, {});
    ASSERT_NE (big, nullptr);
    // 300000 bytes are more than a pipe normally holds, so the child can finish only if its output
    // is read during the wait.
    EXPECT_TRUE (big->waitForProcessToFinish (5000));
    EXPECT_EQ (big->getExitCode(), 0u);

    // A program that cannot be run, an empty command and an input one byte over the limit are all
    // reported as null by start, not later through an exit code.
    EXPECT_EQ (runner.start ({ "/nonexistent/program" }, {}), nullptr);
    EXPECT_EQ (runner.start ({}, {}), nullptr);
    EXPECT_EQ (runner.start ({ "cat" }, juce::String::repeatedString ("x", bxjuce::BxWiFiProcessRunner::maxStandardInputBytes + 1)), nullptr);
}
