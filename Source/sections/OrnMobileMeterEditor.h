#pragma once

#include "OrnCaptionLabel.h"
#include "OrnScopeComponent.h"
#include "editing/OrnControlBindingBase.h"

/** Section 7: both sources' waveforms, each on its own scope under a caption. It binds no
    parameter, so it runs no drain of its own; each scope keeps its own timer. */
class OrnMobileMeterEditor final : public OrnControlBindingBase
{
public:
    OrnMobileMeterEditor (ORNAudioProcessor& processor, int sourceIndex);
    ~OrnMobileMeterEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override {}

    OrnScopeComponent& getScope (int source) noexcept { return source == 0 ? source1Scope : source2Scope; }

private:
    OrnScopeComponent source1Scope;
    OrnCaptionLabel source1Caption { "SOURCE 1" };
    OrnScopeComponent source2Scope;
    OrnCaptionLabel source2Caption { "SOURCE 2" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnMobileMeterEditor)
};
