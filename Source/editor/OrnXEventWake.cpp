// The framework's X layer is reached through its own headers, which need the X headers first.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "editor/OrnXEventWake.h"

#if JUCE_LINUX || JUCE_BSD
namespace juce
{
extern ::Window juce_messageWindowHandle;
}
#endif

namespace
{
// Short enough that a repaint or a window manager's answer is not seen to wait.
constexpr int checkMilliseconds = 20;
}

OrnXEventWake::OrnXEventWake()
{
#if JUCE_LINUX || JUCE_BSD
    startTimer (checkMilliseconds);
#endif
}

OrnXEventWake::~OrnXEventWake()
{
    stopTimer();
}

void OrnXEventWake::timerCallback()
{
#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr || juce::juce_messageWindowHandle == 0)
        return;

    auto* display = windowSystem->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;

    // Only what is queued already: asking the server would read more into the queue.
    if (x11->xEventsQueued (display, QueuedAlready) == 0)
        return;

    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.display = display;
    wake.xclient.window = juce::juce_messageWindowHandle;
    wake.xclient.message_type = None;
    wake.xclient.format = 32;
    x11->xSendEvent (display, juce::juce_messageWindowHandle, False, NoEventMask, &wake);
    x11->xFlush (display);
#endif
}
