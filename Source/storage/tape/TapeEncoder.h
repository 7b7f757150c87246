#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include <juce_core/juce_core.h>

/** The tape signal: frequency-shift keying of two sine tones at 44100 Hz. A 1 bit is two cycles
    of the high tone, a 0 bit one cycle of the low tone, so every bit lasts 44 samples. */
struct TapeSignal
{
    static constexpr int sampleRate = 44100;
    static constexpr int shortPeriod = 22;
    static constexpr int longPeriod = 44;
    static constexpr int samplesPerBit = 44;
    static constexpr int stopBits = 8;
    static constexpr int samplesPerByte = (1 + 8 + stopBits) * samplesPerBit;
    static constexpr int leaderCycles = 18000;
    static constexpr int tailCycles = 1000;
    static constexpr int fillerBytes = 64;
    static constexpr uint8_t fillerValue = 0x55;
    static constexpr double leaderAmplitude = 14000.0;
    static constexpr double dataAmplitude = 26000.0;
    static constexpr int reservedSamples = 4806900;
    static constexpr int wavHeaderSize = 44;
};

/** Appends cycles x period samples of a sine continuing from phase; nothing when cycles < 1. */
void appendTapeTone (std::vector<int16_t>& pcm, double& phase, int period, int cycles, double amplitude);

/** Renders the first 5505 bytes of dump as a mono 16-bit 44100 Hz WAV file image in wav.
    cancel may be null and progress (0..1) empty. On failure wav is empty and error names the
    reason ("bank buffer too small" or "cancelled"); on success error is empty. */
bool encodeTapeDump (const uint8_t* dump, size_t size, juce::MemoryBlock& wav, juce::String& error,
                     const std::atomic<bool>* cancel, const std::function<void (double)>& progress);

/** Writes a recording so that target is either left untouched or holds the complete new file:
    the bytes go to a temporary file beside it, are flushed and checked, and only then replace
    target. Returns false with a reason in error when anything fails. */
[[nodiscard]] bool writeTapeWavFile (const juce::MemoryBlock& wav, const juce::File& target, juce::String& error);
