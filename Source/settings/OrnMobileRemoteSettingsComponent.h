#pragma once

#include "OrnSettingsPage.h"

/** The MISC page of the settings shells (reduced mode): the synthesis accuracy. Its remote
    controls are built but kept hidden. It does not follow the engine: a new page shows the
    current accuracy. */
class OrnMobileRemoteSettingsComponent : public OrnSettingsPage
{
public:
    explicit OrnMobileRemoteSettingsComponent (ORNAudioProcessor& processor);

    /** An ACCURACY click sets the accuracy before the common handler runs. */
    void buttonClicked (juce::Button*) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnMobileRemoteSettingsComponent)
};
