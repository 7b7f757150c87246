#pragma once

#include <juce_graphics/juce_graphics.h>

class ArtText;

/** The large backgrounds of the desktop layouts, each painted from its screen's layout table:
    the ZEL4400 front panel, the play view's effect rack and the edit view's panel. */
class PanelPainter
{
public:
    explicit PanelPainter (const ArtText& text);

    juce::Image zelPanel() const;
    juce::Image rack() const;
    juce::Image editView() const;

private:
    void paintZelPanel (juce::Graphics& g) const;
    void paintRack (juce::Graphics& g) const;
    void paintEditView (juce::Graphics& g) const;

    const ArtText& text;
};
