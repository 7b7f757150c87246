/*
 * Checks the SoundFont 2 parser against small files built in memory, so that an expected value can
 * be traced back to the input the test chose. Builders from the test support header turn presets,
 * instruments and samples, or a tree of RIFF chunks, into bytes; parseBytes hands them to the
 * parser, and the tests compare the resulting zones and samples or the failure text. Broken files
 * come from a valid tree with one change, from patched sizes or from hand-written bytes. The
 * remaining tests cover listing without a full parse, unreadable paths on disk, and the amount of
 * merging one file can ask for.
 */
#include "SoundFontTestSupport.h"

#include "JuceSoundFontSource.h"
#include "SoundFont.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orktest;
using Zone = ork::SoundFont::Zone;

namespace
{
    std::shared_ptr<ork::SoundFont> parseBytes (const Bytes& bytes, std::string& message)
    {
        // The source is a temporary that is gone once this returns, and callers may load sample
        // data through the model afterwards, so the model itself has to hold what later reads
        // need. On failure the result is null and message gives the reason.
        return ork::SoundFont::parse (MemorySource (bytes, "test.sf2"), message);
    }

    // The values double as child positions within the preset list, from phdr at 0 to shdr at 8, so
    // their order has to match the order in which the tree is built.
    enum PdtaChunk { phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr };

    // Returns a reference into the tree, so an edit shows up in the next serialise call. The
    // preset list is found as the third child; a test that erases an earlier child must not call
    // this afterwards.
    Bytes& pdtaChunk (RiffNode& tree, PdtaChunk which) { return tree.children[2].children[(size_t) which].data; }

    /** A valid file whose preset list ends with the given chunk; the list is then cut short by
        listCut bytes (the file loses them too unless they can serve as the list's own pad byte),
        and the last chunk may claim more data than it has. */
    Bytes cutPdta (const RiffNode& lastChunk, size_t listCut, uint32_t extraClaimedSize)
    {
        auto tree = simpleSoundFont2Tree();
        tree.children[2].children.push_back (lastChunk);
        // The 12 bytes are the RIFF id, its size and the form type. The two lists that precede the
        // preset list come next, so the sum is the position of the preset list's own header.
        const auto pdtaOffset = 12 + tree.children[0].serialise().size() + tree.children[1].serialise().size();
        auto bytes = tree.serialise();
        // Counted back from the end, because the new chunk was added last and nothing follows it.
        const auto lastChunkOffset = bytes.size() - lastChunk.serialise().size();

        // Rounds down to an even count. A cut of 6 takes 6 bytes from the file too; a cut of 1
        // takes none, since a list of odd size is followed by a pad byte and the last chunk's pad
        // byte can serve as that.
        const auto fileCut = listCut & ~(size_t) 1;

        // Has to come before the resize: an empty last chunk is 8 bytes long, so after a cut of 6
        // its size field at offset 4 would lie outside the buffer.
        addLittleEndian32 (bytes, lastChunkOffset + 4, extraClaimedSize);
        bytes.resize (bytes.size() - fileCut);
        // The RIFF size drops by what the file lost, the list size by the whole cut. The outer
        // walk therefore still finds sizes that fit, and the fault is met inside the preset list.
        addLittleEndian32 (bytes, 4, -(int64_t) fileCut);
        addLittleEndian32 (bytes, pdtaOffset + 4, -(int64_t) listCut);
        return bytes;
    }

    // One row of the merge table: generators for up to four levels, and the change they should
    // make to a zone that otherwise has default values and the sample's own root key, correction
    // and rate.
    struct MergeCase
    {
        const char* what;
        // An empty global list leaves that level out of the file, while an empty zone list still
        // yields a zone, because buildMergeCase appends the link to it.
        std::vector<Gen> presetGlobal, presetZone, instrumentGlobal, instrumentZone;
        std::function<void (Zone&)> expect;   // nullptr: the zone is dropped
    };

    // The sample the merge cases play has root key 69, pitch correction -7 and 32000 Hz.
    Bytes buildMergeCase (const MergeCase& c)
    {
        std::vector<std::vector<Gen>> presetBags, instrumentBags;

        if (! c.presetGlobal.empty())
            presetBags.push_back (c.presetGlobal);

        presetBags.push_back (c.presetZone);
        // Links the zone to instrument 0. Without this link the list would be taken for a global
        // zone and nothing would play; it goes last because the format ends a preset zone's
        // generators with it.
        presetBags.back().push_back ({ 41, 0 });

        if (! c.instrumentGlobal.empty())
            instrumentBags.push_back (c.instrumentGlobal);

        instrumentBags.push_back (c.instrumentZone);
        // Generator 53 does for the instrument zone what 41 does for the preset zone: it names
        // sample 0, which also keeps the list from counting as global.
        instrumentBags.back().push_back ({ 53, 0 });

        return buildSoundFont2 ({ { "Case", 0, 0, presetBags } }, { { "Case Inst", instrumentBags } },
                                { { "Tone", 0, 100, 10, 90, 32000, 69, -7, 1 } }, std::vector<int16_t> (146));
    }
}

TEST (SoundFont2Parser, MergesTheFourGeneratorLevelsIntoOneZone)
{
    // Ranges intersect, even between a global zone and the zone below it: 10 to 120, 0 to 100 and
    // 20 to 127 leave 20 to 100. Attenuation, pan and tuning add up, as in 10 + 20 + 100 + 50 =
    // 180, or 1 + 2 - 12 = -9 for the coarse tune. Scale tuning is replaced within the instrument
    // and then offset by the preset: the zone's 80 beats the global 50, and -20 makes it 60.
    const std::vector<MergeCase> cases {
        { "nothing given", {}, {}, {}, {}, [] (Zone&) {} },
        { "key ranges intersect", {}, { range (43, 0, 60) }, {}, { range (43, 48, 127) }, [] (Zone& z) { z.keyLo = 48; z.keyHi = 60; } },
        { "disjoint key ranges drop the zone", {}, { range (43, 0, 40) }, {}, { range (43, 50, 127) }, nullptr },
        { "velocity ranges intersect over all levels", { range (44, 10, 120) }, {}, { range (44, 0, 100) }, { range (44, 20, 127) },
          [] (Zone& z) { z.velLo = 20; z.velHi = 100; } },
        { "disjoint velocity ranges drop the zone", {}, { range (44, 0, 10) }, {}, { range (44, 11, 127) }, nullptr },
        { "preset scale tuning is an offset", {}, { { 56, 50 } }, {}, {}, [] (Zone& z) { z.scaleTuning = 150; } },
        { "instrument scale tuning replaces", {}, {}, {}, { { 56, 0 } }, [] (Zone& z) { z.scaleTuning = 0; } },
        { "instrument zone scale tuning wins over its global", {}, { { 56, -20 } }, { { 56, 50 } }, { { 56, 80 } }, [] (Zone& z) { z.scaleTuning = 60; } },
        { "attenuation adds on every level", { { 48, 10 } }, { { 48, 20 } }, { { 48, 100 } }, { { 48, 50 } }, [] (Zone& z) { z.attenuation = 180; } },
        { "sample modes: the last one met wins", {}, {}, { { 54, 1 } }, { { 54, 0 } }, [] (Zone& z) { z.sampleModes = 0; } },
        { "sample modes from the instrument global", {}, {}, { { 54, 3 } }, {}, [] (Zone& z) { z.sampleModes = 3; } },
        { "pan adds", { { 17, 100 } }, {}, {}, { { 17, -30 } }, [] (Zone& z) { z.pan = 70; } },
        { "tuning adds", { { 51, 1 } }, { { 51, 2 }, { 52, -5 } }, { { 52, 20 } }, { { 51, -12 }, { 52, 3 } },
          [] (Zone& z) { z.coarseTune = -9; z.fineTune = 18; } },
        { "keynum on the instrument fixes the key", {}, {}, {}, { { 46, 64 } }, [] (Zone& z) { z.fixedKey = 64; } },
        { "keynum on the preset is ignored", {}, { { 46, 64 } }, {}, {}, [] (Zone&) {} },
        { "keynum of 128 is ignored", {}, {}, {}, { { 46, 128 } }, [] (Zone&) {} },
        { "overriding root key on any level", {}, { { 58, 50 } }, {}, {}, [] (Zone& z) { z.rootKey = 50; } },
        { "overriding root key of 128 is ignored", {}, {}, {}, { { 58, 128 } }, [] (Zone&) {} },
        { "negative overriding root key is ignored", {}, {}, {}, { { 58, -1 } }, [] (Zone&) {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::string message;
        const auto model = parseBytes (buildMergeCase (c), message);
        ASSERT_NE (model, nullptr) << message;
        ASSERT_EQ (model->getPresets().size(), 1u);
        const auto& zones = model->getPresets()[0].zones;

        // An empty std::function compares equal to nullptr. The preset has to survive the loss of
        // its one zone, which is why the preset count is checked before this branch.
        if (c.expect == nullptr)
        {
            EXPECT_TRUE (zones.empty());
            continue;
        }

        // Starts from a default Zone with the sample's values and lets the case change it, so a
        // field the case does not mention is checked for keeping its default.
        Zone expected;
        expected.rootKey = 69;
        expected.pitchCorrection = -7;
        expected.sampleRate = 32000.0;
        c.expect (expected);

        // Fatal, because zones[0] must not be read from an empty vector.
        ASSERT_EQ (zones.size(), 1u);
        const auto& z = zones[0];
        EXPECT_EQ (z.sampleIndex, 0);
        EXPECT_EQ (z.keyLo, expected.keyLo);
        EXPECT_EQ (z.keyHi, expected.keyHi);
        EXPECT_EQ (z.velLo, expected.velLo);
        EXPECT_EQ (z.velHi, expected.velHi);
        EXPECT_EQ (z.rootKey, expected.rootKey);
        EXPECT_EQ (z.coarseTune, expected.coarseTune);
        EXPECT_EQ (z.fineTune, expected.fineTune);
        EXPECT_EQ (z.scaleTuning, expected.scaleTuning);
        EXPECT_EQ (z.fixedKey, expected.fixedKey);
        EXPECT_EQ (z.sampleModes, expected.sampleModes);
        EXPECT_EQ (z.attenuation, expected.attenuation);
        EXPECT_EQ (z.pan, expected.pan);
        EXPECT_EQ (z.pitchCorrection, expected.pitchCorrection);
        EXPECT_EQ (z.sampleRate, expected.sampleRate);
    }
}

TEST (SoundFont2Parser, BuildsZonesOnlyFromValidInstrumentsAndSamples)
{
    // Preset zones: instrument 0, the terminal instrument (1), a negative index; instrument 0's
    // zones: sample 0, a negative sample, sample 7 (does not exist), sample 1. A later global
    // zone is ignored; only the first list without an instrument counts.
    const std::vector<TestPreset> presets {
        { "Mixed", 1, 2, { { { 48, 30 } }, { { 41, 0 } }, { { 41, 1 } }, { { 41, -1 } }, { { 48, 500 } } } },
        { "Empty", 2, 2, {} } };
    const std::vector<TestInstrument> instruments {
        { "Inst", { { { 53, 0 } }, { { 53, -1 } }, { { 53, 7 } }, { range (43, 10, 20), { 53, 1 } } } } };
    const std::vector<TestSample> samples { { "A", 0, 50, 0, 0, 44100, 60, 0, 1 }, { "B", 50, 100, 0, 0, 44100, 72, 0, 1 } };

    std::string message;
    const auto model = parseBytes (buildSoundFont2 (presets, instruments, samples, std::vector<int16_t> (146)), message);
    ASSERT_NE (model, nullptr) << message;
    ASSERT_EQ (model->getPresets().size(), 2u);

    const auto& zones = model->getPresets()[0].zones;
    // Five preset lists and four instrument lists leave two zones, in the order of the
    // instrument's lists. The attenuation of 30 shows which global list counted: with the trailing
    // one added it would be 530.
    ASSERT_EQ (zones.size(), 2u);
    EXPECT_EQ (zones[0].sampleIndex, 0);
    EXPECT_EQ (zones[0].attenuation, 30);
    EXPECT_EQ (zones[1].sampleIndex, 1);
    // No generator sets a root key here, so 72 comes from the header of sample B.
    EXPECT_EQ (zones[1].rootKey, 72);
    EXPECT_EQ (zones[1].keyLo, 10);
    EXPECT_EQ (zones[1].keyHi, 20);

    // A preset without zones keeps its place, so preset indices stay in step with the file's
    // records.
    EXPECT_EQ (model->getPresets()[1].name, "Empty");
    EXPECT_EQ (model->getPresets()[1].bank, 2);
    EXPECT_EQ (model->getPresets()[1].program, 2);
    EXPECT_TRUE (model->getPresets()[1].zones.empty());
}

TEST (SoundFont2Parser, ConvertsSampleHeaders)
{
    // start 10, end 60, loop 5..100, rate 0, root key 255, pitch correction -50
    const std::vector<TestSample> samples { { "Edge", 10, 60, 5, 100, 0, 255, -50, 1 }, { "Inner", 60, 100, 70, 90, 22050, 127, 3, 1 } };
    std::string message;
    const auto model = parseBytes (buildSoundFont2 ({ { "P", 0, 0, { { { 41, 0 } } } } }, { { "I", { { { 53, 0 } } } } },
                                                    samples, std::vector<int16_t> (146)), message);
    ASSERT_NE (model, nullptr) << message;

    const auto* edge = model->getSample (0);
    ASSERT_NE (edge, nullptr);
    // A rate of 0 falls back to 44100 and a root key of 255 to 60. The second sample shows that
    // 127 is still taken as given.
    EXPECT_EQ (edge->sampleRate, 44100.0);
    EXPECT_EQ (edge->rootKey, 60);
    EXPECT_EQ (edge->pitchCorrection, -50);
    EXPECT_EQ (edge->length, 50);
    // Loop points become relative to the sample's start and are held within its length: 5 - 10
    // falls below zero and gives 0, 100 - 10 = 90 exceeds 50 and gives 50. The second sample's
    // loop lies inside, so it is just shifted, to 70 - 60 = 10 and 90 - 60 = 30.
    EXPECT_EQ (edge->loopStart, 0u);
    EXPECT_EQ (edge->loopEnd, 50u);
    // Offsets count bytes from the start of the file: frame 10 at 2 bytes a frame is 20 bytes into
    // the sample data.
    EXPECT_EQ (edge->dataOffset, model->getSampleDataOffset() + 20);
    // Parsing converts the headers and leaves the sample data unread; loadPresetSamples fills it
    // in later.
    EXPECT_EQ (edge->data, nullptr);

    const auto* inner = model->getSample (1);
    ASSERT_NE (inner, nullptr);
    EXPECT_EQ (inner->rootKey, 127);
    EXPECT_EQ (inner->loopStart, 10u);
    EXPECT_EQ (inner->loopEnd, 30u);
    // An index outside the list, on either side, gives null, so callers can test a zone's index
    // through getSample.
    EXPECT_EQ (model->getSample (2), nullptr);
    EXPECT_EQ (model->getSample (-1), nullptr);
    EXPECT_EQ (model->getPresets()[0].zones[0].pitchCorrection, -50);
}

TEST (SoundFont2Parser, SkipsSamplesThatAreNotPcmInTheFile)
{
    struct TypeCase { uint16_t type; bool plays; };
    // What stops a type from playing is bit 0x8000 or bit 0x10: 0x8001 is type 1 with the first,
    // 0x0014 is type 4 with the second.
    const TypeCase cases[] { { 1, true }, { 2, true }, { 4, true }, { 8, true },
                             { 0x8001, false }, { 0x8002, false }, { 0x0011, false }, { 0x0014, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("sample type " + std::to_string (c.type));
        std::string message;
        const auto model = parseBytes (buildSimpleSoundFont2 ({}, c.type), message);
        ASSERT_NE (model, nullptr) << message;
        ASSERT_EQ (model->getPresets().size(), 1u);
        EXPECT_EQ (model->getPresets()[0].zones.size(), c.plays ? 1u : 0u);

        // The preset still loads (silently, when nothing can play).
        EXPECT_TRUE (model->loadPresetSamples (0, message)) << message;
        // A skipped sample stays in the model's list, so indices do not shift; it just has no
        // frames loaded.
        EXPECT_EQ (model->getSample (0)->dataCount, c.plays ? 100 : 0);
    }

    // A ROM sample counts positions in the instrument's memory, not in this file: its range is
    // not held against the file's sample data.
    auto tree = simpleSoundFont2Tree ({}, 0x8001);
    auto& headers = pdtaChunk (tree, shdr);
    // The end position is a little-endian 32-bit field at byte 24 of a sample header. Its top byte
    // is still 0, so the end becomes 0x00FFFFFF, or 16777215 frames. A type 1 sample reaching past
    // the data would fail the parse.
    headers[24] = 0xFF; headers[25] = 0xFF; headers[26] = 0xFF;   // end far beyond the data
    std::string message;
    const auto model = parseBytes (tree.serialise(), message);
    ASSERT_NE (model, nullptr) << message;
    EXPECT_TRUE (model->getPresets()[0].zones.empty());
}

TEST (SoundFont2Parser, ReportsStructuralFaults)
{
    struct FaultCase
    {
        const char* what;
        std::function<Bytes()> build;
        std::string message;
    };

    // Turns a change to the valid tree into a builder. The tree is made anew on each call, so the
    // change for one case cannot leak into another.
    const auto withTree = [] (std::function<void (RiffNode&)> change)
    {
        // Captured by copy, because the parameter is gone by the time the builder runs.
        return [change]
        {
            auto tree = simpleSoundFont2Tree();
            change (tree);
            return tree.serialise();
        };
    };

    const auto appendByte = [withTree] (PdtaChunk which)
    {
        // One byte beyond a whole number of records is enough to make the last record partial.
        return withTree ([which] (RiffNode& t) { pdtaChunk (t, which).push_back (0); });
    };

    // Some numbers behind the rows: 150 bytes of sample data hold 75 frames, too few for a sample
    // that ends at 100; a start of 101 passes that same end; erasing 38 bytes removes the one real
    // preset record and leaves the terminal one. Texts that begin with "SF2 chunk" belong to the
    // walk over the whole file, those with "RIFF chunk" to the walk inside the preset list.
    const std::vector<FaultCase> cases {
        { "another RIFF form", withTree ([] (RiffNode& t) { t.listType = "WAVE"; }), "not a SoundFont 2 RIFF file" },
        { "not RIFF at all", [] { return Bytes (64, 'x'); }, "not a SoundFont 2 RIFF file" },
        { "RIFF size beyond the file", [] { auto b = buildSimpleSoundFont2(); b[4] += 2; return b; }, "SoundFont RIFF size is invalid" },
        { "RIFF size below the form type", [] { auto b = buildSimpleSoundFont2(); b[4] = 2; b[5] = b[6] = b[7] = 0; return b; }, "SoundFont RIFF size is invalid" },
        { "odd smpl size", withTree ([] (RiffNode& t) { t.children[1].children[0].data.push_back (0); }), "SF2 sample data has a partial 16-bit value" },
        { "sample beyond the data", withTree ([] (RiffNode& t) { t.children[1].children[0].data.resize (150); }), "SoundFont sample range is outside the sample data" },
        { "sample start after its end", withTree ([] (RiffNode& t) { pdtaChunk (t, shdr)[20] = 101; }), "SoundFont sample range is outside the sample data" },
        { "no sample data but a sample", withTree ([] (RiffNode& t) { t.children.erase (t.children.begin() + 1); }), "SoundFont sample range is outside the sample data" },
        { "partial preset header", appendByte (phdr), "SF2 preset chunk has a partial record" },
        { "partial preset bag", appendByte (pbag), "SF2 bag chunk has a partial record" },
        { "partial instrument bag", appendByte (ibag), "SF2 bag chunk has a partial record" },
        { "partial preset generator", appendByte (pgen), "SF2 generator chunk has a partial record" },
        { "partial instrument generator", appendByte (igen), "SF2 generator chunk has a partial record" },
        { "partial instrument", appendByte (inst), "SF2 instrument chunk has a partial record" },
        { "partial sample header", appendByte (shdr), "SF2 sample header chunk has a partial record" },
        { "only the terminal preset", withTree ([] (RiffNode& t) { auto& p = pdtaChunk (t, phdr); p.erase (p.begin(), p.begin() + 38); }),
          "SoundFont is missing required preset, instrument, or sample records" },
        { "no sample headers", withTree ([] (RiffNode& t) { pdtaChunk (t, shdr).clear(); }),
          "SoundFont is missing required preset, instrument, or sample records" },
        { "chunk header cut by the RIFF end", [] {
              ByteWriter w;
              // The size of 8 covers the form type and four more bytes, half of what a chunk
              // header takes.
              w.fourCC ("RIFF").u32 (8).fourCC ("sfbk").u32 (0);
              return w.bytes; }, "SF2 chunk header is truncated" },
        { "chunk beyond the RIFF end", [] {
              ByteWriter w;
              // After the list's header 4 bytes remain inside the RIFF size, but the list claims
              // 6.
              w.fourCC ("RIFF").u32 (4 + 8 + 4).fourCC ("sfbk").fourCC ("LIST").u32 (6).fourCC ("pdta");
              return w.bytes; }, "SF2 chunk extends past the file" },
        { "pad byte beyond the RIFF end", [] {
              ByteWriter w;
              // The chunk's 5 data bytes end exactly at the RIFF end, yet an odd size calls for a
              // pad byte, which would lie beyond it.
              w.fourCC ("RIFF").u32 (4 + 8 + 5).fourCC ("sfbk").fourCC ("junk").u32 (5).u32 (0).u8 (0);
              return w.bytes; }, "SF2 chunk extends past the file" },
        { "preset record chunk past its list", [] { return cutPdta (RiffNode::chunk ("zzzz", Bytes (4)), 0, 100); }, "RIFF chunk extends past the file" },
        { "preset list ends inside a chunk header", [] { return cutPdta (RiffNode::chunk ("zzzz", {}), 6, 0); }, "RIFF chunk header is truncated" },
        { "preset list ends before a pad byte", [] { return cutPdta (RiffNode::chunk ("zzzz", Bytes (1)), 1, 0); }, "RIFF chunk padding is truncated" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::string message;
        EXPECT_EQ (parseBytes (c.build(), message), nullptr);
        // The whole text is compared, so rewording a parser message means changing this table as
        // well.
        EXPECT_EQ (message, c.message);
    }
}

TEST (SoundFont2Parser, ReadsWhatEndsAtTheRiffSizeAndIgnoresTrailingBytes)
{
    auto bytes = buildSimpleSoundFont2();
    // These seven bytes lie past the stated RIFF size. A walk that went on into them would find
    // less than the 8 bytes of a chunk header and fail.
    bytes.insert (bytes.end(), { 'j', 'u', 'n', 'k', 0xFF, 0xFF, 0xFF });
    std::string message;
    const auto model = parseBytes (bytes, message);
    ASSERT_NE (model, nullptr) << message;
    EXPECT_EQ (model->getPresets().size(), 1u);

    // Without sample data a file still parses when every sample is empty.
    auto tree = simpleSoundFont2Tree ({}, 1, 0);
    // Takes out the sample list. The one sample has zero frames and so needs no data; with 100
    // frames the same removal is a fault.
    tree.children.erase (tree.children.begin() + 1);
    const auto withoutData = parseBytes (tree.serialise(), message);
    ASSERT_NE (withoutData, nullptr) << message;
    // An offset of -1 means that the file has no sample data, so it must not be used as a
    // position.
    EXPECT_EQ (withoutData->getSampleDataOffset(), -1);
    EXPECT_EQ (withoutData->getSampleDataCount(), 0u);
}

TEST (SoundFont2Parser, ListsPresetsWithoutBuildingZones)
{
    std::string message;
    // No instruments or samples are given, as listing needs just the preset records. The numbers
    // after each name are the program and then the bank.
    auto listed = ork::SoundFont::listPresets (MemorySource (buildSoundFont2 ({ { "One", 5, 0, {} }, { "Two \xA5", 7, 128, {} } }, {}, {}, {}), "l.sf2"), message);
    EXPECT_EQ (message, "");
    ASSERT_EQ (listed.size(), 2u);
    // The byte 0xA5 is not valid UTF-8 by itself. Read as Latin-1 it is U+00A5, which UTF-8 writes
    // as C2 A5.
    EXPECT_EQ (listed[1].name, "Two \xC2\xA5");
    EXPECT_EQ (listed[1].bank, 128);
    EXPECT_EQ (listed[1].program, 7);

    // A file that does not parse may still list: a single preset record lists as nothing.
    listed = ork::SoundFont::listPresets (MemorySource (buildSoundFont2 ({}, {}, {}, {}), "l.sf2"), message);
    EXPECT_TRUE (listed.empty());
    // An empty result alone does not mean failure; the message tells the two apart.
    EXPECT_EQ (message, "");

    auto tree = simpleSoundFont2Tree();
    tree.children[2].children.erase (tree.children[2].children.begin());
    listed = ork::SoundFont::listPresets (MemorySource (tree.serialise(), "l.sf2"), message);
    EXPECT_TRUE (listed.empty());
    EXPECT_EQ (message, "SoundFont is missing preset records");

    auto partial = simpleSoundFont2Tree();
    pdtaChunk (partial, phdr).pop_back();
    listed = ork::SoundFont::listPresets (MemorySource (partial.serialise(), "l.sf2"), message);
    EXPECT_TRUE (listed.empty());
    EXPECT_EQ (message, "SF2 preset chunk has a partial record");
}

TEST (SoundFont2Parser, NamesTheFileItCannotRead)
{
    const auto missing = getTestFolder().getChildFile ("does not exist.sf2").getFullPathName();
    // Eleven bytes, one short of the 12 that the id, size and form type take, so the fault is
    // reported as a failed read and not as a wrong format.
    const auto shortFile = writeTestFile ("short.sf2", Bytes { 'R', 'I', 'F', 'F', 4, 0, 0, 0, 's', 'f', 'b' });

    for (const auto& path : { missing, shortFile.getFullPathName() })
    {
        ork::JuceSoundFontSource source (path);
        std::string message;
        EXPECT_EQ (ork::SoundFont::parse (source, message), nullptr);
        EXPECT_EQ (message, "SoundFont file could not be read: " + path.toStdString());

        EXPECT_TRUE (ork::SoundFont::listPresets (source, message).empty());
        EXPECT_EQ (message, "SoundFont file could not be read: " + path.toStdString());
    }
}

TEST (SoundFont2Parser, BoundsTheWorkOfAFileWhoseZonesAllShareOneLargeInstrument)
{
    // Every preset zone names the same instrument; without a bound the zones to merge grow
    // as the product of the two counts.
    const auto build = [] (int presetZones, int instrumentZones, int16_t sampleIndex)
    {
        TestPreset preset { "Wide", 0, 0, {} };
        // The counts have to stay below 65536, because bags and generators are indexed by 16-bit
        // fields.
        preset.bags.assign ((size_t) presetZones, std::vector<Gen> { { 41, 0 } });
        TestInstrument instrument { "Deep", {} };
        instrument.bags.assign ((size_t) instrumentZones, std::vector<Gen> { { 53, sampleIndex } });
        return buildSoundFont2 ({ preset }, { instrument }, { { "S", 0, 10, 0, 0, 44100, 60, 0, 1 } }, std::vector<int16_t> (56));
    };

    std::string message;
    const auto ordinary = parseBytes (build (300, 300, 0), message);
    ASSERT_NE (ordinary, nullptr) << message;
    // 300 times 300 zones must come through whole, so a bound on the merging may not be low enough
    // to cut this file.
    EXPECT_EQ (ordinary->getPresets()[0].zones.size(), 90000u);

    // 3.6 billion merges of zones that name a missing sample: the parse still returns at once.
    const auto hostile = parseBytes (build (60000, 60000, 5), message);
    // Sample 5 does not exist in a file with one sample, so no zone results, yet the file is still
    // valid. A limit on the zones produced would not help here, as that count stays at zero.
    ASSERT_NE (hostile, nullptr) << message;
    EXPECT_TRUE (hostile->getPresets()[0].zones.empty());
}
