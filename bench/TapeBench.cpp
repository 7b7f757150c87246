// Offline speed of the tape codec: encodes and decodes one half bank as a tape recording.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "TapeDecoder.h"
#include "TapeDump.h"
#include "TapeEncoder.h"

namespace
{
    // Returns the fastest run, since other load on the machine can only add time. With no runs it
    // would return the huge starting value.
    template <typename Fn>
    double bestOfMilliseconds (int runs, Fn&& fn)
    {
        double best = 1.0e30;

        for (int i = 0; i < runs; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            fn();
            const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
            best = std::min (best, elapsed.count());
        }

        return best;
    }

    /** A half bank of varied programs with plausible names. */
    std::vector<uint8_t> benchDump()
    {
        // The programs lie back to back, so program n starts at n times the layout's size.
        std::vector<uint8_t> programs (64 * TapeProgramLayout::size);

        for (int n = 0; n < 64; ++n)
        {
            uint8_t* p = programs.data() + n * TapeProgramLayout::size;

            // Values stay within 0 to 100 and differ between neighbouring parameters and programs:
            // program 2, parameter 3 gets 62 + 21 = 83, while program 1, parameter 10 gets 101 %
            // 101 = 0.
            for (int i = 0; i < TapeProgramLayout::numParameters; ++i)
                p[i] = (uint8_t) ((n * 31 + i * 7) % 101);

            std::snprintf (reinterpret_cast<char*> (p + TapeProgramLayout::nameOffset),
                           TapeProgramLayout::nameSize, "PATCH %02d", n);
        }

        std::vector<uint8_t> dump ((size_t) TapeBankDump::size);
        buildTapeDump ([&programs] (int n) { return programs.data() + n * TapeProgramLayout::size; }, dump.data(), 0);
        return dump;
    }
}

int main()
{
    const auto dump = benchDump();
    juce::MemoryBlock wav;
    juce::String error;

    const double encodeMs = bestOfMilliseconds (5, [&]
    {
        encodeTapeDump (dump.data(), dump.size(), wav, error, nullptr, {});
    });

    // Counts two bytes per sample on a single channel after the header.
    const double seconds = (double) (wav.getSize() - (size_t) TapeSignal::wavHeaderSize) / 2.0 / TapeSignal::sampleRate;
    std::vector<uint8_t> decoded ((size_t) TapeBankDump::size);
    bool ok = false;

    const double decodeMs = bestOfMilliseconds (5, [&]
    {
        // Each run overwrites the flag and the bytes, so the check below judges the last decode.
        ok = decodeTapeRecording (wav.getData(), wav.getSize(), decoded.data(), error);
    });

    // Fifty times faster than real time: 100 s of audio would allow 2000 ms.
    const double targetMs = seconds * 1000.0 / 50.0;
    std::printf ("tape recording: %.2f s of audio\n", seconds);
    std::printf ("tape encode, one half bank: %8.1f ms (target < %.0f ms)\n", encodeMs, targetMs);
    std::printf ("tape decode, one half bank: %8.1f ms (target < %.0f ms)%s\n", decodeMs, targetMs,
                 ok && decoded == dump ? "" : "  DECODE FAILED");
    // The exit code depends on the round trip alone; a missed time target shows only in the
    // printed figures.
    return ok && decoded == dump ? 0 : 1;
}
