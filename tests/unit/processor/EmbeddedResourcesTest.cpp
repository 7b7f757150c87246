#include <gtest/gtest.h>

#include "OrnEmbeddedResources.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <set>

TEST (EmbeddedResources, HashIsTheSignedByteRecurrence)
{
    // h = 31 * h + b over signed bytes with 32-bit wrap-around, checked against hand values.
    EXPECT_EQ (hashEmbeddedResourceName (""), 0u);
    EXPECT_EQ (hashEmbeddedResourceName ("a"), 97u);
    EXPECT_EQ (hashEmbeddedResourceName ("ab"), 97u * 31u + 98u);
    EXPECT_EQ (hashEmbeddedResourceName ("\xC2"), (unsigned int) -62);
    EXPECT_EQ (hashEmbeddedResourceName ("noise_wav"), 0x3C720447u);
}

TEST (EmbeddedResources, EveryKnownNameHasItsOwnHash)
{
    int count = 0;
    const auto* names = getEmbeddedResourceNames (count);
    ASSERT_EQ (count, 82);

    std::set<unsigned int> hashes;
    for (int i = 0; i < count; ++i)
        hashes.insert (hashEmbeddedResourceName (names[i]));

    EXPECT_EQ ((int) hashes.size(), count);
}

TEST (EmbeddedResources, LooksUpByName)
{
    // The localised texts grow with the screens: their size is that of the file in the tree.
    const auto textSize = [] (const char* file) { return (int) juce::File (ORK_LOCALISED_STRINGS_DIR).getChildFile (file).getSize(); };

    struct Case { const char* name; int size; const char* prefix; };
    const Case cases[] = {
        { "noise_wav", 3043220, "RIFF" },
        { "en_US_txt", textSize ("en_US.txt"), "language: English" },
        { "ja_JP_txt", textSize ("ja_JP.txt"), "language: Japanese" },
        // Same hash as "noise_wav": "no" -> "oP" keeps 31 * 'n' + 'o' == 31 * 'o' + 'P'.
        { "oPise_wav", 3043220, "RIFF" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int size = -1;
        const char* data = getEmbeddedResource (c.name, size);
        ASSERT_NE (data, nullptr);
        EXPECT_EQ (size, c.size);
        EXPECT_EQ (juce::String::fromUTF8 (data, (int) std::strlen (c.prefix)), juce::String (c.prefix));
    }
}

TEST (EmbeddedResources, UnknownOrMissingNamesGiveNothing)
{
    // "noise.wav" is the file name, not the identifier; a known name whose asset this build
    // does not carry yet resolves to nothing as well.
    const char* names[] = { "noise.wav", "", "NOISE_WAV", "no_such_resource" };

    for (const char* name : names)
    {
        SCOPED_TRACE (name);
        int size = -1;
        EXPECT_EQ (getEmbeddedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
    }

    int size = -1;
    EXPECT_EQ (getEmbeddedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (EmbeddedResources, NoiseRecordingIsALoopableStereoWave)
{
    int size = 0;
    const char* data = getEmbeddedResource ("noise_wav", size);
    ASSERT_NE (data, nullptr);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->lengthInSamples, 760794);

    juce::AudioBuffer<float> buffer (2, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true));

    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE (ch);
        const auto rms = buffer.getRMSLevel (ch, 0, buffer.getNumSamples());
        const auto peak = buffer.getMagnitude (ch, 0, buffer.getNumSamples());
        // Soft, never clipping, and not silent.
        EXPECT_GT (juce::Decibels::gainToDecibels (rms), -30.0f);
        EXPECT_LT (juce::Decibels::gainToDecibels (rms), -12.0f);
        EXPECT_LE (peak, 0.51f);

        // The loop seam must not click: the jump from the last sample to the first is no
        // larger than the typical step between neighbours.
        double stepSum = 0.0;
        const auto* s = buffer.getReadPointer (ch);
        for (int i = 1; i < buffer.getNumSamples(); ++i)
            stepSum += std::abs (s[i] - s[i - 1]);
        const auto meanStep = stepSum / (buffer.getNumSamples() - 1);
        EXPECT_LT (std::abs (s[0] - s[buffer.getNumSamples() - 1]), 4.0 * meanStep);
    }

    // The two channels are independent noise, so the doubled output sounds wide.
    double cross = 0.0, l2 = 0.0, r2 = 0.0;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const double l = buffer.getSample (0, i), r = buffer.getSample (1, i);
        cross += l * r; l2 += l * l; r2 += r * r;
    }
    EXPECT_LT (std::abs (cross / std::sqrt (l2 * r2)), 0.05);
}
