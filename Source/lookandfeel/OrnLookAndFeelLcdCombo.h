#pragma once

#include "OrnLookAndFeel.h"

/** For combo boxes laid over a picture of a character display: the box draws nothing of
    itself, only its text shows. */
class OrnLookAndFeelLcdCombo : public OrnLookAndFeel
{
public:
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
};
