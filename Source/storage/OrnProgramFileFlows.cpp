/*
 * Moves single programs and whole banks between the engine and files the user picks. Each flow
 * hands a file browser a callback wrapped by lifetime, so the work is split into a half before the
 * dialog and a half that receives the chosen file. Imports finish in afterImport, which saves the
 * bank and then tells the rest of the application. Exports write a finished temporary file before
 * browsing and move it to the chosen place afterwards, so the saved data dates from the export
 * request, not from the closing of the dialog.
 */
#include "OrnProgramFileFlows.h"

#include "OrnBankFile.h"
#include "OrnEngine.h"
#include "OrnExportFiles.h"
#include "OrnProgramMigration.h"
#include "OrnUserBank.h"

OrnProgramFileFlows::OrnProgramFileFlows (OrnFlowContext c)
    : context (std::move (c))
{
}

juce::String OrnProgramFileFlows::programExportFileName (const juce::String& programName)
{
    return OrnExportFiles::legalFileName (programName, "Program") + ProgramFile::fileExtension;
}

juce::String OrnProgramFileFlows::bankExportFileName (juce::Time time)
{
    return "ORK8810 Bank " + OrnExportFiles::dateTimeForFileName (time) + ".ork8kbank";
}

//==============================================================================
void OrnProgramFileFlows::importProgram()
{
    context.chooser.browse ({ "Select a program file to load...", {}, "*.ork8kprog", false },
                            lifetime.wrap ([this] (const juce::File& chosen) { readProgramFile (chosen); }));
}

void OrnProgramFileFlows::readProgramFile (const juce::File& chosen)
{
    // An empty File means that nothing was chosen, so the flow ends without an error message.
    if (chosen == juce::File())
        return;

    const auto migrate = [] (uint8_t* data, int total, int size, uint32_t version)
    {
        return migrateProgramData (data, total, size, version);
    };

    const auto result = ProgramFile::importIntoCurrentProgram (context.engine, chosen, migrate, context.setAssignment);

    if (result.failed())
    {
        context.alerts.showError (loadProgramFailedTitle, loadProgramFailedMessage);
        return;
    }

    afterImport();
}

void OrnProgramFileFlows::importBank()
{
    context.chooser.browse ({ "Select an all programs file to load...", {}, "*.ork8kbank", false },
                            lifetime.wrap ([this] (const juce::File& chosen) { readImportedBank (chosen); }));
}

void OrnProgramFileFlows::readImportedBank (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    // Only the programs: the assignments that a bank file may carry stay as they are.
    juce::FileInputStream in (chosen);
    OrnBankFile::Contents contents;

    // Runs before the confirmation, so the user is not asked about a file that cannot be used.
    // Opening and parsing failures share one message.
    if (! in.openedOk() || OrnBankFile::readPrograms (in, contents).failed())
    {
        context.alerts.showError (loadBankFailedTitle, loadBankFailedMessage);
        return;
    }

    OrnBankFile::migratePrograms (contents);

    // The callback can outlive this function's locals, so it holds the bytes through a shared
    // pointer; copying the callback then copies the pointer and not the bank.
    auto programs = std::make_shared<std::vector<uint8_t>> (std::move (contents.programs));
    context.alerts.ask (confirmTitle, confirmBankMessage, { "OK", "Cancel" },
                        lifetime.wrap ([this, programs] (int result) { applyImportedBank (result, *programs); }));
}

void OrnProgramFileFlows::applyImportedBank (int result, const std::vector<uint8_t>& programs)
{
    // Only result 1 goes ahead; any other answer leaves the bank untouched. The size is checked
    // here because setBank receives a bare pointer and no length.
    if (result != 1 || programs.size() != (size_t) OrnEngine::bankSize)
        return;

    {
        const OrnEngine::EditLock::ScopedLockType guard (context.engine.getEditLock());
        context.engine.setBank (programs.data());
        // Selecting the same index again keeps the user on the same slot, now within the new bank.
        // It shares the lock with setBank so that no other holder of the lock runs between the two
        // steps.
        context.engine.selectProgram (context.engine.getCurrentProgramIndex());
    }

    // The lock has been released by now: saving takes it again for its own copy, and the disk
    // write and callbacks run without it.
    afterImport();
}

void OrnProgramFileFlows::afterImport()
{
    // A failed save is not reported: the bank in memory keeps the imported programs.
    context.userBank.save();

    if (context.saveStateIfStandalone)
        context.saveStateIfStandalone();

    if (context.refreshList)
        context.refreshList();
}

//==============================================================================
void OrnProgramFileFlows::exportProgram()
{
    const auto folder = OrnExportFiles::createTemporaryFolder (context.getTemporaryRoot(), "ORK8KProg");
    if (! folder.isDirectory())
    {
        context.alerts.showError ("Error", folderFailedMessage);
        return;
    }

    int program;
    juce::String name;
    {
        // Index and name are read under one lock so that they describe the same program.
        const OrnEngine::EditLock::ScopedLockType guard (context.engine.getEditLock());
        program = context.engine.getCurrentProgramIndex();
        name = context.engine.getProgramName (program);
    }

    const auto temporary = folder.getChildFile (programExportFileName (name));
    // Without a getter, the file gets a default-constructed assignment.
    const auto assignment = context.getAssignment ? context.getAssignment (program) : ProgramFile::Assignment {};

    // The conditions run left to right. The parent check comes first because getChildFile follows
    // parts such as "..", and nothing may be deleted or written outside the new folder. A leftover
    // of the same name is removed next, and only then is the program written.
    if (temporary.getParentDirectory() != folder
        || (temporary.exists() && ! temporary.deleteFile())
        || ProgramFile::exportEditBuffer (context.engine, temporary, assignment).failed())
    {
        context.alerts.showError ("Error", prepareFailedMessage);
        return;
    }

    context.chooser.browse ({ "Choose a file to save...", context.getWorkingFolder().getChildFile (temporary.getFileName()),
                              "*.ork8kprog", true },
                            lifetime.wrap ([this, temporary] (const juce::File& chosen) { finishExport (temporary, chosen, false); }));
}

void OrnProgramFileFlows::exportBank()
{
    const auto folder = OrnExportFiles::createTemporaryFolder (context.getTemporaryRoot(), "ORK8KBank");
    if (! folder.isDirectory())
    {
        context.alerts.showError ("Unexpected Error", folderFailedMessage);
        return;
    }

    const auto temporary = folder.getChildFile (bankExportFileName (context.getNow()));

    if ((temporary.exists() && ! temporary.deleteFile()) || context.userBank.exportBank (temporary).failed())
    {
        context.alerts.showError ("Error", prepareFailedMessage);
        return;
    }

    context.chooser.browse ({ "Choose a file to save...", context.getWorkingFolder().getChildFile (temporary.getFileName()),
                              "*.ork8kbank", true },
                            lifetime.wrap ([this, temporary] (const juce::File& chosen) { finishExport (temporary, chosen, true); }));
}

void OrnProgramFileFlows::finishExport (const juce::File& temporary, const juce::File& chosen, bool bank)
{
    // Cancelling here is not an error, although the temporary file has already been written.
    if (chosen == juce::File())
        return;

    if (OrnExportFiles::moveOntoTarget (temporary, chosen).wasOk())
        return;

    // The flag only selects the message; both kinds of file are moved in the same way.
    if (bank)
        context.alerts.showError (saveBankFailedTitle, saveBankFailedMessage);
    else
        context.alerts.showError ("Error", saveProgramFailedMessage);
}
