#pragma once

#include "ORNAudioProcessor.h"
#include "OrnEditorLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

class OrnMainLargeComponent;
class OrnMainMobileLSComponent;
class OrnMainMobilePTComponent;

/** The plug-in's editor: it picks a layout (the saved one, else by the main display's size),
    shows one layout component at a time scaled uniformly to the window, keeps the size and
    layout in the processor for the plug-in state, and starts the update check once per
    processor.

    The desktop layout shows the edit view while the processor's edit-view flag is set; the
    play view is not part of this build yet, and the landscape screen stands in for it. */
class ORNAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                      public OrnEditorLayout
{
public:
    explicit ORNAudioProcessorEditor (ORNAudioProcessor& processor);
    ~ORNAudioProcessorEditor() override;

    /** 1 landscape, 2 portrait; by the display rule for a saved type outside 0..2. */
    static int chooseLayoutForDisplay();

    void setLayout (int type, bool resize) override;
    void computeDefaultSize (int& width, int& height) const override;
    Screen getScreen() const override;

    int getLayoutType() const;
    juce::Component* getActiveLayoutComponent() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void applyAspectRatio (juce::Component& layout);

    ORNAudioProcessor& ornProcessor;
    std::unique_ptr<OrnMainLargeComponent> editView;
    std::unique_ptr<OrnMainMobileLSComponent> landscape;
    std::unique_ptr<OrnMainMobilePTComponent> portrait;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ORNAudioProcessorEditor)
};
