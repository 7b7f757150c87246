#pragma once

#include "SoundFontSource.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orktest
{

using Bytes = std::vector<uint8_t>;

/** Little-endian byte builder for test files. */
struct ByteWriter
{
    Bytes bytes;

    ByteWriter& u8 (int v)        { bytes.push_back ((uint8_t) v); return *this; }
    ByteWriter& u16 (uint32_t v)  { u8 ((int) (v & 0xFF)); return u8 ((int) ((v >> 8) & 0xFF)); }
    ByteWriter& u32 (uint32_t v)  { u16 (v & 0xFFFF); return u16 (v >> 16); }
    ByteWriter& fourCC (const char* id) { for (int i = 0; i < 4; ++i) u8 (id[i]); return *this; }
    ByteWriter& raw (const Bytes& b) { bytes.insert (bytes.end(), b.begin(), b.end()); return *this; }

    /** A zero-padded fixed-length text field. */
    ByteWriter& text (const std::string& s, size_t length)
    {
        for (size_t i = 0; i < length; ++i)
            u8 (i < s.size() ? (uint8_t) s[i] : 0);
        return *this;
    }
};

/** A RIFF tree that serialises itself: plain chunks hold bytes, lists hold children. */
struct RiffNode
{
    std::string id;
    std::string listType;
    Bytes data;
    std::vector<RiffNode> children;

    static RiffNode chunk (const std::string& id, Bytes data) { return { id, {}, std::move (data), {} }; }
    static RiffNode list (const std::string& type, std::vector<RiffNode> children) { return { "LIST", type, {}, std::move (children) }; }
    static RiffNode form (const std::string& type, std::vector<RiffNode> children) { return { "RIFF", type, {}, std::move (children) }; }

    Bytes payload() const;
    Bytes serialise() const;
};

/** An in-memory SoundFont source over a shared buffer, optionally cut short or with a few bytes
    replaced, so that hundreds of damaged copies of a large file cost no copies. */
class MemorySource final : public ork::SoundFontSource
{
public:
    MemorySource (std::shared_ptr<const Bytes> data, std::string name, size_t length = SIZE_MAX,
                  size_t patchPosition = 0, Bytes patch = {});
    explicit MemorySource (Bytes data, std::string name = "memory.sf2");

    std::unique_ptr<ork::SoundFontStream> createStream() const override;
    std::string getIdentity() const override;
    std::string getPath() const override { return name; }
    std::unique_ptr<ork::SoundFontSource> clone() const override;

private:
    std::shared_ptr<const Bytes> data;
    std::string name;
    size_t length;
    size_t patchPosition;
    Bytes patch;
};

/** What a plain walk of the file's RIFF structure finds, read without the product's parser. */
struct RawPreset
{
    std::string name;
    int program = 0, bank = 0, firstBag = 0;
};

struct RawSample
{
    std::string name;
    uint32_t start = 0, end = 0, rate = 0;
    int rootKey = 0;
    uint16_t type = 0;
};

struct RawSoundFont
{
    std::vector<RawPreset> presets;          // terminal record removed
    std::vector<RawSample> samples;          // terminal record removed
    std::vector<uint16_t> presetBags, instrumentBags;
    std::vector<std::pair<uint16_t, uint16_t>> presetGens, instrumentGens;
    std::vector<uint16_t> instrumentFirstBags;
    size_t presetBagEnd = 0;                 // first bag of the terminal preset record
    int64_t sampleDataPosition = -1;
    int64_t presetDataPosition = -1;         // the "pdta" list's header

    /** Sample IDs reachable from one preset through its instruments. */
    std::set<int> samplesOfPreset (size_t presetIndex) const;
};

RawSoundFont readRawSoundFont (const std::string& path);

/** One generator as the test files store it. */
struct Gen
{
    uint16_t op;
    int16_t amount;
};

inline Gen range (uint16_t op, int lo, int hi) { return { op, (int16_t) (uint16_t) (lo | (hi << 8)) }; }


struct TestPreset
{
    std::string name;
    int program = 0, bank = 0;
    std::vector<std::vector<Gen>> bags;
};

struct TestInstrument
{
    std::string name;
    std::vector<std::vector<Gen>> bags;
};

struct TestSample
{
    std::string name;
    uint32_t start = 0, end = 0, startLoop = 0, endLoop = 0, rate = 44100;
    int rootKey = 60, pitchCorrection = 0;
    uint16_t type = 1;
};

/** A complete SoundFont 2 file with the given records; terminal records are added. The tree's
    children are the lists "INFO", "sdta" and "pdta"; the last holds phdr, pbag, pmod, pgen,
    inst, ibag, imod, igen and shdr in that order. */
RiffNode soundFont2Tree (const std::vector<TestPreset>&, const std::vector<TestInstrument>&,
                         const std::vector<TestSample>&, const std::vector<int16_t>& sampleData);
Bytes buildSoundFont2 (const std::vector<TestPreset>&, const std::vector<TestInstrument>&,
                       const std::vector<TestSample>&, const std::vector<int16_t>& sampleData);

/** The smallest useful file: one preset, one instrument, one sample of the given length. */
RiffNode simpleSoundFont2Tree (const std::vector<Gen>& instrumentZone = {}, uint16_t sampleType = 1, uint32_t frames = 100);
Bytes buildSimpleSoundFont2 (const std::vector<Gen>& instrumentZone = {}, uint16_t sampleType = 1, uint32_t frames = 100);

struct DlsTestWave
{
    int formatTag = 1, channels = 1, bits = 16;
    uint32_t rate = 22050;
    Bytes data;
    bool hasWsmp = false;
    int unityNote = 60;
    int32_t attenuation = 0;
    uint32_t loopStart = 0, loopLength = 0;   // a loop when loopLength > 0
};

struct DlsTestRegion
{
    int keyLo = 0, keyHi = 127, velLo = 0, velHi = 127;
    uint32_t tableIndex = 0;
    bool hasWsmp = false;
    int unityNote = 60;
    int fineTune = 0;
    int32_t attenuation = 0;
    uint32_t loopStart = 0, loopLength = 0;
    bool hasHeader = true, hasLink = true;
};

struct DlsTestInstrument
{
    std::string name;
    uint32_t bank = 0, program = 0;
    std::vector<DlsTestRegion> regions;
};

Bytes dlsWsmp (int unityNote, int fineTune, int32_t attenuation, uint32_t loopStart, uint32_t loopLength);
RiffNode dlsRegionNode (const DlsTestRegion&);

/** "ins " list: children insh, lrgn (one "rgn " list per region: rgnh, wsmp, wlnk) and INFO. */
RiffNode dlsInstrumentNode (const DlsTestInstrument&);
Bytes buildDls (const std::vector<DlsTestInstrument>&, const std::vector<DlsTestWave>&);
Bytes buildDlsFromInstrumentNodes (const std::vector<RiffNode>& instrumentNodes, const std::vector<DlsTestWave>&);

/** Adds delta to the little-endian 32-bit value at the given offset. */
void addLittleEndian32 (Bytes& bytes, size_t offset, int64_t delta);

/** 16-bit mono PCM frames 0, 1, 2, ... as little-endian bytes. */
Bytes rampPcm16 (int frames);

/** A folder for this test run's files, never the user's data. */
juce::File getTestFolder();
juce::File writeTestFile (const juce::String& name, const Bytes& bytes);

/** Every message the parsers may report for a bad file. */
bool isKnownParserMessage (const std::string& message);

} // namespace orktest
