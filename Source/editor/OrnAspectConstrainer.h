#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's fixed-aspect constrainer. The editor fits its layouts to the display by
    truncating (800 x 450 for a 568 x 320 screen on an 800 x 480 display); the framework's
    aspect lock rounds instead and would make that 800 x 451, one pixel more than the display
    has. A size already within a pixel of the ratio is kept as asked; every other size is
    constrained as the framework does, except where the framework's result would leave the
    limits (the area around the editor) that the asked size lay within: a window manager may
    force a size on the standalone window, and the editor then takes the largest size on the
    ratio within the asked one, so that all of it shows. */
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
