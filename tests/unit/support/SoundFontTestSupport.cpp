/*
 * Builds small SoundFont 2 and DLS files in memory for parser tests, and reads SoundFont files by
 * a second, simpler route to compare with. The builders first make a tree of RIFF nodes, which a
 * test can change before serialising it; sizes and padding are worked out only then. MemorySource
 * hands such bytes to the parser as if they were a file, optionally cut short or with some bytes
 * replaced. The remaining helpers write test files to disk and recognise the parser's error
 * messages.
 */
#include "SoundFontTestSupport.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace orktest
{

// A node with a list type yields that type and its serialised children, and its own data is left
// out; any other node yields just its data.
Bytes RiffNode::payload() const
{
    ByteWriter w;

    if (! listType.empty())
    {
        w.fourCC (listType.c_str());

        for (const auto& child : children)
            w.raw (child.serialise());
    }
    else
    {
        w.raw (data);
    }

    return w.bytes;
}

Bytes RiffNode::serialise() const
{
    // The size field counts neither the 8-byte header nor the pad byte: a 5-byte body is stored
    // with size 5 and takes 14 bytes. A parent's size does include its children's pads, because it
    // measures their serialised form.
    const auto body = payload();
    ByteWriter w;
    w.fourCC (id.c_str()).u32 ((uint32_t) body.size()).raw (body);

    if ((body.size() & 1) != 0)
        w.u8 (0);

    return w.bytes;
}

//==============================================================================
namespace
{
    class MemoryStream final : public ork::SoundFontStream
    {
    public:
        // The length is capped at the data's size, so it can cut the file short but never stretch
        // it.
        MemoryStream (std::shared_ptr<const Bytes> d, size_t len, size_t patchPos, const Bytes& p)
            : data (std::move (d)), length (std::min (len, data->size())), patchPosition (patchPos), patch (p) {}

        // A position past the end is accepted, and the next read then returns 0; only a negative
        // one is refused.
        bool setPosition (int64_t p) override
        {
            if (p < 0)
                return false;

            position = p;
            return true;
        }

        int64_t getPosition() override { return position; }
        int64_t getTotalLength() override { return (int64_t) length; }

        int read (void* dest, int numBytes) override
        {
            if (numBytes <= 0 || position >= (int64_t) length)
                return 0;

            const auto start = (size_t) position;
            // Reads stop at the cut: with length 100 and position 90, a request for 20 bytes gets
            // 10.
            const auto n = (size_t) std::min<int64_t> (numBytes, (int64_t) length - position);
            auto* out = static_cast<uint8_t*> (dest);
            std::memcpy (out, data->data() + start, n);

            // Lays the patch over the copy, so the shared bytes stay as they were. Positions are
            // compared in the whole file, so a patch may straddle two reads: with 4 bytes at 10, a
            // read of 8 to 11 gets its first two and the next read the rest.
            for (size_t i = 0; i < patch.size(); ++i)
                if (patchPosition + i >= start && patchPosition + i < start + n)
                    out[patchPosition + i - start] = patch[i];

            position += (int64_t) n;
            return (int) n;
        }

    private:
        std::shared_ptr<const Bytes> data;
        size_t length;
        size_t patchPosition;
        // Refers to the patch of the MemorySource that made the stream, which must therefore
        // outlive it.
        const Bytes& patch;
        int64_t position = 0;
    };
}

MemorySource::MemorySource (std::shared_ptr<const Bytes> d, std::string n, size_t len, size_t patchPos, Bytes p)
    : data (std::move (d)), name (std::move (n)), length (len), patchPosition (patchPos), patch (std::move (p))
{
}

MemorySource::MemorySource (Bytes d, std::string n)
    : MemorySource (std::make_shared<const Bytes> (std::move (d)), std::move (n))
{
}

std::unique_ptr<ork::SoundFontStream> MemorySource::createStream() const
{
    return std::make_unique<MemoryStream> (data, length, patchPosition, patch);
}

// Joins the name, the effective length, and the position and bytes of the patch, so variants of
// one file that are cut or patched differently stay distinct. The data itself is not in it:
// different contents of equal length need different names.
std::string MemorySource::getIdentity() const
{
    std::string identity = name + "\n" + std::to_string (std::min (length, data->size())) + "\n" + std::to_string (patchPosition);

    for (auto b : patch)
        identity += ":" + std::to_string (b);

    return identity;
}

std::unique_ptr<ork::SoundFontSource> MemorySource::clone() const
{
    // The clone shares the data but gets its own copy of the patch.
    return std::make_unique<MemorySource> (data, name, length, patchPosition, patch);
}

//==============================================================================
namespace
{
    // Each byte is widened before its shift, so a top byte of 128 or more does not run into the
    // sign bit of an int.
    uint32_t le32 (const uint8_t* p) { return (uint32_t) p[0] | (uint32_t) p[1] << 8 | (uint32_t) p[2] << 16 | (uint32_t) p[3] << 24; }
    uint16_t le16 (const uint8_t* p) { return (uint16_t) (p[0] | p[1] << 8); }
    // A name that fills all 20 bytes has no terminator, hence the bounded length.
    std::string field (const uint8_t* p) { return std::string ((const char*) p, strnlen ((const char*) p, 20)); }
}

// Expects a well-formed file and reports no errors; a file that cannot be opened gives an empty
// result.
RawSoundFont readRawSoundFont (const std::string& path)
{
    // Deliberately naive: seek from chunk to chunk, take the two lists of interest, and read
    // the fixed-size records straight out of them.
    RawSoundFont raw;
    std::ifstream in (path, std::ios::binary);
    uint8_t h[12];
    // Steps over the RIFF header and form type; the top-level chunks follow directly.
    in.read ((char*) h, 12);

    while (in.read ((char*) h, 8))
    {
        const auto size = le32 (h + 4);
        const auto dataPos = (int64_t) in.tellg();
        // Stays zero for a chunk that is not a LIST, so that chunk matches neither type below and
        // is skipped.
        char type[4] = {};

        if (std::memcmp (h, "LIST", 4) == 0)
            in.read (type, 4);

        if (std::memcmp (type, "sdta", 4) == 0)
        {
            uint8_t sub[8];

            while ((int64_t) in.tellg() < dataPos + size && in.read ((char*) sub, 8))
            {
                if (std::memcmp (sub, "smpl", 4) == 0)
                    raw.sampleDataPosition = in.tellg();

                in.seekg (le32 (sub + 4), std::ios::cur);
            }
        }
        else if (std::memcmp (type, "pdta", 4) == 0)
        {
            // Points at the LIST header itself, 8 bytes before the chunk's contents.
            raw.presetDataPosition = dataPos - 8;
            // The 4-byte list type is part of the size but has already been read.
            std::vector<uint8_t> pdta (size - 4);
            in.read ((char*) pdta.data(), (std::streamsize) pdta.size());

            for (size_t p = 0; p + 8 <= pdta.size();)
            {
                const uint8_t* c = pdta.data() + p;
                const auto n = le32 (c + 4);
                const uint8_t* d = c + 8;
                const std::string id ((const char*) c, 4);

                // The id is tested in each loop's condition, so at most one of these loops runs
                // for a chunk. They step by the record sizes of the format, 38, 46, 22 and 4
                // bytes, and ignore an incomplete record at the end.
                for (uint32_t r = 0; id == "phdr" && r + 38 <= n; r += 38)
                    raw.presets.push_back ({ field (d + r), le16 (d + r + 20), le16 (d + r + 22), le16 (d + r + 24) });
                for (uint32_t r = 0; id == "shdr" && r + 46 <= n; r += 46)
                    raw.samples.push_back ({ field (d + r), le32 (d + r + 20), le32 (d + r + 24), le32 (d + r + 36), d[r + 40], le16 (d + r + 44) });
                for (uint32_t r = 0; id == "inst" && r + 22 <= n; r += 22)
                    raw.instrumentFirstBags.push_back (le16 (d + r + 20));
                for (uint32_t r = 0; (id == "pbag" || id == "ibag") && r + 4 <= n; r += 4)
                    (id == "pbag" ? raw.presetBags : raw.instrumentBags).push_back (le16 (d + r));
                for (uint32_t r = 0; (id == "pgen" || id == "igen") && r + 4 <= n; r += 4)
                    (id == "pgen" ? raw.presetGens : raw.instrumentGens).push_back ({ le16 (d + r), le16 (d + r + 2) });

                // Odd chunks are followed by a pad byte that their size leaves out: 5 bytes of
                // data move on by 14.
                p += 8 + n + (n & 1);
            }
        }

        // A failed read would make the seek do nothing, so the state is cleared first. The target
        // is counted from the chunk's start, so it does not matter how far the branches above have
        // read.
        in.clear();
        in.seekg (dataPos + size + (size & 1));
    }

    // The last record is the format's terminator. Its first bag is where the last real preset's
    // bags end, so that is kept before the record is dropped.
    if (! raw.presets.empty())
    {
        raw.presetBagEnd = (size_t) raw.presets.back().firstBag;
        raw.presets.pop_back();
    }

    // The sample terminator goes too. The instrument and bag lists keep theirs, because
    // samplesOfPreset reads one entry past the item it is looking at.
    if (! raw.samples.empty()) raw.samples.pop_back();
    return raw;
}

// Follows a preset's bags to their generators, from each generator 41 to an instrument, and
// through that instrument's bags to each generator 53, whose amount is a sample index. The set
// drops repeats. The preset index must be valid and the file's own indices consistent, as none are
// checked.
std::set<int> RawSoundFont::samplesOfPreset (size_t presetIndex) const
{
    std::set<int> result;
    // A preset's bags run up to the next preset's first: with first bags 0 and 2 and an end of 5,
    // the presets own bags 0 to 1 and 2 to 4.
    const auto bagEnd = presetIndex + 1 < presets.size() ? (size_t) presets[presetIndex + 1].firstBag : presetBagEnd;

    for (auto pb = (size_t) presets[presetIndex].firstBag; pb < bagEnd; ++pb)
        for (auto g = presetBags[pb]; g < presetBags[pb + 1]; ++g)
            if (presetGens[g].first == 41)
            {
                const auto inst = presetGens[g].second;

                for (auto ib = instrumentFirstBags[inst]; ib < instrumentFirstBags[inst + 1u]; ++ib)
                    for (auto ig = instrumentBags[ib]; ig < instrumentBags[ib + 1u]; ++ig)
                        if (instrumentGens[ig].first == 53)
                            result.insert (instrumentGens[ig].second);
            }

    return result;
}

//==============================================================================
RiffNode soundFont2Tree (const std::vector<TestPreset>& presets, const std::vector<TestInstrument>& instruments,
                       const std::vector<TestSample>& samples, const std::vector<int16_t>& sampleData)
{
    // The tables are filled side by side, and each index is taken from the bytes already written
    // to the table it points into: bags and generators are 4 bytes, so 12 bytes there make the
    // next index 3.
    ByteWriter phdr, pbag, pgen, inst, ibag, igen, shdr;

    const auto writeBags = [] (const std::vector<std::vector<Gen>>& bags, ByteWriter& bagOut, ByteWriter& genOut)
    {
        for (const auto& bag : bags)
        {
            // The bag stores where its generators will begin, so it is written before them. Its
            // modulator index stays 0, as the modulator chunks are empty.
            bagOut.u16 ((uint32_t) (genOut.bytes.size() / 4)).u16 (0);

            for (const auto& g : bag)
                genOut.u16 (g.op).u16 ((uint16_t) g.amount);
        }
    };

    for (const auto& p : presets)
    {
        // The preset's first bag is the number of bags so far, so this record must precede its own
        // bags.
        phdr.text (p.name, 20).u16 ((uint32_t) p.program).u16 ((uint32_t) p.bank).u16 ((uint32_t) (pbag.bytes.size() / 4)).u32 (0).u32 (0).u32 (0);
        writeBags (p.bags, pbag, pgen);
    }

    // Terminators for the three preset tables. Readers find the end of an entry from the start of
    // the next, so without these the last preset and the last bag would have no end.
    phdr.text ("EOP", 20).u16 (0).u16 (0).u16 ((uint32_t) (pbag.bytes.size() / 4)).u32 (0).u32 (0).u32 (0);
    pbag.u16 ((uint32_t) (pgen.bytes.size() / 4)).u16 (0);
    pgen.u16 (0).u16 (0);

    for (const auto& i : instruments)
    {
        inst.text (i.name, 20).u16 ((uint32_t) (ibag.bytes.size() / 4));
        writeBags (i.bags, ibag, igen);
    }

    // The same closing records for the instrument side.
    inst.text ("EOI", 20).u16 ((uint32_t) (ibag.bytes.size() / 4));
    ibag.u16 ((uint32_t) (igen.bytes.size() / 4)).u16 (0);
    igen.u16 (0).u16 (0);

    // Ranges and loops are written as given, so a test can also describe a sample that lies
    // outside the data.
    for (const auto& s : samples)
        shdr.text (s.name, 20).u32 (s.start).u32 (s.end).u32 (s.startLoop).u32 (s.endLoop).u32 (s.rate)
            .u8 (s.rootKey).u8 (s.pitchCorrection).u16 (0).u16 (s.type);

    shdr.text ("EOS", 20).u32 (0).u32 (0).u32 (0).u32 (0).u32 (0).u8 (0).u8 (0).u16 (0).u16 (0);

    ByteWriter smpl;

    for (auto v : sampleData)
        smpl.u16 ((uint16_t) v);

    // The nine tables go out in the order the SoundFont 2 format prescribes, the empty modulator
    // chunks included.
    return RiffNode::form ("sfbk", {
        RiffNode::list ("INFO", { RiffNode::chunk ("ifil", ByteWriter().u16 (2).u16 (1).bytes) }),
        RiffNode::list ("sdta", { RiffNode::chunk ("smpl", smpl.bytes) }),
        RiffNode::list ("pdta", {
            RiffNode::chunk ("phdr", phdr.bytes), RiffNode::chunk ("pbag", pbag.bytes),
            RiffNode::chunk ("pmod", {}), RiffNode::chunk ("pgen", pgen.bytes),
            RiffNode::chunk ("inst", inst.bytes), RiffNode::chunk ("ibag", ibag.bytes),
            RiffNode::chunk ("imod", {}), RiffNode::chunk ("igen", igen.bytes),
            RiffNode::chunk ("shdr", shdr.bytes) })
    });
}

Bytes buildSoundFont2 (const std::vector<TestPreset>& presets, const std::vector<TestInstrument>& instruments,
                       const std::vector<TestSample>& samples, const std::vector<int16_t>& sampleData)
{
    return soundFont2Tree (presets, instruments, samples, sampleData).serialise();
}

// One preset, "Lead" on program 3, plays one instrument with a single zone and one sample. The
// loop leaves 10 frames at each end, so frames must be above 20 for a loop of any length; below 10
// the subtraction wraps around.
RiffNode simpleSoundFont2Tree (const std::vector<Gen>& instrumentZone, uint16_t sampleType, uint32_t frames)
{
    // The 46 extra frames keep the sample's end inside the data.
    std::vector<int16_t> data (frames + 46);

    // A ramp in steps of 100, which wraps to negative values from frame 328 on.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (int16_t) (i * 100);

    auto zone = instrumentZone;
    // The format wants the sample generator last in its zone, so it goes after the caller's
    // generators.
    zone.push_back ({ 53, 0 });

    TestSample sample { "Tone", 0, frames, 10, frames - 10, 32000, 69, -7, sampleType };
    return soundFont2Tree ({ { "Lead", 3, 0, { { { 41, 0 } } } } }, { { "Lead Inst", { zone } } }, { sample }, data);
}

Bytes buildSimpleSoundFont2 (const std::vector<Gen>& instrumentZone, uint16_t sampleType, uint32_t frames)
{
    return simpleSoundFont2Tree (instrumentZone, sampleType, frames).serialise();
}

//==============================================================================
Bytes dlsWsmp (int unityNote, int fineTune, int32_t attenuation, uint32_t loopStart, uint32_t loopLength)
{
    ByteWriter w;
    // The header is 20 bytes, counting the loop count written below; a loop adds a record of 16. A
    // negative tuning keeps its 16-bit pattern: -50 is stored as 65486.
    w.u32 (20).u16 ((uint32_t) unityNote).u16 ((uint16_t) (int16_t) fineTune).u32 ((uint32_t) attenuation).u32 (0);

    if (loopLength > 0)
        w.u32 (1).u32 (16).u32 (0).u32 (loopStart).u32 (loopLength);
    else
        w.u32 (0);

    return w.bytes;
}

RiffNode dlsRegionNode (const DlsTestRegion& r)
{
    // Each part has a flag, so a test can leave one out and see how the parser copes without it.
    std::vector<RiffNode> parts;

    if (r.hasHeader)
        parts.push_back (RiffNode::chunk ("rgnh", ByteWriter().u16 ((uint32_t) r.keyLo).u16 ((uint32_t) r.keyHi)
                                                      .u16 ((uint32_t) r.velLo).u16 ((uint32_t) r.velHi).bytes));
    if (r.hasWsmp)
        parts.push_back (RiffNode::chunk ("wsmp", dlsWsmp (r.unityNote, r.fineTune, r.attenuation, r.loopStart, r.loopLength)));

    if (r.hasLink)
        parts.push_back (RiffNode::chunk ("wlnk", ByteWriter().u16 (0).u16 (0).u32 (1).u32 (r.tableIndex).bytes));

    return RiffNode::list ("rgn ", parts);
}

RiffNode dlsInstrumentNode (const DlsTestInstrument& instrument)
{
    std::vector<RiffNode> regions;

    for (const auto& r : instrument.regions)
        regions.push_back (dlsRegionNode (r));

    // The region count in the header comes from the list itself, so the two agree. The name is
    // written with its terminating zero.
    return RiffNode::list ("ins ", {
        RiffNode::chunk ("insh", ByteWriter().u32 ((uint32_t) instrument.regions.size()).u32 (instrument.bank).u32 (instrument.program).bytes),
        RiffNode::list ("lrgn", regions),
        RiffNode::list ("INFO", { RiffNode::chunk ("INAM", ByteWriter().text (instrument.name, instrument.name.size() + 1).bytes) }) });
}

// Takes finished nodes, so a test can alter an instrument's tree before the file is put together;
// buildDls is the plain route.
Bytes buildDlsFromInstrumentNodes (const std::vector<RiffNode>& instrumentNodes, const std::vector<DlsTestWave>& waves)
{
    std::vector<RiffNode> waveNodes;
    ByteWriter table;
    // The pool table opens with its header size of 8 and the number of waves; one offset per wave
    // follows.
    table.u32 (8).u32 ((uint32_t) waves.size());
    uint32_t offset = 0;

    for (const auto& w : waves)
    {
        std::vector<RiffNode> parts;
        // The byte rate and block size are derived from the format: 2 channels of 16 bits at 44100
        // Hz make 4 bytes per frame and 176400 per second.
        parts.push_back (RiffNode::chunk ("fmt ", ByteWriter().u16 ((uint32_t) w.formatTag).u16 ((uint32_t) w.channels).u32 (w.rate)
                                                      .u32 (w.rate * (uint32_t) (w.channels * w.bits / 8)).u16 ((uint32_t) (w.channels * w.bits / 8))
                                                      .u16 ((uint32_t) w.bits).bytes));
        if (w.hasWsmp)
            parts.push_back (RiffNode::chunk ("wsmp", dlsWsmp (w.unityNote, 0, w.attenuation, w.loopStart, w.loopLength)));

        parts.push_back (RiffNode::chunk ("data", w.data));
        waveNodes.push_back (RiffNode::list ("wave", parts));
        // Offsets count from the first wave in the pool and include headers and padding, so the
        // whole serialised size is added: waves of 100 and 60 bytes get offsets 0 and 100.
        table.u32 (offset);
        offset += (uint32_t) waveNodes.back().serialise().size();
    }

    return RiffNode::form ("DLS ", {
        RiffNode::chunk ("colh", ByteWriter().u32 ((uint32_t) instrumentNodes.size()).bytes),
        RiffNode::list ("lins", instrumentNodes),
        RiffNode::chunk ("ptbl", table.bytes),
        RiffNode::list ("wvpl", waveNodes) }).serialise();
}

Bytes buildDls (const std::vector<DlsTestInstrument>& instruments, const std::vector<DlsTestWave>& waves)
{
    std::vector<RiffNode> nodes;

    for (const auto& i : instruments)
        nodes.push_back (dlsInstrumentNode (i));

    return buildDlsFromInstrumentNodes (nodes, waves);
}

// Changes a stored 32-bit number in place, such as a chunk size that a test wants wrong. All four
// bytes from the position must exist. The sum is made in 64 bits and its low 32 are kept, so 0
// with a delta of -1 becomes 0xFFFFFFFF.
void addLittleEndian32 (Bytes& b, size_t at, int64_t delta)
{
    const auto value = (int64_t) ((uint32_t) b[at] | (uint32_t) b[at + 1] << 8 | (uint32_t) b[at + 2] << 16 | (uint32_t) b[at + 3] << 24) + delta;

    for (size_t i = 0; i < 4; ++i)
        b[at + i] = (uint8_t) ((uint64_t) value >> (8 * i));
}

// Each sample's value is its frame number, so a test can tell from a value which frame it came
// from.
Bytes rampPcm16 (int frames)
{
    ByteWriter w;

    for (int i = 0; i < frames; ++i)
        w.u16 ((uint32_t) i);

    return w.bytes;
}

//==============================================================================
juce::File getTestFolder()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("ORK_TEST_TMP", {});
    // A relative or unset value is not used; the folder then lies in the system's temporary
    // directory.
    const auto base = juce::File::isAbsolutePath (fromEnvironment)
                    ? juce::File (fromEnvironment)
                    : juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ork-tests");
    auto folder = base.getChildFile ("soundfont");
    folder.createDirectory();
    return folder;
}

// Replaces a file of the same name, so tests that need their files side by side must name them
// differently.
juce::File writeTestFile (const juce::String& name, const Bytes& bytes)
{
    auto file = getTestFolder().getChildFile (name);
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}

// The fixed texts must match exactly. The two that end in a varying detail are compared by their
// beginning, since rfind from position 0 can match only there. A parser message that is added or
// reworded has to be changed here as well.
bool isKnownParserMessage (const std::string& message)
{
    static const std::set<std::string> known {
        "RIFF chunk header is truncated", "RIFF chunk size is truncated", "RIFF chunk extends past the file",
        "RIFF chunk padding is truncated", "not a SoundFont 2 RIFF file", "SoundFont RIFF size is invalid",
        "SF2 LIST chunk is missing its type", "SF2 sample data has a partial 16-bit value", "SF2 preset data could not be read",
        "SF2 chunk header is truncated", "SF2 chunk size is truncated", "SF2 chunk extends past the file",
        "SF2 chunk could not be skipped", "SF2 preset chunk has a partial record", "SF2 bag chunk has a partial record",
        "SF2 generator chunk has a partial record", "SF2 instrument chunk has a partial record",
        "SF2 sample header chunk has a partial record", "SoundFont is missing required preset, instrument, or sample records",
        "SoundFont sample range is outside the sample data", "SoundFont is missing preset records",
        "not a DLS RIFF file", "DLS chunk header is truncated", "DLS chunk extends past the file", "DLS chunk could not be read",
        "DLS ptbl chunk is truncated", "DLS pool table is truncated", "DLS LIST chunk is missing its type",
        "DLS insh chunk is truncated", "DLS rgnh chunk is truncated", "DLS wlnk chunk is truncated",
        "DLS wsmp chunk is truncated", "DLS wsmp loop record is truncated", "DLS file contains no instruments",
        "DLS file has no wave pool", "DLS file contains no usable samples",
        "SoundFont preset index is out of range", "SoundFont sample data could not be read" };

    return known.count (message) != 0
        || message.rfind ("SoundFont file could not be read: ", 0) == 0
        || message.rfind ("DLS file could not be read: ", 0) == 0;
}

} // namespace orktest
