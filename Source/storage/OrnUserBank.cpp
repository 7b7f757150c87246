/*
 * Keeps the engine's bank and a user bank file in step. Loading tries the user file, then the
 * legacy file, then the factory bank held in memory, and a bank taken from either of the last two
 * is saved at once as the user file. The engine is touched under its edit lock, while the
 * assignments travel through optional hooks outside it. userBankTime links loading and saving: it
 * holds the file time last read or written, which lets an unforced load skip a file that has not
 * become newer.
 */
#include "OrnUserBank.h"

#include "OrnBankFile.h"
#include "OrnEngine.h"
#include "OrnTextFile.h"
#include "OrnUtf8.h"

namespace
{
    using EditGuard = OrnEngine::EditLock::ScopedLockType;

    juce::int64 lastWriteTime (const juce::File& file)
    {
        const auto t = file.getLastModificationTime().toMilliseconds();
        // Clamped to 0, which is still above the constructor's starting value, so even a file
        // without a usable time is read by the first load.
        return t > 0 ? t : 0;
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

    if (userFile.existsAsFile())
    {
        const auto t = lastWriteTime (userFile);

        // With a remembered time of 1000, files stamped 1000 or 900 are skipped and one stamped
        // 1001 is read.
        if (! force && userBankTime >= t)
            return;

        if (readUserBank (userFile, t))
            return;
    }

    const auto legacyFile = getLegacyBankFile();

    if (legacyFile.existsAsFile())
    {
        // The inner scope releases the lock before save, which takes it again in writeBank.
        bool converted;
        {
            const EditGuard guard (engine.getEditLock());
            converted = engine.readBankFile (legacyFile);
        }

        // An unreadable legacy bank is left for the user to rescue: nothing is written over it.
        if (converted)
            save();

        // Returns after a failed conversion too, so the factory bank is not loaded while a legacy
        // file exists.
        return;
    }

    if (loadFactoryBank())
        save();
}

bool OrnUserBank::readUserBank (const juce::File& file, juce::int64 fileTime)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return false;

    OrnBankFile::Contents contents;

    // Parsing fills a local copy, so a failure up to here leaves the engine and the remembered
    // time unchanged.
    if (OrnBankFile::readPrograms (in, contents).failed())
        return false;

    const bool migrated = OrnBankFile::migratePrograms (contents);

    {
        const EditGuard guard (engine.getEditLock());
        engine.setBank (contents.programs.data());
    }

    userBankTime = fileTime;

    // The toJson hook decides whether assignments are handled at all, here as well as when
    // writing.
    if (hooks.toJson != nullptr)
    {
        juce::MemoryBlock text;

        // The result of restoreAssignments is ignored: loadLegacy stands in for a block that could
        // not be read, not for one whose text fails to parse.
        if (OrnBankFile::readSoundFontBlock (in, text))
            restoreAssignments (text);
        else if (hooks.loadLegacy != nullptr)
            hooks.loadLegacy();
    }

    // Saving must follow the restoring above, because it writes whatever assignments toJson
    // reports at that moment. If it fails, time 0 lets the next load read and migrate the file
    // again.
    if (migrated && ! save())
        userBankTime = 0;

    return true;
}

bool OrnUserBank::restoreAssignments (const juce::MemoryBlock& text)
{
    juce::String json;

    // Text that is not UTF-8 is as unparsable as broken JSON.
    if (! OrnUtf8::decode (text.getData(), text.getSize(), json))
        return false;

    json = json.trim();

    // Blank text, including pure whitespace after the trim, means no assignments and clears the
    // current ones.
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

    // Remembering the new time keeps the next unforced load from reading back what was just
    // written.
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
        // Copied under the lock so that building the JSON and writing the file do not hold up the
        // engine.
        std::memcpy (programs.data(), engine.getBankData(), programs.size());
    }

    juce::MemoryBlock text;
    const bool withAssignments = hooks.toJson != nullptr;

    if (withAssignments)
    {
        const auto json = hooks.toJson();
        text.append (json.toRawUTF8(), json.getNumBytesAsUTF8());
    }

    // A null pointer stands for no assignment block; an empty JSON string would still pass a
    // block.
    const auto* block = withAssignments ? &text : nullptr;
    const auto version = OrnBankFile::getWriterVersion();

    return replace ? OrnBankFile::replaceFile (target, programs.data(), version, block)
                   : OrnBankFile::writeNewFile (target, programs.data(), version, block);
}

//==============================================================================
bool OrnUserBank::loadFactoryBank()
{
    // The stream reads the member block in place without copying it, so the block must outlive the
    // stream.
    juce::MemoryInputStream in (factoryBankFile, false);
    OrnBankFile::Contents contents;

    // Only the programs: the factory file's assignments never replace the user's.
    if (OrnBankFile::readPrograms (in, contents).failed())
        return false;

    OrnBankFile::migratePrograms (contents);

    const EditGuard guard (engine.getEditLock());
    engine.setBank (contents.programs.data());
    // Starts at the first program. Saving is left to load, since the guard is held until this
    // function returns.
    engine.selectProgram (0);
    return true;
}
