#include "BxWiFiProcessRunner.h"

#include "BxWiFiNetworkList.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <cerrno>
 #include <csignal>
 #include <fcntl.h>
 #include <poll.h>
 #include <spawn.h>
 #include <sys/wait.h>
 #include <unistd.h>

extern char** environ;
#endif

#include <cstring>
#include <mutex>
#include <vector>

namespace bxjuce
{

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
namespace
{
class ChildCommand : public BxWiFiCommand
{
public:
    ChildCommand (pid_t childPid, int outputPipe) : pid (childPid), output (outputPipe) {}

    ~ChildCommand() override
    {
        if (! finished())
        {
            ::kill (pid, SIGKILL);
            reap (true);
        }

        ::close (output);
    }

    bool waitForProcessToFinish (int timeoutMs) override
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

        // The output is drained while waiting, so a command that writes much never blocks on a
        // full pipe.
        for (;;)
        {
            drain (10);

            if (finished())
                return true;

            if (juce::Time::getMillisecondCounter() >= end)
                return false;
        }
    }

    juce::String readAllProcessOutput() override
    {
        while (drain (100))
        {
        }

        return BxWiFiNetworkList::decodeOutput (collected.data(), collected.size());
    }

    juce::uint32 getExitCode() override
    {
        finished();
        return exitCode;
    }

    bool kill() override
    {
        // Under the lock, so the process cannot be reaped (and its number reused) in between.
        const std::lock_guard<std::mutex> guard (reapLock);

        if (reaped || reap (false))
            return true;

        return ::kill (pid, SIGKILL) == 0;
    }

private:
    bool finished()
    {
        const std::lock_guard<std::mutex> guard (reapLock);
        return reaped || reap (false);
    }

    // Called with reapLock held (or from the destructor, when nothing else runs).
    bool reap (bool block)
    {
        int status = 0;
        const auto result = ::waitpid (pid, &status, block ? 0 : WNOHANG);

        if (result != pid)
            return false;

        reaped = true;
        exitCode = WIFEXITED (status) ? (juce::uint32) WEXITSTATUS (status) : 0xffffffffu;
        return true;
    }

    /** Reads what is there, waiting up to timeoutMs for more; false at the end of the output. */
    bool drain (int timeoutMs)
    {
        if (outputEnded)
            return false;

        pollfd fd { output, POLLIN, 0 };

        if (::poll (&fd, 1, timeoutMs) <= 0)
            return ! outputEnded;

        char buffer[4096];
        const auto n = ::read (output, buffer, sizeof (buffer));

        if (n > 0)
            collected.insert (collected.end(), buffer, buffer + n);
        else if (n == 0 || errno != EINTR)
            outputEnded = true;

        return ! outputEnded;
    }

    const pid_t pid;
    const int output;
    std::vector<char> collected;
    bool outputEnded = false;
    std::mutex reapLock;
    bool reaped = false;
    juce::uint32 exitCode = 0;
};

struct Pipe
{
    int fds[2] { -1, -1 };

    bool open()
    {
        if (::pipe (fds) != 0)
            return false;

        // No other child started meanwhile may inherit these ends.
        ::fcntl (fds[0], F_SETFD, FD_CLOEXEC);
        ::fcntl (fds[1], F_SETFD, FD_CLOEXEC);
        return true;
    }

    void close (int end)
    {
        if (fds[end] >= 0)
            ::close (fds[end]);
        fds[end] = -1;
    }

    ~Pipe()
    {
        close (0);
        close (1);
    }
};
} // namespace

std::unique_ptr<BxWiFiCommand> BxWiFiProcessRunner::start (const juce::StringArray& arguments, const juce::String& standardInput)
{
    const auto* input = standardInput.toRawUTF8();
    const auto inputSize = std::strlen (input);

    if (arguments.isEmpty() || (int) inputSize > maxStandardInputBytes)
        return nullptr;

    Pipe in, out;

    if (! in.open() || ! out.open())
        return nullptr;

    // The whole input fits into the pipe, so it is written before the child exists: nothing
    // blocks and nothing can be written to a pipe whose reader is gone.
    if (inputSize > 0 && ::write (in.fds[1], input, inputSize) != (ssize_t) inputSize)
        return nullptr;

    in.close (1);

    std::vector<std::string> words;
    for (const auto& a : arguments)
        words.emplace_back (a.toStdString());

    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back (w.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, in.fds[0], 0);
    posix_spawn_file_actions_adddup2 (&actions, out.fds[1], 1);
    posix_spawn_file_actions_adddup2 (&actions, out.fds[1], 2);

    pid_t pid = 0;
    const auto spawned = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    if (spawned != 0)
        return nullptr;

    const int outputEnd = out.fds[0];
    out.fds[0] = -1;
    return std::make_unique<ChildCommand> (pid, outputEnd);
}
#else
std::unique_ptr<BxWiFiCommand> BxWiFiProcessRunner::start (const juce::StringArray&, const juce::String&)
{
    return nullptr;
}
#endif

} // namespace bxjuce
