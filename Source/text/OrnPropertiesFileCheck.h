#pragma once

#include "OrnTextFile.h"

/** The settings files that the framework keeps for us (the standalone program's, the update
    check's) as the framework itself would meet them.

    The framework reads such a file whole and hands it to its own XML reader, and it reads every
    stored value that looks like XML again with that reader (when the value is asked for as XML,
    and each time the file is saved). A damaged file would overflow its stack, hang it or fill
    the memory at every start. So before the framework opens one, the file goes through the
    checked readers; a damaged one is set aside and the framework starts from its defaults. */
class OrnPropertiesFileCheck
{
public:
    /** missing, ok (the framework may read it), unreadable (there, but it cannot be opened), or
        damaged: not a regular file, too large, not checked XML, not a settings document, or a
        value that the XML reader could not survive. */
    static OrnTextFile::Status check (const juce::File& file);

    /** check, and a damaged file set aside. True when the framework may open the path now
        (a sound file or none); false when a damaged file could not be moved out of its way, or
        when the file is there but cannot be opened (then nothing may be saved over it). */
    static bool admit (const juce::File& file, const juce::String& what);

    OrnPropertiesFileCheck() = delete;
};
