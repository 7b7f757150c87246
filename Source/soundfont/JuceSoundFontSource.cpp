/*
 * Opens a SoundFont file by its absolute path and describes its current state as text. Each
 * createStream call opens the file anew, so streams share no read position; a relative path,
 * anything but a regular file or a failed open gives a null stream.
 */
#include "JuceSoundFontSource.h"
#include "JuceSoundFontStream.h"
#include "OrnRegularFile.h"

namespace ork
{

JuceSoundFontSource::JuceSoundFontSource (const juce::String& absolutePath)
    : path (absolutePath)
{
}

std::unique_ptr<SoundFontStream> JuceSoundFontSource::createStream() const
{
    // A pipe or a device in a SoundFont's place would hold the reader's thread in its open.
    if (! juce::File::isAbsolutePath (path) || ! OrnRegularFile::isRegular (juce::File (path)))
        return nullptr;

    auto fileStream = std::make_unique<juce::FileInputStream> (juce::File (path));

    if (fileStream->failedToOpen())
        return nullptr;

    return std::make_unique<JuceSoundFontStream> (std::move (fileStream));
}

// SoundFont::loadShared uses this as its cache key, so a changed size or modification time leads
// to a new parse. A missing file or a relative path yields zero for both.
std::string JuceSoundFontSource::getIdentity() const
{
    juce::int64 size = 0, modified = 0;

    if (juce::File::isAbsolutePath (path))
    {
        const juce::File file (path);

        if (file.existsAsFile())
        {
            size = file.getSize();
            modified = file.getLastModificationTime().toMilliseconds();
        }
    }

    return getPath() + "\n" + std::to_string (size) + "\n" + std::to_string (modified);
}

std::string JuceSoundFontSource::getPath() const
{
    return path.toStdString();
}

std::unique_ptr<SoundFontSource> JuceSoundFontSource::clone() const
{
    return std::make_unique<JuceSoundFontSource> (path);
}

} // namespace ork
