#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

/** The band-limited delay line of the echo effects: 16-bit samples in a power-of-two ring, read
    through a first-order high-pass and a first-order low-pass in series. The line is allocated
    once, at construction; nothing here allocates while audio runs. */
class OrnDelayLine
{
public:
    /** What one read yields: the delayed sample and the same after each filter stage. */
    struct Tap
    {
        float delayed, highPassed, lowPassed;
    };

    /** length must be a power of two. */
    explicit OrnDelayLine (int length);

    /** Silences the line and the filters. */
    void clear();

    /** Sets the corner frequencies of both filters. */
    void setCorners (double highPassHz, double lowPassHz, double sampleRate);

    /** Reads the sample written delay samples ago and runs it through the filters. */
    Tap read (int delay) noexcept
    {
        const float s = (float) line[(size_t) ((writeIndex - delay) & mask)] * (1.0f / 32767.0f);
        const float h = highPassB0 * s + highPassB1 * previousDelayed + highPassA1 * previousHighPass;
        const float l = lowPassB0 * h + lowPassB1 * previousHighPass + lowPassA1 * previousLowPass;
        previousDelayed = s;
        previousHighPass = h;
        previousLowPass = l;
        return { s, h, l };
    }

    /** Stores a sample, clipped to full scale, and moves on by one; returns what was stored. */
    float write (float x) noexcept
    {
        const float written = std::clamp (x, -1.0f, 1.0f);
        line[(size_t) writeIndex] = (int16_t) (written * 32767.0f);
        writeIndex = (writeIndex + 1) & mask;
        return written;
    }

private:
    // 16-bit storage halves the line's memory; the power-of-two length wraps by masking.
    std::vector<int16_t> line;
    int mask;
    int writeIndex = 0;

    float highPassA1 = 0.0f, highPassB0 = 1.0f, highPassB1 = 0.0f;
    float lowPassA1 = 0.0f, lowPassB0 = 1.0f, lowPassB1 = 0.0f;
    float previousDelayed = 0.0f, previousHighPass = 0.0f, previousLowPass = 0.0f;
};
