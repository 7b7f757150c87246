#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace bxjuce
{

/** One network as the network tool lists it. */
struct BxWiFiNetwork
{
    juce::String ssid;          // never empty
    int signal = 0;             // 0 to 100 as reported; 0 when the field is not a number
    bool active = false;        // the device is connected to it
    bool secured = false;       // it needs a password
};

/** Reading the terse list of "nmcli -t -f SSID,SIGNAL,SECURITY,ACTIVE device wifi list". */
struct BxWiFiNetworkList
{
    /** Fields end at ':' and a backslash takes the next character literally ("\:" and "\\" in
        names). Lines with fewer than four fields or an empty name are left out; a name that
        several access points broadcast is listed once per line. Text that is not valid UTF-8
        gives no entries. */
    static std::vector<BxWiFiNetwork> parse (const juce::String& output);

    /** Active entries first, then by name ignoring case; equal entries keep their order. */
    static void sort (std::vector<BxWiFiNetwork>& networks);

    /** The tool's output as text. Network names are bytes that need not be UTF-8: what is not
        valid UTF-8 becomes U+FFFD, so that no broken sequence reaches a string. */
    static juce::String decodeOutput (const char* data, size_t size);

    /** 0 to 3 lit bars for a signal strength. */
    static int signalLevel (int signal) noexcept;
};

} // namespace bxjuce
