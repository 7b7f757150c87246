/*
 * Draws a dark veil with a status text, a progress bar and a Cancel button grouped around its
 * centre. A progress report changes the label directly, while the bar picks up its value from the
 * shared progress field.
 */
#include "OrnProgramSendReceiveProgressComponent.h"

OrnProgramSendReceiveProgressComponent::OrnProgramSendReceiveProgressComponent()
{
    cancelButton = std::make_unique<juce::TextButton> ("Cancel");
    addAndMakeVisible (*cancelButton);

    // The bar keeps a reference to progress and polls it, so the field must outlive the bar.
    progressBar = std::make_unique<juce::ProgressBar> (progress);
    addAndMakeVisible (*progressBar);

    statusLabel = std::make_unique<juce::Label> (juce::String(), "(placeholder)");
    addAndMakeVisible (*statusLabel);
    statusLabel->setFont (juce::Font (juce::FontOptions (15.0f, juce::Font::plain)));
    statusLabel->setJustificationType (juce::Justification::centredLeft);
    statusLabel->setEditable (false, false, false);

    // Comes last because it triggers resized(), which uses all three children.
    setSize (320, 568);
}

OrnProgramSendReceiveProgressComponent::~OrnProgramSendReceiveProgressComponent()
{
    cancelButton.reset();
    progressBar.reset();
    statusLabel.reset();
}

void OrnProgramSendReceiveProgressComponent::setOnCancel (std::function<void()> callback)
{
    cancelButton->onClick = std::move (callback);
}

void OrnProgramSendReceiveProgressComponent::setProgress (double value, const juce::String& text)
{
    // The bar shows values outside 0 to 1 as activity of unknown length, so 1.2 is stored as 1.0.
    progress = juce::jlimit (0.0, 1.0, value);
    statusLabel->setText (text, juce::dontSendNotification);
}

void OrnProgramSendReceiveProgressComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xE0000000));
}

void OrnProgramSendReceiveProgressComponent::resized()
{
    // At 320 by 568 the centre is (160, 284), which puts the bar at x 24 to 296 and y 304.
    const int cx = getWidth() / 2;
    const int cy = getHeight() / 2;

    cancelButton->setBounds (cx - 56, cy + 60, 112, 24);
    progressBar->setBounds (cx - 136, cy + 20, 272, 24);
    statusLabel->setBounds (cx - 136, cy - 44, 272, 40);
}
