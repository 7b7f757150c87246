/*
 * Checks the fixed-size name field of a program record byte by byte, on the way in and on the way
 * out. Small helpers turn a literal or a raw pointer into a whole field, so that comparisons cover
 * the bytes behind the name too. A table of writers pushes one record through different output
 * paths and hands back the field found in the output. The tests then cover renaming in the engine,
 * writing out records with stray bytes, and reading such bytes back from a bank.
 */
#include <gtest/gtest.h>

#include "OrnBankFile.h"
#include "OrnEngine.h"
#include "ProgramFile.h"

#include <functional>
#include <string>

// A name field holds the name, a NUL and NULs up to its end. What a longer name once left after
// the NUL ("PLOX\0NICA") must never reach a file, a host's project or another instance.
namespace
{
    using Field = std::string;

    Field fieldOf (const uint8_t* name) { return Field (reinterpret_cast<const char*> (name), (size_t) ProgramRecord::nameSize); }
    /** A whole field from a literal: its bytes, then NULs to the field's end. */
    template <size_t n>
    Field field (const char (&text)[n])
    {
        // The explicit length keeps NULs inside the literal: "PLOX\0NICA" gives 9 bytes, where a
        // plain C string would end after 4. n - 1 drops the literal's own terminator.
        Field f (text, n - 1);
        f.resize ((size_t) ProgramRecord::nameSize, '\0');
        return f;
    }

    /** The engine's edit buffer holding a record exactly as a program chunk brings it in. */
    void loadThroughChunk (OrnEngine& engine, const ProgramRecord& record)
    {
        uint8_t chunk[OrnEngine::programChunkSize];
        // Writing a chunk first supplies valid bytes around the record, so only the record itself
        // is replaced below. A failing ASSERT leaves just this helper; the caller carries on.
        ASSERT_EQ (engine.writeProgramChunk (chunk, (int) sizeof (chunk)), OrnEngine::programChunkSize);
        std::memcpy (chunk + 10, record.bytes, (size_t) ProgramRecord::size);
        ASSERT_TRUE (engine.readProgramChunk (chunk, (int) sizeof (chunk)));
    }

    struct Writer
    {
        const char* what;
        std::function<Field (const ProgramRecord&)> nameWritten;
    };

    const std::vector<Writer>& writers()
    {
        static const std::vector<Writer> all {
            { "bank file", [] (const ProgramRecord& record)
              {
                  OrnEngine engine;
                  std::vector<uint8_t> programs (engine.getBankData(), engine.getBankData() + OrnEngine::bankSize);
                  std::memcpy (programs.data() + 9 * ProgramRecord::size, record.bytes, (size_t) ProgramRecord::size);

                  juce::MemoryOutputStream out;
                  // EXPECT, because ASSERT returns without a value and this lambda has to return a
                  // field.
                  EXPECT_TRUE (OrnBankFile::write (out, programs.data(), OrnBankFile::getWriterVersion(), nullptr));
                  const auto* bytes = static_cast<const uint8_t*> (out.getData());
                  // The record went into slot 9, so nine whole records are skipped after the
                  // header: with 16 and 135 bytes, it starts at 16 + 9 * 135 = 1231.
                  return fieldOf (bytes + OrnBankFile::headerSize + 9 * ProgramRecord::size + ProgramRecord::nameOffset);
              } },
            { "program file", [] (const ProgramRecord& record)
              {
                  juce::MemoryOutputStream out;
                  EXPECT_TRUE (ProgramFile::writeProgram (out, record, {}));
                  return fieldOf (static_cast<const uint8_t*> (out.getData()) + ProgramFile::headerSize + ProgramRecord::nameOffset);
              } },
            { "program chunk of the plug-in state", [] (const ProgramRecord& record)
              {
                  OrnEngine engine;
                  const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
                  loadThroughChunk (engine, record);

                  uint8_t chunk[OrnEngine::programChunkSize];
                  engine.writeProgramChunk (chunk, (int) sizeof (chunk));
                  return fieldOf (chunk + 10 + ProgramRecord::nameOffset);
              } },
        };
        return all;
    }
}

TEST (StoredNames, ANameStoredOverALongerOneLeavesNothingBehind)
{
    OrnEngine engine;
    // Declared after the engine, so the lock is released before the engine is destroyed.
    const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());

    // The current program's name lives in the edit buffer, any other in its slot.
    for (int program : { 4, 9 })
    {
        SCOPED_TRACE (program);
        // Program 4 is current in both passes, which makes 9 the case of a program that is not.
        engine.selectProgram (4);
        engine.setProgramName (program, "HARMONICA");
        // Copying only "PLOX" and its NUL would overwrite bytes 0 to 4 of "HARMONICA" and leave
        // "NICA" in bytes 5 to 8.
        engine.setProgramName (program, "PLOX");

        const auto& record = program == 4 ? engine.getEditBuffer() : engine.getProgramRecord (program);
        EXPECT_EQ (fieldOf (record.name()), field ("PLOX"));
        EXPECT_EQ (engine.getProgramName (program), "PLOX");
    }
}

TEST (StoredNames, EveryWriterPadsTheNameFieldWhateverTheRecordCarries)
{
    struct Case { const char* what; Field stored; Field written; };
    // Eleven characters fill the field, and the expected result gives up the last one for a NUL.
    // The yen literal is split because a hex escape would otherwise swallow the digits of "100".
    const Case cases[] = {
        { "leftover after the NUL", field ("PLOX\0NICA"), field ("PLOX") },
        { "ten characters", field ("ABCDEFGHIJ"), field ("ABCDEFGHIJ") },
        { "eleven characters and no NUL", field ("ABCDEFGHIJK"), field ("ABCDEFGHIJ") },
        { "empty with leftovers", field ("\0XYZ\0\0\0\0\x01"), field ("") },
        { "yen sign", field ("\xa5" "100\0OLD"), field ("\xa5" "100") },
    };

    ProgramRecord record = *OrnEngine::getFactoryProgram (2);

    for (const auto& writer : writers())
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (writer.what) + ", " + c.what);
            // Copies the whole field, so nothing from the previous case stays in the shared
            // record.
            std::memcpy (record.name(), c.stored.data(), (size_t) ProgramRecord::nameSize);
            EXPECT_EQ (writer.nameWritten (record), c.written);
        }
    }
}

TEST (StoredNames, ReadersStillTakeLeftoverBytesAndShowOnlyTheName)
{
    OrnEngine engine;
    std::vector<uint8_t> programs (engine.getBankData(), engine.getBankData() + OrnEngine::bankSize);
    std::memcpy (programs.data() + 3 * ProgramRecord::size + ProgramRecord::nameOffset, "PLOX\0NICA\0", 11);

    // A file as an earlier release wrote it: the bytes after the NUL as they were in memory.
    juce::MemoryOutputStream file;
    // The length must be given, as the header contains zero bytes. It ends in 0x4380 = 17280, the
    // size of 128 records of 135 bytes.
    file.write ("OR8KBank\x01\x00\x27\x00\x00\x00\x43\x80", 16);
    file.write (programs.data(), programs.size());

    // With false the stream reads the buffer in place, so the output stream must outlive it.
    juce::MemoryInputStream in (file.getData(), file.getDataSize(), false);
    OrnBankFile::Contents contents;
    ASSERT_TRUE (OrnBankFile::read (in, contents).wasOk());

    const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
    engine.setBank (contents.programs.data());
    EXPECT_EQ (engine.getProgramName (3), "PLOX");
    engine.selectProgram (3);
    EXPECT_EQ (fieldOf (engine.getEditBuffer().name()), field ("PLOX"));
}
