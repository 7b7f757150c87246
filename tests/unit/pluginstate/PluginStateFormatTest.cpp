/*
 * Checks the saved plugin state at byte level: a reference byte array is read into a PluginState
 * and written back, and altered copies of it are read to see what is refused and what is merely
 * skipped. The helpers turn the reader and writer into functions on byte vectors, so a test can
 * patch an offset and compare whole states. The offsets used here are tied to the layout: program
 * chunk, settings chunk, program number, then optional blocks from 223 on.
 */
#include <gtest/gtest.h>

#include "GoldenPluginState.h"
#include "PluginStateReader.h"
#include "PluginStateWriter.h"

#include <cstring>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// The assignments block, when present, starts exactly where the fixed part ends, so both offsets
// are equal.
constexpr size_t fixedSize = 223, assignmentsAt = 223;

Bytes golden()
{
    return { std::begin (goldenstate::bytes), std::end (goldenstate::bytes) };
}

Bytes written (const PluginState& state)
{
    juce::MemoryBlock block;
    PluginStateWriter::write (state, block);
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}

PluginStateReader::Verdict readInto (const Bytes& bytes, PluginState& state)
{
    // data() of an empty vector may or may not be null; passing nullptr explicitly makes the empty
    // case the same everywhere.
    return PluginStateReader::read (bytes.empty() ? nullptr : bytes.data(), (int) bytes.size(), state);
}

// Reads the 32-bit little-endian length that follows the block's four-byte tag at 223. Bytes 2C 01
// 00 00 give 0x2C + 0x100 = 300. The state must hold at least 231 bytes, as nothing is checked
// here.
size_t assignmentsLengthOf (const Bytes& s)
{
    return (size_t) s[227] | (size_t) s[228] << 8 | (size_t) s[229] << 16 | (size_t) s[230] << 24;
}
} // namespace

TEST (PluginStateFormat, TheStateHostsKeepReadsAndWritesBackByteForByte)
{
    const auto good = golden();
    PluginState state;
    ASSERT_EQ (readInto (good, state), PluginStateReader::Verdict::usable);

    EXPECT_EQ (state.program, goldenstate::program);
    EXPECT_EQ (state.editorWidth, goldenstate::editorWidth);
    EXPECT_EQ (state.editorHeight, goldenstate::editorHeight);
    EXPECT_EQ (state.editorLayout, 0);
    EXPECT_EQ (state.lcdContrast, goldenstate::lcdContrast);
    EXPECT_FALSE (state.editViewSelected);
    ASSERT_TRUE (state.panel.has_value());
    ASSERT_TRUE (state.soundFontAssignments.has_value());
    EXPECT_TRUE (state.soundFontAssignments->contains ("\"program\": 7"));
    // 145 is the 10-byte chunk header plus the 135-byte program record.
    EXPECT_EQ (Bytes (state.programChunk.begin(), state.programChunk.end()), Bytes (good.begin(), good.begin() + 145));

    EXPECT_EQ (written (state), good);
}

TEST (PluginStateFormat, OneWriterGivesTheEnginesChunkAndTheStatesAlike)
{
    // The engine's own chunk clears what a longer name left behind; the state keeps the edit
    // buffer's bytes as they are, as it always has.
    ProgramRecord record {};
    // memcpy with an explicit 7 is needed because a string copy would stop at the embedded zero
    // and leave out the XYZW behind it.
    std::memcpy (record.name(), "AB\0XYZW", 7);

    PluginState::ProgramChunkBytes chunk {};
    ProgramChunk::write (chunk.data(), record);
    // The last header byte, 0x87, is 135, the length of the record that follows.
    const uint8_t header[] = { 'O', 'R', 'K', 'P', 0x01, 0x00, 0x1B, 0x00, 0x00, 0x87 };
    EXPECT_EQ (Bytes (chunk.begin(), chunk.begin() + 10), Bytes (std::begin (header), std::end (header)));
    EXPECT_EQ (Bytes (chunk.begin() + 10, chunk.end()), Bytes (record.bytes, record.bytes + ProgramRecord::size));

    OrnEngine engine;
    engine.loadEditBuffer (record);
    PluginState::ProgramChunkBytes engineChunk {};
    ASSERT_EQ (engine.writeProgramChunk (engineChunk.data(), (int) engineChunk.size()), ProgramChunk::size);
    EXPECT_EQ (Bytes (engineChunk.begin(), engineChunk.begin() + 10), Bytes (std::begin (header), std::end (header)));
    // Offset 3 in the name held the X behind the terminator, so a zero here shows that the engine
    // cleared the leftover.
    EXPECT_EQ (engineChunk[10 + ProgramRecord::nameOffset + 3], 0);
}

TEST (PluginStateFormat, StatesOfOtherKindsOrForMissingProgramsAreRefused)
{
    const auto good = golden();
    // Each call changes one byte of a fresh copy, so a refusal can only come from that byte.
    const auto patched = [&good] (size_t offset, uint8_t value)
    {
        auto s = good;
        s[offset] = value;
        return s;
    };

    using Verdict = PluginStateReader::Verdict;
    struct Case { const char* what; Bytes state; Verdict verdict; };
    const Case cases[] = {
        { "empty", {}, Verdict::foreign },
        { "cut before the program number", Bytes (good.begin(), good.begin() + 216), Verdict::foreign },
        { "program magic", patched (0, 'X'), Verdict::foreign },
        { "program length", patched (9, 0x86), Verdict::foreign },
        { "settings magic", patched (148, 'X'), Verdict::foreign },
        { "settings length", patched (154, 0x3C), Verdict::foreign },
        { "program number 128", patched (217, 128), Verdict::programOutOfRange },
        { "program number 255", patched (217, 255), Verdict::programOutOfRange },
        { "ends with the settings chunk", Bytes (good.begin(), good.begin() + 217), Verdict::usable },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PluginState state;
        EXPECT_EQ (readInto (c.state, state), c.verdict);
    }

    PluginState state;
    // The length claims data although the pointer is null, so a check of the length alone would
    // not be enough.
    EXPECT_EQ (PluginStateReader::read (nullptr, 436, state), Verdict::foreign);
}

TEST (PluginStateFormat, DamagedAssignmentsAreSkippedAloneAndTheBlocksAfterThemStillCount)
{
    const auto good = golden();
    const auto length = assignmentsLengthOf (good);

    const auto withLength = [&good] (uint32_t n)
    {
        auto s = good;
        s[227] = (uint8_t) n;
        s[228] = (uint8_t) (n >> 8);
        s[229] = (uint8_t) (n >> 16);
        s[230] = (uint8_t) (n >> 24);
        return s;
    };

    auto notUtf8 = good;
    // The text starts at 231, and the byte 0xFF never occurs in valid UTF-8.
    notUtf8[231 + 3] = 0xFF;

    auto moved = good;
    // One extra byte moves the block's tag from 223 to 224 and shifts all later blocks too, yet
    // those must still be found.
    moved.insert (moved.begin() + (std::ptrdiff_t) assignmentsAt, 0);

    struct Case { const char* what; Bytes state; bool assignments; };
    const Case cases[] = {
        { "as written", good, true },
        { "length to the end of the data", withLength ((uint32_t) (good.size() - 231)), true },
        { "length past the data", withLength ((uint32_t) (good.size() - 230)), false },
        { "length of 4 GB", withLength (0xFFFFFFFFu), false },
        { "text that is not UTF-8", notUtf8, false },
        { "block not right after the fixed part", moved, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PluginState state;
        ASSERT_EQ (readInto (c.state, state), PluginStateReader::Verdict::usable);
        EXPECT_EQ (state.soundFontAssignments.has_value(), c.assignments);
        EXPECT_EQ (state.lcdContrast, goldenstate::lcdContrast);
        EXPECT_TRUE (state.panel.has_value());
        EXPECT_FALSE (state.editViewSelected);
    }

    PluginState state;
    ASSERT_EQ (readInto (good, state), PluginStateReader::Verdict::usable);
    // The stored length counts UTF-8 bytes, not characters, and no terminator.
    EXPECT_EQ (state.soundFontAssignments->getNumBytesAsUTF8(), length);
}

TEST (PluginStateFormat, WithoutAssignmentsTheTrailingBlocksFollowTheFixedPart)
{
    PluginState state;
    ASSERT_EQ (readInto (golden(), state), PluginStateReader::Verdict::usable);
    state.soundFontAssignments.reset();

    const auto bytes = written (state);
    // An absent value writes no block at all, not an empty one: the 90 bytes of trailing blocks
    // move up to 223, giving 313 in total.
    ASSERT_EQ (bytes.size(), fixedSize + 90);
    EXPECT_EQ (std::memcmp (bytes.data() + fixedSize, "ORLC", 4), 0);

    PluginState back;
    ASSERT_EQ (readInto (bytes, back), PluginStateReader::Verdict::usable);
    EXPECT_FALSE (back.soundFontAssignments.has_value());
    EXPECT_EQ (back.lcdContrast, goldenstate::lcdContrast);
    EXPECT_EQ (back.panel, state.panel);
    EXPECT_FALSE (back.editViewSelected);
    EXPECT_EQ (written (back), bytes);
}
