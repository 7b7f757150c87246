#pragma once

#include "OrnMobileMainScreen.h"

/** The main screen of the landscape touch layout, 568 x 320: header, display panel, program
    and source rows, the section buttons and the value row on the left, the overlay area with
    the open section editor on the right. */
class OrnMainMobileLSComponent final : public OrnMobileMainScreen
{
public:
    explicit OrnMainMobileLSComponent (ORNAudioProcessor& processor);

    static const std::vector<OrnScreenChild>& layout();

    void paint (juce::Graphics&) override;
    juce::Component* createSettingsComponent (ORNAudioProcessor&) override;
    juce::Component* createProgramList (ORNAudioProcessor&, bool writeMode) override;
};
