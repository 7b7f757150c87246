#include "zel/ZelKeyFocus.h"

ZelKeyFocus::ZelKeyFocus (juce::Component& p) : panel (p)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

ZelKeyFocus::~ZelKeyFocus()
{
    stopTimer();
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void ZelKeyFocus::startShowing()
{
    retriesLeft = retries;
    take();
    startTimer (retryMs);
}

void ZelKeyFocus::timerCallback()
{
    if (--retriesLeft <= 0 || ! panel.isShowing() || panel.hasKeyboardFocus (true))
    {
        stopTimer();
        return;
    }

    take();
}

void ZelKeyFocus::globalFocusChanged (juce::Component* focused)
{
    if (! panel.isShowing())
        return;

    if (focused == nullptr)
    {
        // Nothing holds the focus: the focused control went away while the window kept the
        // system's focus, or the program lost it, which is none of the panel's business.
        if (auto* peer = panel.getPeer(); peer != nullptr && peer->isFocused())
            take();
    }
    else if (focused->isParentOf (&panel))
    {
        take();
    }
}

void ZelKeyFocus::take()
{
    if (panel.isShowing() && ! panel.hasKeyboardFocus (true))
        panel.grabKeyboardFocus();
}
