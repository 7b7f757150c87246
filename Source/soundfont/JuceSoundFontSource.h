#pragma once

#include "SoundFontSource.h"

#include <juce_core/juce_core.h>

namespace ork
{

/** A SoundFont source that reads a file on disk. */
class JuceSoundFontSource final : public SoundFontSource
{
public:
    explicit JuceSoundFontSource (const juce::String& absolutePath);

    std::unique_ptr<SoundFontStream> createStream() const override;
    std::string getIdentity() const override;
    std::string getPath() const override;
    std::unique_ptr<SoundFontSource> clone() const override;

private:
    const juce::String path;

    JUCE_DECLARE_NON_COPYABLE (JuceSoundFontSource)
};

} // namespace ork
