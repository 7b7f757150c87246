#include "editor/OrnAspectConstrainer.h"

void OrnAspectConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                        const juce::Rectangle<int>& limits, bool isStretchingTop,
                                        bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    const auto asked = bounds;
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                   isStretchingBottom, isStretchingRight);

    const bool withinLimits = asked.getWidth() >= getMinimumWidth() && asked.getWidth() <= getMaximumWidth()
                           && asked.getHeight() >= getMinimumHeight() && asked.getHeight() <= getMaximumHeight();
    const bool roundedOnly = std::abs (bounds.getWidth() - asked.getWidth()) <= 1
                          && std::abs (bounds.getHeight() - asked.getHeight()) <= 1;

    if (withinLimits && roundedOnly && isOnAspect (asked.getWidth(), asked.getHeight()))
    {
        // The edge that does not move stays where the framework put it.
        if (isStretchingLeft)
            bounds.setX (bounds.getRight() - asked.getWidth());

        if (isStretchingTop)
            bounds.setY (bounds.getBottom() - asked.getHeight());

        bounds.setSize (asked.getWidth(), asked.getHeight());
        return;
    }

    // The limits are the area around the editor: its parent (the standalone window's content,
    // whose size a window manager may force), else the display. Asked to fill a size within them,
    // the framework keeps one side and lets the other run past them, which cuts off the editor's
    // far edge. The whole editor stays inside what it was asked to fill.
    if (! limits.isEmpty() && limits.contains (asked) && ! limits.contains (bounds))
    {
        const auto inside = largestWithin (asked.getWidth(), asked.getHeight());

        if (inside.getWidth() >= getMinimumWidth() && inside.getHeight() >= getMinimumHeight())
            bounds = inside.withPosition (asked.getPosition());
    }
}

bool OrnAspectConstrainer::isOnAspect (int width, int height) const noexcept
{
    const double ratio = getFixedAspectRatio();

    if (ratio <= 0.0 || width <= 0 || height <= 0)
        return true;

    return std::abs (width - height * ratio) < 1.0 || std::abs (height - width / ratio) < 1.0;
}

juce::Rectangle<int> OrnAspectConstrainer::largestWithin (int width, int height) const noexcept
{
    const double ratio = getFixedAspectRatio();

    if (ratio <= 0.0 || width <= 0 || height <= 0)
        return { juce::jmax (0, width), juce::jmax (0, height) };

    // Truncated, as the editor fits its layouts to a display: a rounded side may be a pixel too long.
    if ((double) width / height > ratio)
        return { juce::jmin (width, (int) (height * ratio)), height };

    return { width, juce::jmin (height, (int) (width / ratio)) };
}
