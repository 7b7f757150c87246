#pragma once

#include "OrnSectionEditor.h"

/** Section 6: the master equaliser's three program parameters and three instrument settings
    (output level, vibrato and glide depth). */
class OrnMobileMasterEditor final : public OrnSectionEditor
{
public:
    OrnMobileMasterEditor (ORNAudioProcessor& processor, int sourceIndex);

    void resized() override;
    void sliderDragStarted (juce::Slider*) override;

private:
    OrnCaptionLabel* masterHeading = nullptr;
};
