#include "OrnMobileExtInSelectorComponent.h"

using namespace ork::extin;

namespace
{
constexpr int artBackground = 8;   // the mobile EXT.IN picture in the section art table

const auto left = juce::Justification::centredLeft;
const auto centred = juce::Justification::centred;

// Creation order is z-order: the knob row's captions first, the source row's last.
const CaptionSpec knobCaptions[] =
{
    { "START",      { 72, 204, 72, 24 },  centred, 0xff000000 },
    { "LEG X-FADE", { 216, 204, 72, 24 }, centred, 0xff000000 },
    { "LEG START",  { 144, 204, 72, 24 }, centred, 0xff000000 },
};

const KnobSpec knobs[] =
{
    { 84, 0, 100, 0 }, { 85, 0, 100, 1 }, { 86, 0, 100, 2 }, { 87, -24, 24, 3 },
};

const CaptionSpec sourceCaption { "SOURCE", { 40, 7, 56, 24 }, left, 0xff000000 };
const CaptionSpec listCaptions[] =
{
    { "SF2",   { 8, 32, 48, 24 },   left, 0xff00ffff },
    { "SOUND", { 144, 32, 48, 24 }, left, 0xff00ffff },
};

const CaptionSpec sourceNames[] =
{
    { "AUDIO", { 112, 7, 48, 24 }, left, 0xff000000 },
    { "NOISE", { 176, 7, 48, 24 }, left, 0xff000000 },
    { "PCM",   { 240, 7, 48, 24 }, left, 0xff000000 },
};
const juce::Rectangle<int> lampBounds[] = { { 96, 14, 12, 12 }, { 160, 14, 12, 12 }, { 224, 14, 12, 12 } };

const CaptionSpec transCaption { "TRANS", { 0, 204, 72, 24 }, centred, 0xff000000 };
} // namespace

OrnMobileExtInSelectorComponent::OrnMobileExtInSelectorComponent (ORNAudioProcessor& p)
    : OrnExtInSelector (p), face (loadPanelTypeface())
{
    auto addCaption = [this] (const CaptionSpec& spec)
    {
        captions.push_back (makeCaption (spec, face));
        addAndMakeVisible (*captions.back());
        return captions.back().get();
    };

    for (const auto& spec : knobCaptions)
        addCaption (spec);

    startKnob = makeKnob (knobs[0], artBackground, this);
    legStartKnob = makeKnob (knobs[1], artBackground, this);
    legXfadeKnob = makeKnob (knobs[2], artBackground, this);
    for (auto* knob : { startKnob.get(), legStartKnob.get(), legXfadeKnob.get() })
        addAndMakeVisible (*knob);

    addCaption (sourceCaption);

    closeButton = std::make_unique<juce::TextButton> ("new button");
    closeButton->setButtonText ("X");
    closeButton->setBounds (8, 8, 24, 24);

    importButton = std::make_unique<juce::TextButton> (juce::String(), juce::String());
    importButton->setButtonText (juce::translate ("IMPORT"));
    importButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    importButton->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x8000ffff));
    importButton->setColour (juce::TextButton::textColourOffId, juce::Colour (0xff00ffff));
    importButton->setColour (juce::TextButton::textColourOnId, juce::Colour (0xff00c0c0));
    importButton->setBounds (56, 32, 88, 24);

    for (auto* button : { closeButton.get(), importButton.get() })
    {
        button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                                   | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    for (const auto& spec : listCaptions)
        addCaption (spec);

    bankList = std::make_unique<juce::ListBox>();
    bankList->setBounds (8, 56, 136, 152);
    presetList = std::make_unique<juce::ListBox>();
    presetList->setBounds (144, 56, 136, 152);
    addAndMakeVisible (*bankList);
    addAndMakeVisible (*presetList);

    searchField = std::make_unique<juce::TextEditor>();
    searchField->setMultiLine (false);
    searchField->setColour (juce::TextEditor::textColourId, juce::Colour (0xff00ffff));
    searchField->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00263238));
    searchField->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x008e989b));
    searchField->setTextToShowWhenEmpty (juce::translate ("Search"), juce::Colour (0xff808080));
    searchField->setBounds (192, 32, 88, 24);
    addAndMakeVisible (*searchField);

    std::unique_ptr<bxjuce::BxLed>* lamps[] = { &audioLamp, &noiseLamp, &pcmLamp };
    juce::Label* names[3] = {};

    for (int i = 0; i < 3; ++i)
    {
        *lamps[i] = makeSourceLamp (lampBounds[i]);
        addAndMakeVisible (**lamps[i]);
        names[i] = addCaption (sourceNames[i]);
    }

    transKnob = makeKnob (knobs[3], artBackground, this);
    addAndMakeVisible (*transKnob);
    addCaption (transCaption);

    background = embeddedPicture ("MobileExtInSelecterBack_png");
    setSize (288, 288);

    for (int i = 0; i < 3; ++i)
        addSourceButton (lamps[i]->get(), names[i], i);

    importButton->setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000));
    initialiseSelector();
}

OrnMobileExtInSelectorComponent::~OrnMobileExtInSelectorComponent()
{
    detachModels();
}

juce::Slider* OrnMobileExtInSelectorComponent::getControlForParameter (int parameterId)
{
    switch (parameterId)
    {
        case 84: return startKnob.get();
        case 85: return legStartKnob.get();
        case 86: return legXfadeKnob.get();
        case 87: return transKnob.get();
        default: return nullptr;
    }
}

juce::Label* OrnMobileExtInSelectorComponent::findCaption (const juce::String& text) const
{
    for (const auto& caption : captions)
        if (caption->getText() == text)
            return caption.get();

    return nullptr;
}

void OrnMobileExtInSelectorComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff788795));
    g.setColour (juce::Colours::black);
    g.drawImage (background, 0, 0, 288, 288, 0, 0, background.getWidth(), background.getHeight());
    g.setColour (juce::Colour (0xff000000));
    g.fillRect (8, 32, 272, 176);
    g.setColour (juce::Colour (0xff004040));
    g.fillRect (10, 55, 268, 1);
}

void OrnMobileExtInSelectorComponent::mouseDown (const juce::MouseEvent& e)
{
    handleSourceClick (e.eventComponent);
}

void OrnMobileExtInSelectorComponent::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
    {
        if (onClose) onClose();
    }
    else if (button == importButton.get())
    {
        importSoundFont();
    }
}

void OrnMobileExtInSelectorComponent::sliderValueChanged (juce::Slider* slider)
{
    for (int id : { 84, 85, 86, 87 })
        if (getControlForParameter (id) == slider)
            handleKnobValueChange (id, *slider);
}

void OrnMobileExtInSelectorComponent::sliderDragStarted (juce::Slider* slider) { handleKnobDragStart (*slider); }
void OrnMobileExtInSelectorComponent::sliderDragEnded (juce::Slider* slider) { handleKnobDragEnd (*slider); }
