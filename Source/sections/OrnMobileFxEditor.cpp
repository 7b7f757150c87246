#include "OrnMobileFxEditor.h"

namespace param = ork::param;

// Each effect's band is 88 high: its heading at the top, then a line of captions and the knobs,
// one under the other, so no text of the band stands on another.
const std::vector<OrnSectionKnobRow>& OrnMobileFxEditor::rows()
{
    static const std::vector<OrnSectionKnobRow> table = {
        { "FREQ",     { 0, 38, 72, 12 },    { 10, 52, 52, 52 },   param::exciterFreq, true },
        { "MIX",      { 72, 38, 72, 12 },   { 82, 52, 52, 52 },   param::exciterMix, true },
        { "TIME",     { 144, 38, 72, 12 },  { 154, 52, 52, 52 },  param::doublingTime, true },
        { "MIX",      { 216, 38, 72, 12 },  { 226, 52, 52, 52 },  param::doublingMix, true },
        { "TIME",     { 0, 126, 72, 12 },   { 10, 140, 52, 52 },  param::delayTime, true },
        { "DAMP",     { 72, 126, 72, 12 },  { 82, 140, 52, 52 },  param::delayDamp, true },
        { "FEEDBACK", { 144, 126, 72, 12 }, { 154, 140, 52, 52 }, param::delayFeedback, true },
        { "MIX",      { 216, 126, 72, 12 }, { 226, 140, 52, 52 }, param::delayMix, true },
        { "TIME",     { 0, 214, 72, 12 },   { 10, 228, 52, 52 },  param::reverbTime, true },
        { "DAMP",     { 72, 214, 72, 12 },  { 82, 228, 52, 52 },  param::reverbDamp, true },
        { "WIDTH",    { 144, 214, 72, 12 }, { 154, 228, 52, 52 }, param::reverbWidth, true },
        { "MIX",      { 216, 214, 72, 12 }, { 226, 228, 52, 52 }, param::reverbMix, true },
    };
    return table;
}

OrnMobileFxEditor::OrnMobileFxEditor (ORNAudioProcessor& p, int sourceIndex)
    : OrnSectionEditor (p, sourceIndex, false, "FX", { "MobileFxBack_png" })
{
    const auto& table = rows();
    const auto k = addKnobs (table, OrnCaptionLabel::legendHeight, juce::Justification::centredTop);

    const std::pair<const char*, juce::Rectangle<int>> headings[] = {
        { "EXCITER", { 0, 24, 144, 14 } }, { "DOUBLING", { 144, 24, 144, 14 } },
        { "DELAY", { 0, 112, 288, 14 } },  { "REVERB", { 0, 200, 288, 14 } },
    };

    for (const auto& [text, bounds] : headings)
        addLabel (text, bounds, 16.0f, juce::Justification::centredLeft);

    // Effect activity lamps: kept for the layout, hidden by the set-up like every indicator slot.
    int slot = 0;
    for (auto bounds : { juce::Rectangle<int> { 120, 28, 10, 10 }, { 264, 28, 10, 10 }, { 264, 116, 10, 10 }, { 264, 204, 10, 10 } })
        initiallyHiddenChildren[(size_t) slot++] = &addLamp (bounds);

    for (size_t i = 0; i < table.size(); ++i)
        registerParameterSlider (k[i], table[i].parameter);

    finishSection();
}
