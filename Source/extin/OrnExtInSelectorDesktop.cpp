/*
 * Draws the desktop panel's backdrop, closes it through onClose on a double click or a bare Escape
 * or Return, and forwards the notes of its own keyboard state to keyEcho.
 */
#include "OrnExtInSelectorDesktop.h"

OrnExtInSelectorDesktop::OrnExtInSelectorDesktop (ORNAudioProcessor& p)
    : OrnExtInPanel (p, ork::extin::ExtInLayout::desktop)
{
    keyboard.setMidiChannel (1);
    keyboardState.addListener (this);
    buildChildren (&keyboard);
}

OrnExtInSelectorDesktop::~OrnExtInSelectorDesktop()
{
    // Members die after this body, keyEcho before keyboardState, so a listener left registered
    // could pass a note to an echo that is gone.
    keyboardState.removeListener (this);
}

void OrnExtInSelectorDesktop::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
    g.setColour (juce::Colours::black);
    g.drawImage (background, juce::Rectangle<float> (0.0f, 0.0f, 832.0f, 368.0f), juce::RectanglePlacement::centred, false);
}

void OrnExtInSelectorDesktop::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onClose) onClose();
}

bool OrnExtInSelectorDesktop::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // With Shift, Ctrl or Alt held the key stays unconsumed, and JUCE offers it to the parent
    // component.
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());

    if (plain && (key.getKeyCode() == juce::KeyPress::escapeKey || key.getKeyCode() == juce::KeyPress::returnKey))
    {
        if (onClose) onClose();
        return true;
    }

    return false;
}

void OrnExtInSelectorDesktop::handleNoteOn (juce::MidiKeyboardState* state, int, int note, float velocity)
{
    if (state == &keyboardState)
        keyEcho.keyPressed (note, velocity);
}

void OrnExtInSelectorDesktop::handleNoteOff (juce::MidiKeyboardState* state, int, int note, float velocity)
{
    if (state == &keyboardState)
        keyEcho.keyReleased (note, velocity);
}
