#pragma once

#include "BxWiFiCommand.h"

#include <memory>

namespace bxjuce
{

/** Starts the Wi-Fi panel's commands. The program and its arguments are passed one by one,
    never through a shell; what a command must not see on its argument list (a password) goes
    to its standard input. */
class BxWiFiCommandRunner
{
public:
    virtual ~BxWiFiCommandRunner() = default;

    /** Null when the command cannot be started. */
    virtual std::unique_ptr<BxWiFiCommand> start (const juce::StringArray& arguments, const juce::String& standardInput) = 0;
};

} // namespace bxjuce
