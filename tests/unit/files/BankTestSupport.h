#pragma once

#include <juce_core/juce_core.h>

#include "OrnEngine.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace banktest
{
    /** A fresh, empty folder under the test run's scratch space (never the user's data folder). */
    inline juce::File freshFolder (const juce::String& name)
    {
        const char* tmp = std::getenv ("ORK_TEST_TMP");
        auto root = tmp != nullptr ? juce::File (tmp) : juce::File::getSpecialLocation (juce::File::tempDirectory);
        auto folder = root.getChildFile ("bank").getChildFile (name);
        folder.deleteRecursively();
        // Test processes run side by side and may create the shared parent at the same moment.
        for (int attempt = 0; attempt < 3 && ! folder.isDirectory(); ++attempt)
            folder.createDirectory();
        return folder;
    }

    inline std::vector<uint8_t> bankOf (const OrnEngine& engine)
    {
        return std::vector<uint8_t> (engine.getBankData(), engine.getBankData() + OrnEngine::bankSize);
    }

    /** A bank whose every byte tells where it sits, with names that are valid text. */
    inline std::vector<uint8_t> patternBank()
    {
        std::vector<uint8_t> bank ((size_t) OrnEngine::bankSize);

        for (int n = 0; n < OrnEngine::numPrograms; ++n)
        {
            auto* r = bank.data() + n * ProgramRecord::size;

            for (int i = 0; i < ProgramRecord::numParameters; ++i)
                r[i] = (uint8_t) ((n * 7 + i) % 50);

            const auto name = "P" + juce::String (n);
            std::memset (r + ProgramRecord::nameOffset, 0, ProgramRecord::nameSize);
            std::memcpy (r + ProgramRecord::nameOffset, name.toRawUTF8(), (size_t) name.length());
        }

        return bank;
    }

    inline juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    /** The factory bank file that the product embeds and its processor hands to the user bank. */
    inline juce::MemoryBlock factoryBankFile()
    {
        return bytesOf (juce::File (ORK_FACTORY_BANK_FILE));
    }
}
