/*
 * Fills its area with the settings colour behind a viewport that is given no content, and listens
 * to the engine from the end of construction until destruction.
 */
#include "OrnMobileAudioSettingsComponent.h"

#include "OrnSettingsPage.h"

OrnMobileAudioSettingsComponent::OrnMobileAudioSettingsComponent (ORNAudioProcessor& p)
    : OrnSettingsComponentBase (p)
{
    addAndMakeVisible (viewport);
    initialiseControls();
    setSize (320, 320);
    listenToEngine();
}

OrnMobileAudioSettingsComponent::~OrnMobileAudioSettingsComponent()
{
    stopListeningToEngine();
}

void OrnMobileAudioSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (OrnSettingsPage::fillColour));
}

void OrnMobileAudioSettingsComponent::resized()
{
    // The width stays at 320; the height alone follows the page.
    viewport.setBounds (0, 0, 320, getHeight());
}
