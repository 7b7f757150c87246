#pragma once

#include "OrnExtInPanel.h"

/** The EXT.IN panel of the landscape and portrait screens: the three sources, the SoundFont
    bank and preset lists with IMPORT and search, and the four SoundFont knobs, on 288 x 288. */
class OrnMobileExtInSelectorComponent : public OrnExtInPanel
{
public:
    explicit OrnMobileExtInSelectorComponent (ORNAudioProcessor& processor);

    void paint (juce::Graphics&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnMobileExtInSelectorComponent)
};
