/*
 * Replaces the inherited box drawing with nothing, so no background or arrow appears.
 */
#include "OrnLookAndFeelLcdCombo.h"

void OrnLookAndFeelLcdCombo::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
{
}
