/*
 * Turns a layout table into live components and routes their events. buildChildren makes one
 * component per row, keeps it in children, records it by role, and then caches typed pointers to
 * the roles; button, slider and on-screen key callbacks are passed on to handlers from here. A
 * subclass constructor has to call buildChildren first and finishScreen last, because finishScreen
 * triggers a layout and starts the timer. A font or image that cannot be found gives a default
 * font or an empty picture and does not stop construction.
 */
#include "OrnMobileMainScreen.h"

#include "OrnEmbeddedResources.h"

namespace
{
using Child = OrnScreenChild;

struct ArtNames { const char* normal; const char* over; const char* down; };

// Art::none yields three null names, which imageOf turns into null images, so a touch zone draws
// nothing.
ArtNames namesOf (Child::Art art)
{
    switch (art)
    {
        case Child::Art::function:  return { "OrnMobileFuncButtonWhite_Normal_png", "OrnMobileFuncButtonWhite_Over_png", "OrnMobileFuncButtonWhite_Down_png" };
        case Child::Art::upDown:    return { "OrnMobileUpDownButtonWhite_Normal_png", "OrnMobileUpDownButtonWhite_Over_png", "OrnMobileUpDownButtonWhite_Down_png" };
        case Child::Art::redSquare: return { "OrnMobileSquareButtonRed_Normal_png", "OrnMobileSquareButtonRed_Over_png", "OrnMobileSquareButtonRed_Down_png" };
        case Child::Art::keyboard:  return { "keyboard_button_normal_png", "keyboard_button_over_png", "keyboard_button_down_png" };
        case Child::Art::settings:  return { "settings_button_normal_png", "settings_button_over_png", "settings_button_down_png" };
        case Child::Art::none:      break;
    }
    return { nullptr, nullptr, nullptr };
}

// ImageCache goes by the data's address, so rows with the same art share one decoded image while
// it stays cached. A null name, or a resource that comes back null, gives a null image.
juce::Image imageOf (const char* name)
{
    int bytes = 0;
    const char* data = name != nullptr ? getEmbeddedResource (name, bytes) : nullptr;
    return data != nullptr ? juce::ImageCache::getFromMemory (data, bytes) : juce::Image();
}
}

// Returns null when the resource comes back null; buildChildren and paintHeader test for that and
// fall back to another font.
juce::Typeface::Ptr OrnMobileMainScreen::embeddedTypeface (const char* resource)
{
    int bytes = 0;
    const char* data = getEmbeddedResource (resource, bytes);
    return data != nullptr ? juce::Typeface::createSystemTypefaceFor (data, (size_t) bytes) : nullptr;
}

OrnMobileMainScreen::OrnMobileMainScreen (ORNAudioProcessor& p, juce::String key, juce::Rectangle<int> designBounds)
    : OrnMobileEditorBase (p, 0),
      textFace (embeddedTypeface ("AlataRegular_ttf")),
      lcdFace (embeddedTypeface ("LCD5x7_Regular_otf")),
      headerFace (embeddedTypeface ("square_sans_serif_7_ttf")),
      layoutKey (std::move (key)),
      design (designBounds)
{
}

OrnMobileMainScreen::~OrnMobileMainScreen()
{
    // Callbacks are cut off first, while the members they reach still exist. The children are then
    // destroyed before keyboardState, which is declared ahead of them and which the keyboard
    // component refers to.
    stopTimer();
    engine.removeListener (this);
    keyboardState.removeListener (this);
}

void OrnMobileMainScreen::buildChildren (const std::vector<OrnScreenChild>& table, float lcdFontHeight)
{
    for (const auto& row : table)
    {
        std::unique_ptr<juce::Component> made;

        switch (row.kind)
        {
            case Child::Kind::caption:
            case Child::Kind::programDisplay:
            {
                auto label = std::make_unique<juce::Label> (juce::String(), juce::translate (row.text));
                label->setEditable (false, false, false);
                label->setJustificationType (row.justification);

                // Without the LCD face the display uses the text face at the row's own height, and
                // without that the default font; lcdFontHeight counts only with the LCD face.
                if (row.kind == Child::Kind::programDisplay && lcdFace != nullptr)
                    label->setFont (juce::Font (juce::FontOptions (lcdFace).withHeight (lcdFontHeight)));
                else if (textFace != nullptr)
                    label->setFont (juce::Font (juce::FontOptions (textFace).withHeight (row.fontHeight)));
                else
                    label->setFont (juce::Font (juce::FontOptions (row.fontHeight)));

                if (row.colour != 0)
                    label->setColour (juce::Label::textColourId, juce::Colour (row.colour));

                label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
                label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
                // Text lets clicks through, so a caption lying over a button does not block it.
                label->setInterceptsMouseClicks (false, false);
                made = std::move (label);
                break;
            }

            case Child::Kind::led:
                made = std::make_unique<bxjuce::BxLed> (imageOf ("OrnLedRed_png"), 11);
                break;

            case Child::Kind::meterUnipolar:
                made = std::make_unique<bxjuce::BxLed> (imageOf ("HorizontalMeter140u2x_png"), 101);
                break;

            case Child::Kind::meterCentreZero:
                made = std::make_unique<bxjuce::BxLed> (imageOf ("HorizontalMeter140b2x_png"), 101);
                break;

            case Child::Kind::imageButton:
            case Child::Kind::touchZone:
            {
                auto button = std::make_unique<juce::ImageButton>();
                const auto names = namesOf (row.art);
                // The button keeps the table's bounds and scales its images to them. The final 0.0
                // turns off the alpha test, so the whole rectangle takes clicks, even where the
                // art is transparent or, for a touch zone, absent.
                button->setImages (false, true, row.keepProportions,
                                   imageOf (names.normal), 1.0f, {},
                                   imageOf (names.over), 1.0f, {},
                                   imageOf (names.down), 1.0f, {}, 0.0f);
                button->addListener (this);
                made = std::move (button);
                break;
            }

            case Child::Kind::textButton:
            {
                auto button = std::make_unique<juce::TextButton> (juce::translate (row.text));
                button->addListener (this);
                made = std::move (button);
                break;
            }

            case Child::Kind::area:
                made = std::make_unique<juce::Component>();
                made->setInterceptsMouseClicks (false, false);
                break;

            case Child::Kind::keyboard:
                made = std::make_unique<juce::MidiKeyboardComponent> (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
                break;

            case Child::Kind::valueSlider:
            {
                auto slider = std::make_unique<juce::Slider>();
                slider->setSliderStyle (juce::Slider::LinearHorizontal);
                slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
                slider->setRange (0.0, 10.0, 0.0);
                slider->addListener (this);
                made = std::move (slider);
                break;
            }
        }

        // Each Kind has a case above, so made is set by now; a new Kind without a case would
        // dereference null here.
        addAndMakeVisible (*made);
        made->setBounds (row.bounds);

        // roles holds plain pointers. They stay valid because the move below hands over ownership
        // without moving the component itself.
        if (row.role != Child::Role::none)
            roles.push_back ({ row.role, { row.section, made.get() } });

        children.push_back (std::move (made));
    }

    // A section without a lamp still adds a null, so the index in sectionLeds stays equal to the
    // section number.
    sectionLeds.clear();
    for (int s = 0; s < numSections; ++s)
        sectionLeds.add (dynamic_cast<bxjuce::BxLed*> (findRole (Child::Role::sectionLed, s)));

    for (int s = 0; s < numSections; ++s)
        sectionButtons[(size_t) s] = dynamic_cast<juce::Button*> (findRole (Child::Role::sectionButton, s));

    // Each lookup gives null when the table has no row for the role or when its component is of
    // another type.
    auto led = [this] (Child::Role r) { return dynamic_cast<bxjuce::BxLed*> (findRole (r)); };
    auto button = [this] (Child::Role r) { return dynamic_cast<juce::Button*> (findRole (r)); };
    auto label = [this] (Child::Role r) { return dynamic_cast<juce::Label*> (findRole (r)); };

    inertButton = button (Child::Role::inert);
    versionLabel = label (Child::Role::version);
    lcdLabel = label (Child::Role::lcd);
    programListButton = button (Child::Role::programList);
    breathMeter = led (Child::Role::breathMeter);
    glideMeter = led (Child::Role::glideMeter);
    bendMeter = led (Child::Role::bendMeter);
    vibratoMeter = led (Child::Role::vibratoMeter);
    source1OutLed = led (Child::Role::source1Out);
    source2OutLed = led (Child::Role::source2Out);
    cpuMeter = led (Child::Role::cpuMeter);
    cpuLabel = label (Child::Role::cpuLabel);
    source1Led = led (Child::Role::source1Led);
    source2Led = led (Child::Role::source2Led);
    source1Button = button (Child::Role::source1Button);
    source2Button = button (Child::Role::source2Button);
    programDownButton = button (Child::Role::programDown);
    programUpButton = button (Child::Role::programUp);
    writeButton = button (Child::Role::write);
    keyboardButton = button (Child::Role::keyboardButton);
    settingsButton = button (Child::Role::settings);
    keyboardPanel = findRole (Child::Role::keyboardPanel);
    overlayAreaPlaceholder = findRole (Child::Role::overlayArea);
    valueSlider = dynamic_cast<juce::Slider*> (findRole (Child::Role::valueSlider));
    valueDownButton = button (Child::Role::valueDown);
    valueUpButton = button (Child::Role::valueUp);
    sendButton = button (Child::Role::send);
    receiveButton = button (Child::Role::receive);
}

// Rows are searched in table order and the first match wins. A negative section matches whatever
// the row holds, while 6 matches only a row made with section 6.
juce::Component* OrnMobileMainScreen::findRole (OrnScreenChild::Role role, int section) const
{
    for (const auto& [r, entry] : roles)
        if (r == role && (section < 0 || entry.first == section))
            return entry.second;

    return nullptr;
}

void OrnMobileMainScreen::finishScreen()
{
    // A change of size calls resized before setSize returns, so the children have to exist by now.
    // Registering for notes and starting the timer come after that layout.
    setSize (design.getWidth(), design.getHeight());
    keyboardState.addListener (this);
    startTimer (timerIntervalMs);
}

void OrnMobileMainScreen::paintHeader (juce::Graphics& g, juce::Rectangle<float> maker, juce::Rectangle<float> product) const
{
    const auto font = headerFace != nullptr ? juce::Font (juce::FontOptions (headerFace).withHeight (18.0f))
                                            : juce::Font (juce::FontOptions (18.0f));
    g.setFont (font);
    g.setColour (juce::Colour (0xffae2222));
    g.drawText (TRANS ("BELMORAX"), maker, juce::Justification::centredLeft, true);
    g.setColour (juce::Colours::black);
    g.drawText (TRANS ("ORK8810"), product, juce::Justification::centredLeft, true);
}

void OrnMobileMainScreen::resized()
{
    layoutOverlays();

    // The editor keeps its own size and only its position changes: for an area at (16, 112) of 288
    // x 288 and an editor of 280 x 200, the result is (16, 112) with 280 x 200.
    if (auto* editor = getSectionEditor())
        editor->setBounds (getOverlayArea().withSize (editor->getWidth(), editor->getHeight()));

    scheduleFirstRunTutorial();
}

void OrnMobileMainScreen::buttonClicked (juce::Button* button)
{
    handleButtonClick (button);
}

void OrnMobileMainScreen::sliderValueChanged (juce::Slider* slider)
{
    handleSliderChange (slider);
}

void OrnMobileMainScreen::sliderDragStarted (juce::Slider* slider)
{
    // Other sliders are ignored. The start of a drag is reported before the values it sets, so
    // touchValueSlider runs ahead of the drag's sliderValueChanged calls.
    if (slider == valueSlider)
        touchValueSlider();
}

// Runs inside the keyboard state's own note-on call, so it should stay short. The channel is
// dropped: keyEcho gets just the note and the velocity.
void OrnMobileMainScreen::handleNoteOn (juce::MidiKeyboardState*, int, int note, float velocity)
{
    keyEcho.keyPressed (note, velocity);
}

void OrnMobileMainScreen::handleNoteOff (juce::MidiKeyboardState*, int, int note, float velocity)
{
    keyEcho.keyReleased (note, velocity);
}
