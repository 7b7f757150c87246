/*
 * Reads the factory bank file and compares it with a fresh engine: the first 64 records must equal
 * the engine's own, and the second half repeats them with names padded by spaces.
 */
#include <gtest/gtest.h>

#include "BankTestSupport.h"
#include "OrnBankFile.h"
#include "OrnEngine.h"

#include <cstring>

TEST (FactoryBankFile, HoldsTheEnginesFactoryProgramsTwice)
{
    const auto bankFile = banktest::factoryBankFile();
    ASSERT_EQ (bankFile.getSize(), (size_t) 18040);

    // The stream reads bankFile's memory without copying it, so the block has to outlive the
    // stream.
    juce::MemoryInputStream in (bankFile, false);
    OrnBankFile::Contents contents;
    ASSERT_TRUE (OrnBankFile::read (in, contents).wasOk());
    EXPECT_EQ (contents.version, 0x01002400u);
    ASSERT_TRUE (contents.hasSoundFontBlock);
    EXPECT_EQ (contents.soundFontText.getSize(), (size_t) 736);

    juce::var json;
    EXPECT_TRUE (juce::JSON::parse (contents.soundFontText.toString(), json).wasOk());
    EXPECT_TRUE (json["programs"].isObject());

    // Version 1.0.36 is past the old layout: its programs are stored ready to play and must be
    // the engine's own factory programs after migration.
    EXPECT_FALSE (OrnBankFile::migratePrograms (contents));

    OrnEngine engine;
    const auto* file = contents.programs.data();
    const auto record = [file] (int n) { return file + n * ProgramRecord::size; };

    for (int n = 0; n < 64; ++n)
        EXPECT_EQ (std::memcmp (record (n), engine.getProgramRecord (n).bytes, ProgramRecord::size), 0) << n;

    for (int n = 0; n < 63; ++n)
    {
        // Only the parameters are compared bytewise, as the names differ in their padding: a name
        // "AB" is followed by eight spaces in the second half, while one of ten characters stays
        // as it is.
        EXPECT_EQ (std::memcmp (record (n + 64), record (n), ProgramRecord::numParameters), 0) << n;

        const juce::String name ((const char*) record (n) + ProgramRecord::nameOffset);
        const juce::String padded ((const char*) record (n + 64) + ProgramRecord::nameOffset);
        EXPECT_EQ (padded, name.paddedRight (' ', 10)) << n;
    }
}
