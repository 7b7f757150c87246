#include "OrnRegularFile.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

bool OrnRegularFile::isRegular (const juce::File& file)
{
    if (file == juce::File())
        return false;

   #if JUCE_WINDOWS
    // Pipes and devices live in their own namespaces there, out of reach of a folder's names.
    return file.existsAsFile();
   #else
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
   #endif
}

bool OrnRegularFile::isSomethingElse (const juce::File& file)
{
    return file.existsAsFile() && ! isRegular (file);
}
