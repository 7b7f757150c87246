#pragma once

#include <cstdint>

namespace ork
{

/** Reads bytes of one SoundFont file at explicit positions. A stream belongs to one thread at a
    time; whoever reads a file opens a stream of its own and deletes it when done. */
class SoundFontStream
{
public:
    virtual ~SoundFontStream() = default;

    /** True when the stream now stands at the given absolute position. */
    virtual bool setPosition (int64_t position) = 0;
    virtual int64_t getPosition() = 0;

    /** The length in bytes, or -1 when it is not known. */
    virtual int64_t getTotalLength() = 0;

    /** Returns the number of bytes actually read, fewer than asked at the end of the file. */
    virtual int read (void* destination, int numBytes) = 0;
};

} // namespace ork
