#include "OrnProcessLookAndFeel.h"

namespace
{
// How many holders share the look; instances come and go on the message thread only.
int holders = 0;

// Whether a holder made it the default: until then the desktop may not exist, and an instance
// without an editor must not create it (that opens the display).
bool madeDefault = false;
}

OrnProcessLookAndFeel::OrnProcessLookAndFeel()
{
    ++holders;
}

void OrnProcessLookAndFeel::makeDefault()
{
    auto& desktop = juce::Desktop::getInstance();

    if (&desktop.getDefaultLookAndFeel() == &get())
        return;

    desktop.setDefaultLookAndFeel (&get());
    madeDefault = true;

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i))
            c->sendLookAndFeelChange();
}

OrnProcessLookAndFeel::~OrnProcessLookAndFeel()
{
    if (--holders != 0 || ! std::exchange (madeDefault, false))
        return;

    // The look is deleted with its last holder, right after this: the framework must not keep
    // drawing with it.
    auto& desktop = juce::Desktop::getInstance();

    if (&desktop.getDefaultLookAndFeel() == &get())
        desktop.setDefaultLookAndFeel (nullptr);
}
