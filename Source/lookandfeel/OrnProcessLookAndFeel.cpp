#include "OrnProcessLookAndFeel.h"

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
    if (shared.getReferenceCount() == 1 && &desktop.getDefaultLookAndFeel() == &get())
        desktop.setDefaultLookAndFeel (nullptr);
}
