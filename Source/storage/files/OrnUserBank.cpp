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

    if (userFile.existsAsFile())
    {
        const auto t = lastWriteTime (userFile);

        if (! force && userBankTime >= t)
            return;

        if (readUserBank (userFile, t) == UserBankRead::loaded)
            return;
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
            save();

        return;
    }

    if (loadFactoryBank())
        save();
}

OrnUserBank::UserBankRead OrnUserBank::readUserBank (const juce::File& file, juce::int64 fileTime)
{
    if (! OrnRegularFile::isRegular (file))
    {
        setAsideDamaged (file, 0);
        return UserBankRead::absent;
    }

    // Read up front and closed, so that the file can be set aside (no system renames an open
    // file everywhere), and never more than a bank file can hold.
    juce::MemoryBlock bytes;
    {
        juce::FileInputStream stream (file);

        if (! stream.openedOk())
            return UserBankRead::unreadable;

        stream.readIntoMemoryBlock (bytes, (ssize_t) maxBankFileBytes);
    }

    juce::MemoryInputStream in (bytes, false);
    OrnBankFile::Contents contents;
    const int intact = OrnBankFile::readIntactPrograms (in, contents);

    if (intact < OrnEngine::numPrograms)
    {
        // Cut short (a full disk, a copy that stopped, a crash): what is whole is the player's
        // own work and stays; the file itself is kept aside before anything replaces it.
        const auto keptAs = setAsideDamaged (file, juce::jmax (0, intact));

        if (intact <= 0)
            return UserBankRead::absent;

        keepIntactPrograms (contents, intact);

        // Its assignments went with the end of the file.
        if (hooks.loadLegacy != nullptr)
            hooks.loadLegacy();

        if (keptAs != juce::File())
            save();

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
        if (setAsideDamaged (file, OrnEngine::numPrograms) != juce::File() && ! save())
            userBankTime = 0;
    }
    else if (migrated && ! save())
    {
        userBankTime = 0;
    }

    return UserBankRead::loaded;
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

juce::File OrnUserBank::setAsideDamaged (const juce::File& file, int intact)
{
    const auto keptAs = OrnTextFile::setAside (file, "user bank");

    if (onDamagedBank != nullptr)
        onDamagedBank ({ keptAs, intact });

    return keptAs;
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
bool OrnUserBank::save()
{
    const auto target = getUserBankFile();

    if (writeBank (target, true).failed())
        return false;

    userBankTime = lastWriteTime (target);
    return true;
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
