#pragma once

#include "OrnProgramListLayout.h"

/** The program list of the portrait touch screen. */
class OrnProgramListPT : public OrnProgramListLayout
{
public:
    OrnProgramListPT (ORNAudioProcessor& p, bool shouldWrite);
};
