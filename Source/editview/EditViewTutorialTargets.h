#pragma once

#include "editview/OrnMainLargeComponent.h"

#include <vector>

/** What each step of the desktop first-run tour points at on the edit view. A step on the panel
    names controls of the view's own table, by role or by kind and binding, so that its outline
    follows the controls wherever the table places them; a step on a page that the view opens
    over itself names one of the screen base's own targets instead. Steps missing here keep the
    rectangles of their script. */
struct EditViewTutorialTargets
{
    using Kind = OrnMainLargeComponent::Kind;
    using Role = OrnMainLargeComponent::Role;

    /** A control of the table: the one with this role, or else the knob of this parameter. */
    struct Control
    {
        Role role;
        int knobParameter;
    };

    struct Target
    {
        const char* stepId;
        std::vector<Control> controls;   ///< the outline surrounds all of them
        const char* baseTarget;          ///< or the screen base's target, when not null
    };

    /** Room between a control and its outline, in panel units, so that the outline's stroke
        leaves the control itself in view. */
    static constexpr int margin = 6;

    static const std::vector<Target>& all();
    static const Target* find (const juce::String& stepId);
};
