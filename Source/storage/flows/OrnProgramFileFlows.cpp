/*
 * Moves programs between the engine and files the user picks, one program or a whole bank at a
 * time. A public method opens a chooser and returns; a private one carries on when the answer
 * comes, with what it needs captured in the callback. Imports end in afterImport, which saves the
 * user bank and refreshes the list. Exports write a temporary file before the chooser opens, and
 * finishExport moves it to the chosen place.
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
    if (chosen == juce::File())
        return;

    const auto migrate = [] (uint8_t* data, int total, int size, uint32_t version)
    {
        return migrateProgramData (data, total, size, version);
    };

    const auto result = ProgramFile::importIntoCurrentProgram (context.engine, chosen, migrate, context.setAssignment);

    // Returning here skips afterImport, so a file that fails to load does not cause a save of the
    // user bank.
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

    // On the heap and shared, because the question below is answered after this method has
    // returned; the callback's copy of the pointer keeps the contents alive until then.
    auto contents = std::make_shared<OrnBankFile::Contents>();

    if (OrnBankFile::read (chosen, *contents).failed())
    {
        context.alerts.showError (loadBankFailedTitle, loadBankFailedMessage);
        return;
    }

    // Done before the question, so that applyImportedBank receives converted programs; the
    // engine's bank is still untouched if the user cancels.
    OrnBankFile::migratePrograms (*contents);

    context.alerts.ask (confirmTitle, confirmBankMessage, { "OK", "Cancel" },
                        lifetime.wrap ([this, contents] (int result) { applyImportedBank (result, *contents); }));
}

void OrnProgramFileFlows::applyImportedBank (int result, const OrnBankFile::Contents& contents)
{
    // OK arrives as 1, and every other answer declines. setBank is given a bare pointer without a
    // length, so the size has to be checked before it.
    if (result != 1 || contents.programs.size() != (size_t) OrnEngine::bankSize)
        return;

    // The SoundFont choices travel with the programs they were made for. They go in first, so
    // that selecting the program again loads the choice of the imported one. A bank without
    // the block (an older writer's) leaves them as they are.
    const bool assignmentsImported = contents.hasSoundFontBlock && context.userBank.restoreAssignments (contents.soundFontText);

    {
        // Both calls share one lock, so that other holders of it never find the new bank with the
        // program not yet selected again. The scope ends before afterImport, which keeps the file
        // writing outside this lock.
        const OrnEngine::EditLock::ScopedLockType guard (context.engine.getEditLock());
        context.engine.setBank (contents.programs.data());
        context.engine.selectProgram (context.engine.getCurrentProgramIndex());
    }

    afterImport();

    // A bank whose choices were not taken over reports no missing files. An alert about a failed
    // save comes first, from afterImport.
    if (assignmentsImported && context.missingSoundFonts)
        reportMissingSoundFonts (context.missingSoundFonts());
}

void OrnProgramFileFlows::reportMissingSoundFonts (const juce::StringArray& missing)
{
    if (missing.isEmpty())
        return;

    // Each file once, however many programs use it; a long list ends with a count, so that
    // the alert holds it.
    juce::StringArray names (missing);
    juce::String more;

    if (names.size() > maxListedMissingFiles)
    {
        // The number is worked out before the list is cut, since it needs the full size: 9 names
        // with a limit of 6 give "and 3 more" and leave 6 names.
        more = " " + TRANS (moreMissingFormat).replace ("%d", juce::String (names.size() - maxListedMissingFiles));
        names.removeRange (maxListedMissingFiles, names.size());
    }

    context.alerts.showError (missingSoundFontsTitle, TRANS (missingSoundFontsMessage) + "\n" + names.joinIntoString (", ") + more);
}

void OrnProgramFileFlows::afterImport()
{
    // The bank in memory keeps the imported programs either way; the player learns they are not
    // on disk yet.
    if (const auto saved = context.userBank.save(); saved.failed())
        context.alerts.showError ("Error", saved.getErrorMessage());

    // A failed save does not stop these last steps. Either hook may be unset, so each is tested
    // before it is called.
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

    // Number and name are read under one lock, so that they belong to the same program even if
    // another is selected meanwhile.
    int program;
    juce::String name;
    {
        const OrnEngine::EditLock::ScopedLockType guard (context.engine.getEditLock());
        program = context.engine.getCurrentProgramIndex();
        name = context.engine.getProgramName (program);
    }

    const auto temporary = folder.getChildFile (programExportFileName (name));
    const auto assignment = context.getAssignment ? context.getAssignment (program) : ProgramFile::Assignment {};

    // The order matters: the file name comes from the program's name, so the file must first prove
    // to lie directly in the new folder. Only then is a leftover deleted and the edit buffer
    // written.
    if (temporary.getParentDirectory() != folder
        || (temporary.exists() && ! temporary.deleteFile())
        || ProgramFile::exportEditBuffer (context.engine, temporary, assignment).failed())
    {
        OrnExportFiles::removeTemporaryFolder (folder);
        context.alerts.showError ("Error", prepareFailedMessage);
        return;
    }

    context.chooser.browse (context.saveRequest (temporary.getFileName(), "*.ork8kprog"),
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

    // Fixed text and a date make up this name, so it needs no check against the folder as a
    // program's name does.
    const auto temporary = folder.getChildFile (bankExportFileName (context.getNow()));

    if ((temporary.exists() && ! temporary.deleteFile()) || context.userBank.exportBank (temporary).failed())
    {
        OrnExportFiles::removeTemporaryFolder (folder);
        context.alerts.showError ("Error", prepareFailedMessage);
        return;
    }

    context.chooser.browse (context.saveRequest (temporary.getFileName(), "*.ork8kbank"),
                            lifetime.wrap ([this, temporary] (const juce::File& chosen) { finishExport (temporary, chosen, true); }));
}

// The flag only picks the wording of the failure alert; the move is the same for both kinds of
// export.
void OrnProgramFileFlows::finishExport (const juce::File& temporary, const juce::File& chosen, bool bank)
{
    if (chosen == juce::File())
        return;

    if (OrnExportFiles::moveOntoTarget (temporary, chosen).wasOk())
    {
        OrnExportFiles::removeTemporaryFolder (temporary.getParentDirectory());
        return;
    }

    if (bank)
        context.alerts.showError (saveBankFailedTitle, saveBankFailedMessage);
    else
        context.alerts.showError ("Error", saveProgramFailedMessage);
}
