#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

/** Table-driven replacements for exp2, log2, pow and sin, used throughout the engine where the
    standard library would cost too much per sample. Every function is a lookup with four-point
    cubic interpolation in a constant table (FastMathTables.cpp, generated ahead of time), so
    nothing is built at start-up and all of them are safe on the audio thread. */
namespace fastmath
{
    constexpr int exp2Points = 1024;
    constexpr int log2Points = 1024;
    constexpr int sinePoints = 4096;

    constexpr int exp2Entries = exp2Points + 3;
    constexpr int log2Entries = log2Points + 3;
    constexpr int sineEntries = sinePoints + 4;

    extern const double exp2Table[exp2Entries];
    extern const float exp2TableF[exp2Entries];
    extern const double log2Table[log2Entries];
    extern const float log2TableF[log2Entries];
    extern const double sineTable[sineEntries];
    extern const float sineTableF[sineEntries];

    constexpr double inverseTwoPi = 0.15915494309189535;
    constexpr double log2Of10 = 3.321928094887362;

    /** Lagrange cubic through y0..y3 (the function at i-1 .. i+2), evaluated at i + t. */
    template <typename T>
    inline T interpolate (const T* y, T t) noexcept
    {
        const T y0 = y[0], y1 = y[1], y2 = y[2], y3 = y[3];
        return y1 + t * (T (0.5) * ((y0 - T (2) * y1 + y2) * t + (y2 - y0))
                         + (t * t - T (1)) * (y3 - T (3) * y2 + T (3) * y1 - y0) / T (6));
    }

    /** Table lookup at position p in [0, points]; a position that rounding pushed onto the end
        of the interval is read from the last cell, so the four points always lie in the table. */
    template <typename T>
    inline T lookup (const T* table, int points, T p) noexcept
    {
        int i = (int) p;
        if (i >= points)
            i = points - 1;
        return interpolate (table + i, p - (T) i);
    }
}

// The exact comparisons below are deliberate: they pick out the special arguments.
#if defined (__GNUC__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wfloat-equal"
#endif

/** 2 to the power x. */
inline double fastExp2 (double x) noexcept
{
    if (std::isnan (x))
        return x;
    if (x >= 1024.0)
        return std::numeric_limits<double>::infinity();
    if (x <= -1075.0)
        return 0.0;

    const double n = std::floor (x);
    const double p = (x - n) * fastmath::exp2Points;
    return std::ldexp (fastmath::lookup (fastmath::exp2Table, fastmath::exp2Points, p), (int) n);
}

/** 2 to the power x in single precision. */
inline float fastExp2f (float x) noexcept
{
    if (std::isnan (x))
        return x;
    if (x >= 128.0f)
        return std::numeric_limits<float>::infinity();
    if (x <= -150.0f)
        return 0.0f;

    const float n = std::floor (x);
    const float p = (x - n) * (float) fastmath::exp2Points;
    const float y = fastmath::lookup (fastmath::exp2TableF, fastmath::exp2Points, p);
    const int e = (int) n;

    // While the result stays a normal number the scaling is exact in single precision, so the
    // power of two is built from its bits instead of a library call.
    if (e < -126)
        return (float) std::ldexp ((double) y, e);

    const uint32_t bits = (uint32_t) (e + 127) << 23;
    float scale;
    std::memcpy (&scale, &bits, sizeof (scale));
    return y * scale;
}

/** Base-2 logarithm. */
inline double fastLog2 (double x) noexcept
{
    if (x == 0.0)
        return -std::numeric_limits<double>::infinity();
    if (x < 0.0)
        return std::numeric_limits<double>::quiet_NaN();
    if (std::isinf (x) || std::isnan (x))
        return x;

    int e = 0;
    const double m = std::frexp (x, &e);
    const double p = (2.0 * m - 1.0) * fastmath::log2Points;
    return fastmath::lookup (fastmath::log2Table, fastmath::log2Points, p) + (double) (e - 1);
}

/** Base-2 logarithm in single precision. */
inline float fastLog2f (float x) noexcept
{
    if (x == 0.0f)
        return -std::numeric_limits<float>::infinity();
    if (x < 0.0f)
        return std::numeric_limits<float>::quiet_NaN();
    if (std::isinf (x) || std::isnan (x))
        return x;

    // For a normal x the split into mantissa and exponent is read straight from its bits; the
    // table position (2m - 1) * 1024 is then exactly the stored fraction bits / 8192.
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    const int biased = (int) (bits >> 23);

    if (biased == 0)
    {
        int e = 0;
        const double m = std::frexp ((double) x, &e);
        const float p = (float) ((2.0 * m - 1.0) * fastmath::log2Points);
        return fastmath::lookup (fastmath::log2TableF, fastmath::log2Points, p) + (float) (e - 1);
    }

    const float p = (float) (bits & 0x7fffffu) * (1.0f / 8192.0f);
    return fastmath::lookup (fastmath::log2TableF, fastmath::log2Points, p) + (float) (biased - 127);
}

/** Sine of x radians. */
inline double fastSin (double x) noexcept
{
    if (std::isinf (x) || std::isnan (x))
        return std::numeric_limits<double>::quiet_NaN();

    const double turns = x * fastmath::inverseTwoPi;
    const double p = (turns - std::floor (turns)) * fastmath::sinePoints;
    return fastmath::lookup (fastmath::sineTable, fastmath::sinePoints, p);
}

/** base to the power x; exact for x = 0 and base 1, and for whole powers of 2. */
inline double fastPow (double base, double x) noexcept
{
    if (x == 0.0 || base == 1.0)
        return 1.0;
    if (base == 2.0)
        return fastExp2 (x);
    if (base == 10.0)
        return fastExp2 (x * fastmath::log2Of10);
    if (base == 0.0)
        return x > 0.0 ? 0.0 : std::numeric_limits<double>::infinity();

    if (base < 0.0)
    {
        if (std::isinf (x) || std::isnan (x) || x != std::floor (x))
            return std::numeric_limits<double>::quiet_NaN();

        const double magnitude = fastExp2 (fastLog2 (-base) * x);
        return std::fmod (x, 2.0) != 0.0 ? -magnitude : magnitude;
    }

    return fastExp2 (fastLog2 (base) * x);
}

#if defined (__GNUC__)
 #pragma GCC diagnostic pop
#endif
