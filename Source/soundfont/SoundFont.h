#pragma once

#include "SoundFontSource.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace ork
{

/** One parsed SoundFont 2 or DLS file: its samples and its presets as flat lists of zones whose
    parameters are already merged. Sample data is read per preset on demand and then kept for the
    life of the model. Models are shared through std::shared_ptr; once a preset's samples are
    loaded, its zones and data never change, so the audio thread reads them without a lock. */
class SoundFont
{
    struct CreationKey {};

public:
    struct Sample
    {
        std::string name;
        uint32_t loopStart = 0;
        uint32_t loopEnd = 0;
        int64_t dataOffset = -1;
        int length = 0;
        int bitsPerSample = 16;
        double sampleRate = 44100.0;
        int rootKey = 60;
        int pitchCorrection = 0;
        const int16_t* data = nullptr;
        int dataCount = 0;
        std::vector<int16_t> storage;
    };

    struct Zone
    {
        int sampleIndex = 0;
        int keyLo = 0, keyHi = 127;
        int velLo = 0, velHi = 127;
        int rootKey = 60;
        int coarseTune = 0;
        int fineTune = 0;
        int scaleTuning = 100;
        int fixedKey = -1;
        int sampleModes = 0;
        int attenuation = 0;
        int pan = 0;
        int pitchCorrection = 0;
        double sampleRate = 44100.0;
    };

    struct Preset
    {
        std::string name;
        int bank = 0;
        int program = 0;
        std::vector<Zone> zones;
    };

    static constexpr int maxZoneMatches = 16;

    // Models come only from the readers, always through std::make_shared; the key is private.
    explicit SoundFont (CreationKey);
    SoundFont (const SoundFont&) = delete;
    SoundFont& operator= (const SoundFont&) = delete;

    /** The model already parsed for this file content while anyone still holds it, else a new parse. */
    static std::shared_ptr<SoundFont> loadShared (const SoundFontSource& source, std::string& message);

    /** Always parses; nullptr with a message on failure. */
    static std::shared_ptr<SoundFont> parse (const SoundFontSource& source, std::string& message);

    /** Names, banks and programs of the presets, without zones and without building a model. */
    static std::vector<Preset> listPresets (const SoundFontSource& source, std::string& message);

    /** Reads the data of every sample the preset's zones play. Loaded data is never moved or
        freed while the model lives; a failure leaves the preset to be tried again. */
    bool loadPresetSamples (int presetIndex, std::string& message);
    bool loadSample (int sampleIndex, std::string& message);

    /** Writes the indices of up to maxZoneMatches zones of the preset that play the key, and
        returns their count. Allocates nothing: the audio thread calls it. */
    int findZones (int presetIndex, float key, int* zoneIndices) const noexcept;

    const Sample* getSample (int sampleIndex) const noexcept;
    const std::vector<Sample>& getSamples() const noexcept { return samples; }
    const std::vector<Preset>& getPresets() const noexcept { return presets; }
    int64_t getSampleDataOffset() const noexcept { return sampleDataOffset; }
    uint64_t getSampleDataCount() const noexcept { return sampleDataCount; }

private:
    friend std::shared_ptr<SoundFont> readDlsFile (const SoundFontSource&, std::string&);
    friend std::vector<Preset> listDlsInstruments (const SoundFontSource&, std::string&);

    struct Sf2PresetHeader
    {
        std::string name;
        uint16_t presetNumber = 0;
        uint16_t bank = 0;
        uint16_t firstBag = 0;
    };

    struct Sf2Generator
    {
        uint16_t op = 0;
        int16_t amount = 0;
    };

    struct Sf2SampleHeader
    {
        std::string name;
        uint32_t start = 0, end = 0, startLoop = 0, endLoop = 0, sampleRate = 0;
        uint8_t rootKey = 60;
        int8_t pitchCorrection = 0;
        uint16_t sampleType = 1;
    };

    struct Sf2Tables
    {
        std::vector<Sf2PresetHeader> presetHeaders;
        std::vector<uint16_t> presetBags, instrumentBags, instruments;
        std::vector<Sf2Generator> presetGenerators, instrumentGenerators;
        std::vector<Sf2SampleHeader> sampleHeaders;
    };

    /** The generators of one bag: a range inside a generator table. */
    struct GeneratorList
    {
        const Sf2Generator* first = nullptr;
        const Sf2Generator* last = nullptr;

        const Sf2Generator* begin() const noexcept { return first; }
        const Sf2Generator* end() const noexcept { return last; }
        bool empty() const noexcept { return first == last; }
    };

    struct DlsSampleParameters
    {
        int rootKey = 60;
        int fineTune = 0;
        int attenuation = 0;
        bool looped = false;
        uint32_t loopStart = 0;
        uint32_t loopLength = 0;
    };

    struct DlsRegion
    {
        int keyLo = 0, keyHi = 127, velLo = 0, velHi = 127;
        uint32_t tableIndex = 0;
        bool linked = false;
        bool hasSampleParameters = false;
        DlsSampleParameters parameters;
    };

    struct DlsInstrument
    {
        std::string name;
        uint32_t bank = 0;
        uint32_t program = 0;
        std::vector<DlsRegion> regions;
    };

    struct DlsWave
    {
        int64_t dataOffset = -1;
        int length = 0;
        int bitsPerSample = 16;
        double sampleRate = 44100.0;
        bool hasSampleParameters = false;
        DlsSampleParameters parameters;
    };

    struct Sf2ChunkHeader
    {
        char id[5] = {};
        uint32_t size = 0;
        int64_t dataPosition = 0;
    };

    // SoundFont 2
    static bool readRiffHeader (const SoundFontSource&, char formType[5]);
    static bool readSf2Riff (const SoundFontSource&, int64_t& sampleOffset, uint64_t& sampleCount,
                             std::vector<uint8_t>& presetData, std::string& message);
    static bool readSf2ChunkHeader (SoundFontStream&, int64_t end, Sf2ChunkHeader&, std::string& message);
    static bool readPresetHeaders (const uint8_t* data, uint32_t size, std::vector<Sf2PresetHeader>&, std::string& message);
    static bool readBags (const uint8_t* data, uint32_t size, std::vector<uint16_t>&, std::string& message);
    static bool readGenerators (const uint8_t* data, uint32_t size, std::vector<Sf2Generator>&, std::string& message);
    static bool readInstruments (const uint8_t* data, uint32_t size, std::vector<uint16_t>&, std::string& message);
    static bool readSampleHeaders (const uint8_t* data, uint32_t size, std::vector<Sf2SampleHeader>&, std::string& message);
    static std::vector<GeneratorList> collectBagGenerators (size_t firstBag, size_t endBag,
                                                            const std::vector<uint16_t>& bags,
                                                            const std::vector<Sf2Generator>& generators);
    static const Sf2Generator* findGenerator (const GeneratorList&, uint16_t op) noexcept;
    static std::shared_ptr<SoundFont> parseSf2 (const SoundFontSource&, std::string& message);
    static std::vector<Preset> listSf2Presets (const SoundFontSource&, std::string& message);
    Preset buildSf2Preset (const Sf2Tables&, size_t headerIndex, const std::vector<bool>& playable,
                           size_t& mergeBudget) const;

    // DLS
    static bool readDlsRiff (const SoundFontSource&, std::vector<uint8_t>& instrumentList,
                             std::vector<uint32_t>& poolTable, int64_t& wavePoolPosition, std::string& message);
    static bool readDlsChunkHeader (SoundFontStream&, int64_t end, char id[5], uint32_t& size,
                                    int64_t& dataPosition, std::string& message);
    static bool readDlsChunkData (SoundFontStream&, int64_t position, uint32_t size,
                                  std::vector<uint8_t>& buffer, std::string& message);
    static std::vector<DlsInstrument> parseDlsInstruments (const std::vector<uint8_t>& instrumentList, std::string& message);
    static bool parseDlsInstrument (const uint8_t* list, size_t size, DlsInstrument&, bool& found, std::string& message);
    static bool parseDlsRegion (const uint8_t* list, size_t size, DlsRegion&, std::string& message);
    static std::string readDlsInfoName (const uint8_t* list, size_t size);
    static bool parseWsmp (const uint8_t* data, uint32_t size, DlsSampleParameters&, std::string& message);
    static bool readDlsWave (SoundFontStream&, int64_t position, int64_t end, DlsWave&, std::string& message);
    static int dlsBankOf (uint32_t ulBank) noexcept;

    bool loadSampleLocked (int sampleIndex, std::string& message);

    std::unique_ptr<SoundFontSource> source;
    int64_t sampleDataOffset = -1;
    uint64_t sampleDataCount = 0;
    std::vector<Sample> samples;
    std::vector<Preset> presets;
    std::vector<uint8_t> presetSamplesLoaded;
    std::mutex sampleMutex;
    uint64_t loadedStorageBytes = 0;   // guarded by sampleMutex
};

/** Builds the model of a DLS file: instruments become presets, regions zones, and waves samples
    shared by the regions that play them with the same loop. */
std::shared_ptr<SoundFont> readDlsFile (const SoundFontSource& source, std::string& message);

/** The instruments of a DLS file as presets, without reading any wave. */
std::vector<SoundFont::Preset> listDlsInstruments (const SoundFontSource& source, std::string& message);

} // namespace ork
