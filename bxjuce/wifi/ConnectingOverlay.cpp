/*
 * Shows the progress of a connection attempt as a status line above a single button. Construction
 * starts a 500 ms timer that turns the spinner; setNetwork puts a name into the text, and
 * showFailure stops the timer and leaves a fixed message. The failed flag ties these together: it
 * freezes the animation and decides whether the button cancels the attempt or closes the overlay.
 */
#include "ConnectingOverlay.h"

namespace bxjuce
{

ConnectingOverlay::ConnectingOverlay (BxWiFiSelector& o)
    : owner (o),
      statusLabel (std::make_unique<juce::Label> (juce::String(), "Connecting...")),
      cancelButton (std::make_unique<juce::TextButton> ("Cancel"))
{
    statusLabel->setFont (juce::Font (juce::FontOptions (24.0f)));
    statusLabel->setJustificationType (juce::Justification::centred);
    statusLabel->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    cancelButton->addListener (this);
    addAndMakeVisible (*statusLabel);
    addAndMakeVisible (*cancelButton);
    startTimer (spinnerPeriodMs);
}

ConnectingOverlay::~ConnectingOverlay()
{
    stopTimer();
}

// Also makes an overlay that has shown a failure usable again: it clears the flag and restarts the
// timer that showFailure stopped.
void ConnectingOverlay::setNetwork (const BxWiFiSelector::Network& network)
{
    failed = false;
    networkName = network.ssid;
    statusLabel->setText ("Connecting to: " + networkName, juce::dontSendNotification);
    cancelButton->setButtonText ("Cancel");
    startTimer (spinnerPeriodMs);
}

void ConnectingOverlay::showFailure()
{
    failed = true;
    statusLabel->setText ("Connection Failed", juce::dontSendNotification);
    cancelButton->setButtonText ("OK");
    stopTimer();
}

void ConnectingOverlay::timerCallback()
{
    if (failed)
        return;

    static const char* const frames[] = { "|", "/", "-", "\\" };
    // Steps before drawing, so a new overlay's first tick shows "/" (index 0 to 1), and index 3
    // wraps to 0. The 4 must match the number of frames.
    spinnerIndex = (spinnerIndex + 1) % 4;
    const auto prefix = networkName.isNotEmpty() ? "Connecting to: " + networkName + " " : juce::String ("Connecting... ");
    statusLabel->setText (prefix + frames[spinnerIndex], juce::dontSendNotification);
}

void ConnectingOverlay::buttonClicked (juce::Button*)
{
    if (failed)
        owner.closeConnectingOverlay();
    else
        owner.cancelConnection();
}

void ConnectingOverlay::resized()
{
    const int w = getWidth();
    statusLabel->setBounds (16, 16, w - 32, 32);
    cancelButton->setBounds (w / 2 - 64, 160, 128, 24);
}

void ConnectingOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xc0000000));
}

} // namespace bxjuce
