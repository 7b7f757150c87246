#pragma once

#include "SoundFontSource.h"
#include "OrnDataFolder.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace orkfuzz
{

/** A SoundFont file over the fuzzer's bytes, without a copy: the model reads its samples
    through streams of the same buffer, so the buffer must outlive the model. */
class MemorySource final : public ork::SoundFontSource
{
public:
    MemorySource (const uint8_t* d, size_t n) : data (d), size (n) {}

    std::unique_ptr<ork::SoundFontStream> createStream() const override { return std::make_unique<Stream> (data, size); }
    std::string getIdentity() const override { return "fuzz:" + std::to_string ((uintptr_t) data) + ":" + std::to_string (size); }
    std::string getPath() const override { return "fuzz.sf2"; }
    std::unique_ptr<ork::SoundFontSource> clone() const override { return std::make_unique<MemorySource> (data, size); }

private:
    struct Stream final : ork::SoundFontStream
    {
        Stream (const uint8_t* d, size_t n) : data (d), size (n) {}

        bool setPosition (int64_t p) override
        {
            if (p < 0)
                return false;

            position = p;
            return true;
        }

        int64_t getPosition() override { return position; }
        int64_t getTotalLength() override { return (int64_t) size; }

        int read (void* destination, int numBytes) override
        {
            if (numBytes <= 0 || position >= (int64_t) size)
                return 0;

            const auto n = (size_t) std::min<int64_t> (numBytes, (int64_t) size - position);
            std::memcpy (destination, data + position, n);
            position += (int64_t) n;
            return (int) n;
        }

        const uint8_t* data;
        size_t size;
        int64_t position = 0;
    };

    const uint8_t* data;
    size_t size;
};

/** A data folder of the fuzzer's own, so no run touches the user's files. */
inline juce::File useScratchDataFolder()
{
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("ork-fuzz-" + juce::String (juce::SystemStats::getEnvironmentVariable ("USER", "user"))
                                         + "-" + juce::String ((int) getpid()));
    root.createDirectory();
    OrnDataFolder::setRootOverride (root);
    return OrnDataFolder::get();
}

/** The framework's message loop and its singletons, set up once for the process; targets that
    build framework objects with timers or listeners need it. It is never shut down: the
    framework's own list of objects to delete at shutdown is gone by the time a static
    initialiser would be destroyed. */
inline void initialiseFramework()
{
    // Every damaged file writes a log line; at thousands of inputs a second they would bury
    // the fuzzer's own report.
    struct QuietLogger final : juce::Logger
    {
        void logMessage (const juce::String&) override {}
    };

    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    static QuietLogger logger;
    juce::ignoreUnused (framework);
    juce::Logger::setCurrentLogger (&logger);
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

} // namespace orkfuzz
