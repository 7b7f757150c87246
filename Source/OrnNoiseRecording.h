#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The embedded noise recording ("noise_wav") that the engine loops under the NOISE setting. */
class OrnNoiseRecording
{
public:
    /** Decodes the recording into two channels (a mono file feeds both) and gives its rate.
        False when it is missing, unreadable or of an unusable length. */
    static bool decode (juce::AudioBuffer<float>& channels, double& sourceRate);

    /** Linear-interpolation resampling of a loop from sourceRate to rate, so that the loop
        plays at its own pitch and speed at any host rate. The result has
        max (1, round (length * rate / sourceRate)) samples; the interpolation wraps around the
        loop's end. Both rates must be above 0 and length at least 1. */
    static void resample (const float* left, const float* right, int length,
                          double sourceRate, double rate,
                          std::vector<float>& leftOut, std::vector<float>& rightOut);

private:
    OrnNoiseRecording() = delete;
};
