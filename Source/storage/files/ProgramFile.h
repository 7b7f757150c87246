#pragma once

#include <juce_core/juce_core.h>

#include "ProgramRecord.h"

#include <functional>

class OrnEngine;

/** The single-program file ".ork8kprog": a 16-byte header ("OR8KProg", the writer's version as
    major, minor, patch, 0, the record length 135 big-endian), one ProgramRecord and an "ORS1"
    chunk holding the program's SoundFont assignment as a small JSON object.

    The SoundFont assignment is handed in and out as plain values, so that this class needs
    nothing of the SoundFont library; the caller fetches it before a write and stores it after a
    read. All operations run on the message thread. */
class ProgramFile
{
public:
    /** A SoundFont file name (no folder; empty for none) and a preset index in that file. */
    struct Assignment
    {
        juce::String file;
        int preset = 0;

        bool operator== (const Assignment& other) const { return file == other.file && preset == other.preset; }
    };

    /** Re-maps programs of an older layout in place: (data, total bytes, program size, version
        as one big-endian number); true when it changed anything. */
    using Migration = std::function<bool (uint8_t* data, int totalBytes, int programSize, uint32_t version)>;

    /** Stores the assignment read from a file for a program number. */
    using AssignmentStore = std::function<void (int program, const Assignment& assignment)>;

    static constexpr const char* magic = "OR8KProg";
    static constexpr const char* chunkMagic = "ORS1";
    static constexpr const char* fileExtension = ".ork8kprog";
    static constexpr int headerSize = 16;
    static constexpr int sizeWithoutChunk = headerSize + ProgramRecord::size;
    static constexpr int maxChunkTextSize = 2097152;

    /** The texts that the import and export report; callers pass them through the localised
        strings before showing them. */
    static constexpr const char* loadFailedTitle = "Failed to load a program";
    static constexpr const char* loadFailedMessage = "The specified file is unable to load or not a ORK8810 program file.";
    static constexpr const char* writeFailedMessage = "Could not prepare a file to save, please try again. If the problem persists, please reboot your device.";

    /** The four version bytes (major, minor, patch, 0) for a version text such as "1.0.39". */
    static void versionBytesFromText (const juce::String& versionText, uint8_t out[4]);

    /** The version bytes of this release. */
    static void currentVersionBytes (uint8_t out[4]);

    //==============================================================================
    /** "ORS1", the text length little-endian, then the JSON in the framework's multi-line form;
        false when a write failed. */
    static bool writeAssignmentChunk (juce::OutputStream& stream, const Assignment& assignment);

    /** Reads the chunk that follows the record. An exhausted stream is a file without a chunk:
        true with an empty assignment. False for a wrong magic, a length of 0 or over 2 MiB, a
        short text, text that is not a JSON object with a string "file" and a non-negative
        32-bit integer "preset". */
    static bool readAssignmentChunk (juce::InputStream& stream, Assignment& out);

    /** The whole file content: header with this release's version, the record, the chunk. */
    static bool writeProgram (juce::OutputStream& stream, const ProgramRecord& record, const Assignment& assignment);

    struct Contents
    {
        ProgramRecord record {};
        Assignment assignment;
        uint32_t version = 0;
    };

    /** Parses a whole file from the stream's position; nothing is migrated here. */
    static bool readProgram (juce::InputStream& stream, Contents& out);

    //==============================================================================
    /** Writes the file beside the target first and moves it over the target only once it is
        complete and flushed, so that a failed write leaves an existing target as it was. */
    [[nodiscard]] static juce::Result writeFile (const juce::File& target, const ProgramRecord& record, const Assignment& assignment);

    /** Writes the engine's edit buffer (unsaved edits included) with the given assignment.
        Takes the engine's edit guard while it copies the edit buffer. */
    [[nodiscard]] static juce::Result exportEditBuffer (OrnEngine& engine, const juce::File& target, const Assignment& assignment);

    /** Reads a program file into the current program's slot: the record (migrated when it is
        older) replaces the slot, the assignment goes to the store, and the program is selected
        again so that the edit buffer and the listeners follow. A file that is not a complete,
        valid program file changes nothing and fails with loadFailedMessage. Takes the engine's
        edit guard itself; the caller must not hold it. */
    static juce::Result importIntoCurrentProgram (OrnEngine& engine, const juce::File& source,
                                                  const Migration& migrate, const AssignmentStore& storeAssignment);

private:
    ProgramFile() = delete;
};
