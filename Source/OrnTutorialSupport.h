#pragma once

#include "bxjuce/tutorial/BxTutorialScript.h"

#include <juce_core/juce_core.h>

#include <optional>

class ORNAudioProcessor;
struct ProgramRecord;

/** What every screen needs to host the first-run tutorials: finding a script, the language the
    tutorial speaks and loading the program a script names. */
struct OrnTutorialSupport
{
    /** The scripts in the source tree. Only a debug build looks there, so a developer can edit a
        script without rebuilding; a release build has no such folder (an invalid File). */
    static juce::File getTutorialFolder();

    /** The script text for a tutorial key such as "first-run_ls": in a debug build the given
        file, then the folder's key + ".json" and the folder's copy of the embedded script; then
        the embedded resource named by the key with "-" turned into "_", then with "-" removed,
        each followed by "_json". Empty when none is found. */
    static juce::String loadTutorialScript (const juce::String& key, const juce::File& file);

    /** "ja" when the display language is Japanese (in any case), else "en". */
    static juce::String getTutorialLanguage();
    static juce::String languageFor (const juce::String& displayLanguage);

    /** The record of a script's program dump when the dump is a complete, valid "ORKP" program
        chunk (a program of an older layout brought up to date), as the plug-in state's program
        is checked; nothing for any other dump. */
    static std::optional<ProgramRecord> recordFromDump (const juce::MemoryBlock& dump);

    /** Puts the script's program into the edit buffer while keeping the user's aside: a valid
        dump, else the factory program the script names. A dump that fails the check is not
        loaded. */
    static void applyProgram (ORNAudioProcessor& processor, const bxjuce::BxTutorialProgram& program);
};
