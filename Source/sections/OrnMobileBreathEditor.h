#pragma once

#include "OrnSectionEditor.h"

/** Section 3: how breath drives one source (pitch, pulse width, filter, resonance, level), and
    the program's breath smoothing. */
class OrnMobileBreathEditor final : public OrnSectionEditor
{
public:
    OrnMobileBreathEditor (ORNAudioProcessor& processor, int sourceIndex);

    juce::ComboBox& getSmoothingSelector() noexcept { return smoothingSelector; }
    juce::Component& getSmoothingCover() noexcept { return cover; }

private:
    juce::ImageComponent cover;
    OrnCaptionLabel modeName { "NAME", OrnCaptionLabel::captionHeight, juce::Justification::centredLeft };
    juce::ComboBox smoothingSelector;
};
