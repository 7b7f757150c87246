/*
 * Binds the shared, table-driven list to the landscape column and landscape stacking order.
 */
#include "OrnProgramListLS.h"

OrnProgramListLS::OrnProgramListLS (ORNAudioProcessor& p, bool shouldWrite)
    : OrnProgramListLayout (p, shouldWrite, Layout::landscape)
{
}
