#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Gets the X events that wait in the client library's queue handled now.

    The framework handles X events when the display's socket becomes readable. Any call that
    waits for the server's reply (a repaint's image put, a window's geometry, a property) reads
    the events that arrived meanwhile into the library's queue; the socket is then empty and the
    waiting events are handled only when the next one arrives. A repaint of the window that a
    closed dialog or another window uncovered, or the window manager's answer about the window's
    frame and place, then waits until the mouse moves. While one of these exists, whatever waits
    in the queue is woken at once: an event sent to the framework's own message window makes the
    socket readable and the framework reads the queue out. Nothing on other systems. */
class OrnXEventWake final : private juce::Timer
{
public:
    OrnXEventWake();
    ~OrnXEventWake() override;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (OrnXEventWake)
};
