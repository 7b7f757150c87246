#include "OrnBankChange.h"

#include "OrnEngine.h"
#include "OrnFlowAlerts.h"
#include "OrnUserBank.h"
#include "OrnWriteFailure.h"

OrnBankChange::OrnBankChange (OrnEngine& e, std::function<void()> undo)
    : engine (e),
      undoAssignments (std::move (undo))
{
    const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
    bank.assign (engine.getBankData(), engine.getBankData() + OrnEngine::bankSize);
    editBuffer = engine.getEditBuffer();
    currentProgram = engine.getCurrentProgramIndex();
}

bool OrnBankChange::save (OrnUserBank& userBank, OrnFlowAlerts& alerts, const juce::String& what)
{
    if (userBank.save())
        return true;

    restore();
    alerts.showError (notSavedTitle, failureMessage (what, userBank.getUserBankFile(), TRANS (putBackMessage)));
    return false;
}

void OrnBankChange::restore()
{
    {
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

juce::String OrnBankChange::failureMessage (const juce::String& what, const juce::File& bankFile, const juce::String& ending)
{
    return TRANS (notSavedFormat).replace ("%w", TRANS (what))
                                 .replace ("%f", bankFile.getFileName())
                                 .replace ("%r", OrnWriteFailure::reasonFor (bankFile))
           + "\n\n" + ending;
}
