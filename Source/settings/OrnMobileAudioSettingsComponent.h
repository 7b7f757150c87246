#pragma once

#include "OrnSettingsComponentBase.h"

/** The plug-in's AUDIO page: the host owns the audio device, so the page shows nothing but its
    fill colour. */
class OrnMobileAudioSettingsComponent : public OrnSettingsComponentBase
{
public:
    explicit OrnMobileAudioSettingsComponent (ORNAudioProcessor& processor);
    ~OrnMobileAudioSettingsComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnMobileAudioSettingsComponent)
};
