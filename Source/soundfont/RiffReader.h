#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ork
{

/** A cursor over RIFF data that is already in memory. */
struct RiffReader
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

/** One sub-chunk found by readRiffChunk; data points into the reader's buffer. */
struct RiffChunk
{
    char id[5] = {};
    const uint8_t* data = nullptr;
    uint32_t size = 0;

    bool is (const char* fourCC) const noexcept
    {
        return id[0] == fourCC[0] && id[1] == fourCC[1] && id[2] == fourCC[2] && id[3] == fourCC[3];
    }
};

/** Reads the next sub-chunk of a list that ends at endPosition. False with an empty message
    means the list has ended; false with a message is an error, and nothing beyond the buffer
    is ever touched. */
bool readRiffChunk (RiffReader& reader, size_t endPosition, RiffChunk& chunk, std::string& message);

/** Text of a fixed-length name field: up to the first zero byte, with a lone 0xA5 byte (the
    yen sign in the instrument's character set) turned into its UTF-8 form. */
std::string convertSoundFontName (const uint8_t* field, size_t fieldLength);

inline uint16_t readLittleEndian16 (const uint8_t* p) noexcept
{
    return (uint16_t) (p[0] | (p[1] << 8));
}

inline uint32_t readLittleEndian32 (const uint8_t* p) noexcept
{
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

inline bool hasFourCC (const uint8_t* p, const char* fourCC) noexcept
{
    return p[0] == (uint8_t) fourCC[0] && p[1] == (uint8_t) fourCC[1]
        && p[2] == (uint8_t) fourCC[2] && p[3] == (uint8_t) fourCC[3];
}

} // namespace ork
