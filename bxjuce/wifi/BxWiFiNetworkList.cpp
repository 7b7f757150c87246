/*
 * Turns the raw bytes of nmcli's terse network list into sorted entries. Bytes are first decoded
 * into valid text, then each line is split into fields and becomes one entry, and sorting puts the
 * connected network on top. The functions keep no state, so the order of calls is up to the
 * caller.
 */
#include "BxWiFiNetworkList.h"

#include <algorithm>
#include <cstring>

namespace bxjuce
{

namespace
{
// The text Cafe\:Bar:70:WPA2:yes gives "Cafe:Bar", "70", "WPA2" and "yes". A lone backslash at the
// end of the line is kept as it is, and an empty line gives one empty field.
juce::StringArray splitTerseLine (const juce::String& line)
{
    juce::StringArray fields;
    juce::String field;

    for (auto p = line.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == '\\' && ! p.isEmpty())
        {
            field << p.getAndAdvance();
        }
        else if (c == ':')
        {
            fields.add (field);
            field.clear();
        }
        else
        {
            field << c;
        }
    }

    fields.add (field);
    return fields;
}
} // namespace

juce::String BxWiFiNetworkList::decodeOutput (const char* data, size_t size)
{
    juce::String text;
    text.preallocateBytes (size);
    size_t i = 0;

    while (i < size)
    {
        const auto lead = (uint8_t) data[i];
        // Number of bytes that must follow the lead byte, or -1 if it cannot start a character.
        // For E2 82 AC the lead 0xe2 gives 2, so three bytes are taken together.
        const int extra = lead < 0x80 ? 0 : lead < 0xc2 ? -1 : lead < 0xe0 ? 1 : lead < 0xf0 ? 2 : lead <= 0xf4 ? 3 : -1;

        const auto isContinuation = [&] (size_t at) { return ((uint8_t) data[at] & 0xc0) == 0x80; };
        // The size test keeps the checks below from reading past the data. A zero byte is refused
        // because it would end the string early.
        bool whole = extra >= 0 && lead != 0 && i + (size_t) extra < size;

        for (int k = 1; whole && k <= extra; ++k)
            whole = isContinuation (i + (size_t) k);

        // The framework's check adds the ranges: no overlong forms, no surrogates.
        if (whole && juce::CharPointer_UTF8::isValidString (data + i, extra + 1))
        {
            text += juce::String::fromUTF8 (data + i, extra + 1);
            i += (size_t) extra + 1;
        }
        else
        {
            text += juce::String::charToString ((juce::juce_wchar) 0xfffd);
            // Only one byte is skipped, so decoding picks up again at the next one: C3 41 becomes
            // U+FFFD followed by "A".
            ++i;
        }
    }

    return text;
}

std::vector<BxWiFiNetwork> BxWiFiNetworkList::parse (const juce::String& output)
{
    std::vector<BxWiFiNetwork> result;
    const char* raw = output.toRawUTF8();

    if (! juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw)))
        return result;

    for (const auto& line : juce::StringArray::fromLines (output))
    {
        const auto fields = splitTerseLine (line);

        if (fields.size() < 4 || fields[0].isEmpty())
            continue;

        BxWiFiNetwork n;
        n.ssid = fields[0];
        n.signal = fields[1].getIntValue();
        // An empty security field and "--" both count as an open network.
        n.secured = fields[2].isNotEmpty() && fields[2] != "--";
        n.active = fields[3] == "yes";
        result.push_back (n);
    }

    return result;
}

void BxWiFiNetworkList::sort (std::vector<BxWiFiNetwork>& list)
{
    std::stable_sort (list.begin(), list.end(), [] (const BxWiFiNetwork& a, const BxWiFiNetwork& b)
                      {
                          if (a.active != b.active)
                              return a.active;
                          return a.ssid.compareIgnoreCase (b.ssid) < 0;
                      });
}

int BxWiFiNetworkList::signalLevel (int signal) noexcept
{
    // Lower bounds are inclusive: 65 gives 1, 66 gives 2.
    if (signal >= 90) return 3;
    if (signal >= 66) return 2;
    if (signal >= 33) return 1;
    return 0;
}

} // namespace bxjuce
