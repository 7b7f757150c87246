#pragma once

#include "OrnExtInPanel.h"
#include "keyboard/OrnKeyboardEcho.h"

#include <juce_audio_utils/juce_audio_utils.h>

/** The EXT.IN source panel of the desktop edit view: the sources, the installed SoundFonts and
    their presets, the four SoundFont knobs and a keyboard to audition the sound. */
class OrnExtInSelectorDesktop : public OrnExtInPanel,
                                private juce::MidiKeyboardState::Listener
{
public:
    explicit OrnExtInSelectorDesktop (ORNAudioProcessor& processor);
    ~OrnExtInSelectorDesktop() override;

    void paint (juce::Graphics&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }

private:
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;

    juce::MidiKeyboardState keyboardState;
    OrnKeyboardEcho keyEcho { processor, keyboardState };
    juce::MidiKeyboardComponent keyboard { keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnExtInSelectorDesktop)
};
