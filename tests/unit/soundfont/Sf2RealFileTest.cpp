/*
 * Compares the parser with a second, plain reading of the same installed sound fonts, so that
 * neither side's result is taken from the other. The fixture reads the raw records before a test
 * runs; the tests then hold listing, parsing and sample loading against those records and against
 * frames read straight from the file. A last test, outside the fixture, loads the presets one
 * after another through one model to see that samples they share keep their buffers.
 */
#include "SoundFontTestSupport.h"

#include "JuceSoundFontSource.h"
#include "SoundFont.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace orktest;

namespace
{
    struct RealFile
    {
        const char* path;
        size_t expectedPresets;
    };

    class RealSoundFontFile : public ::testing::TestWithParam<RealFile>
    {
    protected:
        void SetUp() override
        {
            // A fatal failure in SetUp makes googletest skip the test body, so the tests can rely
            // on raw having been read.
            ASSERT_TRUE (juce::File (GetParam().path).existsAsFile()) << GetParam().path << " is missing: run scripts/setup-deps.sh";
            raw = readRawSoundFont (GetParam().path);
        }

        RawSoundFont raw;
    };

    // Either bit of 0x8010 rules a sample out: 0x8001 leaves 0x8000 and is not playable, 4 leaves
    // 0 and is.
    bool isPlayableType (uint16_t type) { return (type & 0x8010) == 0; }

    // The position is in bytes but the length is in 16-bit frames, so callers double a frame
    // number before adding it to the start of the sample data.
    std::vector<int16_t> readFramesDirectly (const std::string& path, int64_t position, size_t frames)
    {
        std::ifstream in (path, std::ios::binary);
        in.seekg (position);
        std::vector<uint8_t> bytes (frames * 2);
        in.read ((char*) bytes.data(), (std::streamsize) bytes.size());
        std::vector<int16_t> result (frames);

        // Puts the low byte first whatever the host's byte order: 0x34, 0x12 becomes 0x1234, and
        // 0xFF, 0xFF becomes -1.
        for (size_t i = 0; i < frames; ++i)
            result[i] = (int16_t) (bytes[2 * i] | (bytes[2 * i + 1] << 8));

        return result;
    }
}

TEST_P (RealSoundFontFile, ListsThePresetsAPlainRecordWalkFinds)
{
    ASSERT_EQ (raw.presets.size(), GetParam().expectedPresets);

    ork::JuceSoundFontSource source (GetParam().path);
    // Starts with old text to show that a successful listing clears the message.
    std::string message = "stale";
    const auto listed = ork::SoundFont::listPresets (source, message);

    EXPECT_EQ (message, "");
    ASSERT_EQ (listed.size(), raw.presets.size());

    for (size_t i = 0; i < listed.size(); ++i)
    {
        SCOPED_TRACE ("preset " + std::to_string (i));
        EXPECT_EQ (listed[i].name, raw.presets[i].name);
        EXPECT_EQ (listed[i].bank, raw.presets[i].bank);
        EXPECT_EQ (listed[i].program, raw.presets[i].program);
        // Listing fills in names, banks and programs and leaves the zones unbuilt.
        EXPECT_TRUE (listed[i].zones.empty());
    }
}

TEST_P (RealSoundFontFile, ParsedModelMatchesTheFilesRecords)
{
    ork::JuceSoundFontSource source (GetParam().path);
    std::string message;
    const auto model = ork::SoundFont::parse (source, message);

    ASSERT_NE (model, nullptr) << message;
    EXPECT_EQ (message, "");
    ASSERT_EQ (model->getPresets().size(), raw.presets.size());
    ASSERT_EQ (model->getSamples().size(), raw.samples.size());
    EXPECT_EQ (model->getSampleDataOffset(), raw.sampleDataPosition);

    for (size_t i = 0; i < raw.samples.size(); ++i)
    {
        const auto& s = model->getSamples()[i];
        SCOPED_TRACE ("sample " + raw.samples[i].name);
        EXPECT_EQ (s.name, raw.samples[i].name);
        // Repeats the parser's fallbacks, 44100 for a rate of 0 and 60 for a root key above 127,
        // so a header with such values does not count as a mismatch.
        EXPECT_EQ (s.sampleRate, raw.samples[i].rate != 0 ? (double) raw.samples[i].rate : 44100.0);
        EXPECT_EQ (s.rootKey, raw.samples[i].rootKey <= 127 ? raw.samples[i].rootKey : 60);

        // Other types may count positions in a memory outside this file, so their range says
        // nothing about the sample data here.
        if (isPlayableType (raw.samples[i].type))
        {
            EXPECT_EQ (s.length, (int) (raw.samples[i].end - raw.samples[i].start));
            EXPECT_EQ (s.dataOffset, raw.sampleDataPosition + 2 * (int64_t) raw.samples[i].start);
        }
    }

    size_t presetsWithZones = 0;

    for (size_t p = 0; p < raw.presets.size(); ++p)
    {
        const auto& preset = model->getPresets()[p];
        EXPECT_EQ (preset.name, raw.presets[p].name);

        std::set<int> used;

        for (const auto& zone : preset.zones)
        {
            // Fatal, because the same index is used below without a further check.
            ASSERT_NE (model->getSample (zone.sampleIndex), nullptr);
            // Key ranges that do not overlap drop the zone while merging, so a reversed range must
            // not turn up here.
            EXPECT_LE (zone.keyLo, zone.keyHi);
            EXPECT_EQ (zone.sampleRate, model->getSamples()[(size_t) zone.sampleIndex].sampleRate);
            used.insert (zone.sampleIndex);
        }

        // Every sample a preset's zones play is one its instruments name, and (unless a range
        // excludes it) every named sample is played.
        const auto named = raw.samplesOfPreset (p);

        for (auto index : used)
            EXPECT_EQ (named.count (index), 1u) << preset.name;

        EXPECT_LE (used.size(), named.size());
        presetsWithZones += preset.zones.empty() ? 0u : 1u;
    }

    // In these banks no preset may end up without zones; one that lost them all would pass the
    // checks in the loop unnoticed.
    EXPECT_EQ (presetsWithZones, raw.presets.size());
}

TEST_P (RealSoundFontFile, LoadsAPresetsSampleDataByteForByte)
{
    ork::JuceSoundFontSource source (GetParam().path);
    std::string message;
    const auto model = ork::SoundFont::parse (source, message);
    ASSERT_NE (model, nullptr) << message;

    // The first preset in file order and one from the middle of the list.
    for (const size_t presetIndex : { (size_t) 0, raw.presets.size() / 2 })
    {
        ASSERT_TRUE (model->loadPresetSamples ((int) presetIndex, message)) << message;
        const auto& preset = model->getPresets()[presetIndex];
        // Without this, a preset that lost its zones would skip the loop below and pass.
        ASSERT_FALSE (preset.zones.empty());

        for (const auto& zone : preset.zones)
        {
            const auto& sample = model->getSamples()[(size_t) zone.sampleIndex];
            const auto& header = raw.samples[(size_t) zone.sampleIndex];
            SCOPED_TRACE (sample.name);

            ASSERT_NE (sample.data, nullptr);
            ASSERT_EQ (sample.dataCount, (int) (header.end - header.start));
            EXPECT_EQ (sample.sampleRate, (double) header.rate);
            EXPECT_EQ (sample.rootKey, header.rootKey);

            // Held to the sample's length, so that for a sample under 32 frames the tail does not
            // begin before its start.
            const size_t probe = std::min<size_t> (32, (size_t) sample.dataCount);
            const auto head = readFramesDirectly (GetParam().path, raw.sampleDataPosition + 2 * (int64_t) header.start, probe);
            // For an end of 1500 and a probe of 32 the tail starts at frame 1468. Matching both
            // ends shows that the load began at the right frame and reached the last one.
            const auto tail = readFramesDirectly (GetParam().path, raw.sampleDataPosition + 2 * (int64_t) (header.end - probe), probe);

            EXPECT_TRUE (std::equal (head.begin(), head.end(), sample.data));
            EXPECT_TRUE (std::equal (tail.begin(), tail.end(), sample.data + sample.dataCount - (int) probe));
        }
    }
}

// The file name becomes part of the test name, with underscores taken out because googletest
// advises against them: FluidR3_GM gives FluidR3GM. Names have to stay unique within the suite.
INSTANTIATE_TEST_SUITE_P (DebianSoundFonts, RealSoundFontFile,
                          ::testing::Values (RealFile { "/usr/share/sounds/sf2/TimGM6mb.sf2", 136 },
                                             RealFile { "/usr/share/sounds/sf2/FluidR3_GM.sf2", 189 }),
                          [] (const auto& instance) { return juce::File (instance.param.path).getFileNameWithoutExtension().removeCharacters ("_").toStdString(); });

TEST (RealSoundFontFileLoading, EveryPresetOfABankLoadsAndNoSampleIsReadTwice)
{
    for (const char* path : { "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2" })
    {
        SCOPED_TRACE (path);
        ASSERT_TRUE (juce::File (path).existsAsFile()) << "missing: run scripts/setup-deps.sh";
        std::string message;
        // The source is a temporary that is destroyed after this statement, so the loads below
        // also show that the model does not depend on the caller keeping it alive.
        const auto model = ork::SoundFont::parse (ork::JuceSoundFontSource (path), message);
        ASSERT_NE (model, nullptr) << message;

        // One slot for each sample, null until a preset that uses the sample has been loaded.
        std::vector<const int16_t*> firstLoad (model->getSamples().size());

        for (size_t p = 0; p < model->getPresets().size(); ++p)
        {
            ASSERT_TRUE (model->loadPresetSamples ((int) p, message)) << model->getPresets()[p].name << ": " << message;

            for (const auto& zone : model->getPresets()[p].zones)
            {
                auto& seen = firstLoad[(size_t) zone.sampleIndex];
                const auto* data = model->getSamples()[(size_t) zone.sampleIndex].data;
                // A sample met again must still have the buffer it was first given, whether it
                // comes from another zone of this preset or from a later preset. This also means
                // that pointers handed out earlier remain in use across loads.
                EXPECT_TRUE (seen == nullptr || seen == data);
                seen = data;
            }
        }
    }
}
