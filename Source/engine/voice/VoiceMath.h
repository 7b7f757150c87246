#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "FastMath.h"

/** The small arithmetic the voice's sections share: constants, roundings as the modelled
    converter makes them, and the lag stage's settled level. */
namespace orkvoice
{
    constexpr double pi = 3.141592653589793;
    constexpr float converterStep = 0.00061035156f; // 5 V / 8192
    constexpr double log2e = 1.4426950408889634;

    inline double fastCos (double x) noexcept { return fastSin (x + pi * 0.5); }
    inline double fastExp (double x) noexcept { return fastExp2 (x * log2e); }

    /** Rounds to the nearest integer, halves to even (the FPU's default mode). */
    inline long long nearest (double x) noexcept { return std::llrint (x); }
    /** The same rounding for the converter's small values, without a library call. */
    inline int nearestInt (float x) noexcept
    {
        constexpr float magic = 12582912.0f; // 1.5 * 2^23: adding it rounds to an integer, halves to even
        return (int) ((x + magic) - magic);
    }

    inline float clampf (float x, float lo, float hi) noexcept { return x < lo ? lo : (x > hi ? hi : x); }

    /** The converter's 8-bit depth of a 0..100 program value. */
    inline int depthByte (int v) noexcept
    {
        v = std::clamp (v, 0, 100);
        return ((v * 655) / 256) * 257 / 256;
    }

    /** Whether all four are zero (of either sign), in one test instead of four. */
    inline bool allZero (float a, float b, float c, float d) noexcept
    {
        uint32_t x[4];
        const float v[4] = { a, b, c, d };
        std::memcpy (x, v, sizeof (x));
        return ((x[0] | x[1] | x[2] | x[3]) << 1) == 0;
    }

    inline float frac (float x) noexcept { return x - std::floor (x); }

    /** Lag stage: the level it settles on for a control voltage. */
    inline float lagSteadyState (float volts) noexcept
    {
        return volts > 1.5f ? 0.86666673f * volts - 0.40000004f : 0.6f * volts;
    }
}
