/*
 * Turns one program and its SoundFont assignment into a byte stream and back, and connects that
 * stream to disk files and to the engine. Writing builds the whole content in memory before a
 * temporary file receives it. Reading parses into local values and passes them on once the whole
 * parse has succeeded, so an import reaches the engine last. The edit lock covers just the short
 * exchanges with the engine, not the file access or the callbacks.
 */
#include "ProgramFile.h"

#include "OrnEngine.h"
#include "OrnRegularFile.h"
#include "OrnTextFile.h"
#include "OrnUtf8.h"

namespace
{
    juce::String assignmentJson (const ProgramFile::Assignment& assignment)
    {
        // The var built below takes a reference to this object and frees it, so there is no
        // delete.
        auto* object = new juce::DynamicObject();
        object->setProperty ("file", assignment.file);
        object->setProperty ("preset", assignment.preset);

        return juce::JSON::toString (juce::var (object),
                                     juce::JSON::FormatOptions {}.withSpacing (juce::JSON::Spacing::multiLine));
    }
}

void ProgramFile::versionBytesFromText (const juce::String& versionText, uint8_t out[4])
{
    const auto parts = juce::StringArray::fromTokens (versionText, ".", "");
    // Missing parts count as 0: "2.1" gives 2, 1, 0, 0. Each part has one byte, so a part must
    // stay below 256 to be kept whole.
    for (int i = 0; i < 3; ++i)
        out[i] = (uint8_t) (i < parts.size() ? parts[i].getIntValue() : 0);
    out[3] = 0;
}

void ProgramFile::currentVersionBytes (uint8_t out[4])
{
    versionBytesFromText (ORK_VERSION_STRING, out);
}

//==============================================================================
bool ProgramFile::writeAssignmentChunk (juce::OutputStream& stream, const Assignment& assignment)
{
    // The length field counts bytes, so the size is taken from the UTF-8 std::string and not from
    // the juce::String's characters.
    const auto text = assignmentJson (assignment).toStdString();

    bool ok = stream.write (chunkMagic, 4);
    ok = stream.writeInt ((int) text.size()) && ok;
    ok = stream.write (text.data(), text.size()) && ok;
    return ok;
}

bool ProgramFile::readAssignmentChunk (juce::InputStream& stream, Assignment& out)
{
    // Cleared first, so that neither a missing chunk nor a refused one leaves the caller's earlier
    // assignment in place.
    out = {};

    if (stream.isExhausted())
        return true;

    uint8_t head[8];
    if (stream.read (head, 8) != 8 || std::memcmp (head, chunkMagic, 4) != 0)
        return false;

    // The length is checked before it sizes the buffer. It stays unsigned, so a value with the top
    // bit set is refused as too large instead of passing as negative: 2097152 is accepted, 2097153
    // is not. The limit also makes the cast to int below lossless.
    const auto n = juce::ByteOrder::littleEndianInt (head + 4);
    if (n < 1 || n > (uint32_t) maxChunkTextSize)
        return false;

    juce::MemoryBlock text ((size_t) n);
    if (stream.read (text.getData(), (int) n) != (int) n)
        return false;

    juce::String json;
    juce::var value;
    if (! OrnUtf8::decode (text.getData(), text.getSize(), json) || ! OrnTextFile::parseJson (json, value) || ! value.isObject())
        return false;

    const auto file = value.getProperty ("file", {});
    const auto preset = value.getProperty ("preset", {});

    // A preset written as 3.0 or "3" is refused: only what this writer produces is trusted.
    if (! file.isString() || ! preset.isInt() || (int) preset < 0)
        return false;

    out.file = file.toString();
    out.preset = (int) preset;
    return true;
}

bool ProgramFile::writeProgram (juce::OutputStream& stream, const ProgramRecord& record, const Assignment& assignment)
{
    uint8_t version[4];
    currentVersionBytes (version);
    // Big-endian, unlike the chunk's length. The record's 135 bytes fit the last byte, so the
    // other three are 0; a record over 255 bytes would need them too.
    const uint8_t length[4] = { 0, 0, 0, (uint8_t) ProgramRecord::size };

    // The write stands left of && in the lines that follow, so each one runs even after a failure,
    // and ok stays false once one has failed.
    bool ok = stream.write (magic, 8);
    ok = stream.write (version, 4) && ok;
    ok = stream.write (length, 4) && ok;
    // The name is padded in a copy, which leaves the caller's record as it was.
    ProgramRecord padded = record;
    padded.padName();
    ok = stream.write (padded.bytes, (size_t) ProgramRecord::size) && ok;
    ok = writeAssignmentChunk (stream, assignment) && ok;
    return ok;
}

bool ProgramFile::readProgram (juce::InputStream& stream, Contents& out)
{
    uint8_t header[headerSize];
    if (stream.read (header, headerSize) != headerSize
        || std::memcmp (header, magic, 8) != 0
        || juce::ByteOrder::bigEndianInt (header + 12) != (uint32_t) ProgramRecord::size)
        return false;

    // Filled locally and copied to out at the end, so a refused file leaves out untouched.
    Contents contents;
    if (stream.read (contents.record.bytes, ProgramRecord::size) != ProgramRecord::size)
        return false;

    if (! readAssignmentChunk (stream, contents.assignment))
        return false;

    // Big-endian order makes versions compare as plain numbers: 1.0.39 is stored as 1, 0, 39, 0
    // and reads as 0x01002700, which is below 0x01010000 for 1.1.0.
    contents.version = juce::ByteOrder::bigEndianInt (header + 8);
    out = contents;
    return true;
}

//==============================================================================
juce::Result ProgramFile::writeFile (const juce::File& target, const ProgramRecord& record, const Assignment& assignment)
{
    const auto failure = juce::Result::fail (writeFailedMessage);

    juce::MemoryOutputStream content;
    if (! writeProgram (content, record, assignment))
        return failure;

    // Declared outside the stream's scope, so on an early return the stream closes first and the
    // temporary file is deleted after it.
    const juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream stream (temporary.getFile(), 32768);
        if (! stream.openedOk())
            return failure;

        const bool written = stream.write (content.getData(), content.getDataSize());
        stream.flush();

        // The buffer usually holds the whole file, so an error of the disk shows only here.
        if (! written || stream.getStatus().failed())
            return failure;
    }

    // The stream is closed by now, which the size check and the move rely on. A file of the wrong
    // size ends the test before the target is replaced.
    if (temporary.getFile().getSize() != (juce::int64) content.getDataSize()
        || ! temporary.overwriteTargetFileWithTemporary())
        return failure;

    return juce::Result::ok();
}

juce::Result ProgramFile::exportEditBuffer (OrnEngine& engine, const juce::File& target, const Assignment& assignment)
{
    ProgramRecord record;
    {
        // Held for the copy alone, so that slow disk work does not keep the engine's other users
        // waiting.
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        record = engine.getEditBuffer();
    }
    return writeFile (target, record, assignment);
}

juce::Result ProgramFile::importIntoCurrentProgram (OrnEngine& engine, const juce::File& source,
                                                    const Migration& migrate, const AssignmentStore& storeAssignment)
{
    const auto failure = juce::Result::fail (loadFailedMessage);

    // A pipe or a device the player picked would hold the message thread in the open.
    if (! OrnRegularFile::isRegular (source))
        return failure;

    juce::FileInputStream stream (source);
    if (! stream.openedOk())
        return failure;

    Contents contents;
    if (! readProgram (stream, contents))
        return failure;

    // Called whatever the version is, so the callback decides whether the record needs changing.
    // One program is passed, hence total and program size are equal; the result is not needed, as
    // the record is stored either way.
    if (migrate)
        migrate (contents.record.bytes, ProgramRecord::size, ProgramRecord::size, contents.version);

    int program;
    {
        // The index is read and its slot written under one lock, so the current program cannot
        // change in between. The same index then serves the assignment and the selection.
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        program = engine.getCurrentProgramIndex();
        engine.setProgramRecord (program, contents.record);
    }

    // Stored before the program is selected again, so that whatever reacts to the selection can
    // already find the new assignment.
    if (storeAssignment)
        storeAssignment (program, contents.assignment);

    {
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        engine.selectProgram (program);
    }

    return juce::Result::ok();
}
