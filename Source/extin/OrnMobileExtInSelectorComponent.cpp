/*
 * Builds its children from the mobile layout table, then paints back to front: a plain ground, the
 * whole picture scaled to 288 units square, and the table's fills.
 */
#include "OrnMobileExtInSelectorComponent.h"

OrnMobileExtInSelectorComponent::OrnMobileExtInSelectorComponent (ORNAudioProcessor& p)
    : OrnExtInPanel (p, ork::extin::ExtInLayout::mobile)
{
    buildChildren (nullptr);
}

void OrnMobileExtInSelectorComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff788795));
    g.setColour (juce::Colours::black);
    g.drawImage (background, 0, 0, 288, 288, 0, 0, background.getWidth(), background.getHeight());
    paintFills (g);
}
