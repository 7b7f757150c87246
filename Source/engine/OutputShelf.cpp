/*
 * Runs a second-order high shelf over a left and a right buffer in place. design() works out the
 * coefficients for a sample rate and clears the filter memory. processPair() then runs two
 * instances side by side, gathering their coefficients and states into vector lanes and handing
 * the states back at the end so that the next block carries on from them. design() has to come
 * first, and again when the rate changes.
 */
#include "OutputShelf.h"
#include "FastMath.h"
#include "LaneMath.h"

#include <cmath>

void OutputShelf::design (double rate) noexcept
{
    constexpr double pi = 3.141592653589793;
    constexpr double corner = 1680.0;

    // The top end gains A squared, 10^0.075 or about 1.19 (1.5 dB), while the gain at DC stays 1.
    const double A = fastPow (10.0, 0.0375);
    const double w = 2.0 * pi * corner / rate;
    // A sine a quarter turn ahead is the cosine of w.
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
    // Lanes 0 and 1 carry the left and right first state, lanes 2 and 3 the second, so both
    // states of both channels update in one go. Adding -0 to the second state leaves every
    // value (a zero's sign too) as it is.
    const Lanes b0 = Lanes::pair (left.b0, right.b0);
    const Lanes b12 = Lanes::lowsOf (Lanes::pair (left.b1, right.b1), Lanes::pair (left.b2, right.b2));
    const Lanes a12 = Lanes::lowsOf (Lanes::pair (left.a1, right.a1), Lanes::pair (left.a2, right.a2));
    const Lanes tiny = Lanes::all (1.0e-30f), minusZero = Lanes::all (-0.0f);
    Lanes z = Lanes::lowsOf (Lanes::pair (left.z1, right.z1), Lanes::pair (left.z2, right.z2));

    auto step = [&] (Lanes x) noexcept
    {
        const Lanes y = b0 * x + z;
        // The first state becomes b1 x - a1 y plus the old second state, the second b2 x - a2 y.
        z = Lanes::zeroBelow (b12 * Lanes::lowsOf (x, x) - a12 * Lanes::lowsOf (y, y) + Lanes::highThenLow (z, minusZero), tiny);
        return y;
    };

    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Lanes x0, x1, x2, x3;
        Lanes::loadPairs (l + i, r + i, x0, x1, x2, x3);
        // The order matters: each step starts from the z that the one before it left.
        const Lanes y0 = step (x0), y1 = step (x1), y2 = step (x2), y3 = step (x3);
        Lanes::storePairs (y0, y1, y2, y3, l + i, r + i);
    }

    for (; i < n; ++i)
    {
        const Lanes y = step (Lanes::pair (l[i], r[i]));
        l[i] = y.first();
        r[i] = y.second();
    }

    alignas (16) float states[4];
    z.store (states);
    left.z1 = states[0];
    right.z1 = states[1];
    left.z2 = states[2];
    right.z2 = states[3];
}
