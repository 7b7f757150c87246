#pragma once

#include "OrnBankFile.h"
#include "OrnFlowContext.h"
#include "OrnLifetimeGuard.h"

#include <memory>

/** IMPORT and EXPORT of the program lists: the current program as a program file (SINGLE), the
    whole bank as a bank file (ALL). Each flow opens the file chooser, finishes in its completion
    and reports failures in alerts. Imports change the bank in memory, then save the user bank;
    exports write into a private temporary folder first and put the finished file in the
    user's place only once it is complete. An import is refused while a tutorial protects the
    bank, asks before it overwrites, and is put back when the user bank cannot be saved; an
    export that is cancelled, fails or whose chooser goes leaves no temporary file.

    Message thread only. Callbacks that arrive after this object is gone do nothing. */
class OrnBankChange;

class OrnProgramFileFlows
{
public:
    explicit OrnProgramFileFlows (OrnFlowContext context);
    ~OrnProgramFileFlows();

    void importProgram();
    void importBank();
    void exportProgram();
    void exportBank();

    /** The default name of a program export: the program's name made a legal file name. */
    static juce::String programExportFileName (const juce::String& programName);

    /** "ORK8810 Bank 5 Mar 2025 9-07-03.ork8kbank". */
    static juce::String bankExportFileName (juce::Time time);

    /** WRITE's question before a program's slot is overwritten: "Are you sure to overwrite
        005: FLUTE -> FLUTE 2 ?". */
    static juce::String overwriteQuestion (int program, const juce::String& oldName, const juce::String& newName);

    static constexpr const char* writeTitle = "Write a program";
    static constexpr const char* importedProgramWhat = "The imported program";
    static constexpr const char* importedBankWhat = "The imported programs";

    static constexpr const char* loadProgramFailedTitle = "Failed to load a program";
    static constexpr const char* loadProgramFailedMessage = "The specified file is unable to load or not a ORK8810 program file.";
    static constexpr const char* loadBankFailedTitle = "Failed to load all programs";
    static constexpr const char* loadBankFailedMessage = "The specified file is unable to load or not a ORK8810 all programs file.";
    static constexpr const char* confirmTitle = "Confirm overwrite";
    static constexpr const char* confirmBankMessage = "Overwrite all programs (0-127) with the imported bank?";
    static constexpr const char* folderFailedMessage = "Error happened when creating a directory for a temporary file.";
    static constexpr const char* prepareFailedMessage = "Could not prepare a file to save, please try again. If the problem persists, please reboot your device.";
    static constexpr const char* saveProgramFailedMessage = "Could not save a file, please try again. If the problem persists, please reboot your device.";
    static constexpr const char* saveBankFailedTitle = "Failed to save file";
    static constexpr const char* saveBankFailedMessage = "Failed to create presets backup.";
    static constexpr const char* missingSoundFontsTitle = "Missing SoundFonts";
    static constexpr const char* missingSoundFontsMessage = "The imported programs use SoundFonts that are not in the library:";
    static constexpr const char* moreMissingFormat = "and %d more";
    static constexpr int maxListedMissingFiles = 6;

private:
    void readProgramFile (const juce::File& chosen);
    void applyImportedProgram (int program, const ProgramFile::Contents& contents);
    void readImportedBank (const juce::File& chosen);
    void applyImportedBank (int result, const OrnBankFile::Contents& contents);
    void reportMissingSoundFonts (const juce::StringArray& missing);
    void finishExport (const juce::File& temporary, const juce::File& chosen, bool bank);
    bool afterImport (OrnBankChange& change, const char* what);
    void browse (const OrnFileChooser::Request& request, OrnFileChooser::Completion completion,
                 const juce::File& waitingExport = {});

    OrnFlowContext context;
    juce::File pendingExport;   ///< an export whose save chooser is open
    OrnLifetimeGuard lifetime; // last, so that it goes first

    JUCE_DECLARE_NON_COPYABLE (OrnProgramFileFlows)
};
