/*
 * Binds the shared, table-driven list to the portrait column, including its taller write mode
 * list.
 */
#include "OrnProgramListPT.h"

OrnProgramListPT::OrnProgramListPT (ORNAudioProcessor& p, bool shouldWrite)
    : OrnProgramListLayout (p, shouldWrite, Layout::portrait)
{
}
