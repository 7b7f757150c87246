/*
 * Reads a SoundFont 2 RIFF file into a model of samples and presets whose zones already hold
 * merged parameters. The stream is walked first, which yields the location of the 16-bit sample
 * data and an in-memory copy of the preset data; the sample data itself is not loaded. The preset
 * data is then split into record tables, and the zones of each preset are crossed with those of
 * the instruments they point to. Samples must be in the model before presets are built, because
 * zones copy values from them. The message string doubles as an error signal between the steps, so
 * it has to be empty on entry.
 */
#include "SoundFont.h"
#include "RiffReader.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace ork
{

namespace
{
    // Generators outside this list fall through the switch in apply without effect. genInstrument
    // and genSampleId are links rather than parameters, so they are looked up with findGenerator
    // instead.
    enum GeneratorNumber : uint16_t
    {
        genPan = 17,
        genInstrument = 41,
        genKeyRange = 43,
        genVelRange = 44,
        genKeyNumber = 46,
        genInitialAttenuation = 48,
        genCoarseTune = 51,
        genFineTune = 52,
        genSampleId = 53,
        genSampleModes = 54,
        genScaleTuning = 56,
        genOverridingRootKey = 58
    };

    // Sample types whose data is not 16-bit PCM inside this file: the player would turn them
    // into loud noise, so their zones are dropped.
    constexpr uint16_t compressedSampleFlag = 0x0010;
    constexpr uint16_t romSampleFlag = 0x8000;

    // Bag indices let every preset zone of a damaged or hostile file point at one instrument
    // with tens of thousands of zones: billions of merged zones. Real files merge a few
    // ten thousand; past this many the remaining zones are dropped like any unusable zone.
    constexpr size_t zoneMergeBudget = 1u << 20;

    /** The zone parameters while the four generator levels are merged into one zone. Sums are
        kept wide because a damaged file may repeat a generator tens of thousands of times. */
    struct ZoneAccumulator
    {
        int64_t pan = 0;
        // Ranges start fully open and can only shrink as levels are applied.
        int keyLo = 0, keyHi = 127;
        int velLo = 0, velHi = 127;
        // -1 means that no level fixed the key; 0 would be a valid key.
        int fixedKey = -1;
        int64_t attenuation = 0;
        int64_t coarseTune = 0;
        int64_t fineTune = 0;
        int sampleModes = 0;
        // Held apart from the instrument value because preset levels are applied first: a shared
        // field would lose the preset's offset when the instrument level assigns its own value.
        int64_t presetScaleOffset = 0;
        int instrumentScaleTuning = 100;
        int overridingRootKey = -1;

        // Saturates instead of wrapping, so a sum of 3000000000 becomes 2147483647 and keeps its
        // sign.
        static int narrow (int64_t value) noexcept
        {
            return (int) std::clamp (value, (int64_t) INT32_MIN, (int64_t) INT32_MAX);
        }

        // Folds one generator level into the running result. Levels must arrive as preset global,
        // preset zone, instrument global, instrument zone, since for the assigned fields the last
        // write wins. instrumentLevel is true for the last two.
        template <typename GeneratorList>
        void apply (const GeneratorList& generators, bool instrumentLevel)
        {
            for (const auto& g : generators)
            {
                // A range packs its low bound in the low byte and its high bound in the high byte:
                // 0x3C24 means 36 to 60. The cast to unsigned keeps a high byte of 0x80 or more
                // from turning negative in the shift.
                const auto rangeLo = (int) ((uint16_t) g.amount & 0xFF);
                const auto rangeHi = (int) ((uint16_t) g.amount >> 8);
                // Lets one comparison with 127 reject negative amounts too: -1 reads as 65535.
                const auto unsignedAmount = (int) (uint16_t) g.amount;

                switch (g.op)
                {
                    case genPan:                pan += g.amount; break;
                    // Intersects the ranges: a preset zone of 36 to 60 over an instrument zone of
                    // 48 to 127 leaves 48 to 60. A disjoint pair ends with low above high, which
                    // buildSf2Preset tests for.
                    case genKeyRange:           keyLo = std::max (keyLo, rangeLo); keyHi = std::min (keyHi, rangeHi); break;
                    case genVelRange:           velLo = std::max (velLo, rangeLo); velHi = std::min (velHi, rangeHi); break;
                    case genInitialAttenuation: attenuation += g.amount; break;
                    case genCoarseTune:         coarseTune += g.amount; break;
                    case genFineTune:           fineTune += g.amount; break;
                    case genSampleModes:        sampleModes = g.amount; break;

                    case genKeyNumber:
                        if (instrumentLevel && unsignedAmount <= 127)
                            fixedKey = unsignedAmount;
                        break;

                    // The instrument level sets the value and the preset level shifts it: 50 from
                    // the instrument and 10 from the preset give 60 once both are added in
                    // buildSf2Preset.
                    case genScaleTuning:
                        if (instrumentLevel)
                            instrumentScaleTuning = g.amount;
                        else
                            presetScaleOffset += g.amount;
                        break;

                    case genOverridingRootKey:
                        if (unsignedAmount <= 127)
                            overridingRootKey = unsignedAmount;
                        break;

                    default: break;
                }
            }
        }
    };
}

// Builds the whole model or returns null; a partly filled model does not leave this function.
// Unusable zones and unplayable samples are tolerated, while broken records and sample ranges
// reject the file.
std::shared_ptr<SoundFont> SoundFont::parseSf2 (const SoundFontSource& source, std::string& message)
{
    auto model = std::make_shared<SoundFont> (CreationKey{});
    std::vector<uint8_t> presetData;

    if (! readSf2Riff (source, model->sampleDataOffset, model->sampleDataCount, presetData, message))
        return nullptr;

    // The model holds byte offsets into the source rather than audio, so it needs its own handle
    // for getting at the data later.
    model->source = source.clone();

    Sf2Tables tables;
    RiffReader reader { presetData.data(), presetData.size(), 0 };
    RiffChunk chunk;

    while (readRiffChunk (reader, presetData.size(), chunk, message))
    {
        // Stays true for chunk types not named below, so those are skipped. A chunk type that
        // occurs twice appends to the same table.
        bool ok = true;

        if (chunk.is ("phdr"))      ok = readPresetHeaders (chunk.data, chunk.size, tables.presetHeaders, message);
        else if (chunk.is ("pbag")) ok = readBags (chunk.data, chunk.size, tables.presetBags, message);
        else if (chunk.is ("pgen")) ok = readGenerators (chunk.data, chunk.size, tables.presetGenerators, message);
        else if (chunk.is ("inst")) ok = readInstruments (chunk.data, chunk.size, tables.instruments, message);
        else if (chunk.is ("ibag")) ok = readBags (chunk.data, chunk.size, tables.instrumentBags, message);
        else if (chunk.is ("igen")) ok = readGenerators (chunk.data, chunk.size, tables.instrumentGenerators, message);
        else if (chunk.is ("shdr")) ok = readSampleHeaders (chunk.data, chunk.size, tables.sampleHeaders, message);

        if (! ok)
            return nullptr;
    }

    // The loop ends both when the chunks run out and when reading one fails; the message tells the
    // two apart.
    if (! message.empty())
        return nullptr;

    // The last record of each of these tables is a terminator that just closes the range of the
    // one before it, so two records are the minimum for one real entry. Generator tables may be
    // empty, which leaves presets without zones.
    if (tables.presetHeaders.size() < 2 || tables.presetBags.size() < 2 || tables.instruments.size() < 2
        || tables.instrumentBags.size() < 2 || tables.sampleHeaders.size() < 2)
    {
        message = "SoundFont is missing required preset, instrument, or sample records";
        return nullptr;
    }

    const auto numSamples = tables.sampleHeaders.size() - 1;
    // Runs parallel to model->samples, so one sample index from a zone works for both.
    std::vector<bool> playable (numSamples, true);
    model->samples.reserve (numSamples);

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto& header = tables.sampleHeaders[i];
        Sample sample;
        sample.name = header.name;
        sample.sampleRate = header.sampleRate != 0 ? (double) header.sampleRate : 44100.0;
        // Values above 127 are not MIDI keys, and middle C stands in for them.
        sample.rootKey = header.rootKey <= 127 ? header.rootKey : 60;
        sample.pitchCorrection = header.pitchCorrection;

        // Compressed and ROM samples count positions in data this file does not hold as PCM,
        // so their ranges are not checked: they keep their index but never sound.
        if ((header.sampleType & (compressedSampleFlag | romSampleFlag)) != 0)
        {
            playable[i] = false;
            model->samples.push_back (std::move (sample));
            continue;
        }

        // Must come before the unsigned subtraction below, which would wrap if start were past
        // end. An empty range is accepted and gives length 0.
        if (header.start > header.end || header.end > model->sampleDataCount)
        {
            message = "SoundFont sample range is outside the sample data";
            return nullptr;
        }

        const auto length = header.end - header.start;
        // The file stores loop points as absolute positions; this makes them relative to the
        // sample and clamps them to its length. With start 1000 and end 5000, point 4200 becomes
        // 3200, 6000 becomes 4000 and 900 becomes 0.
        const auto loopPoint = [&] (uint32_t point)
        {
            return point < header.start ? 0u : std::min (point - header.start, length);
        };

        // Positions count 16-bit values, hence two bytes each. Widening before the multiplication
        // keeps large positions from overflowing 32 bits.
        sample.dataOffset = model->sampleDataOffset + 2 * (int64_t) header.start;
        // Fits an int: a 32-bit chunk size halved is at most 2147483647 values, and the range
        // check above limits length to that count.
        sample.length = (int) length;
        sample.bitsPerSample = 16;
        sample.loopStart = loopPoint (header.startLoop);
        sample.loopEnd = loopPoint (header.endLoop);
        model->samples.push_back (std::move (sample));
    }

    const auto numPresets = tables.presetHeaders.size() - 1;
    model->presets.reserve (numPresets);

    // Shared by reference across all presets, so the limit holds for the file as a whole and not
    // per preset.
    auto mergeBudget = zoneMergeBudget;

    for (size_t i = 0; i < numPresets; ++i)
        model->presets.push_back (model->buildSf2Preset (tables, i, playable, mergeBudget));

    // Has one entry per preset, so it is sized after the presets are complete.
    model->presetSamplesLoaded.assign (model->presets.size(), 0);
    return model;
}

// Flattens one preset into zones, one for each usable pairing of a preset zone with an instrument
// zone. headerIndex must not be the terminator, because the following header is read to find where
// the bags end.
SoundFont::Preset SoundFont::buildSf2Preset (const Sf2Tables& tables, size_t headerIndex,
                                             const std::vector<bool>& playable, size_t& mergeBudget) const
{
    const auto& header = tables.presetHeaders[headerIndex];
    Preset preset;
    preset.name = header.name;
    preset.bank = header.bank;
    preset.program = header.presetNumber;

    const auto presetLists = collectBagGenerators (header.firstBag, tables.presetHeaders[headerIndex + 1].firstBag,
                                                   tables.presetBags, tables.presetGenerators);

    // The first non-empty list without an instrument link serves as the global zone; later ones
    // are ignored. The pointers refer into presetLists, which must stay unchanged while they are
    // in use.
    const GeneratorList* presetGlobal = nullptr;
    std::vector<const GeneratorList*> presetZones;

    for (const auto& list : presetLists)
    {
        if (findGenerator (list, genInstrument) != nullptr)
            presetZones.push_back (&list);
        else if (presetGlobal == nullptr && ! list.empty())
            presetGlobal = &list;
    }

    for (const auto* presetZone : presetZones)
    {
        // The lookup cannot return null here, since a list had to contain this generator to enter
        // presetZones.
        const auto instrumentIndex = (int) findGenerator (*presetZone, genInstrument)->amount;

        // Index + 1 must exist as well, because the next record supplies the end bag. With 5
        // records the valid indices are 0 to 3.
        if (instrumentIndex < 0 || (size_t) instrumentIndex + 1 >= tables.instruments.size())
            continue;

        const size_t firstBag = tables.instruments[(size_t) instrumentIndex];
        const size_t endBag = tables.instruments[(size_t) instrumentIndex + 1];

        // Tested before the lists are collected, so an oversized instrument costs no work. The
        // first comparison guards the subtraction against unsigned wrap.
        if (endBag > firstBag && endBag - firstBag > mergeBudget)
        {
            // Zeroing also stops smaller instruments in later presets from being merged, so those
            // presets keep their name and numbers but gain no zones from here on.
            mergeBudget = 0;
            break;
        }

        const auto instrumentLists = collectBagGenerators (firstBag, endBag, tables.instrumentBags, tables.instrumentGenerators);

        if (endBag > firstBag)
            mergeBudget -= endBag - firstBag;

        // Same split as for the preset, with the sample link marking a real zone.
        const GeneratorList* instrumentGlobal = nullptr;
        std::vector<const GeneratorList*> instrumentZones;

        for (const auto& list : instrumentLists)
        {
            if (findGenerator (list, genSampleId) != nullptr)
                instrumentZones.push_back (&list);
            else if (instrumentGlobal == nullptr && ! list.empty())
                instrumentGlobal = &list;
        }

        for (const auto* instrumentZone : instrumentZones)
        {
            // Starts fresh for each pairing so that nothing carries over from the previous one.
            ZoneAccumulator merged;

            if (presetGlobal != nullptr)
                merged.apply (*presetGlobal, false);

            merged.apply (*presetZone, false);

            if (instrumentGlobal != nullptr)
                merged.apply (*instrumentGlobal, true);

            merged.apply (*instrumentZone, true);

            // The preset and instrument ranges do not overlap: 0 to 47 against 48 to 127 leaves 48
            // to 47, which no note can match.
            if (merged.keyLo > merged.keyHi || merged.velLo > merged.velHi)
                continue;

            const auto sampleIndex = (int) findGenerator (*instrumentZone, genSampleId)->amount;

            // Dropping just this zone lets the rest of the preset play when one sample is
            // unavailable.
            if (sampleIndex < 0 || (size_t) sampleIndex >= samples.size() || ! playable[(size_t) sampleIndex])
                continue;

            const auto& sample = samples[(size_t) sampleIndex];
            Zone zone;
            zone.sampleIndex = sampleIndex;
            zone.keyLo = merged.keyLo;
            zone.keyHi = merged.keyHi;
            zone.velLo = merged.velLo;
            zone.velHi = merged.velHi;
            // Key 0 is a valid override, so the test is for the -1 default and not for zero.
            zone.rootKey = merged.overridingRootKey >= 0 ? merged.overridingRootKey : sample.rootKey;
            zone.coarseTune = ZoneAccumulator::narrow (merged.coarseTune);
            zone.fineTune = ZoneAccumulator::narrow (merged.fineTune);
            zone.scaleTuning = ZoneAccumulator::narrow (merged.instrumentScaleTuning + merged.presetScaleOffset);
            zone.fixedKey = merged.fixedKey;
            zone.sampleModes = merged.sampleModes;
            zone.attenuation = ZoneAccumulator::narrow (merged.attenuation);
            zone.pan = ZoneAccumulator::narrow (merged.pan);
            zone.pitchCorrection = sample.pitchCorrection;
            zone.sampleRate = sample.sampleRate;
            preset.zones.push_back (zone);
        }
    }

    return preset;
}

// Returns one generator list per bag in the half-open range from firstBag to endBag. The lists are
// pointer pairs into generators, so that vector must outlive them and must not grow. A reversed or
// out-of-range request gives no lists.
std::vector<SoundFont::GeneratorList> SoundFont::collectBagGenerators (size_t firstBag, size_t endBag,
                                                                       const std::vector<uint16_t>& bags,
                                                                       const std::vector<Sf2Generator>& generators)
{
    std::vector<GeneratorList> lists;

    if (endBag < firstBag || endBag > bags.size())
        return lists;

    for (size_t k = firstBag; k < endBag; ++k)
    {
        const size_t start = bags[k];
        // A bag ends where the next one starts: entries 4 and 9 cover generators 4 to 8. The last
        // bag has no successor and runs to the end of the table.
        const size_t end = k + 1 < bags.size() ? bags[k + 1] : generators.size();

        // Skips just the bag with bad bounds. Empty bags pass, which is why the search for a
        // global zone tests for empty lists.
        if (end >= start && end <= generators.size())
            lists.push_back ({ generators.data() + start, generators.data() + end });
    }

    return lists;
}

// Returns the first match, or null if the list lacks the operator. The pointer refers into the
// generator table.
const SoundFont::Sf2Generator* SoundFont::findGenerator (const GeneratorList& list, uint16_t op) noexcept
{
    for (const auto& g : list)
        if (g.op == op)
            return &g;

    return nullptr;
}

// Finds the sample data and copies the preset list without its type tag. A file lacking either
// list still succeeds, with offset -1 and count 0 or with empty presetData; the callers notice the
// missing records later.
bool SoundFont::readSf2Riff (const SoundFontSource& source, int64_t& sampleOffset, uint64_t& sampleCount,
                             std::vector<uint8_t>& presetData, std::string& message)
{
    sampleOffset = -1;
    sampleCount = 0;
    presetData.clear();

    auto stream = source.createStream();
    const auto fileLength = stream != nullptr ? stream->getTotalLength() : -1;

    if (stream == nullptr || fileLength <= 11)
    {
        message = "SoundFont file could not be read: " + source.getPath();
        return false;
    }

    uint8_t header[12];

    if (! stream->setPosition (0) || stream->read (header, 12) != 12
        || ! hasFourCC (header, "RIFF") || ! hasFourCC (header + 8, "sfbk"))
    {
        message = "not a SoundFont 2 RIFF file";
        return false;
    }

    // The stored size leaves out the 8 bytes of tag and size field, so 1000 means an end at 1008.
    // The 64-bit sum cannot wrap for sizes near 4 GB.
    const int64_t riffEnd = (int64_t) readLittleEndian32 (header + 4) + 8;

    // Bytes after the RIFF end are tolerated, but the end may not lie past the file or inside the
    // 12-byte header.
    if (fileLength < riffEnd || riffEnd < 12)
    {
        message = "SoundFont RIFF size is invalid";
        return false;
    }

    while (stream->getPosition() < riffEnd)
    {
        Sf2ChunkHeader chunk;

        if (! readSf2ChunkHeader (*stream, riffEnd, chunk, message))
            return false;

        // Continuing is enough to skip a chunk, because readSf2ChunkHeader has already moved the
        // stream to the next one.
        if (std::strcmp (chunk.id, "LIST") != 0 || chunk.size < 4)
            continue;

        uint8_t listType[4];

        // Steps back to the data that the header read has passed over.
        if (! stream->setPosition (chunk.dataPosition))
            return false;

        if (stream->read (listType, 4) != 4)
        {
            message = "SF2 LIST chunk is missing its type";
            return false;
        }

        const int64_t listEnd = chunk.dataPosition + chunk.size;

        if (hasFourCC (listType, "sdta"))
        {
            // The stream now stands just after the list type, at the first nested chunk. Nested
            // chunks are bounded by the list rather than by the file.
            while (stream->getPosition() < listEnd)
            {
                Sf2ChunkHeader sub;

                if (! readSf2ChunkHeader (*stream, listEnd, sub, message))
                    return false;

                if (std::strcmp (sub.id, "smpl") == 0)
                {
                    if ((sub.size & 1) != 0)
                    {
                        message = "SF2 sample data has a partial 16-bit value";
                        return false;
                    }

                    sampleOffset = sub.dataPosition;
                    sampleCount = sub.size / 2;
                }
            }
        }
        else if (hasFourCC (listType, "pdta"))
        {
            const auto size = chunk.size >= 5 ? chunk.size - 4 : 0u;

            // The stream takes its byte count as an int, so larger sizes must be refused before
            // the cast.
            if (size > (uint32_t) INT32_MAX)
            {
                message = "SF2 preset data could not be read";
                return false;
            }

            presetData.resize (size);

            if (! stream->setPosition (chunk.dataPosition + 4)
                || stream->read (presetData.data(), (int) size) != (int) size)
            {
                message = "SF2 preset data could not be read";
                return false;
            }
        }

        // Repositions from the list's own bounds, whatever the branches above have consumed, and
        // includes the pad byte after an odd size.
        if (! stream->setPosition (listEnd + (chunk.size & 1)))
            return false;
    }

    return true;
}

// Reads one tag and size, checks that the chunk fits before end and leaves the stream at the
// following chunk. Callers that want the contents must seek to dataPosition themselves.
bool SoundFont::readSf2ChunkHeader (SoundFontStream& stream, int64_t end, Sf2ChunkHeader& chunk, std::string& message)
{
    const auto position = stream.getPosition();

    if (position > end || end - position < 8)
    {
        message = "SF2 chunk header is truncated";
        return false;
    }

    uint8_t bytes[4];

    if (stream.read (bytes, 4) != 4)
    {
        message = "SF2 chunk header is truncated";
        return false;
    }

    std::memcpy (chunk.id, bytes, 4);
    // The terminator makes the four-byte tag usable with strcmp.
    chunk.id[4] = 0;

    if (stream.read (bytes, 4) != 4)
    {
        message = "SF2 chunk size is truncated";
        return false;
    }

    chunk.size = readLittleEndian32 (bytes);
    chunk.dataPosition = position + 8;

    // RIFF pads odd-sized chunks to an even length: data at 20 with size 5 puts the next chunk at
    // 26.
    const int64_t next = chunk.dataPosition + chunk.size + (chunk.size & 1);

    if (next > end)
    {
        message = "SF2 chunk extends past the file";
        return false;
    }

    if (! stream.setPosition (next))
    {
        message = "SF2 chunk could not be skipped";
        return false;
    }

    return true;
}

namespace
{
    // Cuts a chunk into fixed-size records and appends the converted results. An empty chunk
    // succeeds and adds nothing; 76 bytes with a record size of 38 add two.
    template <typename Record, typename Reader>
    bool readRecords (const uint8_t* data, uint32_t size, uint32_t recordSize, std::vector<Record>& records,
                      const char* partialMessage, std::string& message, Reader&& readRecord)
    {
        // This test lets the record readers use fixed offsets without checking bounds, as each
        // pointer they get has recordSize bytes behind it.
        if (size % recordSize != 0)
        {
            message = partialMessage;
            return false;
        }

        records.reserve (records.size() + size / recordSize);

        for (uint32_t offset = 0; offset < size; offset += recordSize)
            records.push_back (readRecord (data + offset));

        return true;
    }
}

// Only the first 26 of the 38 bytes are used. firstBag matters in the terminator too, as it closes
// the last preset.
bool SoundFont::readPresetHeaders (const uint8_t* data, uint32_t size, std::vector<Sf2PresetHeader>& headers, std::string& message)
{
    return readRecords (data, size, 38, headers, "SF2 preset chunk has a partial record", message, [] (const uint8_t* r)
    {
        Sf2PresetHeader h;
        h.name = convertSoundFontName (r, 20);
        h.presetNumber = readLittleEndian16 (r + 20);
        h.bank = readLittleEndian16 (r + 22);
        h.firstBag = readLittleEndian16 (r + 24);
        return h;
    });
}

// Each record pairs a generator index with a modulator index; the second is skipped because
// modulators are not imported.
bool SoundFont::readBags (const uint8_t* data, uint32_t size, std::vector<uint16_t>& bags, std::string& message)
{
    return readRecords (data, size, 4, bags, "SF2 bag chunk has a partial record", message,
                        [] (const uint8_t* r) { return readLittleEndian16 (r); });
}

bool SoundFont::readGenerators (const uint8_t* data, uint32_t size, std::vector<Sf2Generator>& generators, std::string& message)
{
    return readRecords (data, size, 4, generators, "SF2 generator chunk has a partial record", message, [] (const uint8_t* r)
    {
        // Stored as signed because most amounts are offsets; apply converts back to unsigned where
        // it needs ranges or keys.
        return Sf2Generator { readLittleEndian16 (r), (int16_t) readLittleEndian16 (r + 2) };
    });
}

// Keeps just the first bag index that follows the 20-byte name, since instrument names are not
// used.
bool SoundFont::readInstruments (const uint8_t* data, uint32_t size, std::vector<uint16_t>& instruments, std::string& message)
{
    return readRecords (data, size, 22, instruments, "SF2 instrument chunk has a partial record", message,
                        [] (const uint8_t* r) { return readLittleEndian16 (r + 20); });
}

bool SoundFont::readSampleHeaders (const uint8_t* data, uint32_t size, std::vector<Sf2SampleHeader>& headers, std::string& message)
{
    return readRecords (data, size, 46, headers, "SF2 sample header chunk has a partial record", message, [] (const uint8_t* r)
    {
        Sf2SampleHeader h;
        h.name = convertSoundFontName (r, 20);
        h.start = readLittleEndian32 (r + 20);
        h.end = readLittleEndian32 (r + 24);
        h.startLoop = readLittleEndian32 (r + 28);
        h.endLoop = readLittleEndian32 (r + 32);
        h.sampleRate = readLittleEndian32 (r + 36);
        h.rootKey = r[40];
        // The byte is signed: 0xFB means -5.
        h.pitchCorrection = (int8_t) r[41];
        h.sampleType = readLittleEndian16 (r + 44);
        return h;
    });
}

// Lists names, banks and program numbers without building zones. It returns at the first preset
// header chunk, so a file can be listed here even if parseSf2 would reject it for its samples or
// other tables.
std::vector<SoundFont::Preset> SoundFont::listSf2Presets (const SoundFontSource& source, std::string& message)
{
    int64_t sampleOffset = -1;
    uint64_t sampleCount = 0;
    std::vector<uint8_t> presetData;

    if (! readSf2Riff (source, sampleOffset, sampleCount, presetData, message))
        return {};

    RiffReader reader { presetData.data(), presetData.size(), 0 };
    RiffChunk chunk;

    while (readRiffChunk (reader, presetData.size(), chunk, message))
    {
        if (! chunk.is ("phdr"))
            continue;

        std::vector<Sf2PresetHeader> headers;

        if (! readPresetHeaders (chunk.data, chunk.size, headers, message))
            return {};

        std::vector<Preset> result;

        // Leaves out the terminator. Writing the test as i + 1 avoids the unsigned wrap that
        // size() - 1 would give for an empty table.
        for (size_t i = 0; i + 1 < headers.size(); ++i)
        {
            Preset preset;
            preset.name = headers[i].name;
            preset.bank = headers[i].bank;
            preset.program = headers[i].presetNumber;
            result.push_back (std::move (preset));
        }

        return result;
    }

    // An error from the chunk reader is kept; the general text is used when the chunks simply ran
    // out.
    if (message.empty())
        message = "SoundFont is missing preset records";

    return {};
}

} // namespace ork
