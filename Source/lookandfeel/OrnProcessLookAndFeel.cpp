#include "OrnProcessLookAndFeel.h"

namespace
{
// How many holders share the look; instances come and go on the message thread only.
int holders = 0;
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

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i))
            c->sendLookAndFeelChange();
}

OrnProcessLookAndFeel::~OrnProcessLookAndFeel()
{
    auto& desktop = juce::Desktop::getInstance();

    // The look is deleted with its last holder, right after this: the framework must not keep
    // drawing with it.
    if (--holders == 0 && &desktop.getDefaultLookAndFeel() == &get())
        desktop.setDefaultLookAndFeel (nullptr);
}
