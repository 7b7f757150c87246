/*
 * Builds the page of breath depths and breath smoothing. A table gives each depth knob its
 * caption, caption bounds, knob bounds and parameter; one pass creates the knobs and a second
 * binds them by index. The smoothing knob, its mode label and its mode selector stand outside the
 * table and are registered one by one before finishSection ends the set-up.
 */
#include "OrnMobileBreathEditor.h"

namespace param = ork::param;

OrnMobileBreathEditor::OrnMobileBreathEditor (ORNAudioProcessor& p, int sourceIndex)
    : OrnSectionEditor (p, sourceIndex, true, "BREATH", { "MobileBreathBack_png" })
{
    cover.setImage (embeddedImage ("BreathSmoothBackMobile_png"), juce::RectanglePlacement::centred);
    cover.setBounds (207, 222, 66, 66);
    addAndMakeVisible (cover);

    const std::vector<OrnSectionKnobRow> depths = {
        { "PW",   { 12, 112, 72, 24 },  { 22, 138, 52, 52 },  param::breath1Width },
        { "RESO", { 108, 112, 72, 24 }, { 118, 138, 52, 52 }, param::breath1Reso },
        { "VCO",  { 12, 24, 72, 24 },   { 22, 50, 52, 52 },   param::breath1Pitch },
        { "VCF",  { 108, 24, 72, 24 },  { 118, 50, 52, 52 },  param::breath1Vcf },
        { "VCA",  { 204, 24, 72, 24 },  { 214, 50, 52, 52 },  param::breath1Vca },
    };

    const auto k = addKnobs (depths);
    addAndMakeVisible (title);
    auto& smoothing = addParameterKnob ({ 214, 226, 52, 52 }, param::breathSmooth, true);

    modeName.setBounds (208, 200, 64, 24);
    addAndMakeVisible (modeName);

    smoothingSelector.setEditableText (false);
    smoothingSelector.setJustificationType (juce::Justification::centredLeft);
    smoothingSelector.setTextWhenNothingSelected ({});
    smoothingSelector.setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
    smoothingSelector.addListener (this);
    smoothingSelector.setBounds (208, 200, 64, 24);
    addAndMakeVisible (smoothingSelector);

    // The indexes bind VCO, PW, VCF, RESO and VCA in that order. A row added to the table gets a
    // knob but stays unbound until its index joins this list.
    for (int i : { 2, 0, 3, 1, 4 })
        bind (k[(size_t) i], depths[(size_t) i]);

    breathSmoothCover = &cover;
    registerParameterSlider (&smoothing, param::breathSmooth);
    registerParameterCombo (&smoothingSelector, param::breathSmoothMode);
    registerParameterLabel (&modeName, param::breathSmoothMode);
    modeName.setFont (lcdFont (9.0f));

    finishSection();
}
