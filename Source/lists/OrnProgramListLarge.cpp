/*
 * Binds the shared, table-driven list to the large column, the one with a tape export button.
 */
#include "OrnProgramListLarge.h"

OrnProgramListLarge::OrnProgramListLarge (ORNAudioProcessor& p, bool shouldWrite)
    : OrnProgramListLayout (p, shouldWrite, Layout::large)
{
}
