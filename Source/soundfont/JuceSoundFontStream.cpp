#include "JuceSoundFontStream.h"

namespace ork
{

JuceSoundFontStream::JuceSoundFontStream (std::unique_ptr<juce::InputStream> streamToUse)
    : stream (std::move (streamToUse))
{
}

bool JuceSoundFontStream::setPosition (int64_t position)
{
    // A failed seek to a negative position would leave the file stream at -1 for every later read.
    if (stream == nullptr || position < 0)
        return false;

    return stream->setPosition (position);
}

int64_t JuceSoundFontStream::getPosition()
{
    return stream != nullptr ? stream->getPosition() : 0;
}

int64_t JuceSoundFontStream::getTotalLength()
{
    return stream != nullptr ? stream->getTotalLength() : -1;
}

int JuceSoundFontStream::read (void* destination, int numBytes)
{
    if (stream == nullptr || destination == nullptr || numBytes <= 0)
        return 0;

    return juce::jmax (0, stream->read (destination, numBytes));
}

} // namespace ork
