/*
 * Turns a DLS file into a SoundFont model or a plain preset list. One pass over the file copies
 * the instrument list into memory, collects the pool table's offsets and notes where the wave pool
 * starts. The instruments and their regions are then parsed from memory, and building a model
 * reads a wave's header from the stream when the first region linked to it comes up. Sample frames
 * stay in the file: the model records their offset and length, and the sample loading reads them
 * later through its own copy of the source.
 */
#include "SoundFont.h"
#include "RiffReader.h"

#include <algorithm>
#include <cstring>

namespace ork
{

namespace
{
    /** Walks the sub-chunks of an in-memory list whose data (type included) is given. */
    struct ListWalk
    {
        // Starts behind the four-byte list type. A shorter list starts at its own end, so the
        // first call to next reports a normal end.
        ListWalk (const uint8_t* listData, size_t listSize)
            : reader { listData, listSize, listSize >= 4 ? 4u : listSize } {}

        // Each call clears message first. An error set inside a loop over next must therefore be
        // returned before the next call, and an empty message after the loop means that the list
        // ended cleanly.
        bool next (RiffChunk& chunk, std::string& message)
        {
            return readRiffChunk (reader, reader.size, chunk, message);
        }

        RiffReader reader;
    };

    // The size is tested first because the type is read from the chunk's first four data bytes.
    bool isListOf (const RiffChunk& chunk, const char* type)
    {
        return chunk.is ("LIST") && chunk.size >= 4 && hasFourCC (chunk.data, type);
    }

    int clampToMidi (uint16_t value) noexcept
    {
        return value >= 128 ? 127 : (int) value;
    }
}

// Bit 31 marks a drum instrument, which goes to bank 128 as in SoundFont 2. Otherwise bits 8 to 14
// are the bank: 0x7900 gives 121.
int SoundFont::dlsBankOf (uint32_t ulBank) noexcept
{
    return (ulBank & 0x80000000u) != 0 ? 128 : (int) ((ulBank >> 8) & 0x7F);
}

// Reads the header at the stream's current position and on success leaves the stream at the
// chunk's data. At the end it returns false without touching message, so callers test the position
// before they call.
bool SoundFont::readDlsChunkHeader (SoundFontStream& stream, int64_t end, char id[5], uint32_t& size,
                                    int64_t& dataPosition, std::string& message)
{
    const auto position = stream.getPosition();

    if (position == end)
        return false;

    uint8_t bytes[8];

    if (position > end || end - position < 8 || stream.read (bytes, 8) != 8)
    {
        message = "DLS chunk header is truncated";
        return false;
    }

    std::memcpy (id, bytes, 4);
    id[4] = 0;
    size = readLittleEndian32 (bytes + 4);
    dataPosition = position + 8;

    // Added in 64 bits, so a size near the 32-bit limit cannot wrap past this check.
    if (dataPosition + (int64_t) size > end)
    {
        message = "DLS chunk extends past the file";
        return false;
    }

    return true;
}

// Callers pass a size that readDlsChunkHeader has already held against the end of the enclosing
// data, which bounds the allocation. A size of 0 succeeds with an empty buffer.
bool SoundFont::readDlsChunkData (SoundFontStream& stream, int64_t position, uint32_t size,
                                  std::vector<uint8_t>& buffer, std::string& message)
{
    if (size > (uint32_t) INT32_MAX || ! stream.setPosition (position))
    {
        message = "DLS chunk could not be read";
        return false;
    }

    buffer.resize (size);

    if (stream.read (buffer.data(), (int) size) != (int) size)
    {
        message = "DLS chunk could not be read";
        return false;
    }

    return true;
}

// Top-level chunks may come in any order, and a repeated one replaces the earlier result. A
// missing chunk is no error here: the lists stay empty or wavePoolPosition stays -1, and the
// caller decides.
bool SoundFont::readDlsRiff (const SoundFontSource& source, std::vector<uint8_t>& instrumentList,
                             std::vector<uint32_t>& poolTable, int64_t& wavePoolPosition, std::string& message)
{
    wavePoolPosition = -1;
    instrumentList.clear();
    poolTable.clear();

    auto stream = source.createStream();
    const auto fileLength = stream != nullptr ? stream->getTotalLength() : -1;

    if (stream == nullptr || fileLength <= 11)
    {
        message = "DLS file could not be read: " + source.getPath();
        return false;
    }

    uint8_t header[12];

    if (! stream->setPosition (0) || stream->read (header, 12) != 12
        || ! hasFourCC (header, "RIFF") || ! hasFourCC (header + 8, "DLS "))
    {
        message = "not a DLS RIFF file";
        return false;
    }

    // The RIFF size does not count the first 8 bytes, so a field of 1000 means an end at 1008. The
    // real file length wins if it is smaller.
    const int64_t end = std::min (fileLength, (int64_t) readLittleEndian32 (header + 4) + 8);

    while (stream->getPosition() < end)
    {
        char id[5];
        uint32_t size = 0;
        int64_t dataPosition = 0;

        if (! readDlsChunkHeader (*stream, end, id, size, dataPosition, message))
            return false;

        if (std::strcmp (id, "ptbl") == 0)
        {
            std::vector<uint8_t> table;

            if (! readDlsChunkData (*stream, dataPosition, size, table, message))
                return false;

            if (size < 8)
            {
                message = "DLS ptbl chunk is truncated";
                return false;
            }

            const auto headerSize = readLittleEndian32 (table.data());
            const auto numCues = readLittleEndian32 (table.data() + 4);
            // The table states the size of its own header, and the cues follow it. A value below 8
            // or beyond the chunk is replaced by 8, the size of the two fields just read.
            const size_t cueStart = headerSize >= 8 && headerSize <= size ? headerSize : 8;

            poolTable.clear();

            for (uint32_t i = 0; i < numCues; ++i)
            {
                const size_t offset = cueStart + 4 * (size_t) i;

                // numCues comes from the file and reserves no memory; a count that is too large
                // fails at the first cue outside the chunk. With a header of 8, cue 2 lies at 16
                // and needs a size of at least 20.
                if (offset + 4 > size)
                {
                    message = "DLS pool table is truncated";
                    return false;
                }

                poolTable.push_back (readLittleEndian32 (table.data() + offset));
            }
        }
        else if (std::strcmp (id, "LIST") == 0 && size >= 4)
        {
            uint8_t listType[4];

            if (! stream->setPosition (dataPosition) || stream->read (listType, 4) != 4)
            {
                message = "DLS LIST chunk is missing its type";
                return false;
            }

            if (hasFourCC (listType, "lins"))
            {
                // Copied from the list type onwards, as ListWalk expects.
                if (! readDlsChunkData (*stream, dataPosition, size, instrumentList, message))
                    return false;
            }
            else if (hasFourCC (listType, "wvpl"))
            {
                // The offsets in the pool table count from the first byte behind the list type.
                wavePoolPosition = dataPosition + 4;
            }
        }

        // Computed from the header, because the branches above leave the stream in different
        // places. An odd size adds its pad byte: 5 bytes of data at 100 put the next chunk at 106.
        const int64_t next = dataPosition + size + (size & 1);

        if (next >= end || ! stream->setPosition (next))
            return true;
    }

    return true;
}

// A damaged instrument discards the whole list, including the good ones before it, and leaves its
// error in message. An instrument without an insh chunk is merely left out.
std::vector<SoundFont::DlsInstrument> SoundFont::parseDlsInstruments (const std::vector<uint8_t>& instrumentList,
                                                                      std::string& message)
{
    std::vector<DlsInstrument> instruments;

    if (instrumentList.size() < 4)
        return instruments;

    ListWalk walk (instrumentList.data(), instrumentList.size());
    RiffChunk chunk;
    // Kept apart from message, so that a broken tail does not look like an error to the caller.
    std::string walkMessage;

    // Bytes after the last instrument that do not form a chunk are ignored: the instruments
    // before them are still good.
    while (walk.next (chunk, walkMessage))
    {
        if (! isListOf (chunk, "ins "))
            continue;

        DlsInstrument instrument;
        bool found = false;

        if (! parseDlsInstrument (chunk.data, chunk.size, instrument, found, message))
            return {};

        if (found)
            instruments.push_back (std::move (instrument));
    }

    return instruments;
}

// The sub-chunks may come in any order. True with found still false means that the list was intact
// but had no insh chunk.
bool SoundFont::parseDlsInstrument (const uint8_t* list, size_t size, DlsInstrument& instrument, bool& found,
                                    std::string& message)
{
    found = false;
    ListWalk walk (list, size);
    RiffChunk chunk;

    while (walk.next (chunk, message))
    {
        if (chunk.is ("insh"))
        {
            if (chunk.size < 12)
            {
                message = "DLS insh chunk is truncated";
                return false;
            }

            instrument.bank = readLittleEndian32 (chunk.data + 4);
            instrument.program = readLittleEndian32 (chunk.data + 8);
            found = true;
        }
        else if (isListOf (chunk, "lrgn"))
        {
            ListWalk regions (chunk.data, chunk.size);
            RiffChunk regionChunk;

            while (regions.next (regionChunk, message))
            {
                if (! isListOf (regionChunk, "rgn ") && ! isListOf (regionChunk, "rgn2"))
                    continue;

                DlsRegion region;

                // False has two meanings here. With an empty message the region only lacks its
                // header or wave link and is dropped; with a message it is damaged and the whole
                // instrument fails.
                if (parseDlsRegion (regionChunk.data, regionChunk.size, region, message))
                    instrument.regions.push_back (region);
                else if (! message.empty())
                    return false;
            }

            // Must be tested here, since the outer walk clears message on its next step.
            if (! message.empty())
                return false;
        }
        else if (isListOf (chunk, "INFO") && instrument.name.empty())
        {
            instrument.name = readDlsInfoName (chunk.data, chunk.size);
        }
    }

    return message.empty();
}

bool SoundFont::parseDlsRegion (const uint8_t* list, size_t size, DlsRegion& region, std::string& message)
{
    ListWalk walk (list, size);
    RiffChunk chunk;
    bool hasHeader = false;

    while (walk.next (chunk, message))
    {
        if (chunk.is ("rgnh"))
        {
            if (chunk.size < 8)
            {
                message = "DLS rgnh chunk is truncated";
                return false;
            }

            // Four 16-bit limits follow each other: lowest and highest key, then lowest and
            // highest velocity. Values above 127 are cut to 127.
            region.keyLo = clampToMidi (readLittleEndian16 (chunk.data));
            region.keyHi = clampToMidi (readLittleEndian16 (chunk.data + 2));
            region.velLo = clampToMidi (readLittleEndian16 (chunk.data + 4));
            region.velHi = clampToMidi (readLittleEndian16 (chunk.data + 6));
            hasHeader = true;
        }
        else if (chunk.is ("wsmp"))
        {
            if (! parseWsmp (chunk.data, chunk.size, region.parameters, message))
                return false;

            region.hasSampleParameters = true;
        }
        else if (chunk.is ("wlnk"))
        {
            if (chunk.size < 12)
            {
                message = "DLS wlnk chunk is truncated";
                return false;
            }

            // This is an index into the pool table, not a file offset; readDlsFile checks its
            // range.
            region.tableIndex = readLittleEndian32 (chunk.data + 8);
            region.linked = true;
        }
    }

    return message.empty() && hasHeader && region.linked;
}

// Errors stay in a local message, because a missing or damaged name only leaves the instrument
// unnamed.
std::string SoundFont::readDlsInfoName (const uint8_t* list, size_t size)
{
    ListWalk walk (list, size);
    RiffChunk chunk;
    std::string message;

    while (walk.next (chunk, message))
        if (chunk.is ("INAM"))
            return convertSoundFontName (chunk.data, chunk.size);

    return {};
}

// Reads the fixed 20 bytes and at most the first loop record. Parameters are reset to their
// defaults first, so without a loop record looped is false.
bool SoundFont::parseWsmp (const uint8_t* data, uint32_t size, DlsSampleParameters& parameters, std::string& message)
{
    if (size < 20)
    {
        message = "DLS wsmp chunk is truncated";
        return false;
    }

    const auto headerSize = readLittleEndian32 (data);
    const auto unityNote = readLittleEndian16 (data + 4);

    parameters = {};
    // Notes outside 0 to 127 fall back to 60.
    parameters.rootKey = unityNote >= 128 ? 60 : (int) unityNote;
    parameters.fineTune = (int16_t) readLittleEndian16 (data + 6);
    parameters.attenuation = (int32_t) readLittleEndian32 (data + 8);

    if (readLittleEndian32 (data + 16) == 0)
        return true;

    // The loop record follows the header, whose size the chunk states itself; an implausible value
    // is replaced by 20. The record then starts at 20, with the loop start at 28 and its length at
    // 32, so the chunk needs 36 bytes.
    const size_t loopOffset = headerSize >= 20 && headerSize <= size ? headerSize : 20;

    if (loopOffset + 16 > size)
    {
        message = "DLS wsmp loop record is truncated";
        return false;
    }

    const auto loopLength = readLittleEndian32 (data + loopOffset + 12);

    // A loop of length zero is treated as no loop.
    if (loopLength != 0)
    {
        parameters.loopStart = readLittleEndian32 (data + loopOffset + 8);
        parameters.loopLength = loopLength;
        parameters.looped = true;
    }

    return true;
}

// Reads a wave's format, tuning and data position, but not its frames. Position is an absolute
// file offset. On failure wave may be partly filled, so the caller must go by the return value.
bool SoundFont::readDlsWave (SoundFontStream& stream, int64_t position, int64_t end, DlsWave& wave, std::string& message)
{
    wave = {};

    if (position < 0 || ! stream.setPosition (position))
    {
        message = "DLS wave pool offset is outside the file";
        return false;
    }

    char id[5];
    uint32_t size = 0;
    int64_t dataPosition = 0;
    uint8_t listType[4];

    if (position >= end || ! readDlsChunkHeader (stream, end, id, size, dataPosition, message)
        || std::strcmp (id, "LIST") != 0 || size < 4
        || stream.read (listType, 4) != 4 || ! hasFourCC (listType, "wave"))
    {
        // Keeps the more exact error of the header reader. This relies on message being empty on
        // entry.
        if (message.empty())
            message = "DLS wave pool entry is not a wave";

        return false;
    }

    const int64_t listEnd = dataPosition + size;
    // A wave without a fmt chunk counts as mono, and DlsWave's defaults make it 16 bit at 44100
    // Hz.
    int channels = 1;
    int64_t dataSize = 0;

    while (stream.getPosition() < listEnd)
    {
        char subId[5];
        uint32_t subSize = 0;
        int64_t subData = 0;

        if (! readDlsChunkHeader (stream, listEnd, subId, subSize, subData, message))
            return false;

        if (std::strcmp (subId, "fmt ") == 0)
        {
            if (subSize < 16)
            {
                message = "DLS fmt chunk is truncated";
                return false;
            }

            uint8_t format[16];

            if (! stream.setPosition (subData) || stream.read (format, 16) != 16)
            {
                message = "DLS chunk could not be read";
                return false;
            }

            // The fields used are the format tag at 0, channels at 2, sample rate at 4 and bits at
            // 14. Tag 1 is plain PCM, the only kind the sample loading can convert.
            if (readLittleEndian16 (format) != 1)
            {
                message = "DLS sample is not uncompressed PCM";
                return false;
            }

            const auto bits = readLittleEndian16 (format + 14);

            if (bits != 8 && bits != 16)
            {
                message = "DLS sample is not 8 or 16 bit";
                return false;
            }

            const auto numChannels = readLittleEndian16 (format + 2);
            const auto rate = readLittleEndian32 (format + 4);
            channels = numChannels != 0 ? numChannels : 1;
            wave.bitsPerSample = bits;
            wave.sampleRate = rate != 0 ? (double) rate : 44100.0;
        }
        else if (std::strcmp (subId, "wsmp") == 0)
        {
            std::vector<uint8_t> bytes;

            if (! readDlsChunkData (stream, subData, subSize, bytes, message)
                || ! parseWsmp (bytes.data(), subSize, wave.parameters, message))
                return false;

            wave.hasSampleParameters = true;
        }
        else if (std::strcmp (subId, "data") == 0)
        {
            wave.dataOffset = subData;
            dataSize = subSize;
        }

        const int64_t next = subData + subSize + (subSize & 1);

        if (next >= listEnd || ! stream.setPosition (next))
            break;
    }

    if (wave.dataOffset < 0 || dataSize < 1)
    {
        message = "DLS wave has no sample data";
        return false;
    }

    if (channels != 1)
    {
        message = "DLS sample is not mono";
        return false;
    }

    // With one channel, samples and frames are the same. A trailing odd byte is dropped, so 1001
    // bytes of 16-bit data give 500 frames, and the cap keeps the result within an int.
    wave.length = (int) std::min<int64_t> (dataSize / (wave.bitsPerSample / 8), INT32_MAX);
    return true;
}

// Regions are resolved in two steps: the pool index leads to a wave, then the wave and its clamped
// loop lead to a sample. Regions that cannot be resolved are skipped, and the load fails only if
// no sample is left at all.
std::shared_ptr<SoundFont> readDlsFile (const SoundFontSource& source, std::string& message)
{
    using DlsWave = SoundFont::DlsWave;

    message.clear();
    std::vector<uint8_t> instrumentList;
    std::vector<uint32_t> poolTable;
    int64_t wavePoolPosition = -1;

    if (! SoundFont::readDlsRiff (source, instrumentList, poolTable, wavePoolPosition, message))
        return nullptr;

    const auto instruments = SoundFont::parseDlsInstruments (instrumentList, message);

    // One unreadable instrument leaves the file without any: the player is told that, whichever
    // chunk of it was damaged.
    if (instruments.empty())
    {
        message = "DLS file contains no instruments";
        return nullptr;
    }

    auto stream = source.createStream();

    if (stream == nullptr || wavePoolPosition < 0)
    {
        message = "DLS file has no wave pool";
        return nullptr;
    }

    const auto fileLength = stream->getTotalLength();
    auto model = std::make_shared<SoundFont> (SoundFont::CreationKey{});
    // The model outlives the caller's source and needs its own to read frames later.
    model->source = source.clone();
    model->sampleDataOffset = 0;

    // The first map remembers waves by pool index, failed ones included; the second finds the
    // sample already made for a wave and loop.
    std::map<uint32_t, DlsWave> waves;
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, int> sampleIndices;

    for (const auto& instrument : instruments)
    {
        SoundFont::Preset preset;
        preset.name = instrument.name;
        preset.bank = SoundFont::dlsBankOf (instrument.bank);
        preset.program = (int) (instrument.program & 0x7F);

        for (const auto& region : instrument.regions)
        {
            if (region.tableIndex >= poolTable.size())
                continue;

            auto found = waves.find (region.tableIndex);

            if (found == waves.end())
            {
                DlsWave wave;
                std::string waveMessage;

                // A wave that cannot be played only silences the regions using it; remembering
                // the failure keeps it from being read again.
                if (! SoundFont::readDlsWave (*stream, wavePoolPosition + poolTable[region.tableIndex],
                                              fileLength, wave, waveMessage))
                    wave.dataOffset = -1;

                found = waves.emplace (region.tableIndex, wave).first;
            }

            const auto& wave = found->second;

            if (wave.dataOffset < 0 || wave.length <= 0)
                continue;

            // A region's own parameters replace the wave's as a whole, not field by field.
            const auto& parameters = region.hasSampleParameters ? region.parameters : wave.parameters;
            const auto waveLength = (uint64_t) wave.length;
            uint32_t loopStart = 0, loopEnd = 0;

            if (parameters.looped)
            {
                // Both ends are clamped to the wave, summed in 64 bits so that they cannot wrap.
                // In a wave of 1000 frames, start 900 with length 200 gives 900 to 1000, and start
                // 1200 gives an empty loop at 1000.
                loopStart = (uint32_t) std::min<uint64_t> (waveLength, parameters.loopStart);
                loopEnd = (uint32_t) std::min<uint64_t> (waveLength, (uint64_t) parameters.loopStart + parameters.loopLength);
            }

            const auto key = std::make_tuple (region.tableIndex, loopStart, loopEnd);
            auto sampleFound = sampleIndices.find (key);

            if (sampleFound == sampleIndices.end())
            {
                // The first region to need this sample gives it its name and root key. Later
                // regions share it, and their own root key and tuning go into their zones.
                SoundFont::Sample sample;
                sample.name = instrument.name;
                sample.loopStart = loopStart;
                sample.loopEnd = loopEnd;
                sample.dataOffset = wave.dataOffset;
                sample.length = wave.length;
                sample.bitsPerSample = wave.bitsPerSample;
                sample.sampleRate = wave.sampleRate;
                sample.rootKey = parameters.rootKey;
                sample.pitchCorrection = 0;
                model->samples.push_back (std::move (sample));
                sampleFound = sampleIndices.emplace (key, (int) model->samples.size() - 1).first;
            }

            SoundFont::Zone zone;
            zone.sampleIndex = sampleFound->second;
            zone.keyLo = region.keyLo;
            zone.keyHi = region.keyHi;
            zone.velLo = region.velLo;
            zone.velHi = region.velHi;
            zone.rootKey = parameters.rootKey;
            zone.coarseTune = 0;
            zone.fineTune = parameters.fineTune;
            zone.scaleTuning = 100;
            zone.fixedKey = -1;
            // Mode 1 plays the loop; one that clamping has emptied is switched off.
            zone.sampleModes = parameters.looped && loopEnd > loopStart ? 1 : 0;
            // DLS stores a signed gain, the zone an attenuation, hence the sign change: -3932160
            // becomes 60. Dividing before negating also keeps the lowest 32-bit value from
            // overflowing.
            zone.attenuation = -(parameters.attenuation / 65536);
            zone.pan = 0;
            zone.pitchCorrection = 0;
            zone.sampleRate = wave.sampleRate;
            preset.zones.push_back (zone);
        }

        // Added even without zones, so that preset indices agree with the order in which
        // listDlsInstruments returns them.
        model->presets.push_back (std::move (preset));
    }

    if (model->samples.empty())
    {
        message = "DLS file contains no usable samples";
        return nullptr;
    }

    // One flag per preset, all unloaded; loadPresetSamples indexes this with the preset's index
    // and checks only the size of presets.
    model->presetSamplesLoaded.assign (model->presets.size(), 0);
    return model;
}

// Regions are parsed along with the instruments although they are not returned, so a damaged
// region makes the listing fail just as it does the load.
std::vector<SoundFont::Preset> listDlsInstruments (const SoundFontSource& source, std::string& message)
{
    message.clear();
    std::vector<uint8_t> instrumentList;
    std::vector<uint32_t> poolTable;
    int64_t wavePoolPosition = -1;

    if (! SoundFont::readDlsRiff (source, instrumentList, poolTable, wavePoolPosition, message))
        return {};

    std::vector<SoundFont::Preset> presets;

    for (const auto& instrument : SoundFont::parseDlsInstruments (instrumentList, message))
    {
        SoundFont::Preset preset;
        preset.name = instrument.name;
        preset.bank = SoundFont::dlsBankOf (instrument.bank);
        preset.program = (int) (instrument.program & 0x7F);
        presets.push_back (std::move (preset));
    }

    // Replaces any parse error with the same text that readDlsFile gives.
    if (presets.empty())
        message = "DLS file contains no instruments";

    return presets;
}

} // namespace ork
