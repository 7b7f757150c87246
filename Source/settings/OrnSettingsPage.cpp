/*
 * Turns a layout table into the child controls of a settings page. The constructor creates the
 * controls, each stored in its base slot, then has the base bind and fill them, sets the page size
 * and, on request, registers with the engine. The destructor undoes this from the other end, so
 * engine callbacks meet a page only while its controls exist. The page owns the controls; the
 * slots merely point at them.
 */
#include "OrnSettingsPage.h"

#include "bxjuce/widgets/BxSlider.h"

namespace
{
void styleLabel (juce::Label& l, const OrnSettingsControlRow& row)
{
    l.setText (juce::translate (row.text), juce::dontSendNotification);
    l.setFont (juce::FontOptions (row.fontHeight, juce::Font::plain).withStyle ("Regular"));
    l.setJustificationType (juce::Justification::centredLeft);
    l.setEditable (false, false, false);
    l.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    l.setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    l.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
}

void styleSlider (juce::Slider& s, const OrnSettingsControlRow& row)
{
    s.setRange (row.minimum, row.maximum, row.step);
    s.setSliderStyle (juce::Slider::LinearHorizontal);
    // The false leaves the box editable, so a value can be typed as well as dragged.
    s.setTextBoxStyle (juce::Slider::TextBoxRight, false, row.boxWidth, 15);
    s.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffe0e0e0));
    s.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff263238));
    // The alpha byte is 00, so the outline is invisible.
    s.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x008e989b));
}
} // namespace

OrnSettingsPage::OrnSettingsPage (ORNAudioProcessor& p, const std::vector<OrnSettingsControlRow>& table,
                                  bool followsEngine, int width, int height)
    : OrnSettingsComponentBase (p)
{
    // Must come before initialiseControls, which works on the slots filled here.
    build (table);
    initialiseControls();
    setSize (width, height);

    if (followsEngine)
        listenToEngine();
}

OrnSettingsPage::~OrnSettingsPage()
{
    // Callbacks may arrive on other threads and reach controls through raw slot pointers, so they
    // must end before the controls are deleted.
    stopListeningToEngine();
    controls.clear();
}

void OrnSettingsPage::build (const std::vector<OrnSettingsControlRow>& table)
{
    for (const auto& row : table)
    {
        auto control = create (row);
        addAndMakeVisible (*control);
        control->setBounds (row.x, row.y, row.width, row.height);
        // A row without a slot passes noSlot (-1), which setSlot ignores: the control is shown,
        // but the base cannot reach it. If two rows name one slot, the later wins.
        setSlot (row.slot, control.get());
        // Moving the unique_ptr leaves the control at its address, so the slot's pointer stays
        // valid.
        controls.push_back (std::move (control));
    }
}

std::unique_ptr<juce::Component> OrnSettingsPage::create (const OrnSettingsControlRow& row)
{
    using Kind = OrnSettingsControlRow::Kind;

    switch (row.kind)
    {
        case Kind::label:
        {
            auto l = std::make_unique<juce::Label>();
            styleLabel (*l, row);
            return l;
        }
        case Kind::combo:
        {
            auto c = std::make_unique<juce::ComboBox>();
            c->setEditableText (false);
            c->setJustificationType (juce::Justification::centredLeft);
            c->setTextWhenNothingSelected ({});
            c->setTextWhenNoChoicesAvailable (juce::translate ("(no choices)"));
            c->addListener (this);
            return c;
        }
        case Kind::toggle:
        {
            auto b = std::make_unique<juce::ToggleButton> (juce::translate (row.text));
            // Zero means no group; toggles sharing another number switch each other off.
            if (row.radioGroup != 0)
                b->setRadioGroupId (row.radioGroup);
            b->addListener (this);
            return b;
        }
        case Kind::textButton:
        {
            auto b = std::make_unique<juce::TextButton> (juce::translate (row.text));
            b->addListener (this);
            return b;
        }
        case Kind::bxSlider:
        {
            auto s = std::make_unique<bxjuce::BxSlider>();
            styleSlider (*s, row);
            s->addListener (this);

            if (row.keyboardInHost)
            {
                // The page has no parent during construction, so the lookup waits until the
                // provider is called. It climbs two levels, page to shell to screen, and gives
                // null if the page is gone or either parent is absent.
                const juce::Component::SafePointer<juce::Component> page (this);
                s->setKeyboardParentProvider ([page]() -> juce::Component*
                {
                    auto* parent = page != nullptr ? page->getParentComponent() : nullptr;
                    return parent != nullptr ? parent->getParentComponent() : nullptr;
                });
            }
            return s;
        }
        case Kind::slider:
        default:
        {
            auto s = std::make_unique<juce::Slider>();
            styleSlider (*s, row);
            s->addListener (this);
            return s;
        }
    }
}

void OrnSettingsPage::paint (juce::Graphics& g)
{
    // Children paint after their parent, so this stays behind the controls.
    g.fillAll (juce::Colour (fillColour));
}
