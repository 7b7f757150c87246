#pragma once

#include <functional>

namespace juce { class Component; }

/** What a screen needs of an EXT.IN selector overlay, whichever layout it belongs to. */
class OrnExtInSelector
{
public:
    virtual ~OrnExtInSelector() = default;

    /** True when the selector covers the screen's keyboard panel, which is then hidden while
        the selector is open. */
    virtual bool hidesKeyboard() const = 0;

    /** The control that takes keyboard focus when the selector opens: one while its file list
        is empty, the other once it lists files. */
    virtual juce::Component* getFocusTargetWhenEmpty() = 0;
    virtual juce::Component* getFocusTarget() = 0;

    virtual void updateKnobStyles() = 0;

    /** Brings the lists and the selection in step with the processor; force rebuilds them. */
    virtual void syncWithProcessor (bool force) = 0;

    /** Set by the screen; the selector calls it to close itself. */
    std::function<void()> onClose;
};
