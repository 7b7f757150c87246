#pragma once

#include "screenhost/OrnShowingWatcher.h"

/** Keeps the keyboard focus on the panel while it shows, so that its computer keys answer
    without a click first: the panel takes the focus when it starts showing (the editor opening
    on the play view, a switch to it), and whenever the focus lands on the window around it
    rather than on a control of its own (the window activated, a page closed or a view deleted
    while the window keeps the focus). A control inside the panel that takes the focus keeps it,
    and nothing is taken from another window or program.

    Message thread only; the panel owns it. */
class ZelKeyFocus final : private juce::FocusChangeListener
{
public:
    explicit ZelKeyFocus (juce::Component& panel);
    ~ZelKeyFocus() override;

private:
    void globalFocusChanged (juce::Component* focused) override;
    void take();

    juce::Component& panel;
    OrnShowingWatcher watcher { panel, [this] (bool showing) { if (showing) take(); } };

    JUCE_DECLARE_NON_COPYABLE (ZelKeyFocus)
};
