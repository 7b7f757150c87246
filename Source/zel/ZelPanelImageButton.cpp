#include "zel/ZelPanelImageButton.h"

void ZelPanelImageButton::mouseUp (const juce::MouseEvent& e)
{
    const juce::ScopedValueSetter<bool> releasing (releasingMouse, true);
    juce::ImageButton::mouseUp (e);
}
