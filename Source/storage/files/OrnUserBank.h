#pragma once

#include <juce_core/juce_core.h>

#include "OrnBankFile.h"

#include <functional>

class OrnEngine;

/** The user's bank on disk: "UserPresets.ork8kbank" in the data folder, which the instrument
    loads when it starts and saves after every change to the bank. A first start (no bank file)
    fills it from the factory bank file that the owner hands in; a bank file of an older version, or the legacy
    "UserPresets.dat", is converted and saved in the current form.

    The SoundFont assignments that travel with the bank (the "ORSF" block) belong to the
    SoundFont library; it takes part through AssignmentHooks. Without hooks the block is neither
    written nor read.

    Message thread only. Each call takes the engine's edit guard around its own accesses to the
    engine (so the audio thread never sees a half-replaced bank): do not hold the guard when you
    call, and do not call from inside an engine listener callback. */
class OrnUserBank
{
public:
    /** The SoundFont library's side of the "ORSF" block. */
    struct AssignmentHooks
    {
        std::function<juce::String()> toJson;                  ///< the assignments as JSON text
        std::function<void (const juce::var&)> restore;        ///< replace them with a parsed value
        std::function<void()> clear;                           ///< remove them all
        std::function<void()> loadLegacy;                      ///< read the older assignments file
    };

    /** A user bank that could not be read whole: a copy of it was kept (keptAs, juce::File()
        when even that failed), and the bank now holds its first intactPrograms programs (0 to
        128) and factory programs after them. fromKeptCopy: no bank was there, and the programs
        came from a copy kept at an earlier start. writeBackFailure: why the kept programs could
        not be saved (empty when they were); the damaged file then stays in the bank's place, and
        the next load keeps them again. */
    struct DamagedBank
    {
        juce::File keptAs;
        int intactPrograms = 0;
        bool fromKeptCopy = false;
        juce::String writeBackFailure;
    };

    /** Called on each load that meets a damaged user bank, before the load returns. */
    std::function<void (const DamagedBank&)> onDamagedBank;

    /** Called, with the system's reason, when a load finds the user bank there but cannot open
        it (its permissions; on some systems another program holding it); again only after a
        load has read it since. */
    std::function<void (const juce::String& reason)> onUnreadableBank;

    /** True while the bank file is there but could not be opened: saves are refused then. */
    bool isKeptUnreadable() const noexcept { return unreadableReason.isNotEmpty(); }

    /** factoryBankFile holds the bytes of the factory bank file (the programs a first start and
        "load factory bank" give); an empty or damaged one leaves the bank as it is. */
    OrnUserBank (OrnEngine& engine, const juce::File& dataFolder, juce::MemoryBlock factoryBankFile);

    void setAssignmentHooks (AssignmentHooks hooks);
    void setDataFolder (const juce::File& folder) { dataFolder = folder; }

    juce::File getUserBankFile() const;
    juce::File getLegacyBankFile() const;

    /** Brings the bank up to date with the disk: the user bank when it is readable (unless it has
        not changed since this object last loaded or saved it and force is false), else the
        intact programs of a damaged copy kept at an earlier start, else the legacy bank, else
        the factory bank; a converted or factory bank is saved at once. Does not select a program
        except where the factory bank is loaded.

        A user bank that is cut short is damaged: a copy of it is kept as "<name>.damaged", the
        programs that it holds whole are kept (the rest come from the factory bank, or, when none
        is whole, the load goes on as without a user bank), the result is saved over it, and
        onDamagedBank is told. No regular file in its place (a pipe) is moved aside instead.

        A user bank that is there but cannot be opened is never written over: until a load reads
        it, the factory bank plays (when no bank was loaded before) and save refuses. */
    void load (bool force);

    /** Writes the bank and the assignments to the user bank file. On failure the old file is
        left as it was and the result says why. */
    [[nodiscard]] juce::Result save();

    /** Replaces the bank with the factory bank and selects program 0; false (and the bank left
        as it was) when the factory bank file cannot be read. */
    [[nodiscard]] bool loadFactoryBank();

    /** Writes the bank and the assignments to a new file (an export). On failure the file is
        deleted and the result carries the text to show. */
    [[nodiscard]] juce::Result exportBank (const juce::File& target);

    /** Replaces the assignments with those of a bank file's "ORSF" text: empty text clears
        them; text that is not JSON (or no hooks) leaves them as they are, and the result is
        then false. */
    bool restoreAssignments (const juce::MemoryBlock& soundFontText);

    /** The modification time of the user bank file when it was last loaded or saved here. */
    juce::int64 getUserBankTime() const noexcept { return userBankTime; }

private:
    enum class UserBankRead { loaded, absent, unreadable };

    UserBankRead readUserBank (const juce::File& file, juce::int64 fileTime, juce::String& reason);
    void keepUnreadable (const juce::String& reason, bool toldBefore);
    bool loadFromKeptCopy();
    juce::Array<juce::File> getKeptCopies() const;
    void keepIntactPrograms (OrnBankFile::Contents& contents, int intact);
    juce::File keepDamagedCopy (const juce::File& file, const juce::MemoryBlock& bytes);
    juce::String writeBackKept (const juce::File& keptAs, juce::int64 damagedFileTime);
    void logFailedSave (const juce::Result& saved) const;
    juce::Result writeBank (const juce::File& target, bool replace);

    OrnEngine& engine;
    juce::File dataFolder;
    const juce::MemoryBlock factoryBankFile;
    AssignmentHooks hooks;
    juce::int64 userBankTime;
    // Why the user bank that is there cannot be read; empty once a load has read it.
    juce::String unreadableReason;
    bool anyBankLoaded = false;

    JUCE_DECLARE_NON_COPYABLE (OrnUserBank)
};
