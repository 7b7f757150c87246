#pragma once

#include "BxTutorialHost.h"
#include "BxTutorialOverlay.h"
#include "BxTutorialScript.h"

#include <functional>
#include <memory>
#include <vector>

namespace bxjuce
{

/** Runs one tutorial script on top of a screen: picks the steps that apply to the screen's
    layout and kind of host, shows them one at a time on a BxTutorialOverlay, advances on
    Next/Done or on the events the screen reports, jumps on events, and plays the script's
    program while it runs. Message thread only. */
class BxTutorialController
{
public:
    BxTutorialController() = default;
    ~BxTutorialController();

    /** False, with nothing shown, for a script without id, a layout the script does not list
        (a running tutorial then keeps running) or when no step applies. */
    bool start (BxTutorialHost* host, BxTutorialScript script, std::function<void()> onFinished);

    /** Stops at once; a pending end no longer calls its completion function. */
    void reset();

    /** Ends a running tutorial; the overlay goes and onFinished runs on a later turn of the
        message loop. */
    void end();

    void next();
    void goToStep (const juce::String& id);
    void handleEvent (const juce::String& event);
    void showStep();

    bool isRunning() const noexcept { return running; }
    const BxTutorialStep* getCurrentStep() const noexcept;
    const BxTutorialStepLayout* getCurrentLayout() const noexcept;
    juce::String getCurrentStepId() const;
    juce::String getCurrentStepPlace() const;
    bool isEventExpected (const juce::String& event) const;

    void refreshTargetBounds();
    void setOverlayBounds (juce::Rectangle<int> bounds);
    void bringOverlayToFront();

    int getCurrentIndex() const noexcept { return index; }
    const std::vector<BxTutorialStep>& getRunningSteps() const noexcept { return steps; }
    const BxTutorialScript& getScript() const noexcept { return script; }
    BxTutorialOverlay* getOverlay() const noexcept { return overlay.get(); }

    //==============================================================================
    /** Authoring: while set (and the overlay is editable), edited rectangles are written back
        into the running step, the script and its JSON document. Cleared by start and reset. */
    bool editMode = false;

    /** Called after every write-back. */
    std::function<void()> onEdited;

    /** Turns authoring on or off for the running tutorial's overlay as well. */
    void setEditMode (bool shouldEdit);

private:
    void writeBack (BxTutorialRect highlight, BxTutorialRect card);
    void writeRect (const char* member, BxTutorialRect r);
    int findRunningStep (const juce::String& id) const;
    juce::Rectangle<int> toOverlay (juce::Rectangle<int> hostArea) const;

    BxTutorialHost* host = nullptr;
    BxTutorialScript script;
    std::vector<BxTutorialStep> steps;
    // For each running step, its position in the script: edits go back to the step they came from.
    std::vector<int> sourceIndex;
    juce::String layoutKey;
    int index = 0;
    bool running = false;
    juce::StringArray expectedEvents;
    std::function<void()> onFinished;
    std::unique_ptr<BxTutorialOverlay> overlay;
    std::shared_ptr<bool> aliveToken;

    JUCE_DECLARE_NON_COPYABLE (BxTutorialController)
};

} // namespace bxjuce
