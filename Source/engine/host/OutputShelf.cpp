/*
 * Designs the shelf's biquad and filters both channels in place through an OutputShelfPair that
 * works on copied states; until design() runs, the default coefficients pass samples unchanged.
 */
#include "OutputShelf.h"
#include "FastMath.h"
#include "OutputShelfPair.h"

#include <cmath>

void OutputShelf::design (double rate) noexcept
{
    constexpr double pi = 3.141592653589793;
    constexpr double corner = 1680.0;

    // A is the square root of the shelf's gain: 10^(1.5 / 40) is about 1.09, whose square, about
    // 1.19, is +1.5 dB.
    const double A = fastPow (10.0, 0.0375);
    const double w = 2.0 * pi * corner / rate;
    const double c = fastSin (w + pi * 0.5);
    const double s = fastSin (w);

    const double k = s * std::sqrt (2.0 * A);
    const double p = (A + 1.0) + (A - 1.0) * c;
    const double q = (A + 1.0) - (A - 1.0) * c;
    const double a0 = q + k;

    b0 = (float) (A * (p + k) / a0);
    b1 = (float) (-2.0 * A * ((A - 1.0) + (A + 1.0) * c) / a0);
    b2 = (float) (A * (p - k) / a0);
    a1 = (float) (2.0 * ((A - 1.0) - (A + 1.0) * c) / a0);
    a2 = (float) ((q - k) / a0);
    z1 = z2 = 0.0f;
}

void OutputShelf::processPair (OutputShelf& left, OutputShelf& right, float* l, float* r, int n) noexcept
{
    OutputShelfPair shelves (left, right);

    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Lanes x0, x1, x2, x3;
        Lanes::loadPairs (l + i, r + i, x0, x1, x2, x3);
        // Each step starts from the state the one before it left, so the order matters.
        const Lanes y0 = shelves.step (x0), y1 = shelves.step (x1), y2 = shelves.step (x2), y3 = shelves.step (x3);
        Lanes::storePairs (y0, y1, y2, y3, l + i, r + i);
    }

    for (; i < n; ++i)
    {
        const Lanes y = shelves.step (Lanes::pair (l[i], r[i]));
        l[i] = y.first();
        r[i] = y.second();
    }

    // Without this the next block would start from the states before this one.
    shelves.store (left, right);
}
