#pragma once

#include "editview/OrnMainLargeComponent.h"

#include <functional>
#include <vector>

/** What each step of the desktop first-run tour points at. A step on the panel names controls
    of the view's own table, by role or by the parameter of a knob; a step on a page that the
    view opens over itself (settings, audio devices, program list) names that page's control.
    Either way the outline follows the controls where they are built, and a control that is not
    on screen (the sample-rate row of an audio page without a device) gets no outline: the
    script's rectangle would fall on whatever stands there instead. Two steps use the screen
    base's own targets, with their own margins and card. Steps missing here keep the rectangles
    of their script. */
struct EditViewTutorialTargets
{
    using Role = OrnMainLargeComponent::Role;

    /** The controls the outline surrounds; empty when any of them is not on screen. */
    using Finder = std::function<juce::Array<juce::Component*> (const OrnMainLargeComponent&)>;

    struct Target
    {
        const char* stepId;
        Finder controls;
        const char* baseTarget = nullptr;   ///< the screen base's target instead, when set
    };

    /** Room between a control and its outline, in panel units, so that the outline's stroke
        leaves the control itself in view. */
    static constexpr int margin = 6;

    static const std::vector<Target>& all();
    static const Target* find (const juce::String& stepId);

    /** The control that the device selector of the audio page labels with a text containing
        labelText (any case); null when the page is not open or has no such row. */
    static juce::Component* findAudioRow (const OrnMainLargeComponent&, const juce::String& labelText);

    /** The area of every control that the open audio page shows (its selector's combo boxes,
        buttons, lists), in the view's coordinates; empty when the page is not open. A card that
        talks about a row the page lacks keeps these in view. */
    static juce::Rectangle<int> audioPageControls (const OrnMainLargeComponent&);
};
