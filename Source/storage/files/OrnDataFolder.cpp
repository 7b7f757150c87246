/*
 * Works out one root folder on each call, from an override, then the environment, then the
 * system's own location, and derives both the current and the legacy folder from it. Nothing is
 * cached, so a changed override takes effect at the next call. Asking for the data folder also
 * tries to make it, and the migration asks before it moves entries across. The override is the
 * only shared state, and a lock guards it.
 */
#include "OrnDataFolder.h"

#include "OrnCheckedCopy.h"

namespace
{
juce::CriticalSection& overrideLock()
{
    // Built on first use, so a call made while other globals are still being constructed finds a
    // ready lock.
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
        // The returned copy is made before the lock is released, so a concurrent setRootOverride
        // cannot change it halfway.
        const juce::ScopedLock sl (overrideLock());

        if (rootOverride() != juce::File())
            return rootOverride();
    }

    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("ORK_DATA_ROOT", {});

    // An unset variable gives an empty string, which is not absolute; that and a relative path,
    // which would depend on the working directory, fall through.
    if (juce::File::isAbsolutePath (fromEnvironment))
        return juce::File (fromEnvironment);

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File OrnDataFolder::get()
{
    // Where everything goes even when it cannot be made: the processor says why, once, at start.
    [[maybe_unused]] const auto made = create();
    return getApplicationDataRoot().getChildFile ("BELMORAX").getChildFile ("ORK8810");
}

juce::Result OrnDataFolder::create()
{
    const auto folder = getApplicationDataRoot().getChildFile ("BELMORAX").getChildFile ("ORK8810");

    if (folder.isDirectory())
        return juce::Result::ok();

    const auto cannot = TRANS ("The data folder \"%f\" could not be made").replace ("%f", folder.getFullPathName());

    if (folder.exists() && ! folder.deleteFile())
        return juce::Result::fail (cannot + " " + TRANS ("(a file that cannot be removed stands in its place)."));

    // The system's word for a file where a folder above it should be is a puzzle ("File exists").
    for (auto above = folder.getParentDirectory(); above != above.getParentDirectory(); above = above.getParentDirectory())
        if (above.exists() && ! above.isDirectory())
            return juce::Result::fail (cannot + " " + TRANS ("(\"%p\" on its way is a file, not a folder).").replace ("%p", above.getFileName()));

    if (const auto made = folder.createDirectory(); made.failed())
        return juce::Result::fail (cannot + " (" + made.getErrorMessage() + ").");

    return juce::Result::ok();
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

    // Checked even after a failed move: whatever stayed behind, hidden entries included, keeps the
    // folder.
    if (legacy.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        legacy.deleteFile();

    return moved;
}
