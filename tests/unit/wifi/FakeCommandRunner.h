#pragma once

#include "bxjuce/wifi/BxWiFiCommandRunner.h"

#include <functional>
#include <mutex>
#include <vector>

/** Stands in for sudo and nmcli: records every command and answers from a script. A command
    can be made to hang until it is killed, as a connect attempt that takes its time. */
class FakeCommandRunner : public bxjuce::BxWiFiCommandRunner
{
public:
    struct Answer
    {
        bool starts = true;
        juce::String output {};
        juce::uint32 exitCode = 0;
        bool hangs = false;
    };

    struct Started
    {
        juce::StringArray arguments;
        juce::String input;
    };

    /** Answers by the command's third word ("device", "-t", "connection" ...) and the rest. */
    std::function<Answer (const juce::StringArray&)> answer = [] (const juce::StringArray&) { return Answer {}; };

    std::unique_ptr<bxjuce::BxWiFiCommand> start (const juce::StringArray& arguments, const juce::String& input) override
    {
        const auto a = answer (arguments);
        {
            const std::lock_guard<std::mutex> guard (lock);
            started.push_back ({ arguments, input });
        }

        if (! a.starts)
            return nullptr;

        auto command = std::make_unique<Command> (a);
        {
            const std::lock_guard<std::mutex> guard (lock);
            lastKilled = command->killed;
        }
        return command;
    }

    std::vector<Started> commands()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return started;
    }

    bool anyStartedWith (const juce::String& word)
    {
        for (const auto& c : commands())
            if (c.arguments.contains (word))
                return true;
        return false;
    }

    /** Whether the most recently started command was killed. */
    bool lastCommandKilled()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return lastKilled != nullptr && *lastKilled;
    }

    static bool isConnect (const juce::StringArray& a) { return a.contains ("connect"); }
    static bool isList (const juce::StringArray& a) { return a.contains ("list"); }

private:
    struct Command : bxjuce::BxWiFiCommand
    {
        explicit Command (Answer a) : answer (std::move (a)) {}

        bool waitForProcessToFinish (int timeoutMs) override
        {
            if (! answer.hangs)
                return true;
            return ended.wait (timeoutMs);
        }

        juce::String readAllProcessOutput() override { return answer.output; }
        juce::uint32 getExitCode() override { return *killed ? 137u : answer.exitCode; }

        bool kill() override
        {
            *killed = true;
            ended.signal();
            return true;
        }

        Answer answer;
        juce::WaitableEvent ended { true };
        std::shared_ptr<std::atomic<bool>> killed = std::make_shared<std::atomic<bool>> (false);
    };

    std::mutex lock;
    std::vector<Started> started;
    std::shared_ptr<std::atomic<bool>> lastKilled;
};
