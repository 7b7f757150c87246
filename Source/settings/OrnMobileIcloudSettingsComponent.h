#pragma once

#include "OrnSettingsPage.h"

/** The CLOUD page of the portrait shell: the preset save location. Its SIGNOUT button is kept
    hidden. */
class OrnMobileIcloudSettingsComponent : public OrnSettingsPage
{
public:
    explicit OrnMobileIcloudSettingsComponent (ORNAudioProcessor& processor);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnMobileIcloudSettingsComponent)
};
