#pragma once

#include <juce_core/juce_core.h>

/** The per-user folder that holds the user bank, "SystemSettings.xml" and the SoundFont
    library: the user application-data folder / "BELMORAX" / "ORK8810".

    The application-data root can be redirected (tests, automated host runs) so that nothing
    touches the user's real files: either by setRootOverride or, when no override is set, by the
    environment variable ORK_DATA_ROOT. */
class OrnDataFolder
{
public:
    /** The user application-data folder, or the redirected root. */
    static juce::File getApplicationDataRoot();

    /** The data folder, created when missing. When a file stands in its place it is deleted
        first; when that fails, or the folder cannot be made, the path is returned all the same
        (create says why). */
    static juce::File get();

    /** Makes the data folder when it is missing (a file in its place deleted first); a failure
        carries the text to show the player: which folder, and why. */
    static juce::Result create();

    /** The folder used by versions before this one: application-data folder / "ORK8810". */
    static juce::File getLegacyFolder();

    /** Moves the entries of the legacy folder that the data folder lacks into it, and removes
        the legacy folder when nothing is left in it. Entries that exist in both stay put (inside
        folders that both have, too). Each file's original goes only once its copy is whole: a
        move that fails (a full disk) leaves the rest in the legacy folder, for the next start to
        try again, and says what failed and why. */
    [[nodiscard]] static juce::Result migrateLegacyFolder();

    /** Redirects the application-data root; an empty file removes the redirection. */
    static void setRootOverride (const juce::File& root);

private:
    OrnDataFolder() = delete;
};
