#pragma once

#include "OrnExtInPanelParts.h"
#include "OrnExtInSelector.h"

#include <vector>

/** The EXT.IN panel of the landscape and portrait screens: the three sources, the SoundFont
    bank and preset lists with IMPORT and search, and the four SoundFont knobs, on 288 x 288. */
class OrnMobileExtInSelectorComponent : public juce::Component,
                                        public OrnExtInSelector,
                                        private juce::Slider::Listener,
                                        private juce::Button::Listener
{
public:
    explicit OrnMobileExtInSelectorComponent (ORNAudioProcessor& processor);
    ~OrnMobileExtInSelectorComponent() override;

    juce::Component& getComponent() override { return *this; }
    int getRowHeight() const override { return 32; }
    float getRowFontHeight() const override { return 32.0f * 0.55f - 2.0f; }
    float getStarSize() const override { return 32.0f * 0.44f - 2.0f; }
    juce::ListBox* getBankList() override { return bankList.get(); }
    juce::ListBox* getPresetList() override { return presetList.get(); }
    juce::Slider* getControlForParameter (int parameterId) override;
    juce::TextEditor* getSearchField() override { return searchField.get(); }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    juce::Button& getCloseButton() noexcept { return *closeButton; }
    juce::Button& getImportButton() noexcept { return *importButton; }
    juce::Label* findCaption (const juce::String& text) const;

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    juce::Typeface::Ptr face;
    std::vector<std::unique_ptr<juce::Label>> captions;
    std::unique_ptr<OrnKnob> startKnob, legStartKnob, legXfadeKnob, transKnob;
    std::unique_ptr<juce::TextButton> closeButton, importButton;
    std::unique_ptr<juce::ListBox> bankList, presetList;
    std::unique_ptr<juce::TextEditor> searchField;
    std::unique_ptr<bxjuce::BxLed> audioLamp, noiseLamp, pcmLamp;
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnMobileExtInSelectorComponent)
};
