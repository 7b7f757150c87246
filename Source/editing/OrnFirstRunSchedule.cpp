#include "editing/OrnFirstRunSchedule.h"

OrnFirstRunSchedule::OrnFirstRunSchedule (juce::Component& s, std::function<void()> start, std::function<void()> hidden)
    : screen (s), startTour (std::move (start)), screenHidden (std::move (hidden))
{
}

OrnFirstRunSchedule::~OrnFirstRunSchedule()
{
    stopTimer();
}

void OrnFirstRunSchedule::arm()
{
    if (armed)
        return;

    armed = true;

    if (screen.isShowing())
        startTimer (delayMs);
}

void OrnFirstRunSchedule::showingChanged (bool showing)
{
    if (showing)
    {
        if (armed && ! asked)
            startTimer (delayMs);

        return;
    }

    // The delay starts again from the next time the screen shows.
    stopTimer();

    if (screenHidden)
        screenHidden();
}

void OrnFirstRunSchedule::timerCallback()
{
    stopTimer();

    // Not showing after all (a minimised window tells no watcher): the next showing that the
    // watcher hears of starts the delay again.
    if (! screen.isShowing())
        return;

    asked = true;

    if (startTour)
        startTour();
}
