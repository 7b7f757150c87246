/*
 * Builds the fixed-size frame that section editors fill with knobs, labels, lamps and buttons. A
 * derived constructor creates its controls with the add functions, ties knobs to parameters with
 * bind, and calls finishSection last, which also starts the timer. From then on control events
 * arrive at the listener methods here and go on to the base class's handlers. The controls are
 * owned through the pointers in knobs, labels and others, so a reference handed out stays valid
 * when those vectors grow.
 */
#include "OrnSectionEditor.h"

#include "OrnEmbeddedResources.h"

// The title is built from the arguments, not from perSource and sectionWord, because it is
// declared before them and so is initialised first. Its "SOURCE 1" stands until finishSection puts
// in the real page number. The art vector keeps bare pointers, so the names must outlive the
// editor.
OrnSectionEditor::OrnSectionEditor (ORNAudioProcessor& p, int sourceIndex, bool perSourceTitle,
                                    const juce::String& titleText, std::vector<const char*> artForPage)
    : OrnControlBindingBase (p, sourceIndex),
      title (perSourceTitle ? "SOURCE 1 " + titleText : titleText, OrnCaptionLabel::titleHeight, juce::Justification::topLeft),
      perSource (perSourceTitle),
      sectionWord (titleText),
      art (std::move (artForPage))
{
    backgroundColour = juce::Colour (frameColour);
}

OrnSectionEditor::~OrnSectionEditor()
{
    // The timer and the engine's callbacks are cut off while the editor is still whole; its knobs
    // and labels are destroyed after this body.
    stopTimer();
    engine.removeListener (this);
}

std::unique_ptr<juce::Drawable> OrnSectionEditor::getBackgroundImage()
{
    if (art.empty())
        return {};

    // One picture can serve both pages: with a single entry, page 1 is limited to 0..0 and takes
    // entry 0. The empty list had to leave earlier, since the upper limit would be -1. An entry
    // may be null, which gives no background.
    const char* name = art[(size_t) juce::jlimit (0, (int) art.size() - 1, sourcePage)];
    int bytes = 0;
    const char* data = name != nullptr ? getEmbeddedResource (name, bytes) : nullptr;

    return data != nullptr ? juce::Drawable::createFromImageData (data, (size_t) bytes) : nullptr;
}

void OrnSectionEditor::resized()
{
    title.setBounds (0, 0, getWidth(), 24);
}

OrnKnob& OrnSectionEditor::addKnob (juce::Rectangle<int> bounds, int minimum, int maximum, bool cyan, double interval)
{
    auto& knob = *knobs.emplace_back (std::make_unique<OrnKnob> (juce::String(), 0, 1.0f));
    knob.setRange (minimum, maximum, interval);
    knob.setSliderStyle (juce::Slider::Rotary);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    knob.addListener (this);

    if (cyan)
        knob.setColour (juce::Slider::thumbColourId, juce::Colour (0xff00ffff));

    knob.setBounds (bounds);
    addAndMakeVisible (knob);
    return knob;
}

OrnKnob& OrnSectionEditor::addParameterKnob (juce::Rectangle<int> bounds, int parameter, bool cyan, double interval)
{
    return addKnob (bounds, engine.getParameterMin (parameter), engine.getParameterMax (parameter), cyan, interval);
}

OrnCaptionLabel& OrnSectionEditor::addLabel (const juce::String& text, juce::Rectangle<int> bounds, float height,
                                             juce::Justification justification)
{
    auto& label = *labels.emplace_back (std::make_unique<OrnCaptionLabel> (text, height, justification));
    label.setBounds (bounds);
    addAndMakeVisible (label);
    return label;
}

juce::Image OrnSectionEditor::embeddedImage (const char* name)
{
    int bytes = 0;
    const char* data = getEmbeddedResource (name, bytes);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, bytes) : juce::Image();
}

juce::Font OrnSectionEditor::lcdFont (float height)
{
    int bytes = 0;
    const char* data = getEmbeddedResource ("LCD5x7_Regular_otf", bytes);

    if (data == nullptr)
        return juce::Font (juce::FontOptions (height));

    // Made once, on the first call that finds the data, and shared by later calls whatever their
    // height; the fallback above is not kept.
    static const auto face = juce::Typeface::createSystemTypefaceFor (data, (size_t) bytes);
    return juce::Font (juce::FontOptions (face).withHeight (height));
}

juce::ImageButton& OrnSectionEditor::addSquareButton (juce::Rectangle<int> bounds, bool keepSquare)
{
    auto button = std::make_unique<juce::ImageButton>();
    auto& b = *button;
    b.addListener (this);
    b.setImages (false, true, keepSquare,
                 embeddedImage ("OrnSquareButtonWhiteNormal_png"), 1.0f, {},
                 embeddedImage ("OrnSquareButtonWhiteOver_png"), 1.0f, {},
                 embeddedImage ("OrnSquareButtonWhiteDown_png"), 1.0f, {}, 0.0f);
    b.setBounds (bounds);
    addAndMakeVisible (b);
    others.push_back (std::move (button));
    return b;
}

bxjuce::BxLed& OrnSectionEditor::addLamp (juce::Rectangle<int> bounds)
{
    auto lamp = std::make_unique<bxjuce::BxLed> (embeddedImage ("OrnLedRed_png"), 11);
    auto& l = *lamp;
    l.setBounds (bounds);
    addAndMakeVisible (l);
    others.push_back (std::move (lamp));
    return l;
}

std::vector<OrnKnob*> OrnSectionEditor::addKnobs (const std::vector<OrnSectionKnobRow>& rows, float captionHeight,
                                                  juce::Justification captionJustification)
{
    std::vector<OrnKnob*> made;

    for (const auto& row : rows)
    {
        addLabel (row.caption, row.captionBounds, captionHeight, captionJustification);
        // The range set here is that of the row's own parameter on either page; it is bind that
        // chooses the twin.
        made.push_back (&addParameterKnob (row.knobBounds, row.parameter, row.cyan, row.interval));
    }

    return made;
}

void OrnSectionEditor::bind (OrnKnob* knob, const OrnSectionKnobRow& row)
{
    // With perSource set, page 0 binds the row's parameter and page 1 its twin; without it the
    // page number makes no difference.
    registerParameterSlider (knob, perSource && sourcePage != 0 ? ork::param::secondSourceTwin (row.parameter) : row.parameter);
}

OrnKnob* OrnSectionEditor::findKnob (int parameter) const
{
    // The name is read as a number. An empty one, as addKnob leaves it, would read as 0 and match
    // parameter 0, so it is ruled out first.
    for (const auto& knob : knobs)
        if (knob->getName().isNotEmpty() && knob->getName().getIntValue() == parameter)
            return knob.get();

    return nullptr;
}

void OrnSectionEditor::finishSection()
{
    addAndMakeVisible (title);

    if (perSource)
        title.setText ("SOURCE " + juce::String (sourcePage + 1) + " " + juce::translate (sectionWord), juce::dontSendNotification);

    finishControlSetup();
    setSize (size, size);
    startTimer (timerIntervalMs);
}

void OrnSectionEditor::sliderValueChanged (juce::Slider* slider)
{
    handleSliderChange (slider);
}

void OrnSectionEditor::sliderDragStarted (juce::Slider* slider)
{
    // The gesture opened here is closed by sliderDragEnded, so the host can treat the whole drag
    // as one change.
    if (slider != nullptr)
        beginGestureFor (*slider);
}

void OrnSectionEditor::sliderDragEnded (juce::Slider* slider)
{
    if (slider != nullptr)
        endGestureFor (*slider);
}

void OrnSectionEditor::comboBoxChanged (juce::ComboBox* combo)
{
    handleComboChange (combo);
}

void OrnSectionEditor::buttonClicked (juce::Button* button)
{
    handleButtonClick (button);
}
