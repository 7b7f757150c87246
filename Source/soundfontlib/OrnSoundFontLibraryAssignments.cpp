/*
 * Maps program numbers to a SoundFont file and preset, with one edit selection beside the map for
 * the program being edited. The selection may differ from the stored entry until programStored
 * writes it into the map, and lookups for its program prefer it. A program change reloads the
 * selection from the map and then starts loading. The state leaves and returns as JSON, either the
 * stored entries alone or with the edit selection added. Map and selection share listLock, which
 * is re-entrant, so methods here call each other while holding it.
 */
#include "OrnSoundFontLibrary.h"

#include "OrnEngine.h"
#include "OrnTextFile.h"

//==============================================================================
SoundFontAssignment OrnSoundFontLibrary::getAssignment (int program) const
{
    const juce::ScopedLock sl (listLock);

    // With program 5 stored as preset 0 and edited to preset 3, asking for 5 gives preset 3; other
    // programs are read from the map.
    if (editActive && editProgram == program)
        return editAssignment;

    if (const auto it = assignments.find (program); it != assignments.end())
        return it->second;

    return {};
}

void OrnSoundFontLibrary::setAssignment (int program, const juce::String& file, int preset)
{
    const juce::ScopedLock sl (listLock);
    assignments[program] = { file, preset };

    // A choice made in the editor and not yet stored is kept; an unmodified selection follows the
    // stored value. No load is started here.
    if (editProgram == program && ! editModified)
    {
        editAssignment = { file, preset };
        editActive = true;
    }
}

// Drops an unstored choice: the selection is taken afresh from the map, and a program without an
// entry gets an empty file name.
void OrnSoundFontLibrary::programChanged()
{
    const int p = currentProgram();
    {
        const juce::ScopedLock sl (listLock);
        const auto it = assignments.find (p);
        editProgram = p;
        editAssignment = it != assignments.end() ? it->second : SoundFontAssignment();
        editActive = true;
        editModified = false;
    }

    // Called after the block above has released the lock.
    loadCurrentAssignment();
}

void OrnSoundFontLibrary::swapAssignments (int a, int b)
{
    {
        const juce::ScopedLock sl (listLock);
        const auto itA = assignments.find (a);
        const auto itB = assignments.find (b);
        const bool hasA = itA != assignments.end(), hasB = itB != assignments.end();
        // Copied before the erase calls, which invalidate the iterators.
        const auto oldA = hasA ? itA->second : SoundFontAssignment();
        const auto oldB = hasB ? itB->second : SoundFontAssignment();

        assignments.erase (a);
        assignments.erase (b);

        // Only entries that existed are put back. If 2 holds "X.sf2" and 7 has none, 7 ends with
        // "X.sf2" and 2 with no entry.
        if (hasB)
            assignments[a] = oldB;

        if (hasA)
            assignments[b] = oldA;
    }

    const int current = currentProgram();

    if (current == a || current == b)
        programChanged();
}

// Copies what the source program plays now, an unstored choice included. A source without any
// assignment removes the destination's entry.
void OrnSoundFontLibrary::copyAssignment (int source, int destination)
{
    const juce::ScopedLock sl (listLock);
    bool has = false;
    SoundFontAssignment value;

    if (editActive && editProgram == source)
    {
        has = true;
        value = editAssignment;
    }
    else if (const auto it = assignments.find (source); it != assignments.end())
    {
        has = true;
        value = it->second;
    }

    if (has)
        assignments[destination] = value;
    else
        assignments.erase (destination);

    // The edited program was overwritten, so its selection follows the map and counts as
    // unmodified.
    if (editProgram == destination)
    {
        const auto it = assignments.find (destination);
        editAssignment = it != assignments.end() ? it->second : SoundFontAssignment();
        editActive = true;
        editModified = false;
    }
}

// Changes the edit selection only; the map keeps the old assignment until programStored is called.
void OrnSoundFontLibrary::selectForCurrentProgram (const juce::String& file, int preset)
{
    const int p = currentProgram();
    {
        const juce::ScopedLock sl (listLock);
        editProgram = p;
        editAssignment = { file, preset };
        editActive = true;
        editModified = true;
    }

    loadCurrentAssignment();
}

void OrnSoundFontLibrary::programStored (int n, int current)
{
    const juce::ScopedLock sl (listLock);

    if (editActive && editProgram == current)
        assignments[n] = editAssignment;
    else if (const auto it = assignments.find (current); it != assignments.end())
        assignments[n] = it->second;
    else
        assignments.erase (n);

    // The selection now equals the stored entry. When n is another program, the selection of the
    // current one keeps its modified mark.
    if (editProgram == n)
    {
        const auto it = assignments.find (n);
        editAssignment = it != assignments.end() ? it->second : SoundFontAssignment();
        editActive = true;
        editModified = false;
    }
}

//==============================================================================
void OrnSoundFontLibrary::clearAssignments()
{
    const juce::ScopedLock sl (listLock);
    assignments.clear();
    editAssignment = {};
    editProgram = -1;
    editActive = false;
    editModified = false;
}

// Adds to the map without clearing it. A member "12" with file "Piano.sf2" and preset 3 becomes
// into[12]; a missing preset counts as 0, and entries without a file name are skipped.
void OrnSoundFontLibrary::fillAssignments (const juce::var& programs, std::map<int, SoundFontAssignment>& into)
{
    const auto* object = programs.getDynamicObject();

    if (object == nullptr)
        return;

    for (const auto& member : object->getProperties())
    {
        const int n = member.name.toString().getIntValue();
        const auto& entry = member.value;
        const auto file = entry.isObject() ? entry.getProperty ("file", {}).toString() : juce::String();

        if (file.isNotEmpty())
            into[n] = { file, (int) entry.getProperty ("preset", 0) };
    }
}

void OrnSoundFontLibrary::restoreAssignments (const juce::var& value)
{
    const juce::ScopedLock sl (listLock);
    // Cleared first, so a value without a "programs" object leaves no assignments and no edit
    // selection.
    clearAssignments();

    if (value.isObject())
        if (const auto programs = value.getProperty ("programs", {}); programs.isObject())
            fillAssignments (programs, assignments);
}

juce::var OrnSoundFontLibrary::assignmentsToVar() const
{
    auto* root = new juce::DynamicObject();
    root->setProperty ("version", 1);

    auto* programs = new juce::DynamicObject();
    {
        const juce::ScopedLock sl (listLock);

        for (const auto& [program, assignment] : assignments)
        {
            // Empty assignments are left out; after a restore, getAssignment still answers with an
            // empty file name for them.
            if (assignment.file.isEmpty())
                continue;

            auto* entry = new juce::DynamicObject();
            entry->setProperty ("file", assignment.file);
            entry->setProperty ("preset", assignment.preset);
            programs->setProperty (juce::String (program), juce::var (entry));
        }
    }

    root->setProperty ("programs", juce::var (programs));
    return juce::var (root);
}

juce::String OrnSoundFontLibrary::assignmentsToJson() const
{
    return toCrLf (juce::JSON::toString (assignmentsToVar(), false, 15));
}

void OrnSoundFontLibrary::loadLegacyAssignments()
{
    const auto file = getLegacyAssignmentsFile();
    std::map<int, SoundFontAssignment> loaded;

    // The size test lets in files of 1 to 12 bytes, which hasFileContent turns down. With no file,
    // or an empty one, the assignments end up empty.
    if (file != juce::File() && (hasFileContent (file) || file.getSize() > 0))
    {
        juce::String text;
        juce::var value;
        const auto status = OrnTextFile::read (file, text);
        text = text.trim();

        // Text that parses to an object is used. Other text, or a damaged file, has to be set
        // aside before the assignments in memory are cleared.
        if (status == OrnTextFile::Status::ok && text.isNotEmpty() && OrnTextFile::parseJson (text, value) && value.isObject())
        {
            if (const auto programs = value.getProperty ("programs", {}); programs.isObject())
                fillAssignments (programs, loaded);
        }
        else if ((status == OrnTextFile::Status::damaged || text.isNotEmpty())
                 && OrnTextFile::setAside (file, "SoundFont assignments") == juce::File())
        {
            // What stays in the file may still be the player's: the choices in memory stay too.
            return;
        }
    }

    const juce::ScopedLock sl (listLock);
    clearAssignments();
    assignments.swap (loaded);
}

juce::String OrnSoundFontLibrary::assignmentsWithEditToJson() const
{
    // Held across both parts, so that the stored entries and the edit selection come from the same
    // moment.
    const juce::ScopedLock sl (listLock);
    auto root = assignmentsToVar();
    // Replaces the 1 that assignmentsToVar wrote; this form can carry an "edit" object.
    root.getDynamicObject()->setProperty ("version", 2);

    if (editActive)
    {
        auto* edit = new juce::DynamicObject();
        edit->setProperty ("program", editProgram);
        edit->setProperty ("file", editAssignment.file);
        edit->setProperty ("preset", editAssignment.preset);
        root.getDynamicObject()->setProperty ("edit", juce::var (edit));
    }

    return toCrLf (juce::JSON::toString (root, false, 15));
}

// Returns false with nothing changed when the text is blank or not JSON.
bool OrnSoundFontLibrary::restoreAssignmentsWithEdit (const juce::String& text)
{
    juce::var value;

    if (text.trim().isEmpty() || ! parseJson (text, value))
        return false;

    const juce::ScopedLock sl (listLock);
    restoreAssignments (value);

    if (const auto edit = value.getProperty ("edit", {}); value.isObject() && edit.isObject())
    {
        editProgram = (int) edit.getProperty ("program", 0);
        editAssignment = { edit.getProperty ("file", {}).toString(), (int) edit.getProperty ("preset", 0) };
        editActive = true;

        const auto it = assignments.find (editProgram);
        // The text holds no modified mark, so it is worked out again: a stored preset 0 against an
        // edited preset 2 gives true.
        editModified = it == assignments.end() || it->second != editAssignment;
    }

    return true;
}

std::map<int, SoundFontAssignment> OrnSoundFontLibrary::getAssignments() const
{
    const juce::ScopedLock sl (listLock);
    return assignments;
}

// Names are gathered under the lock, and the disk is checked after its release. A name that is no
// bare file name resolves to an empty path and so counts as missing.
juce::StringArray OrnSoundFontLibrary::getMissingAssignedFiles() const
{
    juce::StringArray names, placeholders;
    {
        const juce::ScopedLock sl (listLock);

        for (const auto& entry : assignments)
            if (entry.second.file.isNotEmpty())
                names.addIfNotAlreadyThere (entry.second.file);

        placeholders = placeholderNames;
    }

    juce::StringArray missing;

    for (const auto& name : names)
        if (! placeholders.contains (name) && ! resolveSoundFontFile (name).existsAsFile())
            missing.add (name);

    return missing;
}

OrnSoundFontLibrary::EditSelection OrnSoundFontLibrary::getEditSelection() const
{
    const juce::ScopedLock sl (listLock);
    return { editAssignment, editProgram, editActive, editModified };
}
