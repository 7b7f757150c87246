/*
 * Takes ork::SoundFont models through parsing, sharing, sample loading and zone lookup. Parsing
 * leaves sample data unloaded; loadPresetSamples and loadSample fetch it from the source later, so
 * a file that changes in between affects loading but not the parsed structure. The tests use
 * loadShared where several callers should get the same model, and parse where one model is enough.
 * Failures come back as null or false, with the reason in a message string that the caller passes
 * in. The fonts are built in memory and either written to a test file or wrapped in a
 * MemorySource.
 */
#include "SoundFontTestSupport.h"

#include "JuceSoundFontSource.h"
#include "SoundFont.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

using namespace orktest;

TEST (SoundFontModel, SharesOneModelPerFileContent)
{
    const auto file = writeTestFile ("cached.sf2", buildSimpleSoundFont2());
    const ork::JuceSoundFontSource source (file.getFullPathName());
    std::string message;

    auto first = ork::SoundFont::loadShared (source, message);
    ASSERT_NE (first, nullptr) << message;
    // The pointer returned here is a temporary that dies with the statement, so first is the only
    // remaining owner when it is reset below.
    EXPECT_EQ (ork::SoundFont::loadShared (source, message), first);

    // The cache never keeps a model alive: once released, the next request parses again.
    const std::weak_ptr<ork::SoundFont> released = first;
    first.reset();
    EXPECT_TRUE (released.expired());
    auto second = ork::SoundFont::loadShared (source, message);
    ASSERT_NE (second, nullptr);

    // Rewriting the file gives a new identity: a fresh parse although the old model lives on.
    file.replaceWithData (buildSimpleSoundFont2 ({}, 1, 200).data(), buildSimpleSoundFont2 ({}, 1, 200).size());
    // The source's identity includes the modification time. Moving it five seconds ahead makes it
    // differ even if both writes fall within one tick of the file system's clock.
    file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    auto third = ork::SoundFont::loadShared (source, message);
    ASSERT_NE (third, nullptr);
    // This comparison needs second to be still held: after its release, a new model could be
    // allocated at the same address.
    EXPECT_NE (third, second);
    // The frame counts show which file each model came from: 200 for the rewritten one, 100 for
    // the one parsed before the rewrite.
    EXPECT_EQ (third->getSamples()[0].length, 200);
    EXPECT_EQ (second->getSamples()[0].length, 100);

    // Failures are not cached.
    const ork::JuceSoundFontSource missing (getTestFolder().getChildFile ("gone.sf2").getFullPathName());
    EXPECT_EQ (ork::SoundFont::loadShared (missing, message), nullptr);
    EXPECT_EQ (message, "SoundFont file could not be read: " + missing.getPath());
}

TEST (SoundFontModel, ConcurrentRequestsForOneFileAllGetAModel)
{
    const auto file = writeTestFile ("concurrent.sf2", buildSimpleSoundFont2());
    // All eight slots exist before a thread starts, so the references the threads capture stay
    // valid and each thread writes only its own slot.
    std::vector<std::shared_ptr<ork::SoundFont>> models (8);
    std::vector<std::thread> threads;

    for (auto& slot : models)
        threads.emplace_back ([&slot, &file]
        {
            // Each thread has its own message, because loadShared and loadPresetSamples write to
            // the string they are given.
            std::string message;
            slot = ork::SoundFont::loadShared (ork::JuceSoundFontSource (file.getFullPathName()), message);
            if (slot != nullptr)
                slot->loadPresetSamples (0, message);
        });

    // The slots are read only after every thread has been joined, so the checks below need no
    // lock.
    for (auto& t : threads)
        t.join();

    for (const auto& m : models)
    {
        ASSERT_NE (m, nullptr);
        EXPECT_EQ (m->getSamples()[0].dataCount, 100);
    }
}

TEST (SoundFontModel, LoadsPresetSamplesOnce)
{
    std::string message;
    // The source is a temporary that is gone after this statement, yet the loads below succeed, so
    // the model must not depend on the caller keeping it alive.
    const auto model = ork::SoundFont::parse (MemorySource (buildSimpleSoundFont2 ({}, 1, 100), "once.sf2"), message);
    ASSERT_NE (model, nullptr) << message;

    // The font has one preset, so 0 is the only valid index; -1 and 1 test both sides of the
    // range.
    EXPECT_FALSE (model->loadPresetSamples (-1, message));
    EXPECT_EQ (message, "SoundFont preset index is out of range");
    EXPECT_FALSE (model->loadPresetSamples (1, message));
    EXPECT_EQ (message, "SoundFont preset index is out of range");

    ASSERT_TRUE (model->loadPresetSamples (0, message)) << message;
    // A successful load clears the text left by the failed calls above.
    EXPECT_EQ (message, "");
    const auto* sample = model->getSample (0);
    ASSERT_EQ (sample->dataCount, 100);
    const auto* data = sample->data;

    // The built sample is a ramp in steps of 100, so frame 99 must read 9900. A wrong offset or
    // byte order would show up here.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (sample->data[i], (int16_t) (i * 100));

    // Loaded data stays where it is: the audio thread may hold pointers into it.
    ASSERT_TRUE (model->loadPresetSamples (0, message));
    EXPECT_EQ (model->getSample (0)->data, data);
}

TEST (SoundFontModel, ASampleBeyondTheFileFailsAndIsRetried)
{
    // The sample header points at frames that the file does not hold: a shrunken copy whose
    // RIFF and smpl sizes still describe the original.
    const auto original = buildSimpleSoundFont2 ({}, 1, 100);
    const auto file = writeTestFile ("growing.sf2", original);
    const ork::JuceSoundFontSource source (file.getFullPathName());
    std::string message;
    const auto model = ork::SoundFont::parse (source, message);
    ASSERT_NE (model, nullptr) << message;

    // A frame takes two bytes, so the sample ends 200 bytes after the data offset. Cutting 20
    // bytes before that point leaves 90 of its 100 frames.
    const auto dataEnd = (size_t) model->getSampleDataOffset() + 2 * 100;
    Bytes cut (original.begin(), original.begin() + (std::ptrdiff_t) dataEnd - 20);
    file.replaceWithData (cut.data(), cut.size());

    EXPECT_FALSE (model->loadPresetSamples (0, message));
    EXPECT_EQ (message, "SoundFont sample data could not be read");
    // A short read must not leave partial data behind: the pointer stays null and the count 0, so
    // the sample still counts as unloaded and can be tried again.
    EXPECT_EQ (model->getSample (0)->data, nullptr);
    EXPECT_EQ (model->getSample (0)->dataCount, 0);

    file.replaceWithData (original.data(), original.size());
    EXPECT_TRUE (model->loadPresetSamples (0, message)) << message;
    EXPECT_EQ (model->getSample (0)->dataCount, 100);

    std::string sampleMessage;
    // Sample 0 is already loaded, which counts as success. Index 5 does not exist and gives the
    // same message as a failed read.
    EXPECT_TRUE (model->loadSample (0, sampleMessage));
    EXPECT_FALSE (model->loadSample (5, sampleMessage));
    EXPECT_EQ (sampleMessage, "SoundFont sample data could not be read");
}

TEST (SoundFontModel, PresetWithoutZonesLoadsAtOnce)
{
    std::string message;
    // Generator 41 links a preset zone to an instrument and 53 links an instrument zone to a
    // sample. Preset 0 has no zones and so reaches neither; only preset 1 uses the sample.
    const auto model = ork::SoundFont::parse (MemorySource (buildSoundFont2 ({ { "Silent", 0, 0, {} }, { "Sounding", 1, 0, { { { 41, 0 } } } } },
                                                                            { { "I", { { { 53, 0 } } } } },
                                                                            { { "S", 0, 10, 0, 0, 44100, 60, 0, 1 } },
                                                                            std::vector<int16_t> (56)), "silent.sf2"), message);
    ASSERT_NE (model, nullptr) << message;
    EXPECT_TRUE (model->getPresets()[0].zones.empty());
    EXPECT_TRUE (model->loadPresetSamples (0, message));
    // Loading succeeded because there was nothing to fetch, so the font's one sample must still be
    // unloaded.
    EXPECT_EQ (model->getSample (0)->data, nullptr);
}

TEST (SoundFontModel, FindsTheZonesThatPlayAKey)
{
    // 20 zones over the whole keyboard, then zones for single keys and one that never sounds
    // because its velocity range stops below 127.
    std::vector<std::vector<Gen>> bags;

    for (int i = 0; i < 20; ++i)
        bags.push_back ({ range (43, 100, 127), { 53, 0 } });

    bags.push_back ({ range (43, 0, 0), { 53, 0 } });
    bags.push_back ({ range (43, 60, 60), { 53, 0 } });
    bags.push_back ({ range (43, 59, 61), range (44, 0, 126), { 53, 0 } });

    std::string message;
    const auto model = ork::SoundFont::parse (MemorySource (buildSoundFont2 ({ { "Many", 0, 0, { { { 41, 0 } } } } }, { { "I", bags } },
                                                                            { { "S", 0, 10, 0, 0, 44100, 60, 0, 1 } },
                                                                            std::vector<int16_t> (56)), "zones.sf2"), message);
    ASSERT_NE (model, nullptr) << message;
    ASSERT_EQ (model->getPresets()[0].zones.size(), 23u);

    struct Case { float key; std::vector<int> zones; };
    // Keys round to the nearest whole key and are then held within 0 to 127. 59.5 becomes 60 and
    // finds zone 21, while 59.49 becomes 59, which only the silent zone 22 covers. -3.2 becomes 0
    // and 200 becomes 127, where twenty zones match but only the first sixteen are returned. NaN
    // is treated as key 0.
    const Case cases[] {
        { 59.5f, { 21 } }, { 60.49f, { 21 } }, { 59.49f, {} }, { -3.2f, { 20 } }, { -0.5f, { 20 } },
        { 200.0f, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 } },
        { std::numeric_limits<float>::quiet_NaN(), { 20 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        int found[ork::SoundFont::maxZoneMatches] = {};
        const auto count = model->findZones (0, c.key, found);
        EXPECT_EQ (std::vector<int> (found, found + count), c.zones);
    }

    int found[ork::SoundFont::maxZoneMatches];
    // A null output array or a preset index outside the font gives a count of 0.
    EXPECT_EQ (model->findZones (0, 60.0f, nullptr), 0);
    EXPECT_EQ (model->findZones (1, 60.0f, found), 0);
    EXPECT_EQ (model->findZones (-1, 60.0f, found), 0);
}

TEST (SoundFontModel, RefusesToLoadFarMoreThanTheFileHolds)
{
    // Forty sample headers that all cover the file's whole sample data, each played by a
    // zone of one preset: loading them all would need forty copies of the data.
    const int frames = 20000;
    std::vector<TestSample> samples;
    std::vector<std::vector<Gen>> zones;

    for (int i = 0; i < 40; ++i)
    {
        samples.push_back ({ "Whole", 0, (uint32_t) frames, 0, 0, 44100, 60, 0, 1 });
        zones.push_back ({ { 53, (int16_t) i } });
    }

    // One copy takes 40,000 bytes, so all forty would need 1,600,000, while the sample data in the
    // file is only 40,092 bytes.
    const auto bytes = buildSoundFont2 ({ { "Greedy", 0, 0, { { { 41, 0 } } } } }, { { "I", zones } }, samples,
                                        std::vector<int16_t> ((size_t) frames + 46));
    std::string message;
    const auto model = ork::SoundFont::parse (MemorySource (bytes, "greedy.sf2"), message);
    ASSERT_NE (model, nullptr) << message;

    EXPECT_FALSE (model->loadPresetSamples (0, message));
    EXPECT_EQ (message, "SoundFont sample data could not be read");

    uint64_t loadedBytes = 0;
    for (const auto& s : model->getSamples())
        loadedBytes += (uint64_t) s.dataCount * 2;

    // The refusal comes partway: samples loaded before the limit keep their data, but together
    // they may not exceed eight times the file's size.
    EXPECT_GT (loadedBytes, 0u);
    EXPECT_LE (loadedBytes, 8 * (uint64_t) bytes.size());
}
