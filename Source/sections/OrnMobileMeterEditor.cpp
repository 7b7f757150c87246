/*
 * Stacks two captioned waveform scopes on a plain background and hands each its sample source from
 * the core.
 */
#include "OrnMobileMeterEditor.h"

namespace
{
const juce::Colour editorBackground (0xff788795);
}

OrnMobileMeterEditor::OrnMobileMeterEditor (ORNAudioProcessor& p, int sourceIndex)
    : OrnControlBindingBase (p, sourceIndex)
{
    // The second pair repeats the first 144 lower, half the page's height of 288.
    const std::pair<juce::Component*, juce::Rectangle<int>> children[] = {
        { &source1Scope, { 8, 24, 272, 112 } },
        { &source1Caption, { 8, 8, 272, 16 } },
        { &source2Scope, { 8, 168, 272, 112 } },
        { &source2Caption, { 8, 152, 272, 16 } },
    };

    for (const auto& [child, bounds] : children)
    {
        child->setBounds (bounds);
        addAndMakeVisible (child);
    }

    // Without a core the scopes are given no source here; a scope with no source paints plain
    // black.
    if (core != nullptr)
    {
        source1Scope.setSource (core->getScopeSource (4));
        source2Scope.setSource (core->getScopeSource (5));
    }

    setSize (288, 288);
}

OrnMobileMeterEditor::~OrnMobileMeterEditor() = default;

void OrnMobileMeterEditor::paint (juce::Graphics& g)
{
    g.fillAll (editorBackground);
}
