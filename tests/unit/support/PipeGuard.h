#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <fcntl.h>
#include <atomic>
#include <thread>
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

/** Runs the work here (on the message thread, where the product's readers run); true when it
had not returned within the limit. A watch then frees it (opens the pipe for writing and closes
it again, so that a reader stuck in its open gets an empty read), so that a failing test ends. */
template <typename Work>
bool blocksOn (const juce::File& pipe, Work&& work, std::chrono::milliseconds limit = std::chrono::seconds (5))
{
    std::atomic<bool> done { false }, freed { false };

    std::thread watch ([&]
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;

        while (! done.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        while (! done.load())
        {
            freed.store (true);

            if (const auto fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close (fd);

            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
    });

    work();
    done.store (true);
    watch.join();
    return freed.load();
}
} // namespace pipeguard
