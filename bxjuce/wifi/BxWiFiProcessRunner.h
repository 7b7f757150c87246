#pragma once

#include "BxWiFiCommandRunner.h"

namespace bxjuce
{

/** Runs commands as child processes of this program. The framework's child processes cannot
    be given a standard input, so this starts them itself: the text for standard input is put
    into a pipe before the child starts, and standard output and standard error share a second
    pipe. Only on POSIX systems; elsewhere nothing can be started. */
class BxWiFiProcessRunner : public BxWiFiCommandRunner
{
public:
    /** The most a command's standard input may carry: what a pipe holds without a reader. */
    static constexpr int maxStandardInputBytes = 4096;

    std::unique_ptr<BxWiFiCommand> start (const juce::StringArray& arguments, const juce::String& standardInput) override;
};

} // namespace bxjuce
