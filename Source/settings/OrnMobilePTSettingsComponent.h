#pragma once

#include "OrnSettingsShell.h"

/** The settings of the portrait screen (320 x 568): seven tabs under the page. */
class OrnMobilePTSettingsComponent : public OrnSettingsShell
{
public:
    explicit OrnMobilePTSettingsComponent (ORNAudioProcessor& processor);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnMobilePTSettingsComponent)
};
