/*
 * Reads and writes bank files made of a header, the program data and an optional block of
 * SoundFont text. Reading runs front to back on one stream: readPrograms goes first because it
 * leaves the position where the text block would begin, and readSoundFontBlock continues from
 * there. Writing to disk builds the whole image in memory with write, then stores and verifies it
 * through writeCompletely, which replaceFile and writeNewFile share. No state is kept between
 * calls.
 */
#include "OrnBankFile.h"

#include "OrnProgramMigration.h"
#include "OrnRegularFile.h"

#include <cstring>

const char* const OrnBankFile::notABankFileMessage = "The specified file is unable to load or not a ORK8810 all programs file.";
const char* const OrnBankFile::couldNotWriteMessage = "Could not prepare a file to save, please try again. If the problem persists, please reboot your device.";

namespace
{
    constexpr const char* releaseVersionText = "1.0.39";
    // Has to agree with ProgramRecord::size, from which programDataSize comes; otherwise
    // readIntactPrograms would not count 128 programs in a whole file.
    constexpr int programRecordSize = 135;

    /** Every write is attempted and counted, so that one failure anywhere is never lost. */
    struct CheckedWriter
    {
        juce::OutputStream& out;
        int failures = 0;

        void bytes (const void* data, size_t size)
        {
            if (! out.write (data, size))
                ++failures;
        }

        void byte (uint8_t b) { bytes (&b, 1); }
    };
}

//==============================================================================
uint32_t OrnBankFile::versionFromText (const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens (text, ".", {});

    // Each part is held to 0 to 255 so that it cannot spill into its neighbour's byte, and a
    // missing part counts as 0. "1.0.39" gives 0x01002700.
    const auto part = [&parts] (int i) { return (uint32_t) juce::jlimit (0, 255, parts[i].getIntValue()); };
    return (part (0) << 24) | (part (1) << 16) | (part (2) << 8);
}

uint32_t OrnBankFile::getWriterVersion()
{
    return versionFromText (releaseVersionText);
}

//==============================================================================
juce::Result OrnBankFile::readPrograms (juce::InputStream& in, Contents& result)
{
    uint8_t header[headerSize];

    // The length test comes first because the buffer is uninitialised until all 16 bytes are in:
    // magic at 0, version at 8, program length at 12, both numbers big-endian.
    if (in.read (header, headerSize) != headerSize
        || std::memcmp (header, "OR8KBank", 8) != 0
        || juce::ByteOrder::bigEndianInt (header + 12) != (uint32_t) programDataSize)
        return juce::Result::fail (notABankFileMessage);

    // Filled locally, so a file cut short leaves the caller's result untouched.
    std::vector<uint8_t> programs ((size_t) programDataSize, 0);

    if (in.read (programs.data(), programDataSize) != programDataSize)
        return juce::Result::fail (notABankFileMessage);

    result.version = juce::ByteOrder::bigEndianInt (header + 8);
    result.programs = std::move (programs);
    // A result used for an earlier file must not keep that file's SoundFont text.
    result.hasSoundFontBlock = false;
    result.soundFontText.reset();
    return juce::Result::ok();
}

int OrnBankFile::readIntactPrograms (juce::InputStream& in, Contents& result)
{
    uint8_t header[headerSize];

    if (in.read (header, headerSize) != headerSize
        || std::memcmp (header, "OR8KBank", 8) != 0
        || juce::ByteOrder::bigEndianInt (header + 12) != (uint32_t) programDataSize)
        return -1;

    std::vector<uint8_t> programs ((size_t) programDataSize, 0);
    // A read error counts as no bytes, so a good header with nothing after it returns 0, not -1.
    const auto got = juce::jmax (0, in.read (programs.data(), programDataSize));

    result.version = juce::ByteOrder::bigEndianInt (header + 8);
    result.programs = std::move (programs);
    result.hasSoundFontBlock = false;
    result.soundFontText.reset();
    // Integer division drops a program that was cut: 1000 bytes give 7 programs (945 bytes), and
    // the 55 left over do not count.
    return got / programRecordSize;
}

bool OrnBankFile::endsInsideSoundFontBlock (juce::InputStream& in)
{
    const auto start = in.getPosition();
    uint8_t header[soundFontHeaderSize];
    const auto got = juce::jmax (0, in.read (header, soundFontHeaderSize));
    // Taken before the position is restored, so it counts only the bytes after the block header.
    const auto rest = in.getTotalLength() - in.getPosition();
    in.setPosition (start);

    // Compares only the bytes that arrived, so a file ending in "OR" still counts as a cut block,
    // while no bytes at all mean there is no block.
    if (got == 0 || std::memcmp (header, "ORSF", (size_t) juce::jmin (got, 4)) != 0)
        return false;

    if (got < soundFontHeaderSize)
        return true;

    const auto n = juce::ByteOrder::littleEndianInt (header + 4);
    // With n = 100, 60 remaining bytes are a cut and 100 are not. A length above the limit is not
    // taken for a cut, and neither is a stream of unknown length, where rest is negative.
    return n <= maxSoundFontTextSize && rest >= 0 && rest < (juce::int64) n;
}

bool OrnBankFile::readSoundFontBlock (juce::InputStream& in, juce::MemoryBlock& text)
{
    uint8_t header[soundFontHeaderSize];

    if (in.read (header, soundFontHeaderSize) != soundFontHeaderSize || std::memcmp (header, "ORSF", 4) != 0)
        return false;

    const uint32_t n = juce::ByteOrder::littleEndianInt (header + 4);

    // Checked before allocating, so that a damaged length cannot demand gigabytes; it also keeps n
    // within the int that read takes.
    if (n > maxSoundFontTextSize)
        return false;

    juce::MemoryBlock block ((size_t) n);

    // A length of 0 is a valid block with empty text.
    if (n > 0 && in.read (block.getData(), (int) n) != (int) n)
        return false;

    text = std::move (block);
    return true;
}

juce::Result OrnBankFile::read (juce::InputStream& in, Contents& result)
{
    Contents contents;
    auto status = readPrograms (in, contents);

    if (status.failed())
        return status;

    // A missing or broken block does not fail the read; the programs are still delivered, with the
    // flag false.
    contents.hasSoundFontBlock = readSoundFontBlock (in, contents.soundFontText);
    result = std::move (contents);
    return juce::Result::ok();
}

juce::Result OrnBankFile::read (const juce::File& file, Contents& result)
{
    // A pipe or a device in a bank's place would hold the reader in the open.
    if (! OrnRegularFile::isRegular (file))
        return juce::Result::fail (notABankFileMessage);

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return juce::Result::fail (notABankFileMessage);

    return read (in, result);
}

bool OrnBankFile::migratePrograms (Contents& contents)
{
    // The migration gets a raw pointer and a fixed length, so a Contents that was never filled has
    // to stop here.
    if (contents.programs.size() != (size_t) programDataSize)
        return false;

    return migrateProgramData (contents.programs.data(), programDataSize, programRecordSize, contents.version);
}

//==============================================================================
bool OrnBankFile::write (juce::OutputStream& out, const uint8_t* programs, uint32_t version,
                         const juce::MemoryBlock* soundFontText)
{
    CheckedWriter w { out };

    w.bytes ("OR8KBank", 8);
    w.byte ((uint8_t) (version >> 24));
    w.byte ((uint8_t) (version >> 16));
    w.byte ((uint8_t) (version >> 8));
    // The build byte is stored as 0 whatever version holds there.
    w.byte (0);

    // The length is big-endian with its upper two bytes fixed at 0, which holds only while
    // programDataSize stays below 65536. With 135-byte records it is 17280, stored as 00 00 43 80.
    w.byte (0x00);
    w.byte (0x00);
    w.byte ((uint8_t) (programDataSize >> 8));
    w.byte ((uint8_t) (programDataSize & 0xFF));

    // The name fields as the format has them, whatever a longer name left in memory.
    std::vector<ProgramRecord> records ((size_t) numPrograms);
    // Padding works on a copy, so the caller's programs stay as they are. The copy relies on
    // ProgramRecord objects lying in memory exactly as in the file, without gaps.
    std::memcpy (records.data(), programs, (size_t) programDataSize);

    for (auto& record : records)
        record.padName();

    w.bytes (records.data(), (size_t) programDataSize);

    if (soundFontText != nullptr)
    {
        const auto n = (uint32_t) soundFontText->getSize();

        // The header and programs are already in out at this point, so a caller that gets false
        // has to discard what was written.
        if (n > maxSoundFontTextSize)
            return false;   // no reader would take it back

        w.bytes ("ORSF", 4);

        // Little-endian, unlike the numbers in the file header: 300 goes out as 2C 01 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            w.byte ((uint8_t) (n >> shift));

        if (n > 0)
            w.bytes (soundFontText->getData(), (size_t) n);
    }

    return w.failures == 0;
}

namespace
{
    /** Writes, flushes and checks what reached the disk. A buffered stream meets a full disk only
        at its flush, and a short write there does not even show in its status, so the file is
        read back and compared. */
    bool writeCompletely (const juce::File& file, const uint8_t* programs, uint32_t version,
                          const juce::MemoryBlock* soundFontText, int bufferSize)
    {
        juce::MemoryOutputStream image;

        // Text that is too long is refused here, before the file is opened.
        if (! OrnBankFile::write (image, programs, version, soundFontText))
            return false;

        {
            // The inner scope closes the stream before the file is read back.
            juce::FileOutputStream out (file, (size_t) bufferSize);

            if (! out.openedOk() || out.truncate().failed())
                return false;

            const bool written = out.write (image.getData(), image.getDataSize());
            out.flush();

            if (! written || out.getStatus().failed())
                return false;
        }

        juce::MemoryBlock onDisk;
        return file.loadFileAsData (onDisk) && onDisk == image.getMemoryBlock();
    }
}

juce::Result OrnBankFile::replaceFile (const juce::File& target, const uint8_t* programs, uint32_t version,
                                       const juce::MemoryBlock* soundFontText)
{
    if (target.isDirectory())
        return juce::Result::fail (couldNotWriteMessage);

    // Its destructor removes the temporary file on every early return below.
    juce::TemporaryFile temp (target);
    const auto& tempFile = temp.getFile();

    // A folder or a file that cannot be replaced in the temporary file's place must not be
    // written through, and must not be taken for a finished bank.
    if (tempFile.exists() && ! tempFile.deleteFile())
        return juce::Result::fail (couldNotWriteMessage);

    if (! writeCompletely (tempFile, programs, version, soundFontText, 16384))
        return juce::Result::fail (couldNotWriteMessage);

    if (! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail (couldNotWriteMessage);

    return juce::Result::ok();
}

juce::Result OrnBankFile::writeNewFile (const juce::File& target, const uint8_t* programs, uint32_t version,
                                        const juce::MemoryBlock* soundFontText)
{
    // Has to come before the write, because the failure path below deletes whatever stands at
    // target.
    if (target.isDirectory())
        return juce::Result::fail (couldNotWriteMessage);

    // Works on target directly, and any failure deletes it, even one before the file was opened. A
    // file the user keeps belongs to replaceFile.
    if (! writeCompletely (target, programs, version, soundFontText, 32768))
    {
        target.deleteFile();
        return juce::Result::fail (couldNotWriteMessage);
    }

    return juce::Result::ok();
}
