// A player's LED picture as the edit view reads it from a chooser, a drop or the data folder.
#include "FuzzEntryPoint.h"
#include "FuzzSupport.h"
#include "editview/OrnLedStrip.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const bool ready = (orkfuzz::initialiseFramework(), true);
    juce::ignoreUnused (ready);

    const juce::MemoryBlock block (data, size);
    const auto strip = OrnLedStrip::decode (block);

    // Whatever is accepted is a strip within the caps.
    if (strip.isValid())
    {
        const int w = strip.getWidth(), h = strip.getHeight();

        if (w <= 0 || w > OrnLedStrip::maxWidth || h > OrnLedStrip::maxHeight || h <= w || h % w != 0)
            __builtin_trap();
    }

    return 0;
}
