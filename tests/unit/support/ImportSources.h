#pragma once

#include <gtest/gtest.h>

#include "OrnEngine.h"
#include "OrnUserBank.h"
#include "ProgramFile.h"
#include "TapeDump.h"
#include "TapeEncoder.h"

#include <vector>

/** The files a player imports from, written from another instrument's bank into a folder: one of
    its programs with a SoundFont choice, the whole bank, and its first half as a tape recording. */
struct ImportSources
{
    ImportSources (OrnEngine& other, const juce::File& folder, int program, const ProgramFile::Assignment& choice)
        : programFile (folder.getChildFile ("one.ork8kprog")),
          bankFile (folder.getChildFile ("all.ork8kbank")),
          recording (folder.getChildFile ("tape.wav"))
    {
        EXPECT_TRUE (folder.createDirectory().wasOk());
        EXPECT_TRUE (ProgramFile::writeFile (programFile, other.getProgramRecord (program), choice).wasOk());

        OrnUserBank otherBank (other, folder.getChildFile ("other"), {});
        EXPECT_TRUE (otherBank.exportBank (bankFile).wasOk());

        std::vector<uint8_t> dump ((size_t) TapeBankDump::size);
        EXPECT_TRUE (buildTapeDump ([&other] (int n) { return other.getProgramRecord (n).bytes; }, dump.data(), 0));
        juce::MemoryBlock wav;
        juce::String error;
        EXPECT_TRUE (encodeTapeDump (dump.data(), dump.size(), wav, error, nullptr, {}));
        EXPECT_TRUE (recording.replaceWithData (wav.getData(), wav.getSize()));
    }

    juce::File programFile, bankFile, recording;
};
