// The Wi-Fi panel's reader of the network tool's terse list over arbitrary output.
#include "FuzzEntryPoint.h"
#include "bxjuce/wifi/BxWiFiNetworkList.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Raw bytes come in, and the string that comes out must be valid UTF-8 whatever they were; the
    // check below measures it up to its first zero byte.
    const auto output = bxjuce::BxWiFiNetworkList::decodeOutput (reinterpret_cast<const char*> (data), size);
    const char* raw = output.toRawUTF8();

    if (! juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw)))
        std::abort();

    auto networks = bxjuce::BxWiFiNetworkList::parse (output);
    bxjuce::BxWiFiNetworkList::sort (networks);

    // Every entry that survives parsing needs a name and a level from 0 to 3.
    for (const auto& n : networks)
        if (n.ssid.isEmpty() || bxjuce::BxWiFiNetworkList::signalLevel (n.signal) < 0 || bxjuce::BxWiFiNetworkList::signalLevel (n.signal) > 3)
            std::abort();

    return 0;
}
