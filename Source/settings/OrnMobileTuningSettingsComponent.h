#pragma once

#include "OrnSettingsPage.h"

/** The TUNING page of the settings shells: A4, transpose, analogue and noise amounts, breath
    smoothing type and time, and the four effect bypasses. */
class OrnMobileTuningSettingsComponent : public OrnSettingsPage
{
public:
    explicit OrnMobileTuningSettingsComponent (ORNAudioProcessor& processor);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnMobileTuningSettingsComponent)
};
