#pragma once

#include "MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace onscreen
{
/** Puts the component on the test display as a window of its own, as a host shows an editor,
    and waits until it shows; returns whether it does. */
inline bool show (juce::Component& c)
{
    c.addToDesktop (0);
    c.setVisible (true);
    return messageloop::runUntil ([&c] { return c.isShowing(); }, 2000);
}
} // namespace onscreen
