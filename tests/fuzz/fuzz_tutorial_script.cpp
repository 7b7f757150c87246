// The tutorial script reader over arbitrary text: it must never crash, hang or leak, and it
// must keep its promise that a failed read leaves an empty id and a message.
#include "FuzzEntryPoint.h"
#include "bxjuce/tutorial/BxTutorialScript.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // As a file's text reaches the reader: terminated, and not necessarily valid UTF-8.
    const std::string bytes (reinterpret_cast<const char*> (data), size);
    const auto text = juce::String::fromUTF8 (bytes.c_str(), (int) bytes.size());
    juce::String error;
    const auto script = bxjuce::BxTutorialScript::parse (text, error);

    if (error.isEmpty() == script.id.isEmpty())
        std::abort();

    for (const auto& step : script.steps)
        for (const auto& [key, layout] : step.layouts)
            if (key != "desktop" && key != "portrait" && key != "landscape")
                std::abort();

    return 0;
}
