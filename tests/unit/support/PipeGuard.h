#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

/** A named pipe where a file is expected, and a watch over the work that meets it: a reader
    that opens the pipe waits for a writer that never comes. */
namespace pipeguard
{
inline bool makePipe (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
}

/** Runs the work on a thread of its own; true when it had not returned within the limit. The
    work is then freed (the pipe opened for writing and closed again, so that a reader stuck in
    its open gets an empty read), so that a test that fails still ends. */
template <typename Work>
bool blocksOn (const juce::File& pipe, Work&& work, std::chrono::milliseconds limit = std::chrono::seconds (5))
{
    auto done = std::async (std::launch::async, std::forward<Work> (work));

    if (done.wait_for (limit) == std::future_status::ready)
        return false;

    while (done.wait_for (std::chrono::milliseconds (50)) != std::future_status::ready)
        if (const auto fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
            ::close (fd);

    return true;
}
} // namespace pipeguard
