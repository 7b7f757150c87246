#pragma once

#include "OrnMobileMainScreen.h"

/** The main screen of the portrait touch layout, 320 x 568: header and display panel, the
    program row, the page area with the open section editor, then the source row, the section
    buttons and the value row. */
class OrnMainMobilePTComponent final : public OrnMobileMainScreen
{
public:
    explicit OrnMainMobilePTComponent (ORNAudioProcessor& processor);

    static const std::vector<OrnScreenChild>& layout();

    void paint (juce::Graphics&) override;
    juce::Component* createSettingsComponent (ORNAudioProcessor&) override;
    juce::Component* createProgramList (ORNAudioProcessor&, bool writeMode) override;
};
