/*
 * Lays a record out behind its ten header bytes; write fills 145 bytes and checks nothing, so the
 * buffer must be that large.
 */
#include "ProgramChunk.h"

#include <juce_core/juce_core.h>

void ProgramChunk::write (uint8_t* chunk, const ProgramRecord& record) noexcept
{
    std::memcpy (chunk, "ORKP", 4);
    stampCurrentLayout (chunk);
    chunk[8] = (uint8_t) (ProgramRecord::size >> 8);
    chunk[9] = (uint8_t) (ProgramRecord::size & 0xFF);
    std::memcpy (chunk + headerSize, record.bytes, (size_t) ProgramRecord::size);
}

void ProgramChunk::stampCurrentLayout (uint8_t* chunk) noexcept
{
    // Big-endian on every platform, as isValidProgramChunk reads it.
    const auto version = juce::ByteOrder::swapIfLittleEndian (currentProgramLayoutVersion);
    std::memcpy (chunk + 4, &version, 4);
}
