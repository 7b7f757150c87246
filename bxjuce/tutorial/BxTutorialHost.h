#pragma once

#include "BxTutorialScript.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bxjuce
{

/** What a tutorial needs of the screen it runs on. The controller asks; the screen answers. */
class BxTutorialHost
{
public:
    virtual ~BxTutorialHost() = default;

    /** The overlay's parent; target rectangles are given in its coordinates. */
    virtual juce::Component* getTutorialComponent() = 0;

    /** "desktop", "landscape" or "portrait". */
    virtual juce::String getTutorialLayout() = 0;

    /** The design canvas of a layout; only its size counts. */
    virtual juce::Rectangle<int> getTutorialDesignBounds (const juce::String& layoutKey) = 0;

    /** Starts with "ja" when Japanese texts are wanted. */
    virtual juce::String getTutorialLanguage() = 0;

    virtual bool isStandaloneHost() = 0;

    /** Loads the tutorial's program and keeps the user's aside. */
    virtual void applyTutorialProgram (const BxTutorialProgram& program) = 0;
    virtual void restoreProgramAfterTutorial() = 0;
    virtual bool isTutorialProgramActive() = 0;

    virtual juce::String getCurrentPlace() = 0;
    virtual void showTutorialPage (const juce::String& page) = 0;
    virtual void goToPlace (const juce::String& place) = 0;

    /** Live rectangles of a step's target in the host component's coordinates; an empty
        rectangle leaves the script's rectangle in force. */
    virtual juce::Rectangle<int> getTargetHighlightBounds (const juce::String& stepId) = 0;
    virtual juce::Rectangle<int> getTargetCardBounds (const juce::String& stepId) = 0;

    /** True when the step is about a control of the screen's own, which getTargetHighlightBounds
        finds where it is built: while that control is not on screen the step shows its card
        with no outline at all, since the script's rectangle would fall on another control. */
    virtual bool hasLiveTarget (const juce::String& stepId) = 0;

    /** Called after every shown step, and once more when the tutorial ends or is reset. */
    virtual void tutorialStepShown() = 0;
};

} // namespace bxjuce
