/*
 * Builds a fixed-size panel of picture-drawn knobs, buttons, LEDs, a value slider and a character
 * display, with positions from ZelPanelLayout and pictures from the embedded resources. The
 * constructor makes and places the widgets first and attaches the runtime last; hints and computer
 * keys are then passed on to that runtime, and their handlers do nothing while there is none. Key
 * state is polled against what the runtime holds, and losing the focus releases it. Contrast
 * changes and clicks on the logo and settings buttons are handled here.
 */
#include "zel/ZelComponent.h"

#include "ORNAudioProcessor.h"
#include "OrnEmbeddedResources.h"
#include "bxjuce/widgets/BxLcdContrast.h"
#include "lookandfeel/OrnLookAndFeel.h"
#include "zel/ZelComponentRuntime.h"
#include "ZelPanelState.h"

namespace
{
using ork::zel::ZelButtonLook;
using ork::zel::ZelPanelLayout;

constexpr int knobFrames = 101;
constexpr int contrastDefault = 50;

// An unknown name gives an invalid image, which the look-and-feel classes below test for before
// they draw. The cache lets widgets that use the same resource share one decoded picture.
juce::Image resourceImage (const char* name)
{
    int bytes = 0;
    const auto* data = getEmbeddedResource (name, bytes);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, bytes) : juce::Image();
}

juce::Rectangle<int> toRectangle (const ork::layout::Bounds& b) { return { b.x, b.y, b.w, b.h }; }

struct ButtonArt { const char* normal; const char* over; const char* down; };

ButtonArt artFor (ZelButtonLook look)
{
    switch (look)
    {
        case ZelButtonLook::value:     return { "OrnValueButtonWhite_normal_png", "OrnValueButtonWhite_over_png", "OrnValueButtonWhite_down_png" };
        case ZelButtonLook::squareRed: return { "OrnSquareButtonRedNormal_png", "OrnSquareButtonRedOver_png", "OrnSquareButtonRedDown_png" };
        case ZelButtonLook::squareWhite:
        default:                       return { "OrnSquareButtonWhiteNormal_png", "OrnSquareButtonWhiteOver_png", "OrnSquareButtonWhiteDown_png" };
    }
}

void setButtonImages (juce::ImageButton& button, const ButtonArt& art)
{
    // The three flags leave the button's size alone, scale the picture to that size and keep its
    // proportions, so images and bounds can be set in either order.
    button.setImages (false, true, true,
                      resourceImage (art.normal), 1.0f, {},
                      resourceImage (art.over), 1.0f, {},
                      resourceImage (art.down), 1.0f, {});
}

// By the model's button index: banks "1".."8", numbers on the home row, then the mode keys.
// Letters are the framework's upper-case character codes; the arrows its symbolic codes.
const std::array<int, ZelComponent::numButtons>& keyTable()
{
    // The 0 at index 21 marks a button without a key; keyStateChanged and keyPressed both pass
    // over it.
    static const std::array<int, ZelComponent::numButtons> table {
        '1', '2', '3', '4', '5', '6', '7', '8',
        'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K',
        'E', 'B', juce::KeyPress::downKey, juce::KeyPress::upKey, 'W', 0, 'M', 'T', 'X'
    };
    return table;
}
} // namespace

//==============================================================================
ZelComponent::FilmstripSliderLookAndFeel::FilmstripSliderLookAndFeel (juce::Image image, int frameCount)
    : strip (std::move (image)), frames (juce::jmax (1, frameCount))
{
}

void ZelComponent::FilmstripSliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                                 float, float, float, juce::Slider& slider)
{
    if (! strip.isValid())
        return;

    // The strip is a column of square frames, so its width is also the height of one frame: in a
    // strip 64 pixels wide, frame 3 starts at y 192.
    const int frameSize = strip.getWidth();
    // The frame is worked out from the slider itself, not from the unnamed position arguments. The
    // limit keeps it between 0 and frames - 1, so the source square stays within the declared
    // frames.
    const int frame = juce::jlimit (0, frames - 1, OrnLookAndFeel::knobFrameIndex (slider, frames));
    const int side = juce::jmin (width, height);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (strip, x + (width - side) / 2, y + (height - side) / 2, side, side,
                 0, frame * frameSize, frameSize, frameSize);
}

ZelComponent::ValueSliderLookAndFeel::ValueSliderLookAndFeel (juce::Image image) : thumb (std::move (image)) {}

void ZelComponent::ValueSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int, int width, int, float sliderPos,
                                                             float, float, juce::Slider::SliderStyle, juce::Slider&)
{
    if (! thumb.isValid())
        return;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The thumb is 20 by 40, centred across the slider and on sliderPos: with x 0, width 30 and
    // position 100 it covers x 5 to 25 and y 80 to 120.
    g.drawImage (thumb, juce::Rectangle<float> ((float) x + (float) width * 0.5f - 10.0f, sliderPos - 20.0f, 20.0f, 40.0f));
}

//==============================================================================
ZelComponent::ZelComponent (ORNAudioProcessor& p)
    : processor (p),
      valueSliderLookAndFeel (std::make_unique<ValueSliderLookAndFeel> (resourceImage ("VerticalSlderTop_png"))),
      panelImage (resourceImage ("ZELBack_png"))
{
    // Holds because paint fills the whole area with black before it draws the picture.
    setOpaque (true);

    for (int i = 0; i < numKnobs; ++i)
    {
        const auto& spec = ZelPanelLayout::knobs[i];
        auto& knob = knobs[(size_t) i];
        knob = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob->setName (spec.caption);
        knobLookAndFeels[(size_t) i] = std::make_unique<FilmstripSliderLookAndFeel> (resourceImage (spec.strip), knobFrames);
        // The slider does not take ownership, so the object is kept in knobLookAndFeels and the
        // destructor detaches it again.
        knob->setLookAndFeel (knobLookAndFeels[(size_t) i].get());
        knob->setBounds (toRectangle (spec.bounds));
        addAndMakeVisible (*knob);
    }

    for (int i = 0; i < numButtons; ++i)
    {
        const auto& spec = ZelPanelLayout::buttons[i];
        auto& button = buttons[(size_t) i];
        button = std::make_unique<ZelPanelImageButton> (spec.caption);
        setButtonImages (*button, artFor (spec.look));
        button->setBounds (toRectangle (spec.bounds));
        button->addListener (this);
        // Two orders meet here: i follows the layout table, panelButton the model's numbering that
        // keyTable also uses. Each panelButton must be a valid index of buttonsByIndex.
        buttonsByIndex[(size_t) spec.panelButton] = button.get();
        addAndMakeVisible (*button);
    }

    valueSlider.setSliderStyle (juce::Slider::LinearVertical);
    valueSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    valueSlider.setName ("VALUE");
    valueSlider.setLookAndFeel (valueSliderLookAndFeel.get());
    valueSlider.setBounds (toRectangle (ZelPanelLayout::valueSlider));
    addAndMakeVisible (valueSlider);

    const auto& contrast = ZelPanelLayout::contrastKnob;
    contrastKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    contrastKnob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    contrastKnob.setName ("LCD contrast");
    contrastKnob.setTooltip ("LCD contrast");
    contrastKnob.setRange (0.0, 100.0, 1.0);
    contrastLookAndFeel = std::make_unique<FilmstripSliderLookAndFeel> (resourceImage (contrast.strip), knobFrames);
    contrastKnob.setLookAndFeel (contrastLookAndFeel.get());
    contrastKnob.setBounds (toRectangle (contrast.bounds));
    contrastKnob.addListener (this);
    addAndMakeVisible (contrastKnob);

    logoButton.setBounds (toRectangle (ZelPanelLayout::logoButton));
    logoButton.addListener (this);
    addAndMakeVisible (logoButton);

    display.setBounds (toRectangle (ZelPanelLayout::display));
    addAndMakeVisible (display);

    for (int i = 0; i < ZelPanelLayout::numLeds; ++i)
    {
        auto& led = leds[(size_t) i];
        led = std::make_unique<bxjuce::BxLed> (resourceImage ("OrnLedSquareRed_png"), 11);
        led->setName (ZelPanelLayout::leds[i].role);
        led->setBounds (toRectangle (ZelPanelLayout::leds[i].bounds));
        // Neither the LED nor its children take the mouse, so clicks reach whatever lies beneath.
        led->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*led);
    }

    setButtonImages (settingsButton, { "settings_button_normal_png", "settings_button_over_png", "settings_button_down_png" });
    settingsButton.setBounds (toRectangle (ZelPanelLayout::settingsButton));
    settingsButton.addListener (this);
    addAndMakeVisible (settingsButton);

    setButtonImages (powerSwitch, { "PowerButtonNormal_png", "PowerButtonOver_png", "PowerButtonDown_png" });
    powerSwitch.setBounds (toRectangle (ZelPanelLayout::powerSwitch));
    addAndMakeVisible (powerSwitch);

    // Set after the display exists: the listener recolours it.
    contrastKnob.setValue (contrastDefault, juce::sendNotificationSync);

    setSize (ZelPanelLayout::designWidth, ZelPanelLayout::designHeight);
    // Comes last because the runtime is handed this component and should find every widget made
    // and placed.
    attachRuntime();
}

ZelComponent::~ZelComponent()
{
    // The runtime goes first, as it was built on this component, whose widgets are still whole at
    // this point. The sliders then let go of their look-and-feel objects, because JUCE requires
    // that none is still in use when it is deleted.
    runtime.reset();

    for (auto& knob : knobs)
        knob->setLookAndFeel (nullptr);

    valueSlider.setLookAndFeel (nullptr);
    contrastKnob.setLookAndFeel (nullptr);
}

void ZelComponent::attachRuntime()
{
    // Destroys the old runtime before the new one is built; the assignment alone would let both
    // exist at once on the same component and processor.
    runtime.reset();
    runtime = std::make_unique<Runtime> (*this, processor);
}

void ZelComponent::showHint (const juce::String& label, const juce::String& value, bool sticky)
{
    if (runtime != nullptr)
        runtime->showHint (label, value, sticky);
}

int ZelComponent::keyCodeFor (int panelButton) noexcept
{
    // An index out of range gives 0, the same answer as a button without a key, so callers need
    // just one test.
    return panelButton >= 0 && panelButton < numButtons ? keyTable()[(size_t) panelButton] : 0;
}

juce::String ZelComponent::getDisplayText() const
{
    juce::String text;

    // Reads the columns of the display by running index. Codes below 32 become spaces, so no zero
    // or control character enters the text: 3 turns into a space, 65 stays A.
    for (int c = 0; c < display.getGeometry().columns; ++c)
        text += juce::String::charToString ((juce::juce_wchar) juce::jmax (32, display.getCharacter (c)));

    return text;
}

//==============================================================================
void ZelComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The picture is stretched to the design size rather than the component's current size, which
    // keeps it in line with the widgets, whose bounds are set once in the constructor.
    g.drawImage (panelImage, getLocalBounds().toFloat().withSize ((float) ZelPanelLayout::designWidth,
                                                                  (float) ZelPanelLayout::designHeight));
}

// JUCE reports that some key went up or down but not which, so every mapped button is compared
// with the state the runtime keeps. A key that is simply held matches that state and is not sent
// again. The result is true only when a mapped key changed.
bool ZelComponent::keyStateChanged (bool)
{
    if (runtime == nullptr)
        return false;

    bool changed = false;

    for (int i = 0; i < numButtons; ++i)
    {
        const int code = keyCodeFor (i);

        if (code == 0)
            continue;

        const bool held = juce::KeyPress::isKeyCurrentlyDown (code);

        if (held != runtime->isKeyDown (i))
        {
            runtime->setKeyDown (i, held);
            changed = true;
        }
    }

    // One refresh after the loop covers several keys that change together.
    if (changed)
    {
        runtime->refresh();
        repaint();
    }

    return changed;
}

// Presses nothing itself, since keyStateChanged does that. Returning true claims a mapped key, so
// JUCE does not offer it to the parent components as well.
bool ZelComponent::keyPressed (const juce::KeyPress& key)
{
    if (runtime == nullptr)
        return false;

    const int code = key.getKeyCode();
    // The table holds upper-case letters, so 'a' (97) becomes 'A' (65) before the comparison.
    // Codes from 0x10000 up are not characters and stay as they are.
    const int upper = code < 0x10000 ? (int) juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code) : code;

    for (int i = 0; i < numButtons; ++i)
        if (keyCodeFor (i) != 0 && keyCodeFor (i) == upper)
            return true;

    return false;
}

void ZelComponent::focusLost (FocusChangeType)
{
    if (runtime == nullptr)
        return;

    // Without the focus this component is no longer told when a key goes up, so a key held at that
    // moment would stay down in the runtime.
    runtime->releaseKeys();
    runtime->refresh();
    repaint();
}

void ZelComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &contrastKnob)
        return;

    // Also runs during construction, when the knob is set to contrastDefault with a synchronous
    // notification, so the display gets its colours before it is first painted.
    const auto style = bxjuce::lcdStyleForContrast ((int) contrastKnob.getValue(), display.getStyle().pixelSnapping);
    display.setColours (style.lit, style.unlit, style.background, style.pixelSnapping);
    display.repaint();
}

void ZelComponent::buttonClicked (juce::Button* button)
{
    // The panel buttons report here too, but match neither branch.
    if (button == &logoButton)
    {
        if (onLogoClick)
            onLogoClick();
    }
    else if (button == &settingsButton)
    {
        // A callback set by the owner takes precedence; the runtime's overlay is used only when
        // there is none.
        if (onSettingsClick)
            onSettingsClick();
        else if (runtime != nullptr)
            runtime->showSettingsOverlay();
    }
}
