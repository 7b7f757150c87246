#include "OrnMobileFxEditor.h"

namespace
{
constexpr int at (int module, int local) { return (module << 8) | local; }
constexpr int exciter = 1, doubling = 2, delay = 3, reverb = 4;
}

const std::vector<OrnSectionKnobRow>& OrnMobileFxEditor::rows()
{
    static const std::vector<OrnSectionKnobRow> table = {
        { "FREQ",     { 0, 34, 72, 16 },    { 10, 50, 52, 52 },   { at (exciter, 0), 0 },  0, 100, true },
        { "MIX",      { 72, 34, 72, 16 },   { 82, 50, 52, 52 },   { at (exciter, 1), 0 },  -100, 100, true },
        { "TIME",     { 144, 34, 72, 16 },  { 154, 50, 52, 52 },  { at (doubling, 0), 0 }, 0, 100, true },
        { "MIX",      { 216, 34, 72, 16 },  { 226, 50, 52, 52 },  { at (doubling, 1), 0 }, 0, 100, true },
        { "TIME",     { 0, 122, 72, 16 },   { 10, 138, 52, 52 },  { at (delay, 0), 0 },    0, 100, true },
        { "DAMP",     { 72, 122, 72, 16 },  { 82, 138, 52, 52 },  { at (delay, 1), 0 },    0, 100, true },
        { "FEEDBACK", { 144, 122, 72, 16 }, { 154, 138, 52, 52 }, { at (delay, 2), 0 },    0, 100, true },
        { "MIX",      { 216, 122, 72, 16 }, { 226, 138, 52, 52 }, { at (delay, 3), 0 },    0, 100, true },
        { "TIME",     { 0, 210, 72, 16 },   { 10, 226, 52, 52 },  { at (reverb, 0), 0 },   0, 100, true },
        { "DAMP",     { 72, 210, 72, 16 },  { 82, 226, 52, 52 },  { at (reverb, 1), 0 },   0, 100, true },
        { "WIDTH",    { 144, 210, 72, 16 }, { 154, 226, 52, 52 }, { at (reverb, 2), 0 },   0, 100, true },
        { "MIX",      { 216, 210, 72, 16 }, { 226, 226, 52, 52 }, { at (reverb, 3), 0 },   0, 100, true },
    };
    return table;
}

OrnMobileFxEditor::OrnMobileFxEditor (ORNAudioProcessor& p, int sourceIndex)
    : OrnSectionEditor (p, sourceIndex, false, "FX", { "MobileFxBack_png" })
{
    const auto& table = rows();
    const auto k = addKnobs (table, OrnCaptionLabel::legendHeight, juce::Justification::centredTop);

    const std::pair<const char*, juce::Rectangle<int>> headings[] = {
        { "EXCITER", { 0, 24, 144, 16 } }, { "DOUBLING", { 144, 24, 144, 16 } },
        { "DELAY", { 0, 112, 288, 16 } },  { "REVERB", { 0, 200, 288, 16 } },
    };

    for (const auto& [text, bounds] : headings)
        addLabel (text, bounds, 16.0f, juce::Justification::centredLeft);

    // Effect activity lamps: kept for the layout, hidden by the set-up like every indicator slot.
    int slot = 0;
    for (auto bounds : { juce::Rectangle<int> { 120, 28, 10, 10 }, { 264, 28, 10, 10 }, { 264, 116, 10, 10 }, { 264, 204, 10, 10 } })
        initiallyHiddenChildren[(size_t) slot++] = &addLamp (bounds);

    for (size_t i = 0; i < table.size(); ++i)
    {
        const int code = table[i].parameter[0];
        registerParameterSlider (k[i], engine.getModuleBase (code >> 8) + (code & 0xff));
    }

    finishSection();
}
