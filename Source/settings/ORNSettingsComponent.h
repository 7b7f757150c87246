#pragma once

#include "OrnSettingsPage.h"

/** The desktop layout's settings: one 1024 x 768 page with every section side by side in three
    columns and no tabs. The test-filter, vibrato-test, interface mode and size, remote and
    SIGNOUT controls are built and bound but kept hidden. */
class ORNSettingsComponent : public OrnSettingsPage
{
public:
    explicit ORNSettingsComponent (ORNAudioProcessor& processor);

    /** An ACCURACY click sets the accuracy before the common handler runs. */
    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ORNSettingsComponent)
};
