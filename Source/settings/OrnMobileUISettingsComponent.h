#pragma once

#include "OrnSettingsPage.h"

/** The UI page of the settings shells: the knob mode. Its layout, size and vibrato test
    controls are built and bound but kept hidden. */
class OrnMobileUISettingsComponent : public OrnSettingsPage
{
public:
    explicit OrnMobileUISettingsComponent (ORNAudioProcessor& processor);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnMobileUISettingsComponent)
};
