/*
 * Carries SIGTERM from the signal handler to the message thread through a non-blocking pipe. The
 * constructor creates the pipe, registers its read end with the message loop and installs the
 * handler last; the destructor undoes these steps in reverse. The handler finds the write end in
 * signalPipe, where -1 means that no object is listening.
 */
#include "OrnTerminationSignal.h"

#if JUCE_LINUX || JUCE_BSD
 #include <atomic>
 #include <cerrno>
 #include <csignal>
 #include <fcntl.h>
 #include <poll.h>
 #include <unistd.h>

namespace
{
std::atomic<int> signalPipe { -1 };
struct sigaction previousAction {};

// The handler has the C linkage that sigaction expects, and is seen in this file alone.
extern "C"
{
static void writeTerminationByte (int)
{
    // The interrupted code may be about to check errno, which write can change.
    const int savedErrno = errno;

    if (const int fd = signalPipe.load(); fd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
    }

    errno = savedErrno;
}
}
} // namespace

OrnTerminationSignal::OrnTerminationSignal (std::function<void()> callback)
    : onTerminate (std::move (callback))
{
    static_assert (std::atomic<int>::is_always_lock_free, "the signal handler reads the pipe through an atomic");

    // With another object active, or no pipe to be had, pipeEnds stays at -1 and the destructor
    // does nothing.
    if (signalPipe.load() >= 0 || ::pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    // The message loop reads the pipe, so the request arrives on the message thread.
    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [this] (int fd)
    {
        char bytes[16];
        // Reads until the pipe is empty, so several signals waiting together make one call.
        while (::read (fd, bytes, sizeof (bytes)) > 0) {}

        if (onTerminate != nullptr)
            onTerminate();
    }, POLLIN);

    signalPipe = pipeEnds[1];

    struct sigaction action {};
    action.sa_handler = writeTerminationByte;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed = ::sigaction (SIGTERM, &action, &previousAction) == 0;
}

OrnTerminationSignal::~OrnTerminationSignal()
{
    if (pipeEnds[0] < 0)
        return;

    // The previous action returns first, so that no later signal writes to a closed pipe.
    if (installed)
        ::sigaction (SIGTERM, &previousAction, nullptr);

    signalPipe = -1;
    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);
}

#else

OrnTerminationSignal::OrnTerminationSignal (std::function<void()> callback) : onTerminate (std::move (callback)) {}
OrnTerminationSignal::~OrnTerminationSignal() = default;

#endif
