/*
 * Checks how tutorial scripts and tutorial sounds reach the processor. Script text is compared
 * with the embedded resources or, in a debug build, with a file on disk. Sounds are handed over as
 * a dump plus a factory index: a dump that passes validation decides the edit buffer, and a
 * rejected one falls back to the indexed factory program. The helpers build well-formed chunks
 * that the cases then damage one byte at a time.
 */
#include <gtest/gtest.h>

#include "OrnEmbeddedResources.h"
#include "OrnProgramMigration.h"
#include "OrnTutorialSupport.h"
#include "TemporaryRoot.h"
#include "ORNAudioProcessor.h"

#include <cstring>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

juce::String embeddedText (const char* name)
{
    int size = 0;
    const char* data = getEmbeddedResource (name, size);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}

// Builds a ten-byte header followed by the raw record. The version goes in high byte first, so
// 0x01001400 becomes 01 00 14 00. The length field's high byte is fixed at 0, so it is right only
// while ProgramRecord::size fits in one byte.
Bytes chunkOf (const ProgramRecord& record, uint32_t version)
{
    const uint8_t header[] = { 'O', 'R', 'K', 'P', (uint8_t) (version >> 24), (uint8_t) (version >> 16),
                               (uint8_t) (version >> 8), (uint8_t) version, 0, (uint8_t) ProgramRecord::size };
    Bytes chunk (sizeof (header) + (size_t) ProgramRecord::size);
    std::memcpy (chunk.data(), header, sizeof (header));
    std::memcpy (chunk.data() + sizeof (header), record.bytes, (size_t) ProgramRecord::size);
    return chunk;
}

// Takes just the leading numParameters bytes, so differences in the rest of a record don't affect
// a comparison.
Bytes parametersOf (const ProgramRecord& r)
{
    return { r.bytes, r.bytes + ProgramRecord::numParameters };
}

ProgramRecord factory (int i)
{
    ProgramRecord r;
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value; after a failure the record is still returned.
    EXPECT_TRUE (OrnEngine::getMigratedFactoryProgram (i, r));
    return r;
}
} // namespace

TEST (TutorialSupport, ScriptsComeFromTheEmbeddedResources)
{
    struct Case { const char* key; const char* resource; };
    for (const auto& c : { Case { "first-run", "firstrun_json" }, Case { "first-run_ls", "firstrun_ls_json" },
                           Case { "first-run_pt", "firstrun_pt_json" } })
    {
        SCOPED_TRACE (c.key);
        const auto text = OrnTutorialSupport::loadTutorialScript (c.key, {});
        // embeddedText gives an empty string for a missing resource, so without this check two
        // empty texts would compare equal.
        EXPECT_TRUE (text.isNotEmpty());
        EXPECT_EQ (text, embeddedText (c.resource));
    }

    EXPECT_TRUE (OrnTutorialSupport::loadTutorialScript ("no-such-tutorial", {}).isEmpty());
}

TEST (TutorialSupport, OnlyADebugBuildReadsScriptsFromFiles)
{
    TemporaryRoot root;
    const auto file = root.get().getChildFile ("first-run.json");
    ASSERT_TRUE (file.replaceWithText (R"({ "id": "from-file", "steps": [] })"));
    const auto text = OrnTutorialSupport::loadTutorialScript ("first-run", file);

   #if JUCE_DEBUG
    EXPECT_EQ (text, file.loadFileAsString());
    EXPECT_TRUE (OrnTutorialSupport::getTutorialFolder().getChildFile ("firstrun.json").existsAsFile());
   #else
    EXPECT_EQ (text, embeddedText ("firstrun_json"));
    EXPECT_EQ (OrnTutorialSupport::getTutorialFolder(), juce::File());
   #endif
}

TEST (TutorialSupport, OnlyAValidProgramChunkIsPlayed)
{
    const auto chosen = factory (5);
    ProgramRecord oldLayout = *OrnEngine::getFactoryProgram (5);
    // Migration rewrites the bytes in place, so it works on a copy and oldLayout stays available
    // for the older chunk.
    ProgramRecord migrated = oldLayout;
    constexpr uint32_t oldVersion = 0x01001400u;
    ASSERT_TRUE (migrateProgramData (migrated.bytes, ProgramRecord::size, ProgramRecord::size, oldVersion));

    auto wrongMagic = chunkOf (chosen, currentProgramLayoutVersion);
    wrongMagic[3] = 'Q';
    auto wrongLength = chunkOf (chosen, currentProgramLayoutVersion);
    // Index 9 is the low byte of the length field; the data itself keeps its full size, so only
    // the declared length disagrees.
    wrongLength[9] = (uint8_t) (ProgramRecord::size - 1);
    auto tooLong = chunkOf (chosen, currentProgramLayoutVersion);
    tooLong.push_back (0);

    struct Case { const char* name; Bytes dump; int factoryIndex; bool accepted; Bytes expected; };
    // The accepted chunks hold program 5 while factoryIndex is 0, so the result shows whether the
    // dump or the fallback was played.
    const Case cases[] = {
        { "current chunk", chunkOf (chosen, currentProgramLayoutVersion), 0, true, parametersOf (chosen) },
        { "older chunk is brought up to date", chunkOf (oldLayout, oldVersion), 0, true, parametersOf (migrated) },
        { "bare record", Bytes (chosen.bytes, chosen.bytes + ProgramRecord::size), 0, false, parametersOf (factory (0)) },
        { "wrong magic", wrongMagic, 2, false, parametersOf (factory (2)) },
        { "wrong length", wrongLength, 0, false, parametersOf (factory (0)) },
        { "one byte too many", tooLong, 0, false, parametersOf (factory (0)) },
        { "no dump", {}, 7, false, parametersOf (factory (7)) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Declared before the processor, so it is destroyed after it.
        TemporaryRoot root;
        ORNAudioProcessor processor;
        bxjuce::BxTutorialProgram program;
        program.factoryIndex = c.factoryIndex;
        program.dump.append (c.dump.data(), c.dump.size());

        EXPECT_EQ (OrnTutorialSupport::recordFromDump (program.dump).has_value(), c.accepted);
        OrnTutorialSupport::applyProgram (processor, program);
        EXPECT_TRUE (processor.hasEditBufferSnapshot());
        EXPECT_EQ (parametersOf (processor.getEngine().getEditBuffer()), c.expected);
    }
}

TEST (TutorialSupport, NoProgramLeavesTheUsersSoundPlaying)
{
    TemporaryRoot root;
    ORNAudioProcessor processor;
    processor.setCurrentProgram (4);
    const auto before = parametersOf (processor.getEngine().getEditBuffer());

    bxjuce::BxTutorialProgram program;
    // With an empty dump and index 31 the edit buffer must stay as it was, unlike index 7 above,
    // which loads its program. The snapshot is still taken, and restoring it must leave program 4
    // current.
    program.factoryIndex = 31;
    OrnTutorialSupport::applyProgram (processor, program);
    EXPECT_TRUE (processor.hasEditBufferSnapshot());
    EXPECT_EQ (parametersOf (processor.getEngine().getEditBuffer()), before);
    processor.restoreEditBufferSnapshot();
    EXPECT_EQ (processor.getCurrentProgram(), 4);
}
