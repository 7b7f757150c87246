#include "TapeDemodulator.h"
#include "TapeDecoder.h"
#include "TapeDump.h"

#include <algorithm>

namespace
{
    constexpr uint64_t minimumCrossings = 100;
    constexpr uint64_t leaderMinimumPeriods = 500;
    constexpr int leaderRunLength = 30;
    constexpr uint64_t minimumBits = (uint64_t) TapeBankDump::size * 8;
    constexpr size_t maxAlignmentShift = 16;
    constexpr size_t headLength = (size_t) TapeBankDump::size + maxAlignmentShift;
}

TapeDemodulator::BitSlicer::BitSlicer (double thresholdSeconds, int stopBits)
    : threshold (thresholdSeconds),
      frameLength (9u + (unsigned) stopBits),
      stopMask ((1u << stopBits) - 1u)
{
    head.reserve (headLength);
}

void TapeDemodulator::BitSlicer::push (double period)
{
    // A 1 bit is one cycle of the high tone, two short periods; a short period after a long one
    // starts a bit of its own.
    if (afterShortPeriod)
    {
        afterShortPeriod = false;

        if (period < threshold)
            return;
    }

    if (period < threshold)
    {
        afterShortPeriod = true;
        pushBit (1);
    }
    else
    {
        pushBit (0);
    }
}

void TapeDemodulator::BitSlicer::pushBit (unsigned bit)
{
    ++bitCount;
    window |= bit << windowLength;

    if (++windowLength < frameLength)
        return;

    const bool framed = (window & 1u) == 0 && ((window >> 9) & stopMask) == stopMask;

    if (! framed)
    {
        // Not a byte here: look for a start bit one bit later.
        window >>= 1;
        --windowLength;
        return;
    }

    if (head.size() < headLength)
        head.push_back ((uint8_t) (window >> 1));

    ++byteCount;
    window = 0;
    windowLength = 0;
}

void TapeDemodulator::BitSlicer::offerTo (TapeCandidate& candidate) const
{
    if (bitCount < minimumBits || byteCount < (uint64_t) TapeBankDump::size)
        return;

    const auto extra = byteCount - (uint64_t) TapeBankDump::size;
    size_t bestOffset = 0;
    int bestScore = scoreTapeDump (head.data());

    for (size_t offset = 1; offset <= (size_t) std::min<uint64_t> (extra, maxAlignmentShift); ++offset)
    {
        if (head[offset] != TapeBankDump::magic)
            continue;

        const int score = scoreTapeDump (head.data() + offset);

        if (score > bestScore)
        {
            bestScore = score;
            bestOffset = offset;
        }
    }

    if (bestScore > candidate.score)
    {
        candidate.found = true;
        candidate.score = bestScore;
        candidate.bytes.assign (head.begin() + (std::ptrdiff_t) bestOffset,
                                head.begin() + (std::ptrdiff_t) bestOffset + TapeBankDump::size);
    }
}

TapeDemodulator::TapeDemodulator (double sampleRate, double thresholdSeconds, int stopBits, double crossingHysteresis,
                                  bool risingCrossings)
    : rate (sampleRate),
      threshold (thresholdSeconds),
      hysteresis (crossingHysteresis),
      rising (risingCrossings),
      fromFirstPeriod (thresholdSeconds, stopBits),
      fromLeaderEnd (thresholdSeconds, stopBits)
{
}

void TapeDemodulator::push (const int16_t* samples, size_t count)
{
    for (size_t n = 0; n < count; ++n, ++index)
    {
        const double a = previous, b = samples[n];
        previous = b;

        if (index == 0)
            continue;

        // Armed once the signal has been on the far side of zero by the hysteresis.
        if (rising)
        {
            armed = armed || a <= -hysteresis;

            if (armed && a < 0 && b >= 0)
            {
                crossing (((double) (index - 1) + (-a) / (b - a + 1e-12)) / rate);
                armed = false;
            }
        }
        else
        {
            armed = armed || a >= hysteresis;

            if (armed && a > 0 && b <= 0)
            {
                crossing (((double) (index - 1) + a / (a - b + 1e-12)) / rate);
                armed = false;
            }
        }
    }
}

void TapeDemodulator::crossing (double time)
{
    if (crossings++ > 0)
        period (time - lastCrossing);

    lastCrossing = time;
}

void TapeDemodulator::period (double seconds)
{
    // The leader ends at the first long period (a start bit) after at least 500 periods of which
    // the last 30 were all of the high tone.
    if (! leaderFound)
    {
        if (periods >= leaderMinimumPeriods && leaderRun >= leaderRunLength && seconds > threshold)
            leaderFound = true;
        else
            leaderRun = (seconds > threshold * 0.5 && seconds < threshold) ? leaderRun + 1 : 0;
    }

    ++periods;
    fromFirstPeriod.push (seconds);

    if (leaderFound)
        fromLeaderEnd.push (seconds);
}

void TapeDemodulator::offerTo (TapeCandidate& candidate) const
{
    if (crossings < minimumCrossings)
        return;

    // A short leader lets a run of 1 bits inside the data pass for the leader's end; the stream
    // sliced from the first period then still holds the dump.
    if (leaderFound)
        fromLeaderEnd.offerTo (candidate);

    fromFirstPeriod.offerTo (candidate);
}
