#pragma once

#include "OrnSectionEditor.h"

/** Section 4: vibrato depths, bend ranges, the envelope trigger and the test filter. */
class OrnMobileVibEffEditor final : public OrnSectionEditor
{
public:
    OrnMobileVibEffEditor (ORNAudioProcessor& processor, int sourceIndex);

    juce::ImageButton* getTriggerButton() const noexcept { return trigger; }

private:
    juce::ImageButton* trigger = nullptr;
};
