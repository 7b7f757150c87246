#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Turns SIGTERM, with which a session manager, a service supervisor or `kill` ends a program,
    into the application's own quit request on the message thread, so that the program ends as
    it does when its window is closed: open dialogs dismissed, state and settings saved, exit
    status 0.

    The signal handler only writes a byte into a pipe whose other end the message loop watches;
    nothing else may run inside a handler. One object at a time; elsewhere than on Linux it does
    nothing. */
class OrnTerminationSignal
{
public:
    explicit OrnTerminationSignal (std::function<void()> onTerminate);
    ~OrnTerminationSignal();

private:
    std::function<void()> onTerminate;
    int pipeEnds[2] { -1, -1 };
    bool installed = false;

    JUCE_DECLARE_NON_COPYABLE (OrnTerminationSignal)
};
