#pragma once

#include "SoundFontStream.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace ork
{

/** A SoundFont stream over a framework input stream; without one it reads nothing. */
class JuceSoundFontStream final : public SoundFontStream
{
public:
    explicit JuceSoundFontStream (std::unique_ptr<juce::InputStream> streamToUse);

    bool setPosition (int64_t position) override;
    int64_t getPosition() override;
    int64_t getTotalLength() override;
    int read (void* destination, int numBytes) override;

private:
    std::unique_ptr<juce::InputStream> stream;

    JUCE_DECLARE_NON_COPYABLE (JuceSoundFontStream)
};

} // namespace ork
