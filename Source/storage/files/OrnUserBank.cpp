#include "OrnUserBank.h"

#include "OrnEngine.h"
#include "OrnProgramMigration.h"
#include "OrnRegularFile.h"
#include "OrnTextFile.h"
#include "OrnUtf8.h"

namespace
{
    using EditGuard = OrnEngine::EditLock::ScopedLockType;

    juce::int64 lastWriteTime (const juce::File& file)
    {
        const auto t = file.getLastModificationTime().toMilliseconds();
        return t > 0 ? t : 0;
    }

    constexpr juce::int64 maxBankFileBytes = OrnBankFile::headerSize + OrnBankFile::programDataSize
                                           + OrnBankFile::soundFontHeaderSize + OrnBankFile::maxSoundFontTextSize;

    const char* const damagedSuffix = ".damaged";

    /** A new file holding bytes, known whole (read back) before it counts; removed when not. */
    bool writeWholeCopy (const juce::File& target, const juce::MemoryBlock& bytes)
    {
        bool written = false;
        {
            juce::FileOutputStream out (target);

            if (out.openedOk())
            {
                written = bytes.isEmpty() || out.write (bytes.getData(), bytes.getSize());
                out.flush();
                written = written && out.getStatus().wasOk();
            }
        }

        juce::MemoryBlock onDisk;

        if (written && target.loadFileAsData (onDisk) && onDisk == bytes)
            return true;

        target.deleteFile();
        return false;
    }
}

OrnUserBank::OrnUserBank (OrnEngine& e, const juce::File& folder, juce::MemoryBlock factoryBank)
    : engine (e),
      dataFolder (folder),
      factoryBankFile (std::move (factoryBank)),
      // Earlier than any file, so that the first load always reads.
      userBankTime (std::numeric_limits<juce::int64>::min())
{
}

void OrnUserBank::setAssignmentHooks (AssignmentHooks newHooks)
{
    hooks = std::move (newHooks);
}

juce::File OrnUserBank::getUserBankFile() const
{
    return dataFolder.getChildFile ("UserPresets.ork8kbank");
}

juce::File OrnUserBank::getLegacyBankFile() const
{
    return dataFolder.getChildFile ("UserPresets.dat");
}

//==============================================================================
void OrnUserBank::load (bool force)
{
    const auto userFile = getUserBankFile();
    const bool wasUnreadable = unreadableReason.isNotEmpty();

    if (userFile.existsAsFile())
    {
        const auto t = lastWriteTime (userFile);

        // One that could not be opened is tried again, whatever its time says.
        if (! force && userBankTime >= t && ! wasUnreadable)
            return;

        // Cleared first: a bank that reads again is saved again (a damaged one at once).
        unreadableReason.clear();
        juce::String reason;

        switch (readUserBank (userFile, t, reason))
        {
            case UserBankRead::loaded:
                anyBankLoaded = true;
                return;

            case UserBankRead::unreadable:
                keepUnreadable (reason, wasUnreadable);
                return;

            case UserBankRead::absent:
                break;
        }
    }
    else
    {
        unreadableReason.clear();

        // Never saved (a data folder that cannot be written) or taken away since: the bank in
        // memory is the player's latest, and no factory bank takes its place.
        if (anyBankLoaded)
            return;

        // Gone, and a copy of it kept when it was found damaged: the programs it held whole are
        // the player's, not the factory's.
        if (! userFile.exists() && loadFromKeptCopy())
        {
            anyBankLoaded = true;
            return;
        }
    }

    const auto legacyFile = getLegacyBankFile();

    if (legacyFile.existsAsFile())
    {
        bool converted = false;

        // A pipe or a device in its place would hold the reader forever.
        if (OrnRegularFile::isRegular (legacyFile))
        {
            const EditGuard guard (engine.getEditLock());
            converted = engine.readBankFile (legacyFile);
        }

        // An unreadable legacy bank is left for the user to rescue: nothing is written over it.
        if (converted)
        {
            anyBankLoaded = true;
            logFailedSave (save());
        }

        return;
    }

    if (loadFactoryBank())
    {
        anyBankLoaded = true;
        logFailedSave (save());
    }
}

void OrnUserBank::logFailedSave (const juce::Result& saved) const
{
    // For those who look into why; what the player is told is short.
    if (saved.failed())
        juce::Logger::writeToLog ("ORK8810: user bank " + getUserBankFile().getFullPathName() + " could not be saved: " + saved.getErrorMessage());
}

void OrnUserBank::keepUnreadable (const juce::String& reason, bool toldBefore)
{
    unreadableReason = reason.isNotEmpty() ? reason : juce::String ("it could not be opened");
    juce::Logger::writeToLog ("ORK8810: user bank " + getUserBankFile().getFullPathName() + " could not be opened ("
                              + unreadableReason + "); nothing is saved over it");

    // What plays meanwhile: the bank in memory when one was loaded, else the factory's.
    if (! anyBankLoaded && loadFactoryBank())
        anyBankLoaded = true;

    if (! toldBefore && onUnreadableBank != nullptr)
        onUnreadableBank (unreadableReason);
}

OrnUserBank::UserBankRead OrnUserBank::readUserBank (const juce::File& file, juce::int64 fileTime, juce::String& reason)
{
    if (! OrnRegularFile::isRegular (file))
    {
        // A pipe or a device cannot be copied and holds no programs: it only moves out of the way.
        const auto keptAs = OrnTextFile::setAside (file, "user bank");

        if (onDamagedBank != nullptr)
            onDamagedBank ({ keptAs, 0, false, {} });

        return UserBankRead::absent;
    }

    // Read up front and closed, so that its place can be taken, and never more than a bank file
    // can hold.
    juce::MemoryBlock bytes;
    {
        juce::FileInputStream stream (file);

        if (! stream.openedOk())
        {
            reason = stream.getStatus().getErrorMessage();
            return UserBankRead::unreadable;
        }

        stream.readIntoMemoryBlock (bytes, (ssize_t) maxBankFileBytes);
    }

    juce::MemoryInputStream in (bytes, false);
    OrnBankFile::Contents contents;
    const int intact = OrnBankFile::readIntactPrograms (in, contents);

    if (intact < OrnEngine::numPrograms)
    {
        // Cut short (a full disk, a copy that stopped, a crash): what is whole is the player's
        // own work and stays; a copy of the file is kept before anything replaces it.
        DamagedBank damage { keepDamagedCopy (file, bytes), juce::jmax (0, intact), false, {} };

        if (intact <= 0)
        {
            if (onDamagedBank != nullptr)
                onDamagedBank (damage);

            return UserBankRead::absent;
        }

        keepIntactPrograms (contents, intact);

        // Its assignments went with the end of the file.
        if (hooks.loadLegacy != nullptr)
            hooks.loadLegacy();

        damage.writeBackFailure = writeBackKept (damage.keptAs, fileTime);

        if (onDamagedBank != nullptr)
            onDamagedBank (damage);

        return UserBankRead::loaded;
    }

    const bool cutInAssignments = OrnBankFile::endsInsideSoundFontBlock (in);
    const bool migrated = OrnBankFile::migratePrograms (contents);

    {
        const EditGuard guard (engine.getEditLock());
        engine.setBank (contents.programs.data());
    }

    userBankTime = fileTime;

    if (hooks.toJson != nullptr)
    {
        juce::MemoryBlock text;

        if (OrnBankFile::readSoundFontBlock (in, text))
            restoreAssignments (text);
        else if (hooks.loadLegacy != nullptr)
            hooks.loadLegacy();
    }

    if (cutInAssignments)
    {
        DamagedBank damage { keepDamagedCopy (file, bytes), OrnEngine::numPrograms, false, {} };
        damage.writeBackFailure = writeBackKept (damage.keptAs, fileTime);

        if (onDamagedBank != nullptr)
            onDamagedBank (damage);
    }
    else if (migrated && save().failed())
    {
        userBankTime = 0;
    }

    return UserBankRead::loaded;
}

juce::String OrnUserBank::writeBackKept (const juce::File& keptAs, juce::int64 damagedFileTime)
{
    // Without a whole copy elsewhere the damaged file is all there is of it: it stays.
    if (keptAs == juce::File())
        return "no copy of the damaged file could be kept beside it, so it was left in place";

    if (const auto saved = save(); saved.failed())
    {
        // The damaged file stays in the bank's place; the programs kept from it play, and the
        // next start keeps them again. Until then an unforced load has nothing newer to read.
        userBankTime = damagedFileTime;
        logFailedSave (saved);
        return saved.getErrorMessage();
    }

    return {};
}

bool OrnUserBank::loadFromKeptCopy()
{
    juce::File copy;

    for (const auto& candidate : getKeptCopies())
        if (copy == juce::File() || candidate.getLastModificationTime() > copy.getLastModificationTime())
            copy = candidate;

    if (copy == juce::File())
        return false;

    juce::MemoryBlock bytes;
    {
        juce::FileInputStream stream (copy);

        if (! stream.openedOk())
            return false;

        stream.readIntoMemoryBlock (bytes, (ssize_t) maxBankFileBytes);
    }

    juce::MemoryInputStream in (bytes, false);
    OrnBankFile::Contents contents;
    const int intact = juce::jmin ((int) OrnEngine::numPrograms, OrnBankFile::readIntactPrograms (in, contents));

    if (intact <= 0)
        return false;

    keepIntactPrograms (contents, intact);

    // A kept copy is a damaged file: its assignments, if any, went with its end.
    if (hooks.loadLegacy != nullptr)
        hooks.loadLegacy();

    DamagedBank damage { copy, intact, true, {} };

    if (const auto saved = save(); saved.failed())
    {
        logFailedSave (saved);
        damage.writeBackFailure = saved.getErrorMessage();
    }

    if (onDamagedBank != nullptr)
        onDamagedBank (damage);

    return true;
}

juce::Array<juce::File> OrnUserBank::getKeptCopies() const
{
    juce::Array<juce::File> copies;
    const auto name = getUserBankFile().getFileName();

    for (const auto& entry : juce::RangedDirectoryIterator (dataFolder, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        const auto fileName = file.getFileName();

        // "<name>.damaged", and the numbered names of later ones; only regular files are read.
        if (fileName.startsWith (name) && fileName.endsWith (damagedSuffix) && OrnRegularFile::isRegular (file))
            copies.add (file);
    }

    return copies;
}

void OrnUserBank::keepIntactPrograms (OrnBankFile::Contents& contents, int intact)
{
    const auto intactBytes = intact * ProgramRecord::size;
    migrateProgramData (contents.programs.data(), intactBytes, ProgramRecord::size, contents.version);

    std::vector<uint8_t> bank (engine.getBankData(), engine.getBankData() + OrnEngine::bankSize);
    juce::MemoryInputStream factoryIn (factoryBankFile, false);
    OrnBankFile::Contents factory;

    if (OrnBankFile::readPrograms (factoryIn, factory).wasOk())
    {
        OrnBankFile::migratePrograms (factory);
        bank = factory.programs;
    }

    std::memcpy (bank.data(), contents.programs.data(), (size_t) intactBytes);

    const EditGuard guard (engine.getEditLock());
    engine.setBank (bank.data());
}

juce::File OrnUserBank::keepDamagedCopy (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // A copy kept at an earlier try serves again: each start on a full disk would add one.
    for (const auto& copy : getKeptCopies())
    {
        juce::MemoryBlock kept;

        if (copy.getSize() == (juce::int64) bytes.getSize() && copy.loadFileAsData (kept) && kept == bytes)
            return copy;
    }

    const auto target = file.getSiblingFile (file.getFileName() + damagedSuffix).getNonexistentSibling (false);

    if (! writeWholeCopy (target, bytes))
    {
        juce::Logger::writeToLog ("ORK8810: user bank " + file.getFullPathName() + " is damaged and no copy of it could be kept");
        return {};
    }

    juce::Logger::writeToLog ("ORK8810: user bank " + file.getFullPathName() + " is damaged; a copy is kept as " + target.getFileName());
    return target;
}

bool OrnUserBank::restoreAssignments (const juce::MemoryBlock& text)
{
    juce::String json;

    // Text that is not UTF-8 is as unparsable as broken JSON.
    if (! OrnUtf8::decode (text.getData(), text.getSize(), json))
        return false;

    json = json.trim();

    if (json.isEmpty())
    {
        if (hooks.clear == nullptr)
            return false;

        hooks.clear();
        return true;
    }

    juce::var value;

    // Unparsable assignments leave the current ones alone rather than wiping them.
    if (! OrnTextFile::parseJson (json, value) || hooks.restore == nullptr)
        return false;

    hooks.restore (value);
    return true;
}

//==============================================================================
juce::Result OrnUserBank::save()
{
    const auto target = getUserBankFile();

    if (unreadableReason.isNotEmpty())
        return juce::Result::fail (TRANS ("The user bank \"%f\" could not be opened (%r), so nothing is saved over it. "
                                          "It is read again when a program list opens or the instrument starts.")
                                       .replace ("%f", target.getFileName())
                                       .replace ("%r", unreadableReason));

    if (const auto written = writeBank (target, true); written.failed())
        return written;

    userBankTime = lastWriteTime (target);
    return juce::Result::ok();
}

juce::Result OrnUserBank::exportBank (const juce::File& target)
{
    return writeBank (target, false);
}

juce::Result OrnUserBank::writeBank (const juce::File& target, bool replace)
{
    std::vector<uint8_t> programs ((size_t) OrnBankFile::programDataSize);
    {
        const EditGuard guard (engine.getEditLock());
        std::memcpy (programs.data(), engine.getBankData(), programs.size());
    }

    juce::MemoryBlock text;
    const bool withAssignments = hooks.toJson != nullptr;

    if (withAssignments)
    {
        const auto json = hooks.toJson();
        text.append (json.toRawUTF8(), json.getNumBytesAsUTF8());
    }

    const auto* block = withAssignments ? &text : nullptr;
    const auto version = OrnBankFile::getWriterVersion();

    return replace ? OrnBankFile::replaceFile (target, programs.data(), version, block)
                   : OrnBankFile::writeNewFile (target, programs.data(), version, block);
}

//==============================================================================
bool OrnUserBank::loadFactoryBank()
{
    juce::MemoryInputStream in (factoryBankFile, false);
    OrnBankFile::Contents contents;

    // Only the programs: the factory file's assignments never replace the user's.
    if (OrnBankFile::readPrograms (in, contents).failed())
        return false;

    OrnBankFile::migratePrograms (contents);

    const EditGuard guard (engine.getEditLock());
    engine.setBank (contents.programs.data());
    engine.selectProgram (0);
    return true;
}
