#pragma once

#include "OrnSettingsPage.h"

/** The MIDI page of the settings shells: the three controller assignments, VIB DEPTH and the
    pitch-bend and program-change options. Its remote and Bluetooth controls are kept hidden. */
class OrnMobileMidiSettingsComponent : public OrnSettingsPage
{
public:
    explicit OrnMobileMidiSettingsComponent (ORNAudioProcessor& processor);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnMobileMidiSettingsComponent)
};
