#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Tells when a component starts or stops showing on a screen: made visible inside a window
    that is on the desktop, or hidden, or taken off the desktop with its window. Hosts make an
    editor long before they show it (or never show it at all), so what belongs to a player
    looking at the editor waits for this rather than for the editor's construction.

    Message thread only. The callback may delete neither the watcher nor the component. */
class OrnShowingWatcher final : private juce::ComponentMovementWatcher
{
public:
    OrnShowingWatcher (juce::Component& watched, std::function<void (bool showing)> onShowingChanged);

    /** What the callback was last told (or the state at construction). */
    bool isShowing() const noexcept { return showing; }

    /** Looks again, for the changes that no component reports: a window taken off the desktop
        without being deleted, or minimised. Owners call it from a timer they run anyway. */
    void recheck() { update(); }

private:
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { update(); }
    void componentVisibilityChanged() override { update(); }

    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    void update();

    juce::Component& component;
    std::function<void (bool)> onChange;
    bool showing;

    JUCE_DECLARE_NON_COPYABLE (OrnShowingWatcher)
};
