/*
 * Builds single widgets for an EXT.IN panel from small specs: captions, knobs and source lamps,
 * with the typeface and pictures they need. Each maker hands ownership to the caller, who still
 * has to add the widget to a component.
 */
#include "OrnExtInPanelParts.h"

#include "OrnEmbeddedResources.h"
#include "SectionArtLayout.h"

namespace ork::extin
{
juce::Typeface::Ptr loadPanelTypeface()
{
    int bytes = 0;
    const char* data = getEmbeddedResource ("AlataRegular_ttf", bytes);
    // Without the embedded font the result is nullptr, which makeCaption accepts by using the
    // default typeface.
    return data != nullptr ? juce::Typeface::createSystemTypefaceFor (data, (size_t) bytes) : nullptr;
}

juce::Image embeddedPicture (const char* resource)
{
    int bytes = 0;
    const char* data = getEmbeddedResource (resource, bytes);
    // The cache hands out the same decoded picture again while it holds it, so several lamps need
    // not decode it each time.
    return data != nullptr ? juce::ImageCache::getFromMemory (data, bytes) : juce::Image();
}

std::unique_ptr<juce::Label> makeCaption (const CaptionSpec& spec, juce::Typeface::Ptr face)
{
    auto label = std::make_unique<juce::Label> (juce::String(), juce::translate (spec.text));
    auto font = face != nullptr ? juce::Font (juce::FontOptions (face).withHeight (15.0f))
                                : juce::Font (juce::FontOptions (15.0f));
    label->setFont (font);
    label->setJustificationType (spec.justification);
    label->setMinimumHorizontalScale (0.7f);   // a long caption narrows rather than spilling over its box
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (spec.colour));
    label->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    label->setBounds (spec.bounds);
    return label;
}

std::unique_ptr<OrnKnob> makeKnob (const KnobSpec& spec, int artBackground, juce::Slider::Listener* listener)
{
    auto knob = std::make_unique<OrnKnob> (juce::String(), 0, 1.0f);
    knob->setRange (spec.minimum, spec.maximum, 1.0);
    knob->setSliderStyle (juce::Slider::Rotary);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    knob->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff000000));
    knob->addListener (listener);

    // Bounds come from the art's own table, so knob and printed scale line up; both indices must
    // be valid. The spec's parameterId is not used here, so the caller has to keep the link
    // between knob and parameter.
    const auto& b = ork::sections::SectionArtLayout::backgrounds[artBackground].knobs[spec.artKnob].bounds;
    knob->setBounds (b.x, b.y, b.w, b.h);
    return knob;
}

std::unique_ptr<bxjuce::BxLed> makeSourceLamp (juce::Rectangle<int> bounds)
{
    auto lamp = std::make_unique<bxjuce::BxLed> (embeddedPicture ("OrnLedRed_png"), 11);
    lamp->setBounds (bounds);
    return lamp;
}
} // namespace ork::extin
