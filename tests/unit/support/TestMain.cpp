#include <gtest/gtest.h>

#include "DesktopAtoms.h"

#include <juce_events/juce_events.h>

// The framework's singletons (message manager, fonts, devices) must exist for the whole run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    provideDesktopAtoms();
    juce::ScopedJuceInitialiser_GUI juceInit;
    return RUN_ALL_TESTS();
}
