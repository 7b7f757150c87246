#pragma once

#include "screenhost/OrnShowingWatcher.h"

/** Keeps the keyboard focus on the panel while it shows, so that its computer keys answer
    without a click first: the panel takes the focus when it starts showing (the editor opening
    on the play view, a switch to it), and whenever the focus lands on the window around it
    rather than on a control of its own (the window activated, a page closed or a view deleted
    while the window keeps the focus). A control inside the panel that takes the focus keeps it,
    and nothing is taken from another window or program.

    A window that has only just been mapped may not take the system's focus yet, so the first
    take is tried again for a short while after the panel starts showing.

    Message thread only; the panel owns it. */
class ZelKeyFocus final : private juce::FocusChangeListener,
                          private juce::Timer
{
public:
    explicit ZelKeyFocus (juce::Component& panel);
    ~ZelKeyFocus() override;

private:
    void globalFocusChanged (juce::Component* focused) override;
    void timerCallback() override;
    void take();
    void startShowing();

    static constexpr int retryMs = 50;
    static constexpr int retries = 20;

    juce::Component& panel;
    int retriesLeft = 0;
    OrnShowingWatcher watcher { panel, [this] (bool showing) { if (showing) startShowing(); else stopTimer(); } };

    JUCE_DECLARE_NON_COPYABLE (ZelKeyFocus)
};
