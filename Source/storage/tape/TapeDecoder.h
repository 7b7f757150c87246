#pragma once

#include <cstdint>
#include <vector>

#include <juce_core/juce_core.h>

/** How the decoder slices a recording into bits and bytes. */
struct TapeDecodeOptions
{
    /** A zero-crossing period shorter than this is the high tone (a half of a 1 bit). */
    float period_threshold_us = 750.0f;

    /** Number of 1 bits that must follow the eight data bits of a byte: 1 or 2. */
    int stop_bits = 1;

    /** 1: rising zero crossings only; 2: falling only; anything else: both, rising first. */
    int polarity = 0;
};

/** How much of a compressed recording the decoder reads: two hours at 48000 Hz (345.6 million
    frames), read in blocks, so that a long or lying file costs time but no more memory. */
struct TapeRecordingLimits
{
    static constexpr juce::int64 maxFrames = 345600000;
    static constexpr int blockFrames = 32768;
};

/** Parses a 16-bit PCM WAV file image (mono or stereo, 8000 Hz or more) into mono samples. */
bool readTapeWav (const uint8_t* data, size_t size, std::vector<int16_t>& samples, int& sampleRate,
                  juce::String& error);

/** Decodes any recording that the framework's basic audio formats accept (AIFF, FLAC, Ogg Vorbis,
    MP3, WAV) as mono 16-bit samples, up to TapeRecordingLimits::maxFrames, in two passes over the
    decompressed samples that keep none of them. On failure the dump is left all zero and error
    gives the reason. */
bool decodeTapeAudio (const void* data, size_t size, uint8_t* dump, const TapeDecodeOptions& options,
                      juce::String& error);

/** Recovers a 5505-byte dump from mono samples. On failure the dump is left all zero and error
    gives the reason; on success error is empty. */
bool decodeTapeDump (const int16_t* samples, size_t count, int sampleRate, uint8_t* dump,
                     const TapeDecodeOptions& options, juce::String& error);

/** Decodes a whole recording file as the import reads it: a RIFF/WAVE image through
    readTapeWav and decodeTapeDump, anything else through decodeTapeAudio. On failure the dump
    is left all zero and error gives the reason. */
bool decodeTapeRecording (const void* data, size_t size, uint8_t* dump, juce::String& error,
                          const TapeDecodeOptions& options = {});

/** Plausibility of 5505 candidate bytes as a dump: magic, known names, name-shaped records and
    printable bytes. */
int scoreTapeDump (const uint8_t* bytes);
