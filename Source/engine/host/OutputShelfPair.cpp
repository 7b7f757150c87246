/*
 * Packs two shelves' coefficients and states into vectors; the shelves themselves keep their old
 * states until store() runs.
 */
#include "OutputShelfPair.h"

OutputShelfPair::OutputShelfPair (const OutputShelf& left, const OutputShelf& right) noexcept
    : b0 (Lanes::pair (left.b0, right.b0)),
      b12 (Lanes::lowsOf (Lanes::pair (left.b1, right.b1), Lanes::pair (left.b2, right.b2))),
      a12 (Lanes::lowsOf (Lanes::pair (left.a1, right.a1), Lanes::pair (left.a2, right.a2))),
      tiny (Lanes::all (1.0e-30f)),
      minusZero (Lanes::all (-0.0f)),
      z (Lanes::lowsOf (Lanes::pair (left.z1, right.z1), Lanes::pair (left.z2, right.z2)))
{
}

void OutputShelfPair::store (OutputShelf& left, OutputShelf& right) const noexcept
{
    // Lane order is left z1, right z1, left z2, right z2, as the constructor packed it.
    alignas (16) float states[4];
    z.store (states);
    left.z1 = states[0];
    right.z1 = states[1];
    left.z2 = states[2];
    right.z2 = states[3];
}
