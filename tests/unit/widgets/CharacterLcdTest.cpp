#include "WidgetTestSupport.h"

#include "bxjuce/widgets/BxCharacterLcd.h"
#include "bxjuce/widgets/BxLcdContrast.h"

#include <gtest/gtest.h>

using bxjuce::BxCharacterLcd;

namespace
{
const juce::Colour lit { 0xffffffff };
const juce::Colour unlit { 0xff0000ff };
const juce::Colour background { 0xff000000 };

BxCharacterLcd::Layout oneRowOf16()
{
    BxCharacterLcd::Layout l;
    l.rows = 1;
    return l;
}

/** A 16 x 1 display of 5 x 8 dots with the character set loaded, lit white, unlit blue on
    black, in a 320 x 48 component. */
struct PanelDisplay : ::testing::Test
{
    PanelDisplay()
    {
        EXPECT_TRUE (lcd.setGeometry (oneRowOf16()));
        EXPECT_TRUE (lcd.loadCharacterRom());
        lcd.setColours (lit, unlit, background, 1);
        lcd.setSize (320, 48);
    }

    BxCharacterLcd lcd;
};

// Column and row of the device pixel at the top left of dot (j, k) of cell n in the 320 x 48
// display: origin (26, 13), dots 2 wide with 1-pixel gaps, cells 14 wide with 3-pixel gaps.
juce::Point<int> dotOrigin (int n, int j, int k) { return { 26 + n * 17 + j * 3, 13 + k * 3 }; }
}

TEST_F (PanelDisplay, SnapsTheGridToWholePixelsAndCentresIt)
{
    EXPECT_FLOAT_EQ (lcd.getDesignSize().x, 118.75f);
    EXPECT_FLOAT_EQ (lcd.getDesignSize().y, 13.75f);

    lcd.setCharacter (0, 0xFF);
    const auto image = widgettest::snapshot (lcd, 1.0f);

    // The full block's first dot: 2 x 2 lit pixels at (26, 13), the gap around it background.
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
            EXPECT_EQ (image.getPixelAt (26 + dx, 13 + dy), lit) << dx << "," << dy;

    EXPECT_EQ (image.getPixelAt (25, 13), background);
    EXPECT_EQ (image.getPixelAt (26, 12), background);
    EXPECT_EQ (image.getPixelAt (28, 13), background) << "1-pixel gap between dots";
    EXPECT_EQ (image.getPixelAt (29, 13), lit);
    EXPECT_EQ (image.getPixelAt (26, 15), background) << "1-pixel gap between dot rows";
    EXPECT_EQ (image.getPixelAt (26, 16), lit);

    // The cell ends at x 39; three pixels of gap, then cell 1 (a space: all unlit) at 43.
    EXPECT_EQ (image.getPixelAt (39, 13), lit);
    for (int x = 40; x < 43; ++x)
        EXPECT_EQ (image.getPixelAt (x, 13), background) << x;
    EXPECT_EQ (image.getPixelAt (43, 13), unlit);

    // The last dot of the last cell, and the bottom dot row.
    const auto last = dotOrigin (15, 4, 7);
    EXPECT_EQ (image.getPixelAt (last.x + 1, last.y + 1), unlit);
    EXPECT_EQ (image.getPixelAt (last.x + 2, last.y + 1), background);
    EXPECT_EQ (image.getPixelAt (last.x + 1, last.y + 2), background);
}

TEST_F (PanelDisplay, GlyphsLightTheirDots)
{
    lcd.setCharacter (3, 'A');
    const auto image = widgettest::snapshot (lcd, 1.0f);
    const auto rows = std::array<int, 8> { 0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x00 };

    for (int k = 0; k < 8; ++k)
        for (int j = 0; j < 5; ++j)
        {
            const auto p = dotOrigin (3, j, k);
            const bool on = (rows[(size_t) k] >> (4 - j)) & 1;
            EXPECT_EQ (image.getPixelAt (p.x, p.y), on ? lit : unlit) << "dot " << j << "," << k;
        }
}

TEST_F (PanelDisplay, EveryLengthKeepsAtLeastOneDevicePixelAtScaleTwo)
{
    // At device scale 2 the snapped lengths are 5 device pixels a dot, 1 a gap (half a logical
    // pixel): the dots stay crisp, not smeared over two pixels.
    lcd.setCharacter (0, 0xFF);
    const auto image = widgettest::snapshot (lcd, 2.0f);
    ASSERT_EQ (image.getWidth(), 640);

    int firstLit = -1;
    for (int x = 0; x < 640 && firstLit < 0; ++x)
        if (image.getPixelAt (x, 27) == lit)
            firstLit = x;

    ASSERT_GT (firstLit, 0);
    for (int x = firstLit; x < firstLit + 5; ++x)
        EXPECT_EQ (image.getPixelAt (x, 27), lit) << x;
    EXPECT_EQ (image.getPixelAt (firstLit + 5, 27), background) << "a one-device-pixel gap";
    EXPECT_EQ (image.getPixelAt (firstLit + 6, 27), lit);
}

TEST_F (PanelDisplay, ASmallDisplayOverflowsBothEdgesEqually)
{
    // 16 cells need at least 262 device pixels at the smallest snapped lengths.
    lcd.setSize (240, 40);
    lcd.setCharacter (0, 0xFF);
    lcd.setCharacter (15, 0xFF);
    const auto image = widgettest::snapshot (lcd, 1.0f);

    int first = -1, last = -1;
    for (int x = 0; x < 240; ++x)
        for (int y = 0; y < 40; ++y)
            if (image.getPixelAt (x, y) == lit)
            {
                if (first < 0) first = x;
                last = x;
            }

    EXPECT_EQ (first, 0) << "the grid starts off the left edge";
    EXPECT_EQ (last, 239);
}

TEST_F (PanelDisplay, CursorKinds)
{
    struct Case { int steady, blink; bool phaseOn; bool topLit, bottomLit; };
    const Case cases[] = {
        { 1, 0, true, false, true },   // steady underline: bottom row only
        { 2, 0, true, true, true },    // steady block
        { 0, 2, true, true, true },    // blinking block, on phase
        { 0, 1, true, false, true },   // blinking underline, on phase
        { 0, 0, true, false, false },
    };

    for (const auto& c : cases)
    {
        lcd.setCursor ({ 2, 0, c.steady, c.blink, 1000 });
        ASSERT_TRUE (lcd.isBlinkPhaseOn());
        const auto image = widgettest::snapshot (lcd, 1.0f);
        const auto top = dotOrigin (2, 2, 0), bottom = dotOrigin (2, 2, 7);
        EXPECT_EQ (image.getPixelAt (top.x, top.y), c.topLit ? lit : unlit) << c.steady << "/" << c.blink;
        EXPECT_EQ (image.getPixelAt (bottom.x, bottom.y), c.bottomLit ? lit : unlit) << c.steady << "/" << c.blink;
    }

    // The underline goes over the glyph's own dots; a cursor off the grid shows nowhere.
    lcd.setCharacter (2, 'A');
    lcd.setCursor ({ 2, 0, 1, 0, 1000 });
    auto image = widgettest::snapshot (lcd, 1.0f);
    EXPECT_EQ (image.getPixelAt (dotOrigin (2, 0, 7).x, dotOrigin (2, 0, 7).y), lit);
    EXPECT_EQ (image.getPixelAt (dotOrigin (2, 0, 0).x, dotOrigin (2, 0, 0).y), unlit) << "the A's own top row";

    lcd.setCursor ({ -1, 0, 2, 0, 1000 });
    image = widgettest::snapshot (lcd, 1.0f);
    for (int n = 0; n < 16; ++n)
        if (n != 2)
        {
            EXPECT_EQ (image.getPixelAt (dotOrigin (n, 0, 0).x, dotOrigin (n, 0, 0).y), unlit) << n;
        }
}

TEST (CharacterLcd, BlinksOnlyWhileShown)
{
    widgettest::DesktopWindow window (400, 100);
    auto* lcd = new BxCharacterLcd();
    window.addAndMakeVisible (lcd);
    lcd->setBounds (0, 0, 320, 48);

    lcd->setCursor ({ 0, 0, 0, 2, 40 });
    ASSERT_TRUE (lcd->isBlinking());
    EXPECT_TRUE (messageloop::runUntil ([lcd] { return ! lcd->isBlinkPhaseOn(); }, 2000));
    EXPECT_TRUE (messageloop::runUntil ([lcd] { return lcd->isBlinkPhaseOn(); }, 2000));

    lcd->setVisible (false);
    EXPECT_FALSE (lcd->isBlinking());
    lcd->setVisible (true);
    EXPECT_TRUE (lcd->isBlinking());

    // A steady cursor needs no timer; a new cursor starts in the on phase.
    lcd->setCursor ({ 0, 0, 1, 0, 40 });
    EXPECT_FALSE (lcd->isBlinking());
    EXPECT_TRUE (lcd->isBlinkPhaseOn());

    // Not on any screen: no timer at all.
    BxCharacterLcd offscreen;
    offscreen.setCursor ({ 0, 0, 0, 1, 1000 });
    EXPECT_FALSE (offscreen.isBlinking());
}

TEST (CharacterLcd, RefusesGeometriesOutOfRange)
{
    auto with = [] (auto change) { BxCharacterLcd::Layout l; change (l); return l; };
    const BxCharacterLcd::Layout refused[] = {
        with ([] (auto& l) { l.dotsX = 257; }),
        with ([] (auto& l) { l.columns = 0; }),
        with ([] (auto& l) { l.rows = 4097; }),
        with ([] (auto& l) { l.columns = 4096; l.rows = 4096; }),            // too many dots
        with ([] (auto& l) { l.columns = 1024; l.rows = 32; l.dotsX = 8; l.dotsY = 5; }), // 1,310,720 dots
        with ([] (auto& l) { l.pixelWidth = 0.0f; }),
        with ([] (auto& l) { l.pixelHeight = std::numeric_limits<float>::infinity(); }),
        with ([] (auto& l) { l.dotGapY = -0.1f; }),
        with ([] (auto& l) { l.marginRight = std::numeric_limits<float>::quiet_NaN(); }),
        with ([] (auto& l) { l.cellGapX = 3.0e38f; l.columns = 4096; }),     // width not finite
    };

    BxCharacterLcd lcd;
    lcd.loadCharacterRom();
    lcd.setCharacter (1, 'Z');

    for (const auto& l : refused)
    {
        EXPECT_FALSE (lcd.setGeometry (l));
        EXPECT_EQ (lcd.getGeometry().columns, 16);
        EXPECT_EQ (lcd.getCharacter (1), 'Z');
        EXPECT_TRUE (lcd.hasGlyph ('Z'));
    }

    auto largest = with ([] (auto& l) { l.columns = 1024; l.rows = 32; l.dotsX = 4; l.dotsY = 8; });
    EXPECT_TRUE (lcd.setGeometry (largest)) << "exactly 1,048,576 dots";
}

TEST (CharacterLcd, GlyphsSurviveOnlyAChangeThatKeepsTheDotMatrix)
{
    BxCharacterLcd lcd;
    ASSERT_TRUE (lcd.loadCharacterRom());
    lcd.setCharacter (0, 'Q');
    lcd.setCursor ({ 3, 1, 2, 0, 1000 });

    auto wider = lcd.getGeometry();
    wider.columns = 20;
    ASSERT_TRUE (lcd.setGeometry (wider));
    EXPECT_TRUE (lcd.hasGlyph ('Q'));
    EXPECT_EQ (lcd.getCharacter (0), 'Q') << "cells keep their codes";
    EXPECT_EQ (lcd.getCharacter (19, 1), 32) << "new cells are spaces";
    EXPECT_EQ (lcd.getCursor().steadyKind, 0) << "the cursor is reset";

    auto sixDots = wider;
    sixDots.dotsX = 6;
    ASSERT_TRUE (lcd.setGeometry (sixDots));
    EXPECT_FALSE (lcd.hasGlyph ('Q'));

    // Only 5 x 8 cells take the character set and row-byte glyphs; any size takes dot bytes.
    EXPECT_FALSE (lcd.loadCharacterRom());
    EXPECT_FALSE (lcd.setUserGlyph (0, { 0x1F, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_TRUE (lcd.setGlyph (0, std::vector<std::uint8_t> (48, 1)));
    EXPECT_FALSE (lcd.setGlyph (1, std::vector<std::uint8_t> (40, 1)));
    EXPECT_FALSE (lcd.setCharacter (20, 'A'));
    EXPECT_FALSE (lcd.setCharacter (-1, 'A'));
}

TEST_F (PanelDisplay, UserGlyphsAndCodesWithoutOne)
{
    // Bit 4 is the leftmost dot; higher bits are ignored.
    ASSERT_TRUE (lcd.setUserGlyph (3, { 0xF0, 0x01, 0, 0, 0, 0, 0, 0 }));
    lcd.setCharacter (0, 3);
    lcd.setCharacter (1, 0x10);   // in the table's range, but blank
    lcd.setCharacter (2, 5);      // below the table, never defined
    const auto image = widgettest::snapshot (lcd, 1.0f);

    auto at = [&] (int n, int j, int k) { const auto p = dotOrigin (n, j, k); return image.getPixelAt (p.x, p.y); };
    EXPECT_EQ (at (0, 0, 0), lit);
    EXPECT_EQ (at (0, 1, 0), unlit);
    EXPECT_EQ (at (0, 4, 1), lit);

    for (int n : { 1, 2 })
        for (int k = 0; k < 8; ++k)
            for (int j = 0; j < 5; ++j)
                EXPECT_EQ (at (n, j, k), unlit) << n;
}

// The contrast knob's colours: black dots over a transparent background, so whatever lies
// behind the display (the panel's display window) shows through.
TEST (CharacterLcd, ContrastAlphas)
{
    struct Case { int contrast; juce::uint8 litAlpha, unlitAlpha; };
    const Case cases[] = { { 0, 0, 0 }, { 50, 191, 38 }, { 100, 230, 178 }, { -5, 0, 0 }, { 140, 230, 178 }, { 25, 96, 19 } };

    for (const auto& c : cases)
    {
        const auto style = bxjuce::lcdStyleForContrast (c.contrast, 1);
        EXPECT_EQ (style.lit, juce::Colours::black.withAlpha (c.litAlpha)) << c.contrast;
        EXPECT_EQ (style.unlit, juce::Colours::black.withAlpha (c.unlitAlpha)) << c.contrast;
        EXPECT_EQ (style.background.getARGB(), 0u);
    }

    // Drawn over a white window: contrast 0 leaves the window untouched.
    struct Window : juce::Component { void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); } };

    for (int contrast : { 0, 50, 100 })
    {
        Window window;
        window.setSize (320, 48);
        BxCharacterLcd lcd;
        lcd.setGeometry (oneRowOf16());
        lcd.loadCharacterRom();
        lcd.setCharacter (0, 0xFF);
        const auto s = bxjuce::lcdStyleForContrast (contrast, 1);
        lcd.setColours (s.lit, s.unlit, s.background, s.pixelSnapping);
        window.addAndMakeVisible (lcd);
        lcd.setBounds (window.getLocalBounds());

        const auto image = widgettest::snapshot (window, 1.0f);
        const auto litPixel = image.getPixelAt (26, 13), unlitPixel = image.getPixelAt (43, 13);
        EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::white) << "background transparent";
        EXPECT_NEAR (litPixel.getRed(), 255 - s.lit.getAlpha(), 1) << contrast;
        EXPECT_NEAR (unlitPixel.getRed(), 255 - s.unlit.getAlpha(), 1) << contrast;
    }
}
