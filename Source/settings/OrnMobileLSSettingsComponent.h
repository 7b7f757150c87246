#pragma once

#include "OrnSettingsShell.h"

/** The settings of the landscape screen (568 x 320): six tabs beside the page, never CLOUD. */
class OrnMobileLSSettingsComponent : public OrnSettingsShell
{
public:
    explicit OrnMobileLSSettingsComponent (ORNAudioProcessor& processor);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnMobileLSSettingsComponent)
};
