#pragma once

#include "sections/OrnKnob.h"
#include "widgets/BxLed.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The widgets both EXT.IN panels build the same way: captions in the panel typeface, the
    SoundFont knobs placed on their printed scales, and the source lamps. */
namespace ork::extin
{
struct CaptionSpec
{
    const char* text;
    juce::Rectangle<int> bounds;
    juce::Justification justification;
    juce::uint32 colour;
};

struct KnobSpec
{
    int parameterId;
    int minimum, maximum;
    int artKnob;        // the knob's entry in the panel's background art
};

juce::Typeface::Ptr loadPanelTypeface();
juce::Image embeddedPicture (const char* resource);

std::unique_ptr<juce::Label> makeCaption (const CaptionSpec& spec, juce::Typeface::Ptr face);

/** A knob on the scale that the background art prints for it. */
std::unique_ptr<OrnKnob> makeKnob (const KnobSpec& spec, int artBackground, juce::Slider::Listener* listener);

std::unique_ptr<bxjuce::BxLed> makeSourceLamp (juce::Rectangle<int> bounds);
} // namespace ork::extin
