#pragma once

#include "screenhost/OrnShowingWatcher.h"

#include <functional>

/** When a screen's first-run tour may begin and when it must end. From the screen's first
    layout it waits until the screen shows on a screen, then 400 ms more, before it asks for the
    tour: a host may make an editor and show it much later or never, and a tour running unseen
    would stand its own program in for the player's in everything the host saves. Whenever the
    screen stops showing, it says so, so that a running tour ends.

    Message thread only; the screen owns it. */
class OrnFirstRunSchedule final : private juce::Timer
{
public:
    static constexpr int delayMs = 400;

    OrnFirstRunSchedule (juce::Component& screen, std::function<void()> startTour, std::function<void()> screenHidden);
    ~OrnFirstRunSchedule() override;

    /** The screen's first layout; later calls change nothing. */
    void arm();

    /** For the screen's timer: notices what no component reports (see OrnShowingWatcher). */
    void recheck() { watcher.recheck(); }

private:
    void timerCallback() override;
    void showingChanged (bool showing);

    juce::Component& screen;
    std::function<void()> startTour, screenHidden;
    bool armed = false, asked = false;
    OrnShowingWatcher watcher { screen, [this] (bool showing) { showingChanged (showing); } };

    JUCE_DECLARE_NON_COPYABLE (OrnFirstRunSchedule)
};
