/*
 * Decodes the embedded WAV recording into a two-channel buffer, and resamples a loop to another
 * rate by linear interpolation. decode() supplies the source rate and samples that resample()
 * needs; neither keeps any state.
 */
#include "OrnNoiseRecording.h"

#include "OrnEmbeddedResources.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>

bool OrnNoiseRecording::decode (juce::AudioBuffer<float>& channels, double& sourceRate)
{
    int size = 0;
    const char* data = getEmbeddedResource ("noise_wav", size);

    if (data == nullptr || size <= 0)
        return false;

    juce::WavAudioFormat wav;
    // The stream reads the embedded bytes in place, without a copy. The reader takes over the
    // stream, and the true argument deletes it if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));

    if (reader == nullptr)
        return false;

    const auto length = reader->lengthInSamples;

    // Buffer sizes and read counts are int, so a longer file is refused before the casts below.
    if (length < 1 || length > std::numeric_limits<int>::max())
        return false;

    channels.setSize (2, (int) length);

    if (! reader->read (&channels, 0, (int) length, 0, true, true))
        return false;

    if (reader->numChannels < 2)
        channels.copyFrom (1, 0, channels, 0, 0, (int) length);

    sourceRate = reader->sampleRate;
    return true;
}

void OrnNoiseRecording::resample (const float* left, const float* right, int length,
                                  double sourceRate, double rate,
                                  std::vector<float>& leftOut, std::vector<float>& rightOut)
{
    const auto count = (size_t) std::max (1.0, std::round ((double) length * rate / sourceRate));
    leftOut.resize (count);
    rightOut.resize (count);

    const double inverseRate = 1.0 / rate;

    for (size_t i = 0; i < count; ++i)
    {
        // The position wraps at the loop's end. With length 4 and the rate doubled, i = 7 gives p
        // = 3.5, so k = 3, f = 0.5 and k2 = 0: halfway between the last sample and the first.
        const double p = std::fmod ((double) i * sourceRate * inverseRate, (double) length);
        const int k = (int) p;
        const float f = (float) (p - k);
        const int k2 = (k + 1) % length;

        leftOut[i] = std::fma (left[k2] - left[k], f, left[k]);
        rightOut[i] = std::fma (right[k2] - right[k], f, right[k]);
    }
}
