#pragma once

#include "OrnProgramListLayout.h"

/** The program list of the landscape touch screens (and the tape panel's program overlay). */
class OrnProgramListLS : public OrnProgramListLayout
{
public:
    OrnProgramListLS (ORNAudioProcessor& p, bool shouldWrite);
};
