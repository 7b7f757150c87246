#pragma once

#include "OrnSectionEditor.h"
#include "extin/OrnExtSrcCombo.h"

/** Section 0: one source's oscillator. The SOURCE 1 page adds the external source and sync, the
    SOURCE 2 page glide and transpose. */
class OrnMobileVcoEditor final : public OrnSectionEditor
{
public:
    OrnMobileVcoEditor (ORNAudioProcessor& processor, int sourceIndex);
    ~OrnMobileVcoEditor() override;

    void knobTouched (OrnKnob* knob) override;

    OrnExtSrcCombo& getExtSourceSelector() noexcept { return extSource; }
    juce::ImageButton* getSyncButton() const noexcept { return syncButton; }
    OrnKnob* getGlideModeSwitch() const noexcept { return glideMode; }

private:
    juce::ImageComponent extSourceBack;
    OrnCaptionLabel extSourceName { "NAME", OrnCaptionLabel::captionHeight, juce::Justification::centredLeft };
    OrnExtSrcCombo extSource;
    juce::ImageButton* syncButton = nullptr;
    OrnKnob* glideMode = nullptr;
};
