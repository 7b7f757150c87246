/*
 * Copies the engine's bank state when constructed, which is why the object must exist before the
 * first modification. The caller then changes the engine and calls save, which either leaves the
 * change standing or runs restore before it reports the failure. The static functions need no such
 * copy: they refuse a change beforehand or build the failure text.
 */
#include "OrnBankChange.h"

#include "OrnEngine.h"
#include "OrnFlowAlerts.h"
#include "OrnUserBank.h"
#include "OrnWriteFailure.h"

OrnBankChange::OrnBankChange (OrnEngine& e, std::function<void()> undo)
    : engine (e),
      undoAssignments (std::move (undo))
{
    // One lock spans all three copies, so they describe the same moment.
    const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
    bank.assign (engine.getBankData(), engine.getBankData() + OrnEngine::bankSize);
    editBuffer = engine.getEditBuffer();
    currentProgram = engine.getCurrentProgramIndex();
}

bool OrnBankChange::save (OrnUserBank& userBank, OrnFlowAlerts& alerts, const juce::String& what)
{
    const auto saved = userBank.save();

    if (saved.wasOk())
        return true;

    // Comes before the alert, whose text already says that the programs are back.
    restore();

    alerts.showError (notSavedTitle, saveFailure (userBank, saved, what, TRANS (putBackMessage)));
    return false;
}

void OrnBankChange::restore()
{
    {
        // The edit buffer goes in last, so unsaved edits return whatever the two calls before it
        // do to the buffer.
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        engine.setBank (bank.data());
        engine.setCurrentProgramIndex (currentProgram);
        engine.loadEditBuffer (editBuffer);
    }

    if (undoAssignments)
        undoAssignments();
}

bool OrnBankChange::refusedWhileProtected (const OrnEngine& e, OrnFlowAlerts& alerts)
{
    if (! e.isWriteProtected())
        return false;

    alerts.showError (OrnFlowAlerts::protectedTitle, OrnFlowAlerts::protectedMessage);
    return true;
}

juce::String OrnBankChange::saveFailure (const OrnUserBank& userBank, const juce::Result& saved, const juce::String& what,
                                         const juce::String& ending)
{
    // A bank that could not be read refuses every save, and says why itself; any other
    // failure is the disk's or the folder's, which the file's place tells.
    if (userBank.isKeptUnreadable())
        return saved.getErrorMessage() + "\n\n" + ending;

    return failureMessage (what, userBank.getUserBankFile(), ending);
}

juce::String OrnBankChange::failureMessage (const juce::String& what, const juce::File& bankFile, const juce::String& ending)
{
    // Translated before the placeholders are filled, so a translation may put them in another
    // order. The reason is looked up now, from the folder's state after the failure.
    return TRANS (notSavedFormat).replace ("%w", TRANS (what))
                                 .replace ("%f", bankFile.getFileName())
                                 .replace ("%r", OrnWriteFailure::reasonFor (bankFile))
           + "\n\n" + ending;
}
