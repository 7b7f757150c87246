#pragma once

#include "BxWiFiCommandRunner.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace bxjuce
{

/** The steps that join a network, run on a thread of its own: take the preconfigured
    connection down, connect (the password on standard input, never as an argument), then look
    at the active connections once. */
struct BxWiFiConnectWorker
{
    struct Timing
    {
        int settleMs = 2000;
        int disconnectWaitMs = 5000;
        int connectWaitMs = 15000;
        int checkWaitMs = 3000;
    };

    struct Result
    {
        bool success = false;
        juce::String text;
    };

    /** Where the running connect command is kept, so that a cancel can kill it. */
    struct ProcessSlot
    {
        std::mutex& lock;
        std::shared_ptr<BxWiFiCommand>& process;
    };

    /** Runs one attempt. stillWanted tells whether the attempt was cancelled meanwhile; a
        cancelled attempt does not start its connect command. */
    static Result run (BxWiFiCommandRunner& runner, ProcessSlot slot, const std::function<bool()>& stillWanted,
                       const juce::String& ssid, const juce::String& password, const Timing& timing);

    /** The arguments and standard input of the connect command. */
    static juce::StringArray connectArguments (const juce::String& ssid, const juce::String& password);
    static juce::String connectInput (const juce::String& password);

    /** The result text for a connect command that ended with an error. */
    static juce::String describeFailure (const juce::String& output, const juce::String& ssid);
};

} // namespace bxjuce
