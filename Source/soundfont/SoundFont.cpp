/*
 * Finds or parses SoundFont models, shares them within the process and reads their sample frames
 * on demand. loadShared looks a source up by its identity and otherwise calls parse, which picks
 * the reader by the form type in the RIFF header. The frames come later, when a load call reopens
 * the source and fills the samples under sampleMutex. findZones and getSample take no lock, so a
 * preset's load must have finished before another thread plays it.
 */
#include "SoundFont.h"
#include "RiffReader.h"

#include <cstring>

namespace ork
{

namespace
{
    /** One per process, shared by every plug-in instance. It holds weak pointers only, so a
        model lives exactly as long as someone uses it. */
    struct SharedModelCache
    {
        std::mutex soundFontCacheMutex;
        std::map<std::string, std::weak_ptr<SoundFont>> soundFontCache;
    };

    SharedModelCache& getSharedModelCache()
    {
        static SharedModelCache cache;
        return cache;
    }

    const char* const sampleReadError = "SoundFont sample data could not be read";

    // Sample headers may all point at the same stretch of a file, so a small hostile file could
    // make every preset load ask for many times the memory the file holds. Real files load at
    // most about their own size (twice that for 8-bit waves, more only for the few DLS waves
    // played with several loops); beyond this multiple loading fails.
    constexpr uint64_t maxStorageToFileRatio = 8;
}

SoundFont::SoundFont (CreationKey) {}

// The cache mutex covers only the map, not the parse. Two threads that miss the same identity
// together therefore both parse, and emplace keeps the entry that was added first. A failed parse
// is not remembered.
std::shared_ptr<SoundFont> SoundFont::loadShared (const SoundFontSource& source, std::string& message)
{
    auto& cache = getSharedModelCache();
    const auto identity = source.getIdentity();

    {
        const std::lock_guard<std::mutex> lock (cache.soundFontCacheMutex);
        const auto found = cache.soundFontCache.find (identity);

        if (found != cache.soundFontCache.end())
        {
            if (auto model = found->second.lock())
            {
                message.clear();
                return model;
            }

            // The entry has outlived its model. It has to go, because emplace below does not
            // overwrite an existing key.
            cache.soundFontCache.erase (found);
        }
    }

    // Parsing a large file takes a while; other files must not wait for it.
    auto model = parse (source, message);

    if (model != nullptr)
    {
        const std::lock_guard<std::mutex> lock (cache.soundFontCacheMutex);
        cache.soundFontCache.emplace (identity, model);
    }

    return model;
}

// A source whose RIFF header cannot be read also goes to the SF2 reader; only a clear "DLS " form
// type selects the other one.
std::shared_ptr<SoundFont> SoundFont::parse (const SoundFontSource& source, std::string& message)
{
    message.clear();
    char formType[5] = {};

    if (readRiffHeader (source, formType) && std::strcmp (formType, "DLS ") == 0)
        return readDlsFile (source, message);

    return parseSf2 (source, message);
}

std::vector<SoundFont::Preset> SoundFont::listPresets (const SoundFontSource& source, std::string& message)
{
    message.clear();
    char formType[5] = {};

    if (readRiffHeader (source, formType) && std::strcmp (formType, "DLS ") == 0)
        return listDlsInstruments (source, message);

    return listSf2Presets (source, message);
}

// The 12 bytes are "RIFF", a 32-bit size and the form type at offset 8. formType is written only
// on success, with a terminator so that strcmp can be used on it.
bool SoundFont::readRiffHeader (const SoundFontSource& source, char formType[5])
{
    auto stream = source.createStream();

    if (stream == nullptr || stream->getTotalLength() < 12 || ! stream->setPosition (0))
        return false;

    uint8_t header[12];

    if (stream->read (header, 12) != 12 || ! hasFourCC (header, "RIFF"))
        return false;

    std::memcpy (formType, header + 8, 4);
    formType[4] = 0;
    return true;
}

bool SoundFont::loadPresetSamples (int presetIndex, std::string& message)
{
    message.clear();
    const std::lock_guard<std::mutex> lock (sampleMutex);

    if (presetIndex < 0 || (size_t) presetIndex >= presets.size())
    {
        message = "SoundFont preset index is out of range";
        return false;
    }

    if (presetSamplesLoaded[(size_t) presetIndex] != 0)
        return true;

    // Samples shared with other presets may be loaded already and return at once. After a failure
    // the ones read so far are kept and the flag stays 0, so a retry reads only the rest.
    for (const auto& zone : presets[(size_t) presetIndex].zones)
        if (! loadSampleLocked (zone.sampleIndex, message))
            return false;

    presetSamplesLoaded[(size_t) presetIndex] = 1;
    return true;
}

bool SoundFont::loadSample (int sampleIndex, std::string& message)
{
    message.clear();
    const std::lock_guard<std::mutex> lock (sampleMutex);

    if (sampleIndex < 0 || (size_t) sampleIndex >= samples.size())
    {
        message = sampleReadError;
        return false;
    }

    return loadSampleLocked (sampleIndex, message);
}

// The caller holds sampleMutex and passes a valid index, which is not checked again here.
bool SoundFont::loadSampleLocked (int sampleIndex, std::string& message)
{
    auto& sample = samples[(size_t) sampleIndex];

    // An empty sample counts as loaded although its data stays null.
    if ((sample.data != nullptr && sample.dataCount > 0) || sample.length < 1)
        return true;

    auto stream = source != nullptr ? source->createStream() : nullptr;

    if (stream == nullptr || sample.dataOffset < 0 || ! stream->setPosition (sample.dataOffset))
    {
        message = sampleReadError;
        return false;
    }

    const auto length = (size_t) sample.length;
    const auto storageBytes = (uint64_t) length * sizeof (int16_t);
    const auto fileLength = stream->getTotalLength();

    // Counts 16-bit storage, so 8-bit samples weigh twice their size in the file. A file of 1000
    // bytes may fill at most 8000 bytes over the life of its model.
    if (fileLength < 0 || loadedStorageBytes + storageBytes > maxStorageToFileRatio * (uint64_t) fileLength)
    {
        message = sampleReadError;
        return false;
    }

    bool complete = false;

    try
    {
        sample.storage.resize (length);

        if (sample.bitsPerSample == 8)
        {
            std::vector<uint8_t> bytes (length);

            if (stream->read (bytes.data(), sample.length) == sample.length)
            {
                // Unsigned 8-bit frames are centred and widened: 0 becomes -32768, 128 becomes 0
                // and 255 becomes 32512.
                for (size_t i = 0; i < length; ++i)
                    sample.storage[i] = (int16_t) (((int) bytes[i] - 128) * 256);

                complete = true;
            }
        }
        else if (length <= (size_t) (INT32_MAX / 2))
        {
            const int byteCount = sample.length * 2;
            // The raw bytes are read straight into the storage and converted in place; each frame
            // overwrites only the two bytes it came from.
            auto* bytes = reinterpret_cast<uint8_t*> (sample.storage.data());

            if (stream->read (bytes, byteCount) == byteCount)
            {
                // The file holds little-endian frames, whatever the host's byte order.
                for (size_t i = 0; i < length; ++i)
                    sample.storage[i] = (int16_t) readLittleEndian16 (bytes + 2 * i);

                complete = true;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        complete = false;
    }

    if (! complete)
    {
        // Swapping with an empty vector gives the memory back, which clear() need not do.
        std::vector<int16_t>().swap (sample.storage);
        message = sampleReadError;
        return false;
    }

    // Set only once the frames are complete, so a failed read leaves the sample unloaded and the
    // storage budget uncharged.
    sample.data = sample.storage.data();
    sample.dataCount = (int) sample.storage.size();
    loadedStorageBytes += storageBytes;
    return true;
}

// Zones are matched at the fixed velocity 127, so one that covers 0 to 100 is not found. The
// caller's array needs room for maxZoneMatches indices; further matches are dropped in zone order.
int SoundFont::findZones (int presetIndex, float key, int* zoneIndices) const noexcept
{
    if (zoneIndices == nullptr || presetIndex < 0 || (size_t) presetIndex >= presets.size())
        return 0;

    int k = 0;

    // Rounds to the nearest key, so 60.5 gives 61. The limits are tested before the cast because
    // converting an out-of-range float to int is undefined; a NaN fails both tests and leaves 0.
    if (key >= 127.0f)
        k = 127;
    else if (key > 0.0f)
        k = (int) (key + 0.5f);

    int count = 0;
    const auto& zones = presets[(size_t) presetIndex].zones;

    for (size_t i = 0; i < zones.size() && count < maxZoneMatches; ++i)
    {
        const auto& zone = zones[i];

        if (zone.keyLo <= k && k <= zone.keyHi && zone.velLo <= 127 && 127 <= zone.velHi)
            zoneIndices[count++] = (int) i;
    }

    return count;
}

const SoundFont::Sample* SoundFont::getSample (int sampleIndex) const noexcept
{
    if (sampleIndex < 0 || (size_t) sampleIndex >= samples.size())
        return nullptr;

    return &samples[(size_t) sampleIndex];
}

} // namespace ork
