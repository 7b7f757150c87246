#include "OrnMobileVcoEditor.h"

OrnMobileVcoEditor::OrnMobileVcoEditor (ORNAudioProcessor& p, int sourceIndex)
    : OrnSectionEditor (p, sourceIndex, true, "VCO", { "MobileVco1Back_png", "MobileVco2Back_png" })
{
    const bool firstPage = sourcePage == 0;

    extSourceBack.setImage (embeddedImage ("ExtSrcLcdBack_png"), juce::RectanglePlacement::centred);
    // The source's display and the gain's caption share the room above the gain knob: the
    // display sits a little higher and lower than the other captions' row so both fit.
    extSourceBack.setBounds (114, 192, 60, 20);
    addAndMakeVisible (extSourceBack);

    const std::vector<OrnSectionKnobRow> shared = {
        { "WAVE",     { 16, 24, 64, 24 },   { 22, 50, 52, 52 },   { 2, 33 }, 0, 3 },
        { "FREQ",     { 16, 112, 64, 24 },  { 22, 138, 52, 52 },  { 0, 31 }, -12, 24 },
        { "FINE",     { 112, 112, 64, 24 }, { 118, 138, 52, 52 }, { 1, 32 }, -100, 100 },
        { "PW",       { 112, 24, 64, 24 },  { 118, 50, 52, 52 },  { 3, 34 }, 0, 100 },
        { "EG DEPTH", { 16, 200, 64, 24 },  { 22, 226, 52, 52 },  { 4, 35 }, 0, 100 },
    };
    const auto sharedKnobs = addKnobs (shared);

    // The first page's own controls.
    auto& fmCaption = addLabel ("FM", { 208, 112, 64, 24 });
    auto& fm = addKnob ({ 214, 138, 52, 52 }, 0, 100, false);
    extSourceName.setBounds (112, 192, 64, 20);
    addAndMakeVisible (extSourceName);
    auto& extGainCaption = addLabel ("EXT GAIN", { 112, 212, 64, 14 }, OrnCaptionLabel::legendHeight);
    auto& extGain = addKnob ({ 118, 226, 52, 52 }, -96, 12, false);
    auto& balanceCaption = addLabel ("EXT BAL", { 208, 200, 64, 24 });
    auto& balance = addKnob ({ 214, 226, 52, 52 }, -100, 100, false);
    auto& syncCaption = addLabel ("SYNC", { 208, 24, 64, 24 });
    syncButton = &addSquareButton ({ 216, 64, 48, 32 });
    auto& syncLamp = addLamp ({ 232, 53, 16, 6 });

    extSource.setEditableText (false);
    extSource.setJustificationType (juce::Justification::centredLeft);
    extSource.setTextWhenNothingSelected ({});
    extSource.setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
    extSource.addListener (this);
    extSource.setBounds (112, 192, 64, 20);
    addAndMakeVisible (extSource);

    // The second page's own controls.
    auto& minCaption = addLabel ("MIN", { 204, 200, 72, 24 });
    auto& minimum = addKnob ({ 214, 226, 52, 52 }, 0, 100, true);
    auto& timeCaption = addLabel ("TIME", { 204, 112, 72, 24 });
    auto& time = addKnob ({ 214, 138, 52, 52 }, 0, 100, true);
    auto& glideCaption = addLabel ("GLIDE", { 204, 24, 72, 24 });
    glideMode = &addKnob ({ 212, 48, 24, 56 }, 0, 2, true);
    glideMode->setSliderStyle (juce::Slider::LinearVertical);
    auto& offLegend = addLabel ("OFF", { 240, 88, 48, 16 }, OrnCaptionLabel::legendHeight, juce::Justification::centredLeft);
    auto& variLegend = addLabel ("VARI", { 240, 68, 48, 16 }, OrnCaptionLabel::legendHeight, juce::Justification::centredLeft);
    auto& fixedLegend = addLabel ("FIXED", { 240, 48, 48, 16 }, OrnCaptionLabel::legendHeight, juce::Justification::centredLeft);
    addAndMakeVisible (title);
    auto& transposeCaption = addLabel ("TRANS.", { 112, 200, 64, 24 });
    auto& transpose = addKnob ({ 118, 226, 52, 52 }, -24, 24, true);

    for (int i : { 0, 3, 1, 2, 4 })
        bind (sharedKnobs[(size_t) i], shared[(size_t) i]);

    const std::vector<juce::Component*> firstPageOnly = { &syncCaption, &syncLamp, syncButton, &fmCaption, &fm, &extSourceName,
                                                          &extGainCaption, &extGain, &balanceCaption, &balance, &extSource, &extSourceBack };
    const std::vector<juce::Component*> secondPageOnly = { &glideCaption, glideMode, &offLegend, &variLegend, &fixedLegend,
                                                           &timeCaption, &time, &minCaption, &minimum, &transposeCaption, &transpose };

    if (firstPage)
    {
        registerParameterSlider (&fm, 6);
        registerParameterSlider (&extGain, 9);
        registerParameterSlider (&balance, 7);
        registerParameterLed (&syncLamp, 5);
        registerParameterButton (syncButton, 5);
        registerParameterCombo (&extSource, 8);
        registerParameterLabel (&extSourceName, 8);
    }
    else
    {
        registerParameterSlider (glideMode, 78);
        registerParameterSlider (&time, 79);
        registerParameterSlider (&minimum, 80);
        registerParameterSlider (&transpose, 81);
        glideMode->setLookAndFeel (&threeStateSwitchLookAndFeel);
    }

    for (auto* c : firstPage ? secondPageOnly : firstPageOnly)
        c->setVisible (false);

    extSourceName.setFont (lcdFont (9.0f));
    finishSection();
}

OrnMobileVcoEditor::~OrnMobileVcoEditor()
{
    if (glideMode != nullptr)
        glideMode->setLookAndFeel (nullptr);
}

void OrnMobileVcoEditor::knobTouched (OrnKnob* knob)
{
    const int p = knob != nullptr && knob->getName().isNotEmpty() ? knob->getName().getIntValue() : -1;

    if (p >= 0)
        engine.setSelectedParameter (p);
}
