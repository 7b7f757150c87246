#pragma once

#include <cmath>

/** The fixed output high shelf (+1.5 dB above about 1.7 kHz) that gives the instrument its
    top-end air; one per output channel. */
class OutputShelf
{
public:
    /** Computes the coefficients for this sample rate and clears the state. */
    void design (double rate) noexcept;

    float processSample (float x) noexcept
    {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;

        // Flushing here keeps the recursion out of the denormal range on a silent tail.
        // Written as selects so that the compiler needs no branch.
        z1 = std::abs (z1) < 1.0e-30f ? 0.0f : z1;
        z2 = std::abs (z2) < 1.0e-30f ? 0.0f : z2;

        return y;
    }

    /** The shelves of both channels over n samples, side by side in one vector: the very
        samples that processSample gives on each. */
    static void processPair (OutputShelf& left, OutputShelf& right, float* l, float* r, int n) noexcept;

    /** True when the state has died away: a zero input then gives a zero output (+0) and
        leaves the state so. */
    bool isAtRest() const noexcept { return std::fpclassify (z1) == FP_ZERO && std::fpclassify (z2) == FP_ZERO; }

private:
    friend class OutputShelfPair;

    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float z1 = 0.0f, z2 = 0.0f;
};
