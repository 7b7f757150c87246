#pragma once

#include "Lanes.h"
#include "OutputShelf.h"

/** The output shelves of both channels side by side in one vector, for loops that hand them a
    pair of samples at a time: each step gives the very samples that processSample gives on
    each channel. Lanes 0 and 1 carry the left and right first state, lanes 2 and 3 the second,
    so both states of both channels update in one go. */
class OutputShelfPair
{
public:
    OutputShelfPair (const OutputShelf& left, const OutputShelf& right) noexcept;

    /** One moment: the left and right input in lanes 0 and 1 (lanes 2 and 3 are not looked at),
        the outputs in lanes 0 and 1 of the result. */
    Lanes step (Lanes x) noexcept
    {
        // Adding -0 to the second state leaves every value (a zero's sign too) as it is.
        const Lanes y = b0 * x + z;
        z = Lanes::zeroBelow (b12 * Lanes::lowsOf (x, x) - a12 * Lanes::lowsOf (y, y) + Lanes::highThenLow (z, minusZero), tiny);
        return y;
    }

    /** Hands the states back to the shelves they came from. */
    void store (OutputShelf& left, OutputShelf& right) const noexcept;

private:
    Lanes b0, b12, a12, tiny, minusZero, z;
};
