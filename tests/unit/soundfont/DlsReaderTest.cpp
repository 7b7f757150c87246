/*
 * Tests reading DLS files into the SoundFont model: how instruments, regions and waves become
 * presets, zones and samples, and which error message a damaged file gives. Input is built in
 * memory from the DlsTest structures or from RIFF nodes, then parsed from a written file or
 * directly through a MemorySource. A region picks its wave by an index into the pool table, and
 * its own wsmp chunk takes the place of the wave's. Sample data is read only after
 * loadPresetSamples has been called for the preset.
 */
#include "SoundFontTestSupport.h"

#include "JuceSoundFontSource.h"
#include "SoundFont.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <stdexcept>

using namespace orktest;

namespace
{
    DlsTestWave monoWave (int frames, uint32_t rate = 22050)
    {
        DlsTestWave w;
        w.rate = rate;
        w.data = rampPcm16 (frames);
        return w;
    }

    std::shared_ptr<ork::SoundFont> parseFile (const juce::String& name, const Bytes& bytes, std::string& message)
    {
        return ork::SoundFont::parse (ork::JuceSoundFontSource (writeTestFile (name, bytes).getFullPathName()), message);
    }
}

TEST (DlsReader, MapsInstrumentsToBanksAndPrograms)
{
    DlsTestRegion full;
    // Bit 31 of the bank value marks drums and gives bank 128; otherwise the bank is bits 8 to 14,
    // so 0x0100 gives 1 and 0x7F3F00 gives 0x3F = 63 with the higher bits ignored. The program
    // keeps its low seven bits: 0x8A becomes 10. The name byte 0xA5, a yen sign in Latin-1, comes
    // out as the two UTF-8 bytes C2 A5.
    const std::vector<DlsTestInstrument> instruments {
        { "Drum Kit", 0x80000000u, 0, { full } },
        { "Bank One", 0x0100, 0x8A, { full } },
        { "Upper Bits", 0x7F0000u | 0x3F00u, 0x7F, { full } },
        { "Yen \xA5", 0, 5, { full } } };
    const auto bytes = buildDls (instruments, { monoWave (64) });

    const juce::File file = writeTestFile ("banks.dls", bytes);
    ork::JuceSoundFontSource source (file.getFullPathName());
    std::string message;
    const auto model = ork::SoundFont::parse (source, message);
    ASSERT_NE (model, nullptr) << message;
    const auto listed = ork::SoundFont::listPresets (source, message);
    EXPECT_EQ (message, "");

    struct Expected { const char* name; int bank, program; };
    const Expected expected[] { { "Drum Kit", 128, 0 }, { "Bank One", 1, 10 }, { "Upper Bits", 63, 127 }, { "Yen \xC2\xA5", 0, 5 } };

    ASSERT_EQ (model->getPresets().size(), 4u);
    ASSERT_EQ (listed.size(), 4u);

    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (expected[i].name);
        // A full parse and a plain listing have to agree on name, bank and program, in file order;
        // only the parsed presets have zones.
        for (const auto* preset : { &model->getPresets()[i], &listed[i] })
        {
            EXPECT_EQ (preset->name, expected[i].name);
            EXPECT_EQ (preset->bank, expected[i].bank);
            EXPECT_EQ (preset->program, expected[i].program);
        }

        EXPECT_TRUE (listed[i].zones.empty());
        ASSERT_EQ (model->getPresets()[i].zones.size(), 1u);
    }

    // All four regions play the one wave without a loop: one shared sample, named after the
    // first instrument that used it.
    ASSERT_EQ (model->getSamples().size(), 1u);
    EXPECT_EQ (model->getSamples()[0].name, "Drum Kit");
    EXPECT_EQ (model->getSamples()[0].length, 64);
    EXPECT_EQ (model->getSamples()[0].sampleRate, 22050.0);
}

TEST (DlsReader, SharesAWaveBetweenRegionsWithTheSameLoop)
{
    auto wave = monoWave (1000);
    wave.hasWsmp = true;
    wave.unityNote = 72;
    wave.loopStart = 100;
    wave.loopLength = 500;

    DlsTestRegion low, high, ownLoop, overlong, zeroLoop;
    low.keyHi = 59;
    high.keyLo = 60;
    high.keyHi = 200;
    ownLoop.hasWsmp = true;
    ownLoop.unityNote = 48;
    ownLoop.fineTune = -12;
    ownLoop.loopStart = 10;
    ownLoop.loopLength = 20;
    // This loop would end at 900 + 5000 = 5900, but the wave has 1000 frames, so the expected end
    // is 1000.
    overlong.hasWsmp = true;
    overlong.loopStart = 900;
    overlong.loopLength = 5000;
    zeroLoop.hasWsmp = true;
    // 200 is no MIDI key, so the root key falls back to 60. With a loop length of 0 the region
    // plays unlooped, and its loop start of 10 is dropped too.
    zeroLoop.unityNote = 200;
    zeroLoop.loopStart = 10;
    zeroLoop.loopLength = 0;

    std::string message;
    const auto model = parseFile ("shared.dls", buildDls ({ { "Keys", 0, 1, { low, high, ownLoop, overlong, zeroLoop } } }, { wave }), message);
    ASSERT_NE (model, nullptr) << message;
    const auto& zones = model->getPresets()[0].zones;
    ASSERT_EQ (zones.size(), 5u);

    // The first two use the wave's own loop and share one sample; every other loop gets its own.
    EXPECT_EQ (zones[0].sampleIndex, zones[1].sampleIndex);
    ASSERT_EQ (model->getSamples().size(), 4u);

    struct Expected { int keyLo, keyHi, rootKey, fineTune, sampleModes; uint32_t loopStart, loopEnd; };
    const Expected expected[] {
        { 0, 59, 72, 0, 1, 100, 600 },
        { 60, 127, 72, 0, 1, 100, 600 },
        { 0, 127, 48, -12, 1, 10, 30 },
        { 0, 127, 60, 0, 1, 900, 1000 },
        { 0, 127, 60, 0, 0, 0, 0 } };

    for (size_t i = 0; i < zones.size(); ++i)
    {
        SCOPED_TRACE ("region " + std::to_string (i));
        const auto& z = zones[i];
        const auto& s = model->getSamples()[(size_t) z.sampleIndex];
        EXPECT_EQ (z.keyLo, expected[i].keyLo);
        EXPECT_EQ (z.keyHi, expected[i].keyHi);
        EXPECT_EQ (z.rootKey, expected[i].rootKey);
        EXPECT_EQ (s.rootKey, expected[i].rootKey);
        EXPECT_EQ (z.fineTune, expected[i].fineTune);
        EXPECT_EQ (z.sampleModes, expected[i].sampleModes);
        EXPECT_EQ (s.loopStart, expected[i].loopStart);
        EXPECT_EQ (s.loopEnd, expected[i].loopEnd);
        EXPECT_EQ (z.scaleTuning, 100);
        EXPECT_EQ (z.fixedKey, -1);
        EXPECT_EQ (z.coarseTune, 0);
        EXPECT_EQ (z.pitchCorrection, 0);
        EXPECT_EQ (s.length, 1000);
    }
}

TEST (DlsReader, ConvertsAttenuationToCentibels)
{
    struct Case { int32_t lAttenuation; int centibels; };
    // The file's value counts 1/65536 of a centibel and has the opposite sign: -6553600 gives 100.
    // Fractions are cut towards zero, so -100000 (about -1.53) gives 1 and -65535 gives 0.
    // INT32_MIN has to reach 32768 although its negation does not fit in 32 bits.
    const Case cases[] { { 0, 0 }, { -6553600, 100 }, { -100000, 1 }, { -65535, 0 }, { 655360, -10 }, { INT32_MIN, 32768 } };

    std::vector<DlsTestRegion> regions;

    for (const auto& c : cases)
    {
        DlsTestRegion r;
        r.hasWsmp = true;
        r.attenuation = c.lAttenuation;
        regions.push_back (r);
    }

    // A region without its own wsmp takes the wave's.
    auto wave = monoWave (16);
    wave.hasWsmp = true;
    wave.attenuation = -3276800;
    regions.push_back (DlsTestRegion {});

    std::string message;
    const auto model = parseFile ("attenuation.dls", buildDls ({ { "Att", 0, 0, regions } }, { wave }), message);
    ASSERT_NE (model, nullptr) << message;
    const auto& zones = model->getPresets()[0].zones;
    ASSERT_EQ (zones.size(), std::size (cases) + 1);

    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (zones[i].attenuation, cases[i].centibels) << cases[i].lAttenuation;

    EXPECT_EQ (zones.back().attenuation, 50);
}

TEST (DlsReader, LoadsSixteenAndEightBitWaves)
{
    DlsTestWave eight;
    eight.bits = 8;
    // A rate of 0 is replaced by 44100 on reading.
    eight.rate = 0;
    // Eight-bit data is unsigned with its middle at 0x80. Each byte b becomes (b - 128) * 256:
    // 0x00 gives -32768, 0xFF gives 127 * 256 = 32512 and 0x81 gives 256.
    eight.data = { 0x80, 0x00, 0xFF, 0x81 };

    DlsTestRegion first, second;
    second.tableIndex = 1;

    std::string message;
    const auto model = parseFile ("widths.dls", buildDls ({ { "Widths", 0, 0, { first, second } } }, { monoWave (300), eight }), message);
    ASSERT_NE (model, nullptr) << message;
    ASSERT_TRUE (model->loadPresetSamples (0, message)) << message;

    const auto& wide = model->getSamples()[0];
    ASSERT_EQ (wide.dataCount, 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ (wide.data[i], i);

    const auto& narrow = model->getSamples()[1];
    EXPECT_EQ (narrow.bitsPerSample, 8);
    EXPECT_EQ (narrow.sampleRate, 44100.0);
    ASSERT_EQ (narrow.dataCount, 4);
    EXPECT_EQ (narrow.data[0], 0);
    EXPECT_EQ (narrow.data[1], -32768);
    EXPECT_EQ (narrow.data[2], 32512);
    EXPECT_EQ (narrow.data[3], 256);
}

TEST (DlsReader, DropsRegionsItCannotPlay)
{
    // The changed waves and the empty one each break one rule: only uncompressed mono data of 8 or
    // 16 bits, and at least one frame of it, can be played.
    DlsTestWave stereo = monoWave (64), deep = monoWave (64), compressed = monoWave (64), empty;
    stereo.channels = 2;
    deep.bits = 24;
    compressed.formatTag = 2;

    DlsTestRegion good, noLink, noHeader, toStereo, toDeep, toCompressed, toEmpty, beyondTable;
    noLink.hasLink = false;
    noHeader.hasHeader = false;
    toStereo.tableIndex = 1;
    toDeep.tableIndex = 2;
    toCompressed.tableIndex = 3;
    toEmpty.tableIndex = 4;
    beyondTable.tableIndex = 99;

    // The order sets the indexes used above, from 1 for stereo to 4 for empty. A region that sets
    // no tableIndex uses the good wave at 0.
    const std::vector<DlsTestWave> waves { monoWave (64), stereo, deep, compressed, empty };
    std::string message;
    const auto model = parseFile ("drops.dls", buildDls ({ { "Some", 0, 0, { noLink, toStereo, good, noHeader, toDeep, toCompressed, toEmpty, beyondTable } },
                                                           { "None", 0, 1, { toStereo, toDeep } } }, waves), message);
    ASSERT_NE (model, nullptr) << message;
    EXPECT_EQ (message, "");
    ASSERT_EQ (model->getPresets().size(), 2u);
    EXPECT_EQ (model->getPresets()[0].zones.size(), 1u);
    EXPECT_TRUE (model->getPresets()[1].zones.empty());
    EXPECT_EQ (model->getSamples().size(), 1u);

    // With no usable wave at all the file fails.
    EXPECT_EQ (parseFile ("unusable.dls", buildDls ({ { "None", 0, 1, { toStereo, toDeep, toCompressed } } }, waves), message), nullptr);
    EXPECT_EQ (message, "DLS file contains no usable samples");
}

TEST (DlsReader, KeepsInstrumentsBeforeGarbageInTheInstrumentList)
{
    DlsTestRegion region;
    auto bytes = buildDlsFromInstrumentNodes ({ dlsInstrumentNode ({ "Kept", 0, 3, { region } }),
                                                RiffNode::chunk ("junk", Bytes (40, 0xEE)) }, { monoWave (8) });

    // Shorten the junk chunk's claim to 34 bytes so that the list ends six bytes later, inside
    // what would be the next chunk header.
    const auto junkOffset = 12 + 8 + 4 + 8 + 4 + dlsInstrumentNode ({ "Kept", 0, 3, { region } }).serialise().size();
    // The offset is 36 bytes plus the size of the serialised instrument. This check stops the test
    // if the builder's layout has changed, before the wrong byte is overwritten.
    ASSERT_EQ (bytes[junkOffset], 'j');
    // The size is stored little-endian, so the lowest byte alone turns 40 into 34. The six bytes
    // left over are too few for a chunk header, which takes 8.
    bytes[junkOffset + 4] = 34;

    std::string message;
    const auto model = parseFile ("garbage.dls", bytes, message);
    ASSERT_NE (model, nullptr) << message;
    ASSERT_EQ (model->getPresets().size(), 1u);
    EXPECT_EQ (model->getPresets()[0].name, "Kept");
}

TEST (DlsReader, ReportsStructuralFaults)
{
    DlsTestRegion region;
    const DlsTestInstrument instrument { "Inst", 0, 0, { region } };
    const auto wave = monoWave (32);

    const auto withInstrument = [&] (std::function<void (RiffNode&)> change)
    {
        return [=]
        {
            auto node = dlsInstrumentNode (instrument);
            change (node);
            return buildDlsFromInstrumentNodes ({ node }, { wave });
        };
    };

    const auto withForm = [&] (std::function<void (RiffNode&)> change)
    {
        return [=]
        {
            // The faults below address these children by index: 0 is the instrument list, 1 the
            // pool table and 2 the wave pool. The pool table is 12 bytes long: a header size of 8,
            // a count of 1 and one offset.
            RiffNode form { "RIFF", "DLS ", {}, {
                RiffNode::list ("lins", { dlsInstrumentNode (instrument) }),
                RiffNode::chunk ("ptbl", ByteWriter().u32 (8).u32 (1).u32 (0).bytes),
                RiffNode::list ("wvpl", { RiffNode::list ("wave", {
                    RiffNode::chunk ("fmt ", ByteWriter().u16 (1).u16 (1).u32 (8000).u32 (16000).u16 (2).u16 (16).bytes),
                    RiffNode::chunk ("data", rampPcm16 (8)) }) }) } };
            // Changed before serialising, so the chunk sizes are worked out from the changed
            // content and only the content is at fault.
            change (form);
            return form.serialise();
        };
    };

    struct FaultCase
    {
        const char* what;
        std::function<Bytes()> build;
        // Empty when the file has to be accepted in spite of its oddity.
        std::string message;
    };

    // A count of 2 needs 8 + 2 * 4 = 16 bytes where the table has 12, which is an error. A header
    // size of 40, although larger than the chunk, is accepted.
    const std::vector<FaultCase> cases {
        { "another RIFF form", [] { auto b = buildDls ({}, {}); b[8] = 'X'; return b; }, "not a SoundFont 2 RIFF file" },
        { "no instruments", [&] { return buildDls ({}, { wave }); }, "DLS file contains no instruments" },
        { "no wave pool", withForm ([] (RiffNode& f) { f.children.pop_back(); }), "DLS file has no wave pool" },
        { "no pool table", withForm ([] (RiffNode& f) { f.children.erase (f.children.begin() + 1); }), "DLS file contains no usable samples" },
        { "short pool table", withForm ([] (RiffNode& f) { f.children[1].data.resize (7); }), "DLS ptbl chunk is truncated" },
        { "pool table with missing cues", withForm ([] (RiffNode& f) { f.children[1].data[4] = 2; }), "DLS pool table is truncated" },
        { "pool table header size beyond the chunk", withForm ([] (RiffNode& f) { f.children[1].data[0] = 40; }), "" },
        { "unknown chunk in a region", withInstrument ([] (RiffNode& n) {
              // Children 1 and 0 lead to the region list and its first region. The reader has to
              // pass over the unknown chunk, and over the pad byte that RIFF puts after its single
              // data byte.
              n.children[1].children[0].children.push_back (RiffNode::chunk ("pad ", Bytes (1))); }), "" },
        { "chunk beyond the file", [&] { auto b = buildDls ({ instrument }, { wave }); b.resize (b.size() - 10); return b; }, "DLS chunk extends past the file" },
        { "chunk header beyond the file", [&] { auto b = buildDls ({ instrument }, { wave }); b.insert (b.end(), { 'a', 'b', 'c' });
              // Adds 3 to the RIFF size at offset 4, so the three extra bytes count as part of the
              // form. A chunk header needs 8.
              addLittleEndian32 (b, 4, 3); return b; }, "DLS chunk header is truncated" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::string message;
        const auto model = ork::SoundFont::parse (MemorySource (c.build(), "fault.dls"), message);

        if (c.message.empty())
        {
            EXPECT_NE (model, nullptr) << message;
            continue;
        }

        EXPECT_EQ (model, nullptr);
        EXPECT_EQ (message, c.message);
    }
}

TEST (DlsReader, AnUnreadableInstrumentLeavesTheFileWithoutInstruments)
{
    DlsTestRegion region;
    const DlsTestInstrument good { "Good", 0, 0, { region } };
    const DlsTestInstrument damaged { "Damaged", 0, 1, { region } };

    // The return type is spelled out because a plain lambda would return a copy, and resizing that
    // would leave the node undamaged.
    const auto regionChunk = [] (RiffNode& instrumentNode, const char* id) -> Bytes&
    {
        for (auto& c : instrumentNode.children[1].children[0].children)
            if (c.id == id)
                return c.data;

        throw std::logic_error ("no such chunk");
    };

    struct Damage
    {
        const char* what;
        std::function<void (RiffNode&)> apply;
    };

    // The fixed fields are cut short: insh, for one, holds three 32-bit values, 12 bytes, and is
    // left with 11.
    const std::vector<Damage> damages {
        { "short insh", [] (RiffNode& n) { n.children[0].data.resize (11); } },
        { "short rgnh", [&] (RiffNode& n) { regionChunk (n, "rgnh").resize (7); } },
        { "short wlnk", [&] (RiffNode& n) { regionChunk (n, "wlnk").resize (11); } },
        { "short region wsmp", [] (RiffNode& n) {
              n.children[1].children[0].children.push_back (RiffNode::chunk ("wsmp", Bytes (19))); } },
        { "region wsmp without its loop", [] (RiffNode& n) {
              // A wsmp with one loop is 20 + 16 = 36 bytes. Cut to 30, it still announces the loop
              // but holds only 10 of its 16 bytes.
              auto w = dlsWsmp (60, 0, 0, 0, 10);
              w.resize (30);
              n.children[1].children[0].children.push_back (RiffNode::chunk ("wsmp", w)); } },
    };

    // The readable instrument before the damaged one does not save the file.
    for (const auto& d : damages)
    {
        SCOPED_TRACE (d.what);
        auto node = dlsInstrumentNode (damaged);
        d.apply (node);
        const MemorySource source (buildDlsFromInstrumentNodes ({ dlsInstrumentNode (good), node }, { monoWave (32) }), "damaged.dls");

        std::string message;
        EXPECT_EQ (ork::SoundFont::parse (source, message), nullptr);
        EXPECT_EQ (message, "DLS file contains no instruments");

        // Cleared so that the next check cannot be met by the text parse left behind.
        message.clear();
        EXPECT_TRUE (ork::SoundFont::listPresets (source, message).empty());
        EXPECT_EQ (message, "DLS file contains no instruments");
    }
}

TEST (DlsReader, NamesTheFileItCannotRead)
{
    const auto path = writeTestFile ("short.dls", Bytes { 'R', 'I', 'F', 'F', 4, 0, 0, 0, 'D', 'L', 'S' }).getFullPathName();
    std::string message;
    EXPECT_EQ (ork::readDlsFile (ork::JuceSoundFontSource (path), message), nullptr);
    EXPECT_EQ (message, "DLS file could not be read: " + path.toStdString());

    EXPECT_TRUE (ork::listDlsInstruments (ork::JuceSoundFontSource (path), message).empty());
    EXPECT_EQ (message, "DLS file could not be read: " + path.toStdString());

    // A complete RIFF file of the other format can be read but is refused for its form, so the
    // message differs from the one for the short file.
    EXPECT_EQ (ork::readDlsFile (MemorySource (buildSimpleSoundFont2(), "x.dls"), message), nullptr);
    EXPECT_EQ (message, "not a DLS RIFF file");
}
