#pragma once

#include "OrnExtInPanelParts.h"
#include "OrnExtInSelector.h"
#include "keyboard/OrnKeyboardEcho.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <vector>

/** The EXT.IN source panel of the desktop edit view: the sources, the installed SoundFonts and
    their presets, the four SoundFont knobs and a keyboard to audition the sound. */
class OrnExtInSelectorDesktop : public juce::Component,
                                public OrnExtInSelector,
                                private juce::Button::Listener,
                                private juce::Slider::Listener,
                                private juce::MidiKeyboardState::Listener
{
public:
    explicit OrnExtInSelectorDesktop (ORNAudioProcessor& processor);
    ~OrnExtInSelectorDesktop() override;

    juce::Component& getComponent() override { return *this; }
    juce::ListBox* getBankList() override { return bankList.get(); }
    juce::ListBox* getPresetList() override { return presetList.get(); }
    juce::Slider* getControlForParameter (int parameterId) override;
    juce::TextEditor* getSearchField() override { return searchField.get(); }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    juce::Button& getCloseButton() noexcept { return *closeButton; }
    juce::Label* findCaption (const juce::String& text) const;

private:
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;

    std::unique_ptr<juce::ListBox> bankList, presetList;
    juce::Typeface::Ptr face;
    std::vector<std::unique_ptr<juce::Label>> captions;
    std::unique_ptr<juce::TextButton> importButton, closeButton;
    std::unique_ptr<OrnKnob> startKnob, legStartKnob, legXfadeKnob, transposeKnob;
    juce::MidiKeyboardState keyboardState;
    OrnKeyboardEcho keyEcho { processor, keyboardState };
    std::unique_ptr<juce::MidiKeyboardComponent> keyboard;
    std::unique_ptr<juce::TextEditor> searchField;
    std::unique_ptr<bxjuce::BxLed> audioLamp, noiseLamp, pcmLamp;
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnExtInSelectorDesktop)
};
