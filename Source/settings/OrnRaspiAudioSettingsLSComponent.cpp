/*
 * Shows the framework's audio device selector with a close button over it, and finds controls
 * inside the selector by the text of their labels. The constructor adds the selector when a
 * standalone holder exists, so the other methods allow for a null one. A click on the button posts
 * the close callback instead of calling it.
 */
#include "OrnRaspiAudioSettingsLSComponent.h"

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

OrnRaspiAudioSettingsLSComponent::OrnRaspiAudioSettingsLSComponent()
    : closeButton (std::make_unique<juce::TextButton>())
{
    addAndMakeVisible (*closeButton);
    closeButton->setButtonText ("X");
    closeButton->addListener (this);
    closeButton->setBounds (16, 16, 32, 32);

    // This calls resized() before the selector exists, hence the null check there.
    setSize (568, 320);

    if (auto* holder = juce::StandalonePluginHolder::getInstance())
    {
        // Two channels are both minimum and maximum; the last argument keeps the advanced options
        // in view.
        deviceSelector = std::make_unique<juce::AudioDeviceSelectorComponent> (holder->deviceManager, 2, 2, 2, 2,
                                                                               true, true, true, false);
        deviceSelector->setSize (getWidth(), getHeight());
        addAndMakeVisible (*deviceSelector);
        deviceSelector->setTopLeftPosition (0, 0);
        // The selector was added later and would cover the button.
        closeButton->toFront (false);
    }
}

OrnRaspiAudioSettingsLSComponent::~OrnRaspiAudioSettingsLSComponent()
{
    closeButton.reset();
    onClose = nullptr;
    deviceSelector.reset();
}

juce::Component* OrnRaspiAudioSettingsLSComponent::findBufferSizeControl (juce::Component* root)
{
    return findLabelledControl (root, "buffer");
}

juce::Component* OrnRaspiAudioSettingsLSComponent::findLabelledControl (juce::Component* root, const juce::String& labelText)
{
    if (root == nullptr)
        return nullptr;

    // A matching label attached to nothing does not end the search.
    if (auto* label = dynamic_cast<juce::Label*> (root))
        if (label->getText().containsIgnoreCase (labelText) && label->getAttachedComponent() != nullptr)
            return label->getAttachedComponent();

    for (auto* child : root->getChildren())
        if (auto* found = findLabelledControl (child, labelText))
            return found;

    return nullptr;
}

juce::Component* OrnRaspiAudioSettingsLSComponent::findBufferSizeControl() const
{
    return findBufferSizeControl (deviceSelector.get());
}

void OrnRaspiAudioSettingsLSComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
}

void OrnRaspiAudioSettingsLSComponent::resized()
{
    if (deviceSelector != nullptr)
        deviceSelector->setBounds (getLocalBounds());
}

void OrnRaspiAudioSettingsLSComponent::buttonClicked (juce::Button* button)
{
    if (button != closeButton.get())
        return;

    // The lambda holds a copy of the callback, which therefore survives when the callback deletes
    // this page.
    juce::MessageManager::callAsync ([callback = onClose]
    {
        if (callback)
            callback();
    });
}
