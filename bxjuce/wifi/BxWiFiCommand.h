#pragma once

#include <juce_core/juce_core.h>

namespace bxjuce
{

/** One running command of the Wi-Fi panel, started by a BxWiFiCommandRunner. Standard output
    and standard error arrive together. The wait and the kill may be called from different
    threads; everything else from the thread that started the command. */
class BxWiFiCommand
{
public:
    virtual ~BxWiFiCommand() = default;

    /** True when the command ended within the time; a command still running is not stopped. */
    virtual bool waitForProcessToFinish (int timeoutMs) = 0;

    /** Everything the command wrote, read to its end. */
    virtual juce::String readAllProcessOutput() = 0;

    virtual juce::uint32 getExitCode() = 0;
    virtual bool kill() = 0;
};

} // namespace bxjuce
