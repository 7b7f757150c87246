/*
 * Turns a layout table into the live widgets of a selector panel and passes their events on to the
 * inherited selector. buildChildren walks the table once, and addChild makes, stores and shows one
 * widget per entry. Lamps and source names are gathered by source number on the way and paired
 * only after the walk, then initialiseSelector fills the lists and knobs. From then on clicks and
 * knob moves arrive in the callbacks at the end, which find out who sent them and hand over to the
 * selector's methods. The destructor takes the models off the lists while both still exist.
 */
#include "OrnExtInPanel.h"

#include "OrnEmbeddedResources.h"
#include "SectionArtLayout.h"

using ork::extin::ChildKind;
using ork::extin::ExtInChild;
using ork::extin::ExtInLayout;

namespace
{
constexpr int numSources = ExtInLayout::numSources;

// Gives nullptr when the font is not embedded; makeCaption then falls back to the default typeface
// at the same height.
juce::Typeface::Ptr loadPanelTypeface()
{
    int bytes = 0;
    const char* data = getEmbeddedResource ("AlataRegular_ttf", bytes);
    return data != nullptr ? juce::Typeface::createSystemTypefaceFor (data, (size_t) bytes) : nullptr;
}

// Goes through the image cache, so the lamps can share one decoded picture. A resource that is not
// found gives an invalid, empty image.
juce::Image embeddedPicture (const char* resource)
{
    int bytes = 0;
    const char* data = getEmbeddedResource (resource, bytes);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, bytes) : juce::Image();
}

juce::Rectangle<int> toRectangle (const ork::layout::Bounds& b)
{
    return { b.x, b.y, b.w, b.h };
}

// The label shows the translated text, which is also what findCaption compares with.
std::unique_ptr<juce::Label> makeCaption (const ExtInChild& child, juce::Typeface::Ptr face)
{
    auto label = std::make_unique<juce::Label> (juce::String(), juce::translate (child.text));
    auto font = face != nullptr ? juce::Font (juce::FontOptions (face).withHeight (15.0f))
                                : juce::Font (juce::FontOptions (15.0f));
    label->setFont (font);
    label->setJustificationType (child.align == ork::extin::TextAlign::centred ? juce::Justification::centred
                                                                              : juce::Justification::centredLeft);
    label->setMinimumHorizontalScale (0.7f);   // a long caption narrows rather than spilling over its box
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (child.colour));
    label->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    label->setBounds (toRectangle (child.bounds));
    return label;
}

/** A knob on the scale that the background art prints for it. */
std::unique_ptr<OrnKnob> makeKnob (const ExtInChild& child, int artBackground, juce::Slider::Listener* listener)
{
    auto knob = std::make_unique<OrnKnob> (juce::String(), 0, 1.0f);
    // The step of 1.0 keeps the knob on whole numbers, both ends included.
    knob->setRange (child.minimum, child.maximum, 1.0);
    knob->setSliderStyle (juce::Slider::Rotary);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    knob->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff000000));
    knob->addListener (listener);
    // The place comes from the art table, not from child.bounds, so that the knob sits on its
    // printed scale. Both indices are used unchecked and must exist in that table.
    knob->setBounds (toRectangle (ork::sections::SectionArtLayout::backgrounds[artBackground].knobs[child.artKnob].bounds));
    return knob;
}

std::unique_ptr<juce::TextButton> makeButton (const ExtInChild& child, juce::Button::Listener* listener)
{
    auto button = child.kind == ChildKind::closeButton ? std::make_unique<juce::TextButton> ("new button")
                                                       : std::make_unique<juce::TextButton> (juce::String(), juce::String());
    // The close button's text is a fixed sign that is not translated; the other button's text is.
    button->setButtonText (child.kind == ChildKind::closeButton ? juce::String (child.text) : juce::translate (child.text));

    // A colour of 0 in the table means that the button keeps the colours of the look-and-feel.
    if (child.colour != 0)
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x8000ffff));
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (child.colour));
        button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xff00c0c0));
    }

    // IMPORT goes without the outline the close button keeps.
    if (child.kind == ChildKind::importButton)
        button->setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000));

    button->setBounds (toRectangle (child.bounds));
    // Marking all four edges as connected makes the stock look-and-feels draw the button with
    // square corners.
    button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                               | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    button->addListener (listener);
    return button;
}

std::unique_ptr<juce::TextEditor> makeSearchField (const ExtInChild& child)
{
    auto field = std::make_unique<juce::TextEditor>();
    field->setMultiLine (false);

    if (child.colour != 0)
    {
        field->setColour (juce::TextEditor::textColourId, juce::Colour (child.colour));
        // The alpha byte of this colour and of the outline below is 00, so both are fully
        // transparent and what the panel paints shows behind the text.
        field->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00263238));
        field->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x008e989b));
    }

    field->setBounds (toRectangle (child.bounds));
    return field;
}

// The list has no model yet, hence no rows; initialiseSelector attaches one.
std::unique_ptr<juce::ListBox> makeList (const ExtInChild& child)
{
    auto list = std::make_unique<juce::ListBox>();
    list->setBounds (toRectangle (child.bounds));
    return list;
}
} // namespace

// Keeps a reference to the layout, so the table must outlive the panel. The typeface is loaded
// once here and shared by the captions.
OrnExtInPanel::OrnExtInPanel (ORNAudioProcessor& p, const ork::extin::ExtInPanelLayout& l)
    : OrnExtInSelector (p), layout (l), face (loadPanelTypeface())
{
}

OrnExtInPanel::~OrnExtInPanel()
{
    // The lists are members of this class and are destroyed before the base. The getters that
    // detachModels uses are also overridden here, so the base's destructor would be too late for
    // this call.
    detachModels();
}

void OrnExtInPanel::buildChildren (juce::Component* keyboard)
{
    // Indexed by source number. An entry that the table leaves out stays nullptr, which
    // addSourceButton accepts.
    juce::Component* sourceLamps[numSources] = {};
    juce::Component* sourceNames[numSources] = {};

    for (int i = 0; i < layout.numChildren; ++i)
        addChild (layout.children[i], keyboard, sourceLamps, sourceNames);

    background = embeddedPicture (layout.background);
    setSize (layout.width, layout.height);

    // Runs after the walk, so a lamp and its name may stand in either order in the table. The
    // index doubles as the value that a click gives the source parameter.
    for (int i = 0; i < numSources; ++i)
        addSourceButton (sourceLamps[i], sourceNames[i], i);

    // Needs both lists, which it uses without a null check, so every table must hold a bank list
    // and a preset list.
    initialiseSelector();
}

// Children are added in table order, so a later entry lies above an earlier one where they
// overlap.
void OrnExtInPanel::addChild (const ExtInChild& child, juce::Component* keyboard,
                              juce::Component* (&sourceLamps)[numSources], juce::Component* (&sourceNames)[numSources])
{
    juce::Component* made = nullptr;

    switch (child.kind)
    {
        case ChildKind::caption:
        case ChildKind::sourceName:
            captions.push_back (makeCaption (child, face));
            // The raw pointer stays good when the vector grows, since only the owning pointers
            // move and not the labels.
            made = captions.back().get();
            // The binding is used as an index here, so it must lie in 0..numSources - 1. The same
            // holds for a lamp.
            if (child.kind == ChildKind::sourceName)
                sourceNames[child.binding] = made;
            break;

        case ChildKind::sourceLamp:
            lamps.push_back (std::make_unique<bxjuce::BxLed> (embeddedPicture ("OrnLedRed_png"), 11));
            made = lamps.back().get();
            made->setBounds (toRectangle (child.bounds));
            sourceLamps[child.binding] = made;
            break;

        case ChildKind::knob:
            knobs.emplace_back (child.binding, makeKnob (child, layout.artBackground, this));
            made = knobs.back().second.get();
            break;

        // Each of these kinds has a single owning member: a second entry of the same kind would
        // delete the widget of the first.
        case ChildKind::closeButton:   made = (closeButton = makeButton (child, this)).get(); break;
        case ChildKind::importButton:  made = (importButton = makeButton (child, this)).get(); break;
        case ChildKind::bankList:      made = (bankList = makeList (child)).get(); break;
        case ChildKind::presetList:    made = (presetList = makeList (child)).get(); break;
        case ChildKind::searchField:   made = (searchField = makeSearchField (child)).get(); break;

        case ChildKind::keyboard:
            jassert (keyboard != nullptr);
            // The keyboard is borrowed. It is placed and shown here, but no member of this class
            // owns it.
            made = keyboard;
            if (made != nullptr)
                made->setBounds (toRectangle (child.bounds));
            break;
    }

    if (made != nullptr)
        addAndMakeVisible (*made);
}

void OrnExtInPanel::paintFills (juce::Graphics& g) const
{
    // Table order matters here as well: a later fill covers an earlier one.
    for (int i = 0; i < layout.numFills; ++i)
    {
        g.setColour (juce::Colour (layout.fills[i].colour));
        g.fillRect (toRectangle (layout.fills[i].bounds));
    }
}

// Gives nullptr for a parameter without a knob on this panel; the selector's loops over its knob
// parameters allow for that.
juce::Slider* OrnExtInPanel::getControlForParameter (int parameterId)
{
    for (const auto& [id, knob] : knobs)
        if (id == parameterId)
            return knob.get();

    return nullptr;
}

// Compares the text as shown, after translation; the first match wins.
juce::Label* OrnExtInPanel::findCaption (const juce::String& text) const
{
    for (const auto& caption : captions)
        if (caption->getText() == text)
            return caption.get();

    return nullptr;
}

void OrnExtInPanel::mouseDown (const juce::MouseEvent& e)
{
    // Clicks on the source names arrive here too, because addSourceButton registers the panel as
    // their mouse listener. eventComponent tells which label was hit, and a click elsewhere
    // matches no source.
    handleSourceClick (e.eventComponent);
}

void OrnExtInPanel::buttonClicked (juce::Button* button)
{
    if (button == importButton.get())
        importSoundFont();
    else if (button == closeButton.get() && onClose)
        onClose();
}

// The list of knobs supplies the parameter id, so a slider that is not in it has no effect.
void OrnExtInPanel::sliderValueChanged (juce::Slider* slider)
{
    for (const auto& [id, knob] : knobs)
        if (knob.get() == slider)
            handleKnobValueChange (id, *slider);
}

void OrnExtInPanel::sliderDragStarted (juce::Slider* slider) { handleKnobDragStart (*slider); }
void OrnExtInPanel::sliderDragEnded (juce::Slider* slider) { handleKnobDragEnd (*slider); }
