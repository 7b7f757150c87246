#pragma once

#include "Lanes.h"
#include "OrnCore.h"

/** Both sources' decimation low-passes, which take the filters' oversampled output down to the
    host rate.

    Only the voice's per-sample stages include this: with internal linkage each of its runs
    inlines into its one caller whatever its size, which keeps the filters' state in
    registers. */
namespace
{
    /** Both sources' decimation low-passes: two equal biquads in cascade. For this low-pass
        b1 = 2 b0 and b2 = b0, which saves two multiplications. The second biquad runs one step
        behind the first, in lanes 2 and 3, so that a single vector step serves both: lanes 0
        and 1 take the first biquad's step i, lanes 2 and 3 the second's step i - 1, fed with
        the first's output of that step, which waits in lanes 0 and 1 of y1. The filters'
        output gain is applied to each input. */
    struct DecimatorQuad
    {
        Lanes x1, x2, y1, y2;
        Lanes b0, a1, a2;
        Lanes gain;

        inline Lanes step (Lanes x) noexcept
        {
            const Lanes in = Lanes::lowsOf (gain * x, y1);
            // The term of the previous output comes last, which keeps the recursion short.
            const Lanes y = (b0 * ((in + x2) + (x1 + x1)) - a2 * y2) - a1 * y1;
            x2 = x1; x1 = in; y2 = y1; y1 = y;
            return y;
        }
    };

    using Row = OrnCore::LaneState::Row;

    /** Both decimators over a block of at least two steps; the second biquad's output for the
        block's first step is the host-rate sample. The block's first vector step finishes the
        previous block's last step in the second biquad. */
    Lanes runDecimator (OrnCore::LaneState& lanes, Lanes b0, Lanes a1, Lanes a2, Lanes gain, const Lanes* x, int n) noexcept
    {
        DecimatorQuad d { Lanes::loadAligned (lanes[Row::decimX1]), Lanes::loadAligned (lanes[Row::decimX2]),
                          Lanes::loadAligned (lanes[Row::decimY1]), Lanes::loadAligned (lanes[Row::decimY2]), b0, a1, a2, gain };
        d.step (x[0]);
        const Lanes first = d.step (x[1]).upper();

        // Four steps a turn, so that the state's registers swap roles instead of being copied;
        // the factors are multiples of four, which leaves two steps over.
        int i = 2;
        for (; i + 3 < n; i += 4)
        {
            d.step (x[i]);
            d.step (x[i + 1]);
            d.step (x[i + 2]);
            d.step (x[i + 3]);
        }
        if (i + 1 < n)
        {
            d.step (x[i]);
            d.step (x[i + 1]);
            i += 2;
        }
        if (i < n)
            d.step (x[i]);

        d.x1.storeAligned (lanes[Row::decimX1]); d.x2.storeAligned (lanes[Row::decimX2]);
        d.y1.storeAligned (lanes[Row::decimY1]); d.y2.storeAligned (lanes[Row::decimY2]);
        return first;
    }
}
