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

    /** The moving part of the line: where it writes next and the filters' memories. Block
        loops copy it into a local so that it can stay in registers. */
    struct Cursor
    {
        int writeIndex = 0;
        float previousDelayed = 0.0f, previousHighPass = 0.0f, previousLowPass = 0.0f;
    };

    Cursor getCursor() const noexcept { return cursor; }
    void setCursor (const Cursor& c) noexcept { cursor = c; }

    /** Reads the sample written delay samples ago and runs it through the filters. */
    Tap read (int delay) noexcept { return read (cursor, delay); }

    Tap read (Cursor& c, int delay) const noexcept
    {
        const float s = (float) line[(size_t) ((c.writeIndex - delay) & mask)] * (1.0f / 32767.0f);
        const float h = highPassB0 * s + highPassB1 * c.previousDelayed + highPassA1 * c.previousHighPass;
        const float l = lowPassB0 * h + lowPassB1 * c.previousHighPass + lowPassA1 * c.previousLowPass;
        c.previousDelayed = s;
        c.previousHighPass = h;
        c.previousLowPass = l;
        return { s, h, l };
    }

    /** Stores a sample, clipped to full scale, and moves on by one; returns what was stored. */
    float write (float x) noexcept { return write (cursor, x); }

    float write (Cursor& c, float x) noexcept
    {
        const float written = std::clamp (x, -1.0f, 1.0f);
        line[(size_t) c.writeIndex] = (int16_t) (written * 32767.0f);
        c.writeIndex = (c.writeIndex + 1) & mask;
        return written;
    }

    /** The line's shortest delay that readBlock() and writeBlock() can serve in blocks. */
    static constexpr int minBlockDelay = 16;

    /** m reads in a row, as m calls of read() interleaved with writes would give them: m must
        not exceed delay, so that no read needs a sample written among them. The three arrays
        receive the taps' delayed, high-passed and low-passed samples, the high-passed ones
        only from keepFrom on (before it the array holds nothing of use). */
    void readBlock (Cursor& c, int delay, int m, float* delayed, float* highPassed, float* lowPassed, int keepFrom) const noexcept;

    /** m writes in a row following readBlock(), of each input plus feedback times its repeat
        as write() would store them; written receives what was stored, as write() returns it. */
    void writeBlock (Cursor& c, const float* input, const float* repeat, float feedback, float* written, int m) noexcept;

    /** The taps and the stored samples of a block of echoes. */
    struct Echoes
    {
        static constexpr int most = 512;
        float delayed[most], highPassed[most], lowPassed[most], written[most];
    };

    /** m echoes at the line's own cursor: reads m repeats as readBlock() does, then writes each
        input plus feedback times its repeat (the low-passed one when feedLowPassed) as
        writeBlock() does. m must not exceed Echoes::most nor the delay, which is at least
        minBlockDelay. The high-passed taps are kept only from highPassedFrom on. */
    void echoBlock (const float* input, int delay, int m, float feedback, bool feedLowPassed, int highPassedFrom, Echoes& e) noexcept;

private:
    // 16-bit storage halves the line's memory; the power-of-two length wraps by masking.
    std::vector<int16_t> line;
    int mask;
    Cursor cursor;

    float highPassA1 = 0.0f, highPassB0 = 1.0f, highPassB1 = 0.0f;
    float lowPassA1 = 0.0f, lowPassB0 = 1.0f, lowPassB1 = 0.0f;
    bool lowPassEven = false; // lowPassB1 equals lowPassB0, as every design makes it
};
