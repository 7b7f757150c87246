#pragma once

#include "OrnSettingsPage.h"

/** The TEST page of the settings shells: the two test filters' headings and row labels; their
    sliders are built and bound but kept hidden. */
class OrnMobileTestSettingsComponent : public OrnSettingsPage
{
public:
    explicit OrnMobileTestSettingsComponent (ORNAudioProcessor& processor);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnMobileTestSettingsComponent)
};
