/*
 * Checks the fast exp2, log2, sin and pow approximations against their std counterparts. Two sweep
 * helpers evaluate a pair of callables at evenly spaced points and return the largest deviation,
 * which the accuracy tests compare with a tolerance. Special values, and arguments whose
 * fractional part rounds to 1, are then checked point by point, since a sweep could step over
 * them.
 */
#include <gtest/gtest.h>

#include "FastMath.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr double pi = 3.141592653589793;

    /** Largest relative error of f against g over n evenly spaced points of [from, to]. */
    template <typename F, typename G>
    double worstRelativeError (F f, G g, double from, double to, int n = 200000)
    {
        double worst = 0.0;
        for (int k = 0; k <= n; ++k)
        {
            // Both ends are sampled, so n steps give n + 1 points; -1..1 with the default n moves
            // by 1.0e-5. The product is already a double, so dividing by n does not truncate.
            const double x = from + (to - from) * k / n;
            const double expected = g (x);
            // The floor keeps the divisor above zero. Expected values smaller than 1.0e-300, such
            // as exp2 (-1000) at about 9.3e-302, are measured against the floor instead of
            // themselves.
            const double error = std::abs ((double) f (x) - expected) / std::max (std::abs (expected), 1.0e-300);
            worst = std::max (worst, error);
        }
        return worst;
    }

    // Absolute counterpart for functions that cross zero, where dividing by the expected value
    // would blow up harmless rounding: log2 at 1, sin at multiples of pi.
    template <typename F, typename G>
    double worstAbsoluteError (F f, G g, double from, double to, int n = 200000)
    {
        double worst = 0.0;
        for (int k = 0; k <= n; ++k)
        {
            const double x = from + (to - from) * k / n;
            worst = std::max (worst, std::abs ((double) f (x) - g (x)));
        }
        return worst;
    }
}

// Ranges are those the engine feeds the functions: pitches and gains in octaves, dB conversions,
// filter corners and time constants in radians and seconds.
TEST (FastMath, Exp2MatchesTheStandardLibrary)
{
    struct Case { double from, to, tolerance; };
    const Case cases[] = {
        { -1.0, 1.0, 1.0e-13 },
        { -40.0, 40.0, 1.0e-13 },
        { -1000.0, 1000.0, 1.0e-13 },
    };

    // EXPECT_LT does not abort the test, so the remaining ranges still run and the streamed bounds
    // tell which one failed.
    for (auto& c : cases)
        EXPECT_LT (worstRelativeError ([] (double x) { return fastExp2 (x); },
                                       [] (double x) { return std::exp2 (x); }, c.from, c.to), c.tolerance)
            << c.from << ".." << c.to;
}

TEST (FastMath, SinglePrecisionFormsKeepFloatAccuracy)
{
    // The reference gets the same float-rounded argument. Near 30 that rounding moves x by up to
    // 9.5e-7, changing 2^x by about 6.6e-7 relative, which alone would exceed the tolerance.
    EXPECT_LT (worstRelativeError ([] (double x) { return fastExp2f ((float) x); },
                                   [] (double x) { return std::exp2 ((double) (float) x); }, -30.0, 30.0), 3.0e-7);
    EXPECT_LT (worstAbsoluteError ([] (double x) { return fastLog2f ((float) x); },
                                   [] (double x) { return std::log2 ((double) (float) x); }, 1.0e-4, 1.0e4), 3.0e-6);
}

TEST (FastMath, Log2MatchesTheStandardLibrary)
{
    struct Case { double from, to; };
    const Case cases[] = { { 0.5, 2.0 }, { 1.0e-6, 1.0 }, { 1.0, 1.0e6 } };

    for (auto& c : cases)
        EXPECT_LT (worstAbsoluteError ([] (double x) { return fastLog2 (x); },
                                       [] (double x) { return std::log2 (x); }, c.from, c.to), 1.0e-11)
            << c.from << ".." << c.to;
}

TEST (FastMath, SinMatchesTheStandardLibrary)
{
    struct Case { double from, to; };
    // The widest range spans about 318 periods, so error from reducing large arguments shows up
    // too.
    const Case cases[] = { { 0.0, 2.0 * pi }, { -8.0 * pi, 8.0 * pi }, { -1000.0, 1000.0 } };

    for (auto& c : cases)
        EXPECT_LT (worstAbsoluteError ([] (double x) { return fastSin (x); },
                                       [] (double x) { return std::sin (x); }, c.from, c.to), 1.0e-12)
            << c.from << ".." << c.to;
}

TEST (FastMath, PowMatchesTheStandardLibraryForDecibelsAndRatios)
{
    struct Case { double base, from, to; };
    const Case cases[] = {
        { 10.0, -1.5, 1.5 },    // -30..+30 dB as 10^(0.05 g)
        { 2.0, -10.0, 10.0 },
        { 874.4072205725955, 0.0, 1.0 },
        { 0.5, -20.0, 20.0 },
    };

    for (auto& c : cases)
        EXPECT_LT (worstRelativeError ([&] (double x) { return fastPow (c.base, x); },
                                       [&] (double x) { return std::pow (c.base, x); }, c.from, c.to, 20000), 1.0e-11)
            << "base " << c.base;
}

TEST (FastMath, SpecialArguments)
{
    const double inf = std::numeric_limits<double>::infinity();

    EXPECT_EQ (fastExp2 (0.0), 1.0);
    EXPECT_EQ (fastExp2 (10.0), 1024.0);
    // 2^-1075 is half the smallest subnormal double, 2^-1074, and rounds to zero.
    EXPECT_EQ (fastExp2 (-1075.0), 0.0);
    EXPECT_EQ (fastExp2 (1024.0), inf);
    EXPECT_TRUE (std::isnan (fastExp2 (std::nan (""))));

    EXPECT_EQ (fastLog2 (1.0), 0.0);
    EXPECT_EQ (fastLog2 (0.5), -1.0);
    EXPECT_EQ (fastLog2 (0.0), -inf);
    EXPECT_EQ (fastLog2 (-0.0), -inf);
    EXPECT_TRUE (std::isnan (fastLog2 (-1.0)));
    EXPECT_EQ (fastLog2 (inf), inf);

    EXPECT_NEAR (fastSin (pi / 2), 1.0, 1.0e-12);
    EXPECT_TRUE (std::isnan (fastSin (inf)));
    for (double x : { 0.1, 1.0, 2.5, 100.0 })
        EXPECT_NEAR (fastSin (-x), -fastSin (x), 1.0e-12) << x;

    // A negative base has a real result for whole exponents, with the sign following odd or even;
    // a fractional exponent must give NaN.
    EXPECT_EQ (fastPow (-2.0, 3.0), -8.0);
    EXPECT_EQ (fastPow (-2.0, 2.0), 4.0);
    EXPECT_TRUE (std::isnan (fastPow (-2.0, 0.5)));
    EXPECT_EQ (fastPow (0.0, -1.0), inf);
    EXPECT_EQ (fastPow (0.0, 2.0), 0.0);
    EXPECT_EQ (fastPow (5.0, 0.0), 1.0);
    // As with std::pow, a base of 1 wins over a NaN exponent.
    EXPECT_EQ (fastPow (1.0, std::nan ("")), 1.0);
    EXPECT_NEAR (fastPow (10.0, 0.05 * 6.0), 1.9952623149688795, 1.0e-12);
}

// Arguments just below a whole number leave a fraction that rounds to 1; the lookup must still
// land inside its table and give the right value.
TEST (FastMath, FractionsThatRoundUpToOneStayInTheTable)
{
    // Rounding down gives a whole part of -1, and -1.0e-20 + 1 is exactly 1.0 in double, so the
    // result has to come out as 2^-1 * 2^1 = 1.
    EXPECT_DOUBLE_EQ (fastExp2 (-1.0e-20), 1.0);
    EXPECT_DOUBLE_EQ (fastExp2 (3.0 - 1.0e-17), 8.0);
    EXPECT_FLOAT_EQ (fastExp2f (-1.0e-12f), 1.0f);
    EXPECT_NEAR (fastSin (-1.0e-20), 0.0, 1.0e-12);
}
