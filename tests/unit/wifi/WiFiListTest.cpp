/*
 * Checks the text side of the network list and the signal bars, using the static functions of the
 * two classes, so no panel is built and no command runs. Tables pair raw terse output with the
 * entries expected from it, and expectNetworks compares them in order. The last test shows how the
 * steps chain: bytes are first decoded into valid text, and that text is then split into entries.
 */
#include <gtest/gtest.h>

#include "bxjuce/wifi/BxWiFiNetworkList.h"
#include "bxjuce/wifi/BxWiFiSelector.h"

using bxjuce::BxWiFiNetworkList;
using bxjuce::BxWiFiSelector;

namespace
{
struct Expected
{
    const char* ssid;
    int signal;
    bool secured, active;
};

// Order counts here, since entry i is compared with entry i. The expected names are raw UTF-8
// bytes and are decoded before the comparison.
void expectNetworks (const std::vector<bxjuce::BxWiFiNetwork>& got, const std::vector<Expected>& expected)
{
    // Fatal on purpose: it leaves this helper, so the loop cannot index past the end of the
    // shorter vector.
    ASSERT_EQ (got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (got[i].ssid, juce::String::fromUTF8 (expected[i].ssid));
        EXPECT_EQ (got[i].signal, expected[i].signal);
        EXPECT_EQ (got[i].secured, expected[i].secured);
        EXPECT_EQ (got[i].active, expected[i].active);
    }
}
} // namespace

TEST (WiFiList, TerseLinesBecomeEntries)
{
    struct Case { const char* output; std::vector<Expected> expected; };
    // An escaped colon belongs to the name and the next bare one ends it, so a\:b:50 gives "a:b"
    // and 50. Both "--" and an empty security field mean an open network. In the Odd line a signal
    // that is no number reads as 0, "YES" does not count as active and the extra fields are
    // ignored.
    const Case cases[] = {
        { "Home:72:WPA2:yes", { { "Home", 72, true, true } } },
        { "Cafe:40::no\nCafe:40:--:no", { { "Cafe", 40, false, false }, { "Cafe", 40, false, false } } },
        // Names with the separator or a backslash arrive escaped.
        { "a\\:b:50:WPA2:no", { { "a:b", 50, true, false } } },
        { "back\\\\slash:20:WPA1 WPA2:no", { { "back\\slash", 20, true, false } } },
        { "x\\\\:10:--:no", { { "x\\", 10, false, false } } },
        { "12\\:34\\:56:5:--:yes", { { "12:34:56", 5, false, true } } },
        // Hidden networks, short lines and blank lines are left out.
        { ":50:WPA2:no\nShort:50:WPA2\n\nOk:1:--:no", { { "Ok", 1, false, false } } },
        { "Odd:strong:WPA2:YES:extra:fields", { { "Odd", 0, true, false } } },
        { "Office:80:WPA2:no\r\nOffice:30:WPA2:no", { { "Office", 80, true, false }, { "Office", 30, true, false } } },
        { "Caf\xc3\xa9 \xe2\x98\x95:61:WPA3:no", { { "Caf\xc3\xa9 \xe2\x98\x95", 61, true, false } } },
        { "trailing\\", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.output);
        expectNetworks (BxWiFiNetworkList::parse (juce::String::fromUTF8 (c.output)), c.expected);
    }
}

TEST (WiFiList, ActiveFirstThenByNameIgnoringCase)
{
    // By name alone home would stand between beta and zeta; the active flag puts it first. The two
    // Alphas stay in the order they arrive, 20 before 25, so a stronger signal does not move an
    // entry up.
    auto list = BxWiFiNetworkList::parse ("zeta:10:--:no\nAlpha:20:--:no\nhome:30:WPA2:yes\nbeta:40:--:no\nAlpha:25:--:no");
    BxWiFiNetworkList::sort (list);
    expectNetworks (list, { { "home", 30, true, true }, { "Alpha", 20, false, false }, { "Alpha", 25, false, false },
                            { "beta", 40, false, false }, { "zeta", 10, false, false } });
}

TEST (WiFiList, SignalBars)
{
    struct Case { int signal, level; };
    // Values on both sides of each step: level 1 starts at 33, level 2 at 66 and level 3 at 90. A
    // negative signal falls to level 0.
    for (const auto& c : { Case { 0, 0 }, Case { 32, 0 }, Case { 33, 1 }, Case { 65, 1 }, Case { 66, 2 }, Case { 89, 2 },
                           Case { 90, 3 }, Case { 100, 3 }, Case { -5, 0 } })
    {
        SCOPED_TRACE (c.signal);
        EXPECT_EQ (BxWiFiNetworkList::signalLevel (c.signal), c.level);

        juce::Image image (juce::Image::ARGB, 40, 30, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff404040));
            BxWiFiSelector::drawSignalBars (g, 20, 15, c.signal);
        }

        // Bars 2 pixels wide, bottoms at y + 5, 4, 7 and 10 pixels high, 5 pixels apart.
        const int tops[] = { 16, 13, 10 };
        for (int bar = 0; bar < 3; ++bar)
        {
            // The first bar starts 5 pixels left of the x passed in, so 20 gives bars at 15, 20
            // and 25.
            const int x = 15 + bar * 5;
            const auto lit = juce::Colour (c.level > bar ? 0xffffffff : 0xff000000);
            EXPECT_EQ (image.getPixelAt (x, tops[bar]), lit) << bar;
            EXPECT_EQ (image.getPixelAt (x + 1, 19), lit) << bar;
            // The pixels just below, above and to the right of a bar must keep the background,
            // which pins its size as well as its place.
            EXPECT_EQ (image.getPixelAt (x, 20), juce::Colour (0xff404040)) << bar;
            EXPECT_EQ (image.getPixelAt (x, tops[bar] - 1), juce::Colour (0xff404040)) << bar;
            EXPECT_EQ (image.getPixelAt (x + 2, 19), juce::Colour (0xff404040)) << bar;
        }
    }
}

TEST (WiFiList, OutputThatIsNotUtf8IsMendedNotTrusted)
{
    struct Case { std::vector<uint8_t> bytes; const char* text; };
    // Each byte that fits no valid sequence becomes one replacement character: the cut-off e2 98
    // gives two, the surrogate ed a0 80 three. A zero byte is replaced too, so the text does not
    // end at it. Some literals are split because a following b or A would be read as part of the
    // hex escape.
    const Case cases[] = {
        { { 'C', 'a', 'f', 0xc3, 0xa9 }, "Caf\xc3\xa9" },
        { { 'a', 0xff, 'b' }, "a\xef\xbf\xbd" "b" },
        { { 'a', 0xc3, 'A' }, "a\xef\xbf\xbd" "A" },
        { { 'a', 0xe2, 0x98 }, "a\xef\xbf\xbd\xef\xbf\xbd" },
        { { 0xc0, 0xaf }, "\xef\xbf\xbd\xef\xbf\xbd" },
        { { 0xed, 0xa0, 0x80 }, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
        { { 0xf0, 0x9f, 0x93, 0xb6, ':' }, "\xf0\x9f\x93\xb6:" },
        { { 'x', 0, 'y' }, "x\xef\xbf\xbdy" },
    };

    for (const auto& c : cases)
    {
        const auto text = BxWiFiNetworkList::decodeOutput (reinterpret_cast<const char*> (c.bytes.data()), c.bytes.size());
        EXPECT_EQ (text, juce::String::fromUTF8 (c.text)) << c.text;
    }

    // A name with a byte that is not UTF-8 still lists, with the replacement character.
    const std::string line = "Bad\xff" "Name:50:WPA2:no\nGood:40:--:no";
    const auto list = BxWiFiNetworkList::parse (BxWiFiNetworkList::decodeOutput (line.data(), line.size()));
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].ssid, juce::String::fromUTF8 ("Bad\xef\xbf\xbdName"));
}
