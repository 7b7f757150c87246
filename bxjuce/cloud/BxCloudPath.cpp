/*
 * Turns a relative storage path into clean parts, then resolves those parts one at a time below a
 * root folder so that the result can be checked against that root before it is used.
 */
#include "BxCloudPath.h"

namespace bxjuce
{

bool BxCloudPath::split (const juce::String& path, juce::StringArray& parts)
{
    parts.clear();

    if (path.containsChar (0))
        return false;

    juce::StringArray raw;
    // Backslashes become slashes first, so "a\b//c" gives the tokens "a", "b", "" and "c", of
    // which the loop drops the empty one.
    raw.addTokens (path.replaceCharacter ('\\', '/'), "/", {});

    for (const auto& part : raw)
    {
        if (part.trim().isEmpty() || part == ".")
            continue;

        const bool escapesRoot = part.trim() == ".."
                              || part.startsWithChar ('~')
                              || (part.length() >= 2 && juce::CharacterFunctions::isLetter (part[0]) && part[1] == ':');

        if (escapesRoot)
        {
            parts.clear();
            return false;
        }

        parts.add (part);
    }

    return true;
}

juce::File BxCloudPath::resolveBelow (const juce::File& root, const juce::String& path)
{
    juce::StringArray parts;

    if (root == juce::File() || ! split (path, parts) || parts.isEmpty())
        return {};

    auto file = root;

    for (const auto& part : parts)
        file = file.getChildFile (part);

    if (! file.isAChildOf (root))
        return {};

    return file;
}

} // namespace bxjuce
