#include "OrnProgramFileFlows.h"

#include "OrnBankChange.h"
#include "OrnBankFile.h"
#include "OrnEngine.h"
#include "OrnExportFiles.h"
#include "OrnProgramMigration.h"
#include "OrnUserBank.h"

OrnProgramFileFlows::OrnProgramFileFlows (OrnFlowContext c)
    : context (std::move (c))
{
}

OrnProgramFileFlows::~OrnProgramFileFlows()
{
    // A list that closes with its save chooser open takes the waiting export with it.
    OrnExportFiles::discardTemporaryFile (pendingExport);
}

juce::String OrnProgramFileFlows::programExportFileName (const juce::String& programName)
{
    return OrnExportFiles::legalFileName (programName, "Program") + ProgramFile::fileExtension;
}

juce::String OrnProgramFileFlows::bankExportFileName (juce::Time time)
{
    return "ORK8810 Bank " + OrnExportFiles::dateTimeForFileName (time) + ".ork8kbank";
}

juce::String OrnProgramFileFlows::overwriteQuestion (int program, const juce::String& oldName, const juce::String& newName)
{
    return TRANS ("Are you sure to overwrite ") + juce::String (program).paddedLeft ('0', 3) + ": "
           + oldName.trimEnd() + " -> " + newName.trimEnd() + " ?";
}

//==============================================================================
void OrnProgramFileFlows::importProgram()
{
    if (OrnBankChange::refusedWhileProtected (context.engine, context.alerts))
        return;

    browse ({ "Select a program file to load...", {}, "*.ork8kprog", false },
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

    auto contents = std::make_shared<ProgramFile::Contents>();

    if (ProgramFile::readFile (chosen, migrate, *contents).failed())
    {
        context.alerts.showError (loadProgramFailedTitle, loadProgramFailedMessage);
        return;
    }

    // The file takes the current program's slot: the player is asked as WRITE asks.
    int program;
    juce::String oldName;
    {
        const OrnEngine::EditLock::ScopedLockType guard (context.engine.getEditLock());
        program = context.engine.getCurrentProgramIndex();
        oldName = OrnEngine::nameOf (context.engine.getProgramRecord (program));
    }

    context.alerts.confirm (writeTitle, overwriteQuestion (program, oldName, OrnEngine::nameOf (contents->record)),
                            lifetime.wrap ([this, contents, program] (int result)
                            {
                                if (result == 1)
                                    applyImportedProgram (program, *contents);
                            }));
}

void OrnProgramFileFlows::applyImportedProgram (int program, const ProgramFile::Contents& contents)
{
    // A tutorial may have started while the question was open.
    if (OrnBankChange::refusedWhileProtected (context.engine, context.alerts))
        return;

    const auto oldAssignment = context.getAssignment ? context.getAssignment (program) : ProgramFile::Assignment {};
    OrnBankChange change (context.engine, [this, program, oldAssignment]
    {
        if (context.setAssignment)
            context.setAssignment (program, oldAssignment);
    });

    if (! ProgramFile::importIntoProgram (context.engine, program, contents, context.setAssignment))
        return;

    afterImport (change, importedProgramWhat);
}

void OrnProgramFileFlows::importBank()
{
    if (OrnBankChange::refusedWhileProtected (context.engine, context.alerts))
        return;

    browse ({ "Select an all programs file to load...", {}, "*.ork8kbank", false },
            lifetime.wrap ([this] (const juce::File& chosen) { readImportedBank (chosen); }));
}

void OrnProgramFileFlows::readImportedBank (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    auto contents = std::make_shared<OrnBankFile::Contents>();

    if (OrnBankFile::read (chosen, *contents).failed())
    {
        context.alerts.showError (loadBankFailedTitle, loadBankFailedMessage);
        return;
    }

    OrnBankFile::migratePrograms (*contents);

    context.alerts.ask (confirmTitle, confirmBankMessage, { "OK", "Cancel" },
                        lifetime.wrap ([this, contents] (int result) { applyImportedBank (result, *contents); }));
}

void OrnProgramFileFlows::applyImportedBank (int result, const OrnBankFile::Contents& contents)
{
    if (result != 1 || contents.programs.size() != (size_t) OrnEngine::bankSize)
        return;

    // setBank does not ask whether a tutorial protects the bank; this flow must.
    if (OrnBankChange::refusedWhileProtected (context.engine, context.alerts))
        return;

    const auto oldAssignments = context.assignmentsToJson ? context.assignmentsToJson() : juce::String();
    OrnBankChange change (context.engine, [this, oldAssignments]
    {
        if (context.restoreAssignments)
            context.restoreAssignments (oldAssignments);
    });

    // The SoundFont choices travel with the programs they were made for. They go in first, so
    // that selecting the program again loads the choice of the imported one. A bank without
    // the block (an older writer's) leaves them as they are.
    const bool assignmentsImported = contents.hasSoundFontBlock && context.userBank.restoreAssignments (contents.soundFontText);

    {
        const OrnEngine::EditLock::ScopedLockType guard (context.engine.getEditLock());
        context.engine.setBank (contents.programs.data());
        context.engine.selectProgram (context.engine.getCurrentProgramIndex());
    }

    if (! afterImport (change, importedBankWhat))
        return;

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
        more = " " + TRANS (moreMissingFormat).replace ("%d", juce::String (names.size() - maxListedMissingFiles));
        names.removeRange (maxListedMissingFiles, names.size());
    }

    context.alerts.showError (missingSoundFontsTitle, TRANS (missingSoundFontsMessage) + "\n" + names.joinIntoString (", ") + more);
}

bool OrnProgramFileFlows::afterImport (OrnBankChange& change, const char* what)
{
    // An import that the bank file does not take is put back, and the list shows the bank
    // as it is on disk; the chosen file is still there for another try.
    const bool saved = change.save (context.userBank, context.alerts, what);

    if (context.bankSaveFinished)
        context.bankSaveFinished (saved);

    if (saved && context.saveStateIfStandalone)
        context.saveStateIfStandalone();

    if (context.refreshList)
        context.refreshList();

    return saved;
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
        const OrnEngine::EditLock::ScopedLockType guard (context.engine.getEditLock());
        program = context.engine.getCurrentProgramIndex();
        name = context.engine.getProgramName (program);
    }

    const auto temporary = folder.getChildFile (programExportFileName (name));
    const auto assignment = context.getAssignment ? context.getAssignment (program) : ProgramFile::Assignment {};

    if (temporary.getParentDirectory() != folder
        || (temporary.exists() && ! temporary.deleteFile())
        || ProgramFile::exportEditBuffer (context.engine, temporary, assignment).failed())
    {
        OrnExportFiles::removeTemporaryFolder (folder);
        context.alerts.showError ("Error", prepareFailedMessage);
        return;
    }

    browse (context.saveRequest (temporary.getFileName(), "*.ork8kprog"),
            lifetime.wrap ([this, temporary] (const juce::File& chosen) { finishExport (temporary, chosen, false); }),
            temporary);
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
        OrnExportFiles::removeTemporaryFolder (folder);
        context.alerts.showError ("Error", prepareFailedMessage);
        return;
    }

    browse (context.saveRequest (temporary.getFileName(), "*.ork8kbank"),
            lifetime.wrap ([this, temporary] (const juce::File& chosen) { finishExport (temporary, chosen, true); }),
            temporary);
}

void OrnProgramFileFlows::finishExport (const juce::File& temporary, const juce::File& chosen, bool bank)
{
    pendingExport = juce::File();

    if (chosen == juce::File())
    {
        OrnExportFiles::discardTemporaryFile (temporary);
        return;
    }

    if (OrnExportFiles::moveOntoTarget (temporary, chosen).wasOk())
    {
        OrnExportFiles::removeTemporaryFolder (temporary.getParentDirectory());
        return;
    }

    // The export is made again from the bank for another try; the one that could not be
    // placed is of no use to anybody in a folder nobody sees.
    OrnExportFiles::discardTemporaryFile (temporary);

    if (bank)
        context.alerts.showError (saveBankFailedTitle, saveBankFailedMessage);
    else
        context.alerts.showError ("Error", saveProgramFailedMessage);
}

void OrnProgramFileFlows::browse (const OrnFileChooser::Request& request, OrnFileChooser::Completion completion,
                                  const juce::File& waitingExport)
{
    // A new chooser replaces an open one, whose completion then never comes: the export that
    // waited for it goes now.
    OrnExportFiles::discardTemporaryFile (std::exchange (pendingExport, waitingExport));
    context.chooser.browse (request, std::move (completion));
}
