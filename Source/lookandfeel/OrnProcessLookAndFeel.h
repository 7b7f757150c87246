#pragma once

#include "OrnLookAndFeel.h"

/** The product's look, one for the whole process: every instance of the instrument holds it,
    and it is the framework's default for every component without a look of its own from the
    first instance that asks (the first editor made) until the last instance has gone. A look of each instance's own
    would be taken from the open editors of the others when the newest instance closed.

    Message thread only. */
class OrnProcessLookAndFeel final
{
public:
    OrnProcessLookAndFeel();

    /** Gives up the default only when this is the last holder and the default is still ours. */
    ~OrnProcessLookAndFeel();

    /** Makes the shared look the default, unless it already is, and tells every window. */
    void makeDefault();

    OrnLookAndFeel& get() const noexcept { return *shared; }

private:
    juce::SharedResourcePointer<OrnLookAndFeel> shared;

    JUCE_DECLARE_NON_COPYABLE (OrnProcessLookAndFeel)
};
