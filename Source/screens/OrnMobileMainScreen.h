#pragma once

#include "OrnScreenChild.h"
#include "editing/OrnMobileEditorBase.h"
#include "keyboard/OrnKeyboardEcho.h"

#include <vector>

/** What the landscape and portrait main screens share: children built from a layout table in
    its order, the header's painted names, the first-run tutorial once the laid-out screen
    shows, and the on-screen keyboard's notes into the MIDI queue and out to the remote. */
class OrnMobileMainScreen : public OrnMobileEditorBase,
                            public juce::MidiKeyboardState::Listener,
                            public juce::Button::Listener,
                            public juce::Slider::Listener
{
public:
    OrnMobileMainScreen (ORNAudioProcessor& processor, juce::String layoutKey, juce::Rectangle<int> designBounds);
    ~OrnMobileMainScreen() override;

    juce::String getTutorialLayout() override { return layoutKey; }

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int note, float velocity) override;

    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }

    /** The child that fills a role (the first one for section roles), or null. */
    juce::Component* findRole (OrnScreenChild::Role role, int section = -1) const;

    /** The product's painted names in the header, left of the version. */
    void paintHeader (juce::Graphics&, juce::Rectangle<float> maker, juce::Rectangle<float> product) const;

    static juce::Typeface::Ptr embeddedTypeface (const char* resource);

protected:
    void buildChildren (const std::vector<OrnScreenChild>& table, float lcdFontHeight);

    /** The last steps of construction: the design size (which schedules the first-run tutorial),
        the keyboard's notes and the drain timer. */
    void finishScreen();

    juce::MidiKeyboardState keyboardState;
    OrnKeyboardEcho keyEcho { processor, keyboardState };
    const juce::Typeface::Ptr textFace, lcdFace, headerFace;

private:
    const juce::String layoutKey;
    const juce::Rectangle<int> design;
    std::vector<std::unique_ptr<juce::Component>> children;
    std::vector<std::pair<OrnScreenChild::Role, std::pair<int, juce::Component*>>> roles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnMobileMainScreen)
};
