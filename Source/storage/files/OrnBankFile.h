#pragma once

#include <juce_core/juce_core.h>

#include "ProgramRecord.h"

#include <cstdint>
#include <vector>

/** The bank file: all 128 programs of a bank, optionally followed by the SoundFont assignments
    of those programs as an "ORSF" block of JSON text.

    This class only moves bytes: it neither parses the JSON (the SoundFont library owns its
    meaning; here it is carried as it is) nor re-maps programs of older versions (callers do that
    with migratePrograms). The one thing a writer tidies is each name field, which it pads with
    NULs after the name; readers take any bytes there. */
class OrnBankFile
{
public:
    static constexpr int headerSize = 16;
    static constexpr int numPrograms = 128;
    static constexpr int programDataSize = numPrograms * ProgramRecord::size;
    static constexpr int soundFontHeaderSize = 8;
    static constexpr uint32_t maxSoundFontTextSize = 2097152;

    /** What one bank file holds. */
    struct Contents
    {
        uint32_t version = 0;                   ///< major, minor, patch, build as one big-endian number
        std::vector<uint8_t> programs;          ///< programDataSize bytes, program 0 first
        bool hasSoundFontBlock = false;         ///< an "ORSF" block was present and complete
        juce::MemoryBlock soundFontText;        ///< its JSON bytes, exactly as stored
    };

    /** The version number of a text "major.minor.patch" (build byte 0). */
    static uint32_t versionFromText (const juce::String& text);

    /** The version this release writes. */
    static uint32_t getWriterVersion();

    //==============================================================================
    /** Reads the header and the programs. Fails, with the text shown to users, when the header is
        short, the magic or the program length is wrong, or the programs are cut short. */
    static juce::Result readPrograms (juce::InputStream& in, Contents& result);

    /** Reads the "ORSF" block that stands at the stream's position. False, with nothing kept,
        when it is missing, short, too long or has another magic. */
    static bool readSoundFontBlock (juce::InputStream& in, juce::MemoryBlock& text);

    /** What a damaged file still holds: the header, then as many whole programs as the file
        has. Returns how many programs are complete (0 to 128, the others left zero in
        result.programs), or -1 when the header itself is short or not a bank's. */
    static int readIntactPrograms (juce::InputStream& in, Contents& result);

    /** True when the file ends inside an "ORSF" block that begins at the stream's position:
        cut in its header or in its text. An absent block, or bytes of some other kind there,
        are no cut. The position is left where it was. */
    static bool endsInsideSoundFontBlock (juce::InputStream& in);

    /** readPrograms, then the "ORSF" block when one follows. */
    static juce::Result read (juce::InputStream& in, Contents& result);
    static juce::Result read (const juce::File& file, Contents& result);

    /** Re-maps the programs of versions before the current program layout; true when it did. */
    static bool migratePrograms (Contents& contents);

    //==============================================================================
    /** Writes a whole bank file to a stream; soundFontText null leaves the block out. False when
        any write failed. */
    static bool write (juce::OutputStream& out, const uint8_t* programs, uint32_t version,
                       const juce::MemoryBlock* soundFontText);

    /** Replaces a file that the user keeps: the bank goes to a temporary file beside the target,
        which is flushed and checked before it takes the target's place. On any failure the
        target is left as it was and the temporary file is removed. */
    [[nodiscard]] static juce::Result replaceFile (const juce::File& target, const uint8_t* programs, uint32_t version,
                                     const juce::MemoryBlock* soundFontText);

    /** Writes a fresh file (an export's temporary file). On failure the file is deleted. */
    [[nodiscard]] static juce::Result writeNewFile (const juce::File& target, const uint8_t* programs, uint32_t version,
                                      const juce::MemoryBlock* soundFontText);

    static const char* const notABankFileMessage;
    static const char* const couldNotWriteMessage;

private:
    OrnBankFile() = delete;
};
