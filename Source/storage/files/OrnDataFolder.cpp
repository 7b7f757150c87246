#include "OrnDataFolder.h"

#include "OrnCheckedCopy.h"

namespace
{
juce::CriticalSection& overrideLock()
{
    static juce::CriticalSection lock;
    return lock;
}

juce::File& rootOverride()
{
    static juce::File root;
    return root;
}
} // namespace

void OrnDataFolder::setRootOverride (const juce::File& root)
{
    const juce::ScopedLock sl (overrideLock());
    rootOverride() = root;
}

juce::File OrnDataFolder::getApplicationDataRoot()
{
    {
        const juce::ScopedLock sl (overrideLock());

        if (rootOverride() != juce::File())
            return rootOverride();
    }

    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("ORK_DATA_ROOT", {});

    if (juce::File::isAbsolutePath (fromEnvironment))
        return juce::File (fromEnvironment);

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File OrnDataFolder::get()
{
    const auto folder = getApplicationDataRoot().getChildFile ("BELMORAX").getChildFile ("ORK8810");

    if (folder.isDirectory())
        return folder;

    if (folder.exists() && ! folder.deleteFile())
        return folder;

    folder.createDirectory();
    return folder;
}

juce::File OrnDataFolder::getLegacyFolder()
{
    return getApplicationDataRoot().getChildFile ("ORK8810");
}

juce::Result OrnDataFolder::migrateLegacyFolder()
{
    const auto legacy = getLegacyFolder();

    if (! legacy.isDirectory())
        return juce::Result::ok();

    const auto current = get();

    if (legacy == current)
        return juce::Result::ok();

    const auto moved = OrnCheckedCopy::moveFolderInto (legacy, current);

    if (legacy.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        legacy.deleteFile();

    return moved;
}
