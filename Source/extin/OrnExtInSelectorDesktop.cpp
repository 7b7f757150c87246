#include "OrnExtInSelectorDesktop.h"

#include "ORNAudioProcessor.h"

using namespace ork::extin;

namespace
{
constexpr int artBackground = 9;   // the desktop EXT.IN picture in the section art table

const auto left = juce::Justification::centredLeft;
const auto centred = juce::Justification::centred;

const CaptionSpec headings[] =
{
    { "EXT.IN SOURCE", { 40, 7, 96, 24 }, left, 0xff000000 },
};

const CaptionSpec listHeadings[] =
{
    { "INSTALLED SOUND FONT", { 8, 48, 168, 24 },   left, 0xff000000 },
    { "SOUND",                { 288, 48, 96, 24 },  left, 0xff000000 },
    { "START",                { 576, 0, 64, 24 },   centred, 0xff000000 },
    // Centred over its knob as wide as its neighbour, so the two long captions never touch.
    { "LEGATO X-FADE",        { 728, 0, 80, 24 },   centred, 0xff000000 },
    { "LEGATO START",         { 648, 0, 80, 24 },   centred, 0xff000000 },
};

const KnobSpec knobs[] =
{
    { 84, 0, 100, 1 }, { 85, 0, 100, 2 }, { 86, 0, 100, 3 }, { 87, -24, 24, 0 },
};

const CaptionSpec sourceNames[] =
{
    { "AUDIO", { 152, 7, 48, 24 }, left, 0xff000000 },
    { "NOISE", { 216, 7, 48, 24 }, left, 0xff000000 },
    { "PCM",   { 280, 7, 48, 24 }, left, 0xff000000 },
};
const juce::Rectangle<int> lampBounds[] = { { 136, 14, 12, 12 }, { 200, 14, 12, 12 }, { 264, 14, 12, 12 } };

const CaptionSpec transposeCaption { "TRANSPOSE", { 496, 0, 64, 24 }, centred, 0xff000000 };
} // namespace

OrnExtInSelectorDesktop::OrnExtInSelectorDesktop (ORNAudioProcessor& p)
    : OrnExtInSelector (p), face (loadPanelTypeface())
{
    auto addCaption = [this] (const CaptionSpec& spec)
    {
        captions.push_back (makeCaption (spec, face));
        addAndMakeVisible (*captions.back());
        return captions.back().get();
    };

    bankList = std::make_unique<juce::ListBox>();
    bankList->setBounds (8, 80, 272, 240);
    presetList = std::make_unique<juce::ListBox>();
    presetList->setBounds (288, 80, 536, 240);
    addAndMakeVisible (*bankList);
    addAndMakeVisible (*presetList);

    for (const auto& spec : headings)
        addCaption (spec);

    importButton = std::make_unique<juce::TextButton> (juce::String(), juce::String());
    importButton->setButtonText (juce::translate ("IMPORT"));
    importButton->setBounds (176, 48, 104, 24);
    closeButton = std::make_unique<juce::TextButton> ("new button");
    closeButton->setButtonText ("X");
    closeButton->setBounds (8, 8, 24, 24);

    for (auto* button : { importButton.get(), closeButton.get() })
    {
        button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                                   | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    for (const auto& spec : listHeadings)
        addCaption (spec);

    startKnob = makeKnob (knobs[0], artBackground, this);
    legStartKnob = makeKnob (knobs[1], artBackground, this);
    legXfadeKnob = makeKnob (knobs[2], artBackground, this);
    for (auto* knob : { startKnob.get(), legStartKnob.get(), legXfadeKnob.get() })
        addAndMakeVisible (*knob);

    keyboard = std::make_unique<juce::MidiKeyboardComponent> (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
    keyboard->setMidiChannel (1);
    keyboard->setBounds (8, 328, 816, 32);
    addAndMakeVisible (*keyboard);
    keyboardState.addListener (this);

    searchField = std::make_unique<juce::TextEditor>();
    searchField->setMultiLine (false);
    searchField->setTextToShowWhenEmpty (juce::translate ("Search"), juce::Colour (0xff808080));
    searchField->setBounds (344, 48, 136, 24);
    addAndMakeVisible (*searchField);

    std::unique_ptr<bxjuce::BxLed>* lamps[] = { &audioLamp, &noiseLamp, &pcmLamp };
    juce::Label* names[3] = {};

    for (int i = 0; i < 3; ++i)
    {
        *lamps[i] = makeSourceLamp (lampBounds[i]);
        addAndMakeVisible (**lamps[i]);
        names[i] = addCaption (sourceNames[i]);
    }

    transposeKnob = makeKnob (knobs[3], artBackground, this);
    addAndMakeVisible (*transposeKnob);
    addCaption (transposeCaption);

    background = embeddedPicture ("SampleManager_png");
    setSize (831, 368);

    for (int i = 0; i < 3; ++i)
        addSourceButton (lamps[i]->get(), names[i], i);

    importButton->setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000));
    initialiseSelector();
}

OrnExtInSelectorDesktop::~OrnExtInSelectorDesktop()
{
    detachModels();
    keyboardState.removeListener (this);
}

juce::Slider* OrnExtInSelectorDesktop::getControlForParameter (int parameterId)
{
    switch (parameterId)
    {
        case 84: return startKnob.get();
        case 85: return legStartKnob.get();
        case 86: return legXfadeKnob.get();
        case 87: return transposeKnob.get();
        default: return nullptr;
    }
}

juce::Label* OrnExtInSelectorDesktop::findCaption (const juce::String& text) const
{
    for (const auto& caption : captions)
        if (caption->getText() == text)
            return caption.get();

    return nullptr;
}

void OrnExtInSelectorDesktop::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
    g.setColour (juce::Colours::black);
    g.drawImage (background, juce::Rectangle<float> (0.0f, 0.0f, 832.0f, 368.0f), juce::RectanglePlacement::centred, false);
}

void OrnExtInSelectorDesktop::mouseDown (const juce::MouseEvent& e)
{
    handleSourceClick (e.eventComponent);
}

void OrnExtInSelectorDesktop::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onClose) onClose();
}

bool OrnExtInSelectorDesktop::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());

    if (plain && (key.getKeyCode() == juce::KeyPress::escapeKey || key.getKeyCode() == juce::KeyPress::returnKey))
    {
        if (onClose) onClose();
        return true;
    }

    return false;
}

void OrnExtInSelectorDesktop::buttonClicked (juce::Button* button)
{
    if (button == importButton.get())
        importSoundFont();
    else if (button == closeButton.get() && onClose)
        onClose();
}

void OrnExtInSelectorDesktop::sliderValueChanged (juce::Slider* slider)
{
    for (int id : { 84, 85, 86, 87 })
        if (getControlForParameter (id) == slider)
            handleKnobValueChange (id, *slider);
}

void OrnExtInSelectorDesktop::sliderDragStarted (juce::Slider* slider) { handleKnobDragStart (*slider); }
void OrnExtInSelectorDesktop::sliderDragEnded (juce::Slider* slider) { handleKnobDragEnd (*slider); }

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
