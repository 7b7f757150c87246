#include "screenhost/OrnShowingWatcher.h"

OrnShowingWatcher::OrnShowingWatcher (juce::Component& watched, std::function<void (bool)> onShowingChanged)
    : juce::ComponentMovementWatcher (&watched),
      component (watched),
      onChange (std::move (onShowingChanged)),
      showing (watched.isShowing())
{
}

void OrnShowingWatcher::update()
{
    // A peer change and the visibility check that follows it both arrive here: only a real
    // change is passed on.
    const bool now = component.isShowing();

    if (now == showing)
        return;

    showing = now;

    if (onChange)
        onChange (now);
}
