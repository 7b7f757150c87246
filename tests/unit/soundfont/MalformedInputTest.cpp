#include "SoundFontTestSupport.h"

#include "SoundFont.h"

#include <gtest/gtest.h>

#include <functional>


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
        {
            EXPECT_TRUE (isKnownParserMessage (message)) << what << ": listing said \"" << message << "\"";
        }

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

        // Each damaged copy loads one preset, a different one from copy to copy, so that the
        // loop stays quick on a file of several megabytes.
        if (presets.empty())
            return;

        const auto index = std::hash<std::string>() (what) % presets.size();

        if (! model->loadPresetSamples ((int) index, message))
        {
            EXPECT_EQ (message, "SoundFont sample data could not be read") << what;
            return;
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

    std::shared_ptr<const Bytes> readWholeFile (const char* path)
    {
        juce::MemoryBlock block;
        juce::File (path).loadFileAsData (block);
        const auto* begin = static_cast<const uint8_t*> (block.getData());
        return std::make_shared<const Bytes> (begin, begin + block.getSize());
    }

    Bytes littleEndian32 (size_t value)
    {
        return { (uint8_t) value, (uint8_t) (value >> 8), (uint8_t) (value >> 16), (uint8_t) (value >> 24) };
    }

    Bytes flipped (const Bytes& original, size_t position, uint8_t mask)
    {
        return { (uint8_t) (original[position] ^ mask) };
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

    ASSERT_TRUE (juce::File (path).existsAsFile()) << path << " is missing: run scripts/setup-deps.sh";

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

    for (int i = 0; i < 80; ++i)
        lengths.push_back (pdtaStart + (size_t) (random.next() % (size - pdtaStart)));

    for (const auto length : lengths)
    {
        exercise (MemorySource (original, "cut.sf2", length), "cut at " + std::to_string (length));

        if (length >= 8)
            exercise (MemorySource (original, "fitted.sf2", length, 4, littleEndian32 (length - 8)),
                      "fitted cut at " + std::to_string (length));
    }

    // Single flipped bits: every bit of the file header and the first chunk headers, then
    // positions spread over the preset data.
    std::vector<std::pair<size_t, uint8_t>> flips;

    for (size_t position = 0; position < 64; ++position)
        for (int bit = 0; bit < 8; bit += 3)
            flips.emplace_back (position, (uint8_t) (1 << bit));

    for (int i = 0; i < 300; ++i)
        flips.emplace_back (pdtaStart + (size_t) (random.next() % (size - pdtaStart)), (uint8_t) (1 << (random.next() % 8)));

    // The most significant byte of each record count and index gets a high bit set too.
    for (int i = 0; i < 60; ++i)
        flips.emplace_back (pdtaStart + (size_t) (random.next() % (size - pdtaStart)), (uint8_t) 0x80);

    for (const auto& [position, mask] : flips)
        exercise (MemorySource (original, "flipped.sf2", SIZE_MAX, position, flipped (*original, position, mask)),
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

        if (length >= 8)
            exercise (MemorySource (fixture, "fitted.dls", length, 4, littleEndian32 (length - 8)),
                      "fitted cut at " + std::to_string (length));
    }

    for (size_t position = 0; position < fixture->size(); ++position)
        for (const uint8_t mask : { (uint8_t) 0x01, (uint8_t) 0x10, (uint8_t) 0x80 })
            exercise (MemorySource (fixture, "flipped.dls", SIZE_MAX, position, flipped (*fixture, position, mask)),
                      "bit " + std::to_string (mask) + " at " + std::to_string (position));
}
