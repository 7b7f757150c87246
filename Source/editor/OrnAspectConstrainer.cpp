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

    if (! withinLimits || ! roundedOnly || ! isOnAspect (asked.getWidth(), asked.getHeight()))
        return;

    // The edge that does not move stays where the framework put it.
    if (isStretchingLeft)
        bounds.setX (bounds.getRight() - asked.getWidth());

    if (isStretchingTop)
        bounds.setY (bounds.getBottom() - asked.getHeight());

    bounds.setSize (asked.getWidth(), asked.getHeight());
}

bool OrnAspectConstrainer::isOnAspect (int width, int height) const noexcept
{
    const double ratio = getFixedAspectRatio();

    if (ratio <= 0.0 || width <= 0 || height <= 0)
        return true;

    return std::abs (width - height * ratio) < 1.0 || std::abs (height - width / ratio) < 1.0;
}
