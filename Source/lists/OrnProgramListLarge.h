#pragma once

#include "OrnProgramListLayout.h"

/** The program list of the desktop views. */
class OrnProgramListLarge : public OrnProgramListLayout
{
public:
    OrnProgramListLarge (ORNAudioProcessor& p, bool shouldWrite);
};
