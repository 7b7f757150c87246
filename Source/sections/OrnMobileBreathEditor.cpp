#include "OrnMobileBreathEditor.h"

OrnMobileBreathEditor::OrnMobileBreathEditor (ORNAudioProcessor& p, int sourceIndex)
    : OrnSectionEditor (p, sourceIndex, true, "BREATH", { "MobileBreathBack_png" })
{
    cover.setImage (embeddedImage ("BreathSmoothBackMobile_png"), juce::RectanglePlacement::centred);
    cover.setBounds (207, 222, 66, 66);
    addAndMakeVisible (cover);

    const std::vector<OrnSectionKnobRow> depths = {
        { "PW",   { 12, 112, 72, 24 },  { 22, 138, 52, 52 },  { 27, 53 }, -100, 100 },
        { "RESO", { 108, 112, 72, 24 }, { 118, 138, 52, 52 }, { 29, 55 }, -100, 100 },
        { "VCO",  { 12, 24, 72, 24 },   { 22, 50, 52, 52 },   { 26, 52 }, -100, 100 },
        { "VCF",  { 108, 24, 72, 24 },  { 118, 50, 52, 52 },  { 28, 54 }, -100, 100 },
        { "VCA",  { 204, 24, 72, 24 },  { 214, 50, 52, 52 },  { 30, 56 }, -100, 100 },
    };

    const auto k = addKnobs (depths);
    addAndMakeVisible (title);
    auto& smoothing = addKnob ({ 214, 226, 52, 52 }, 0, 100, true);

    modeName.setBounds (208, 200, 64, 24);
    addAndMakeVisible (modeName);

    smoothingSelector.setEditableText (false);
    smoothingSelector.setJustificationType (juce::Justification::centredLeft);
    smoothingSelector.setTextWhenNothingSelected ({});
    smoothingSelector.setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
    smoothingSelector.addListener (this);
    smoothingSelector.setBounds (208, 200, 64, 24);
    addAndMakeVisible (smoothingSelector);

    for (int i : { 2, 0, 3, 1, 4 })
        bind (k[(size_t) i], depths[(size_t) i]);

    breathSmoothCover = &cover;
    registerParameterSlider (&smoothing, 82);
    registerParameterCombo (&smoothingSelector, 83);
    registerParameterLabel (&modeName, 83);
    modeName.setFont (lcdFont (9.0f));

    finishSection();
}
