#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's fixed-aspect constrainer. The editor fits its layouts to the display by
    truncating (800 x 450 for a 568 x 320 screen on an 800 x 480 display); the framework's
    aspect lock rounds instead and would make that 800 x 451, one pixel more than the display
    has. A size already within a pixel of the ratio is kept as asked; every other size is
    constrained as the framework does, except that a size given whole (no edge dragged: the
    window around the editor sets it, perhaps forced by a window manager) is never exceeded:
    the editor takes the largest size on the ratio within it. */
class OrnAspectConstrainer final : public juce::ComponentBoundsConstrainer
{
public:
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

    /** Whether width x height lies within a pixel of the fixed aspect ratio (true without one). */
    bool isOnAspect (int width, int height) const noexcept;

    /** The largest size on the fixed aspect ratio within width x height, truncated. */
    juce::Rectangle<int> largestWithin (int width, int height) const noexcept;
};
