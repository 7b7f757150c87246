#pragma once

#include "SoundFontStream.h"

#include <memory>
#include <string>

namespace ork
{

/** Names one SoundFont file and opens any number of independent streams on it. Sources are
    immutable, so one source may open streams on several threads at once. */
class SoundFontSource
{
public:
    virtual ~SoundFontSource() = default;

    /** A new stream owned by the caller, or nullptr when the file cannot be opened. */
    virtual std::unique_ptr<SoundFontStream> createStream() const = 0;

    /** Text that changes whenever the file's content may have changed; the model cache keys on it. */
    virtual std::string getIdentity() const = 0;

    /** The file path as UTF-8. */
    virtual std::string getPath() const = 0;

    virtual std::unique_ptr<SoundFontSource> clone() const = 0;
};

} // namespace ork
