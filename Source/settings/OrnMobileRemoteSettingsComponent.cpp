/*
 * Builds a page from a fixed table of rows and turns a click on an accuracy toggle into an engine
 * setting. The table ties each interactive control to a slot, and the click handler finds the same
 * control again through that slot.
 */
#include "OrnMobileRemoteSettingsComponent.h"

namespace
{
using S = OrnSettingsComponentBase;
using K = OrnSettingsControlRow;

// In the remote row the label ends at 16 + 64 = 80, where the drop-down starts.
const std::vector<OrnSettingsControlRow> layout = {
    { K::combo,      "",                     80, 200, 224, 24, S::remoteDeviceCombo },
    { K::label,      "DEVICE",               16, 200,  64, 24, S::remoteDeviceLabel },
    { K::label,      "ORK8810M REMOTE",      16, 168, 288, 24, S::remoteHeadingLabel, 0, 0, 0, 0, 17 },
    { K::textButton, "SEND ALL PROGRAMS",    16, 240, 288, 24, S::sendAllButton },
    { K::textButton, "RECEIVE ALL PROGRAMS", 16, 280, 288, 24, S::receiveAllButton },
    { K::label,      "ACCURACY",             16,  16, 288, 24, S::noSlot, 0, 0, 0, 0, 20 },
    { K::toggle,     "MEDIUM",               16,  48,  88, 24, S::accuracyMediumButton, 0, 0, 0, 0, 15, 2 },
    { K::toggle,     "HIGH",                112,  48,  88, 24, S::accuracyHighButton, 0, 0, 0, 0, 15, 2 },
    { K::toggle,     "MAX",                 208,  48,  96, 24, S::accuracyMaxButton, 0, 0, 0, 0, 15, 2 },
};
} // namespace

OrnMobileRemoteSettingsComponent::OrnMobileRemoteSettingsComponent (ORNAudioProcessor& p)
    : OrnSettingsPage (p, layout, false)
{
}

void OrnMobileRemoteSettingsComponent::buttonClicked (juce::Button* button)
{
    // The number is what setAccuracy() stores as the oversampling setting.
    const std::pair<Slot, int> accuracies[] = { { accuracyMediumButton, 0 }, { accuracyHighButton, 1 }, { accuracyMaxButton, 2 } };

    // The transfer buttons skip this search.
    if (button != getSlot (sendAllButton) && button != getSlot (receiveAllButton))
        for (const auto& [slot, n] : accuracies)
            if (button == getSlot (slot))
                setAccuracy (n);

    // This starts the transfers; it has no branch for the accuracy slots.
    handleButtonClick (button);
}
