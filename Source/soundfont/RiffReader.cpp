/*
 * Splits RIFF data held in memory into chunks and turns fixed-length name fields into text. Chunk
 * data is not copied, so the buffer must outlive the chunks, and each successful read leaves the
 * cursor on the next chunk.
 */
#include "RiffReader.h"

namespace ork
{

bool readRiffChunk (RiffReader& reader, size_t endPosition, RiffChunk& chunk, std::string& message)
{
    message.clear();

    const size_t end = endPosition < reader.size ? endPosition : reader.size;

    if (reader.position == end)
        return false;

    if (reader.position > end || end - reader.position < 8)
    {
        message = "RIFF chunk header is truncated";
        return false;
    }

    const uint8_t* header = reader.data + reader.position;

    for (int i = 0; i < 4; ++i)
        chunk.id[i] = (char) header[i];

    chunk.id[4] = 0;
    chunk.size = readLittleEndian32 (header + 4);
    reader.position += 8;

    // Compares with the bytes left, since position plus size could wrap where size_t has 32 bits.
    if (chunk.size > end - reader.position)
    {
        message = "RIFF chunk extends past the file";
        return false;
    }

    chunk.data = reader.data + reader.position;
    reader.position += chunk.size;

    // Odd-sized chunks are followed by a pad byte that size does not count: 5 data bytes take up
    // 6.
    if ((chunk.size & 1) != 0)
    {
        if (reader.position >= end)
        {
            message = "RIFF chunk padding is truncated";
            return false;
        }

        ++reader.position;
    }

    return true;
}

std::string convertSoundFontName (const uint8_t* field, size_t fieldLength)
{
    std::string text;

    if (field == nullptr)
        return text;

    for (size_t i = 0; i < fieldLength && field[i] != 0; ++i)
    {
        // After 0xC2 the byte is already UTF-8 and stays as it is.
        if (field[i] == 0xA5 && (i == 0 || field[i - 1] != 0xC2))
            text += (char) 0xC2;

        text += (char) field[i];
    }

    return text;
}

} // namespace ork
