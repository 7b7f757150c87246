/*
 * Puts two kinds of knob on one page: equaliser knobs tied to program parameters, and knobs tied
 * to the engine's system settings. The constructor registers each kind through its own call and
 * keeps pointers to the setting knobs. sliderDragStarted later compares against those pointers to
 * tell the kinds apart, so they must be set before a drag can arrive.
 */
#include "OrnMobileMasterEditor.h"

namespace param = ork::param;

OrnMobileMasterEditor::OrnMobileMasterEditor (ORNAudioProcessor& p, int sourceIndex)
    : OrnSectionEditor (p, sourceIndex, false, "EQ", { "MobileMasterBack_png" })
{
    // LOW moves in tenths on screen; the parameter takes the value truncated toward zero.
    const std::vector<OrnSectionKnobRow> eq = {
        { "LOW",  { 16, 24, 64, 24 },  { 22, 50, 52, 52 },  param::eqLow, true, 0.1 },
        { "HIGH", { 112, 24, 64, 24 }, { 118, 50, 52, 52 }, param::eqHigh, true },
        { "GAIN", { 208, 24, 64, 24 }, { 214, 50, 52, 52 }, param::eqGain, true },
    };

    const auto eqKnobs = addKnobs (eq);

    // Takes the knob's range from the engine's limits for that setting, cut to whole numbers by
    // the casts.
    auto settingKnob = [this] (juce::Rectangle<int> bounds, int setting) -> OrnKnob&
    {
        return addKnob (bounds, (int) OrnEngine::getSystemSettingMin (setting), (int) OrnEngine::getSystemSettingMax (setting), false);
    };

    addLabel ("OUTPUT LEVEL", { 192, 200, 96, 24 });
    auto& output = settingKnob ({ 214, 226, 52, 52 }, OrnEngine::outputLevel);
    masterHeading = &addLabel ("MASTER", { 0, 176, 288, 24 }, OrnCaptionLabel::titleHeight, juce::Justification::topLeft);
    auto& lamp = addLamp ({ 264, 16, 10, 10 });
    addLabel ("GLIDE", { 96, 200, 96, 24 });
    auto& glide = settingKnob ({ 118, 226, 52, 52 }, OrnEngine::glideDepth);
    addLabel ("VIBRATO", { 0, 200, 96, 24 });
    auto& vibrato = settingKnob ({ 22, 226, 52, 52 }, OrnEngine::vibratoDepth);

    // Opaque red thumbs mark the setting knobs off from the equaliser knobs above.
    for (auto* k : { &output, &glide, &vibrato })
        k->setColour (juce::Slider::thumbColourId, juce::Colour (0xffff0000));

    for (size_t i = 0; i < eq.size(); ++i)
        registerParameterSlider (eqKnobs[i], eq[i].parameter);

    outputLevelSlider = &output;
    vibDepthSlider = &vibrato;
    glideDepthSlider = &glide;
    registerSettingSlider (&output, OrnEngine::outputLevel);
    registerSettingSlider (&vibrato, OrnEngine::vibratoDepth);
    registerSettingSlider (&glide, OrnEngine::glideDepth);
    initiallyHiddenChildren[0] = &lamp;

    finishSection();
}

void OrnMobileMasterEditor::resized()
{
    // The base layout runs first so that the heading's bounds set below have the last word.
    OrnSectionEditor::resized();

    // The pointer is null until the constructor body has made the heading, and a resize before
    // that must not use it.
    if (masterHeading != nullptr)
        masterHeading->setBounds (0, 176, getWidth(), 24);
}

void OrnMobileMasterEditor::sliderDragStarted (juce::Slider* slider)
{
    // The setting knobs carry no parameter name: they show their setting and begin no host gesture.
    if (slider == outputLevelSlider)
        engine.setSelectedSystemSetting (OrnEngine::outputLevel);
    else if (slider == vibDepthSlider)
        engine.setSelectedSystemSetting (OrnEngine::vibratoDepth);
    else if (slider == glideDepthSlider)
        engine.setSelectedSystemSetting (OrnEngine::glideDepth);
    else
        OrnSectionEditor::sliderDragStarted (slider);
}
