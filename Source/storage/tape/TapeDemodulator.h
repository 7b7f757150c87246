#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/** The best dump found over the passes of one decoding call. */
struct TapeCandidate
{
    bool found = false;
    int score = -1;
    std::vector<uint8_t> bytes;     // the dump's 5505 bytes, already aligned
};

/** One decoding pass over a mono recording in one crossing direction, fed block by block.

    It measures the periods between zero crossings, slices them into bits and frames the bits
    into bytes as the samples arrive, and keeps only the bytes an alignment can reach: a
    recording of any length decodes in a few kilobytes, whether it is in memory or still being
    decompressed. */
class TapeDemodulator
{
public:
    /** hysteresis: the sample magnitude the signal must pass on the far side of zero before the
        next crossing counts, so that noise near zero makes no extra crossings. */
    TapeDemodulator (double sampleRate, double thresholdSeconds, int stopBits, double hysteresis, bool rising);

    void push (const int16_t* samples, size_t count);

    /** Offers the pass's best alignment to the call's candidate; it replaces the candidate only
        with a strictly higher score, so of two equal passes the first one offered stays. A pass
        with too few crossings, bits or bytes offers nothing. */
    void offerTo (TapeCandidate& candidate) const;

private:
    /** Periods sliced into bits (a long period is a 0, two short ones a 1) from some period on,
        and the bits framed into bytes with a start bit and the stop bits. */
    class BitSlicer
    {
    public:
        BitSlicer (double thresholdSeconds, int stopBits);
        void push (double period);
        void offerTo (TapeCandidate& candidate) const;

    private:
        void pushBit (unsigned bit);

        double threshold;
        unsigned frameLength;
        unsigned stopMask;
        bool afterShortPeriod = false;
        uint64_t bitCount = 0;
        uint32_t window = 0;            // the unframed bits, the oldest in bit 0
        unsigned windowLength = 0;
        uint64_t byteCount = 0;
        std::vector<uint8_t> head;      // the first bytes, as far as an alignment can reach
    };

    void crossing (double time);
    void period (double seconds);

    double rate;
    double threshold;
    double hysteresis;
    bool rising;

    uint64_t index = 0;                 // of the next sample
    double previous = 0.0;
    bool armed = false;

    uint64_t crossings = 0;
    double lastCrossing = 0.0;

    uint64_t periods = 0;
    int leaderRun = 0;
    bool leaderFound = false;

    BitSlicer fromFirstPeriod;
    BitSlicer fromLeaderEnd;
};
