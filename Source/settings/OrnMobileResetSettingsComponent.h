#pragma once

#include "OrnSettingsPage.h"

/** The RESET page of the settings shells: the three resets, each behind its confirmation. */
class OrnMobileResetSettingsComponent : public OrnSettingsPage
{
public:
    explicit OrnMobileResetSettingsComponent (ORNAudioProcessor& processor);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnMobileResetSettingsComponent)
};
