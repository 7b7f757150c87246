#pragma once

#include <juce_core/juce_core.h>

#include "ProgramRecord.h"

#include <functional>
#include <vector>

class OrnEngine;
class OrnFlowAlerts;
class OrnUserBank;

/** A change to the bank that the player asked for, done whole or not at all. Made before the
    change, it keeps the bank, the edit buffer and the current program as they were; when the
    bank file then cannot take the change, save puts them back (and the SoundFont choices,
    through the caller's undo), so that nothing shows a change that the next start would not
    have, and says what failed and why.

    Message thread only; takes the engine's edit guard itself: do not hold it when you call. */
class OrnBankChange
{
public:
    /** undoAssignments puts the SoundFont choices back as they were when this was made; empty
        for a change that leaves them alone. */
    explicit OrnBankChange (OrnEngine& engine, std::function<void()> undoAssignments = {});

    /** Saves the user bank. On failure the bank goes back to what it was, an alert over
        alerts names what (for instance "The imported programs") and why, and the result is
        false. */
    [[nodiscard]] bool save (OrnUserBank& userBank, OrnFlowAlerts& alerts, const juce::String& what);

    /** Puts the bank, the edit buffer, the current program and the SoundFont choices back. */
    void restore();

    /** Refuses a change while a tutorial protects the bank (as WRITE and MOVE are refused):
        true, with the alert shown, when it is protected. */
    static bool refusedWhileProtected (const OrnEngine& engine, OrnFlowAlerts& alerts);

    /** "<what> could not be saved in the user bank ...: <why>." (OrnWriteFailure's reason)
        and the ending given after a blank line. */
    static juce::String failureMessage (const juce::String& what, const juce::File& bankFile, const juce::String& ending);

    /** What the player is told of a failed save of the bank: the refusal of a bank that could
        not be read says its own reason; any other failure failureMessage's. */
    static juce::String saveFailure (const OrnUserBank& userBank, const juce::Result& saved, const juce::String& what,
                                     const juce::String& ending);

    static constexpr const char* notSavedTitle = "Programs not saved";
    static constexpr const char* notSavedFormat = "%w could not be saved in the user bank \"%f\": %r.";
    static constexpr const char* putBackMessage = "The programs are as they were before; please try again.";

private:
    OrnEngine& engine;
    std::function<void()> undoAssignments;
    std::vector<uint8_t> bank;
    ProgramRecord editBuffer {};
    int currentProgram = 0;

    JUCE_DECLARE_NON_COPYABLE (OrnBankChange)
};
