/*
 * Builds one of two oscillator pages from a single constructor. Both pages create the full set of
 * controls, the shared ones and those of either page; sourcePage then decides which set is
 * registered with parameters and which is hidden. Controls are made first, then bound, then
 * hidden, and finishSection comes last. Touching a knob selects the parameter whose number is the
 * knob's name, and the destructor detaches the borrowed look-and-feel.
 */
#include "OrnMobileVcoEditor.h"

namespace param = ork::param;

OrnMobileVcoEditor::OrnMobileVcoEditor (ORNAudioProcessor& p, int sourceIndex)
    : OrnSectionEditor (p, sourceIndex, true, "VCO", { "MobileVco1Back_png", "MobileVco2Back_png" })
{
    const bool firstPage = sourcePage == 0;

    extSourceBack.setImage (embeddedImage ("ExtSrcLcdBack_png"), juce::RectanglePlacement::centred);
    // The source's display and the gain's caption share the room above the gain knob: the
    // display sits a little higher and lower than the other captions' row so both fit.
    extSourceBack.setBounds (114, 192, 60, 20);
    // Added before the name label and the selector, so the display background lies behind both.
    addAndMakeVisible (extSourceBack);

    const std::vector<OrnSectionKnobRow> shared = {
        { "WAVE",     { 16, 24, 64, 24 },   { 22, 50, 52, 52 },   param::osc1Wave },
        { "FREQ",     { 16, 112, 64, 24 },  { 22, 138, 52, 52 },  param::osc1Freq },
        { "FINE",     { 112, 112, 64, 24 }, { 118, 138, 52, 52 }, param::osc1Fine },
        { "PW",       { 112, 24, 64, 24 },  { 118, 50, 52, 52 },  param::osc1Width },
        { "EG DEPTH", { 16, 200, 64, 24 },  { 22, 226, 52, 52 },  param::osc1EgDepth },
    };
    const auto sharedKnobs = addKnobs (shared);

    // The first page's own controls.
    auto& fmCaption = addLabel ("FM", { 208, 112, 64, 24 });
    auto& fm = addParameterKnob ({ 214, 138, 52, 52 }, param::waveEnvFm, false);
    extSourceName.setBounds (112, 192, 64, 20);
    addAndMakeVisible (extSourceName);
    auto& extGainCaption = addLabel ("EXT GAIN", { 112, 212, 64, 14 }, OrnCaptionLabel::legendHeight);
    auto& extGain = addParameterKnob ({ 118, 226, 52, 52 }, param::extGain, false);
    auto& balanceCaption = addLabel ("EXT BAL", { 208, 200, 64, 24 });
    auto& balance = addParameterKnob ({ 214, 226, 52, 52 }, param::extBalance, false);
    auto& syncCaption = addLabel ("SYNC", { 208, 24, 64, 24 });
    syncButton = &addSquareButton ({ 216, 64, 48, 32 });
    auto& syncLamp = addLamp ({ 232, 53, 16, 6 });

    extSource.setEditableText (false);
    extSource.setJustificationType (juce::Justification::centredLeft);
    extSource.setTextWhenNothingSelected ({});
    extSource.setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
    extSource.addListener (this);
    // The selector takes the same bounds as the name label and is added later, so it lies in front
    // and gets the clicks there.
    extSource.setBounds (112, 192, 64, 20);
    addAndMakeVisible (extSource);

    // The second page's own controls.
    auto& minCaption = addLabel ("MIN", { 204, 200, 72, 24 });
    auto& minimum = addParameterKnob ({ 214, 226, 52, 52 }, param::glideMin, true);
    auto& timeCaption = addLabel ("TIME", { 204, 112, 72, 24 });
    auto& time = addParameterKnob ({ 214, 138, 52, 52 }, param::glideTime, true);
    auto& glideCaption = addLabel ("GLIDE", { 204, 24, 72, 24 });
    glideMode = &addParameterKnob ({ 212, 48, 24, 56 }, param::glideMode, true);
    // A vertical slider has its minimum at the bottom, so the legends run upwards from OFF at y 88
    // through VARI at 68 to FIXED at 48.
    glideMode->setSliderStyle (juce::Slider::LinearVertical);
    auto& offLegend = addLabel ("OFF", { 240, 88, 48, 16 }, OrnCaptionLabel::legendHeight, juce::Justification::centredLeft);
    auto& variLegend = addLabel ("VARI", { 240, 68, 48, 16 }, OrnCaptionLabel::legendHeight, juce::Justification::centredLeft);
    auto& fixedLegend = addLabel ("FIXED", { 240, 48, 48, 16 }, OrnCaptionLabel::legendHeight, juce::Justification::centredLeft);
    addAndMakeVisible (title);
    auto& transposeCaption = addLabel ("TRANS.", { 112, 200, 64, 24 });
    // Shares its bounds with the first page's EXT GAIN knob; the hiding step below leaves one of
    // the two visible.
    auto& transpose = addParameterKnob ({ 118, 226, 52, 52 }, param::transpose, true);

    // Indexes into shared, giving the order WAVE, PW, FREQ, FINE, EG DEPTH.
    for (int i : { 0, 3, 1, 2, 4 })
        bind (sharedKnobs[(size_t) i], shared[(size_t) i]);

    // A control that belongs to one page must be listed in one of these two sets, or it shows on
    // both pages.
    const std::vector<juce::Component*> firstPageOnly = { &syncCaption, &syncLamp, syncButton, &fmCaption, &fm, &extSourceName,
                                                          &extGainCaption, &extGain, &balanceCaption, &balance, &extSource, &extSourceBack };
    const std::vector<juce::Component*> secondPageOnly = { &glideCaption, glideMode, &offLegend, &variLegend, &fixedLegend,
                                                           &timeCaption, &time, &minCaption, &minimum, &transposeCaption, &transpose };

    if (firstPage)
    {
        registerParameterSlider (&fm, param::waveEnvFm);
        registerParameterSlider (&extGain, param::extGain);
        registerParameterSlider (&balance, param::extBalance);
        registerParameterLed (&syncLamp, param::oscSync);
        registerParameterButton (syncButton, param::oscSync);
        registerParameterCombo (&extSource, param::extSource);
        registerParameterLabel (&extSourceName, param::extSource);
    }
    else
    {
        registerParameterSlider (glideMode, param::glideMode);
        registerParameterSlider (&time, param::glideTime);
        registerParameterSlider (&minimum, param::glideMin);
        registerParameterSlider (&transpose, param::transpose);
        // Set on this page alone; the destructor undoes it.
        glideMode->setLookAndFeel (&threeStateSwitchLookAndFeel);
    }

    for (auto* c : firstPage ? secondPageOnly : firstPageOnly)
        c->setVisible (false);

    extSourceName.setFont (lcdFont (9.0f));
    finishSection();
}

OrnMobileVcoEditor::~OrnMobileVcoEditor()
{
    // A component does not own its look-and-feel, so the switch lets go of it while both still
    // exist. On the first page this constructor never set one, and the call changes nothing.
    if (glideMode != nullptr)
        glideMode->setLookAndFeel (nullptr);
}

void OrnMobileVcoEditor::knobTouched (OrnKnob* knob)
{
    // A knob named "12" gives 12; a null knob or an empty name gives -1 and selects nothing. Text
    // without a leading number reads as 0, so names must be numeric or empty.
    const int p = knob != nullptr && knob->getName().isNotEmpty() ? knob->getName().getIntValue() : -1;

    if (p >= 0)
        engine.setSelectedParameter (p);
}
