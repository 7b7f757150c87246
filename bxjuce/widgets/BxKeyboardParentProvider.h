#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace bxjuce
{
/** Tells a text editor where to put its on-screen keyboard: the component whose bottom edge the
    keyboard is laid along. Empty, or returning null, means the editor's own parent. */
using KeyboardParentProvider = std::function<juce::Component*()>;
}
