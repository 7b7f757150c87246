#pragma once

#include "OrnFileChooser.h"
#include "OrnFlowAlerts.h"
#include "ProgramFile.h"

#include <functional>

class OrnEngine;
class OrnUserBank;

/** What the program list hands to the file and tape flows that it starts: the engine with its
    bank, the user bank file, the list's file chooser and alerts, and the hooks into the rest of
    the program. The hooks may be empty; the flows then skip that step. */
struct OrnFlowContext
{
    OrnEngine& engine;
    OrnUserBank& userBank;
    OrnFileChooser& chooser;
    OrnFlowAlerts& alerts;

    /** The SoundFont assignment of a program (the edit selection while it belongs to it). */
    std::function<ProgramFile::Assignment (int program)> getAssignment;

    /** Stores the assignment that an imported program file brought. */
    std::function<void (int program, const ProgramFile::Assignment& assignment)> setAssignment;

    /** The SoundFont files that the assignments name and the library does not hold, each once. */
    std::function<juce::StringArray()> missingSoundFonts;

    /** The standalone program saves its state after an import. */
    std::function<void()> saveStateIfStandalone;

    /** The list updates its rows and selects the current program again. */
    std::function<void()> refreshList;

    /** Runs work on the message thread later (the tape encoder's results); the framework's
        asynchronous call when empty. */
    std::function<void (std::function<void()>)> post;

    /** The local time for default file names; the clock's when empty. */
    std::function<juce::Time()> now;

    /** Where export folders are made; the system's temporary folder when unset. */
    juce::File temporaryRoot;

    /** Where save choosers start; the chooser's start folder of the file's kind when unset. */
    juce::File workingFolder;

    juce::File getTemporaryRoot() const
    {
        return temporaryRoot == juce::File() ? juce::File::getSpecialLocation (juce::File::tempDirectory) : temporaryRoot;
    }

    /** The save dialog for a file of that name, proposed in the folder where saves start. */
    OrnFileChooser::Request saveRequest (const juce::String& fileName, const juce::String& patterns) const
    {
        const auto folder = workingFolder == juce::File() ? chooser.getStartFolder (patterns) : workingFolder;
        return { "Choose a file to save...", folder.getChildFile (fileName), patterns, true };
    }

    juce::Time getNow() const { return now ? now() : juce::Time::getCurrentTime(); }
};
