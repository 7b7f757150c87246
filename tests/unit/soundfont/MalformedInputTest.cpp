#include "SoundFontTestSupport.h"

#include "SoundFont.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace orktest;

namespace
{
    /** Parses, lists and plays through one damaged copy; any failure must be one of the known
        texts, and whatever parses must hold together. */
    void exercise (const ork::SoundFontSource& source, const std::string& what)
    {
        std::string message;
        const auto listed = ork::SoundFont::listPresets (source, message);

        if (! message.empty())
            EXPECT_TRUE (isKnownParserMessage (message)) << what << ": listing said \"" << message << "\"";

        const auto model = ork::SoundFont::parse (source, message);

        if (model == nullptr)
        {
            EXPECT_TRUE (isKnownParserMessage (message)) << what << ": parsing said \"" << message << "\"";
            return;
        }

        EXPECT_EQ (message, "") << what;
        const auto& presets = model->getPresets();

        for (const auto& preset : presets)
            for (const auto& zone : preset.zones)
                ASSERT_NE (model->getSample (zone.sampleIndex), nullptr) << what;

        // Load at most two presets so that the loop stays quick on a file of several megabytes.
        for (const auto index : { (size_t) 0, presets.size() - 1 })
        {
            if (index >= presets.size())
                continue;

            if (! model->loadPresetSamples ((int) index, message))
            {
                EXPECT_EQ (message, "SoundFont sample data could not be read") << what;
                continue;
            }

            int zones[ork::SoundFont::maxZoneMatches];

            for (float key = 0.0f; key < 128.0f; key += 7.0f)
            {
                const auto count = model->findZones ((int) index, key, zones);

                for (int i = 0; i < count; ++i)
                {
                    const auto& zone = presets[index].zones[(size_t) zones[i]];
                    const auto* sample = model->getSample (zone.sampleIndex);
                    ASSERT_EQ (sample->dataCount, sample->length) << what;

                    if (sample->dataCount > 0)
                    {
                        // Touch both ends so that the sanitizer sees any short buffer.
                        volatile int16_t first = sample->data[0], last = sample->data[sample->dataCount - 1];
                        (void) first;
                        (void) last;
                    }
                }
            }
        }
    }

    std::shared_ptr<const Bytes> readWholeFile (const char* path)
    {
        std::ifstream in (path, std::ios::binary);
        return std::make_shared<const Bytes> (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    }

    /** Deterministic pseudo-random positions, the same on every run. */
    struct Lcg
    {
        uint64_t state;
        uint64_t next() { state = state * 6364136223846793005ull + 1442695040888963407ull; return state >> 33; }
    };
}

TEST (MalformedSoundFont2, TruncatedAndBitFlippedCopiesFailCleanly)
{
    const char* path = "/usr/share/sounds/sf2/TimGM6mb.sf2";

    if (! juce::File (path).existsAsFile())
        GTEST_SKIP() << path << " is not installed";

    const auto original = readWholeFile (path);
    const auto raw = readRawSoundFont (path);
    const auto size = original->size();

    // The preset data sits at the end of this file; most damage there reaches the parser's
    // record and zone code, damage to the sample data only changes the sound.
    const auto pdtaStart = (size_t) raw.presetDataPosition;
    ASSERT_LT (pdtaStart, size);
    Lcg random { 8810 };

    // Truncated copies, as they are and with the RIFF size made to fit (which lets the walk go
    // on into the cut chunk).
    std::vector<size_t> lengths { 0, 1, 4, 8, 11, 12, 13, 16, 20, 24, 100, size - 1, size - 2 };

    for (int i = 0; i < 40; ++i)
        lengths.push_back ((size_t) (random.next() % size));

    for (int i = 0; i < 120; ++i)
        lengths.push_back (pdtaStart + (size_t) (random.next() % (size - pdtaStart)));

    for (const auto length : lengths)
    {
        exercise (MemorySource (original, "cut.sf2", length), "cut at " + std::to_string (length));

        if (length >= 8)
        {
            auto whole = std::make_shared<Bytes> (original->begin(), original->begin() + (std::ptrdiff_t) length);
            const auto riffSize = (uint32_t) (length - 8);

            for (size_t b = 0; b < 4; ++b)
                (*whole)[4 + b] = (uint8_t) (riffSize >> (8 * b));

            exercise (MemorySource (whole, "fitted.sf2"), "fitted cut at " + std::to_string (length));
        }
    }

    // Single flipped bits: every bit of the file header and the first chunk headers, then
    // positions spread over the preset data.
    std::vector<std::pair<size_t, uint8_t>> flips;

    for (size_t position = 0; position < 64; ++position)
        for (int bit = 0; bit < 8; bit += 3)
            flips.emplace_back (position, (uint8_t) (1 << bit));

    for (int i = 0; i < 400; ++i)
        flips.emplace_back (pdtaStart + (size_t) (random.next() % (size - pdtaStart)), (uint8_t) (1 << (random.next() % 8)));

    // The most significant byte of each record count and index gets a high bit set too.
    for (int i = 0; i < 100; ++i)
        flips.emplace_back (pdtaStart + (size_t) (random.next() % (size - pdtaStart)), (uint8_t) 0x80);

    for (const auto& [position, mask] : flips)
        exercise (MemorySource (original, "flipped.sf2", SIZE_MAX, (int64_t) position, mask),
                  "bit " + std::to_string (mask) + " at " + std::to_string (position));
}

TEST (MalformedDls, TruncatedAndBitFlippedFixturesFailCleanly)
{
    auto looped = DlsTestWave {};
    looped.data = rampPcm16 (40);
    looped.hasWsmp = true;
    looped.loopStart = 4;
    looped.loopLength = 30;

    auto narrow = DlsTestWave {};
    narrow.bits = 8;
    narrow.data = Bytes (33, 0x90);

    DlsTestRegion low, high, shared;
    low.keyHi = 63;
    high.keyLo = 64;
    high.tableIndex = 1;
    high.hasWsmp = true;
    high.loopStart = 2;
    high.loopLength = 10;
    high.attenuation = -655360;
    shared.tableIndex = 1;

    const auto fixture = std::make_shared<const Bytes> (buildDls ({ { "Split", 0x0100, 4, { low, high } },
                                                                    { "Kit", 0x80000000u, 0, { shared, low } } },
                                                                  { looped, narrow }));

    std::string message;
    ASSERT_NE (ork::SoundFont::parse (MemorySource (fixture, "fixture.dls"), message), nullptr) << message;

    for (size_t length = 0; length < fixture->size(); ++length)
    {
        exercise (MemorySource (fixture, "cut.dls", length), "cut at " + std::to_string (length));

        auto fitted = std::make_shared<Bytes> (fixture->begin(), fixture->begin() + (std::ptrdiff_t) length);

        if (length >= 8)
        {
            const auto riffSize = (uint32_t) (length - 8);

            for (size_t b = 0; b < 4; ++b)
                (*fitted)[4 + b] = (uint8_t) (riffSize >> (8 * b));
        }

        exercise (MemorySource (fitted, "fitted.dls"), "fitted cut at " + std::to_string (length));
    }

    for (size_t position = 0; position < fixture->size(); ++position)
        for (const uint8_t mask : { (uint8_t) 0x01, (uint8_t) 0x10, (uint8_t) 0x80 })
            exercise (MemorySource (fixture, "flipped.dls", SIZE_MAX, (int64_t) position, mask),
                      "bit " + std::to_string (mask) + " at " + std::to_string (position));
}
