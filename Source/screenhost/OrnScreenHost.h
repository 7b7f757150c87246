#pragma once

#include <juce_core/juce_core.h>

/** What the parts shown on a screen (program list, settings pages, EXT SRC combo) may ask of
    the screen that holds them. The parts find it among their parents, so that they need not
    know which screen, editor or program they run in. */
class OrnScreenHost
{
public:
    virtual ~OrnScreenHost() = default;

    virtual void showProgramList (bool show, bool writeMode) = 0;
    virtual void showSettings (bool show) = 0;

    /** Returns whether the selector is open afterwards; a screen with no room for it says no. */
    virtual bool setExtInSelectorVisible (bool show) = 0;
    virtual bool isExtInSelectorOpen() const noexcept = 0;

    /** Whether the screen has an area to show the EXT.IN selector and section editors in. */
    virtual bool canHostOverlays() = 0;

    /** The running tutorial hears of places opened and closed, and may forbid opening one. */
    virtual void sendTutorialEvent (const juce::String& event) = 0;
    virtual bool isTutorialActionAllowed (const juce::String& event) = 0;
};
