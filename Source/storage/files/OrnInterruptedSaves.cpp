/*
 * Compares the names in one folder with the temporary names that saving each given target would
 * use, and deletes the matches that are plain files and old enough. The name test is string work
 * alone; the scan adds the checks on disk, tries the deletion last and counts it only when it
 * succeeds.
 */
#include "OrnInterruptedSaves.h"

#include "OrnRegularFile.h"

namespace
{
    bool isLowerHex (juce::juce_wchar c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    }
}

bool OrnInterruptedSaves::isLeftoverOf (const juce::String& name, const juce::String& target)
{
    if (target.isEmpty())
        return false;

    // The framework names it: the target's name without its extension, "_temp", a random
    // number in hexadecimal (a count appended when that name was taken), the extension; with a
    // leading dot when hidden.
    const auto dot = target.lastIndexOfChar ('.');
    const auto stem = (dot > 0 ? target.substring (0, dot) : target) + "_temp";
    const auto extension = dot > 0 ? target.substring (dot) : juce::String();

    const auto rest = name.startsWithChar ('.') ? name.substring (1) : name;

    if (! rest.startsWith (stem) || ! rest.endsWith (extension))
        return false;

    // For the target "Bank.xml", ".Bank_temp1f3a.xml" leaves "1f3a" here, while "Bank_temp.xml"
    // leaves nothing and is refused below.
    const auto number = rest.substring (stem.length(), rest.length() - extension.length());

    if (number.isEmpty() || number.length() > 16)
        return false;

    for (auto c : number)
        if (! isLowerHex (c))
            return false;

    return true;
}

int OrnInterruptedSaves::removeLeftovers (const juce::File& folder, const juce::StringArray& targets, juce::Time now)
{
    if (! folder.isDirectory())
        return 0;

    // A file must be strictly older than this: with now at 50000 ms the limit is 40000, so one
    // written at 40000 stays and one at 39999 can go.
    const auto latest = now - juce::RelativeTime::milliseconds (minimumAgeMs);
    int removed = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        const auto name = file.getFileName();

        bool ours = false;

        for (const auto& target : targets)
            ours = ours || isLeftoverOf (name, target);

        if (ours && OrnRegularFile::isRegular (file) && ! file.isSymbolicLink()
            && entry.getModificationTime() < latest && file.deleteFile())
            ++removed;
    }

    return removed;
}
