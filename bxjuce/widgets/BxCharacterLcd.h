#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace bxjuce
{
/** A dot-matrix character display: a grid of character cells, each a matrix of dots that are
    lit or unlit. Codes are looked up in a glyph table filled from the built-in 5 x 8 character
    set and from user glyphs; a cursor can underline or fill a cell, steadily or blinking.

    The design geometry is scaled uniformly into the component's bounds; with pixel snapping on,
    every length becomes a whole number of device pixels (at least one) so the dots stay crisp. */
class BxCharacterLcd : public juce::Component,
                       private juce::Timer,
                       private juce::ComponentMovementWatcher
{
public:
    /** Lengths in design units. */
    struct Layout
    {
        int columns = 16;
        int rows = 2;
        int dotsX = 5;
        int dotsY = 8;
        float pixelWidth = 1.0f;
        float pixelHeight = 1.0f;
        float dotGapX = 0.25f;
        float dotGapY = 0.25f;
        float cellGapX = 1.25f;
        float cellGapY = 3.0f;
        float marginTop = 2.0f;
        float marginLeft = 2.0f;
        float marginBottom = 2.0f;
        float marginRight = 2.0f;
    };

    enum CursorKind { noCursor = 0, underline = 1, block = 2 };

    struct CursorState
    {
        int column = 0;
        int row = 0;
        int steadyKind = noCursor;
        int blinkKind = noCursor;
        int blinkPeriodMs = 1000;

        bool operator== (const CursorState& o) const noexcept
        {
            return column == o.column && row == o.row && steadyKind == o.steadyKind
                && blinkKind == o.blinkKind && blinkPeriodMs == o.blinkPeriodMs;
        }
    };

    struct Style
    {
        juce::Colour lit { 0xff5a8f05 };
        juce::Colour unlit { 0x00000000 };
        juce::Colour background { 0xff202020 };
        int pixelSnapping = 1;
    };

    BxCharacterLcd();
    ~BxCharacterLcd() override;

    /** False, with nothing changed, for a geometry out of range. A new dot matrix drops every
        glyph; the cells keep their codes; the cursor is reset. */
    bool setGeometry (const Layout&);
    const Layout& getGeometry() const noexcept { return layout; }
    /** Width (x) and height (y) in design units. */
    juce::Point<float> getDesignSize() const noexcept;

    /** Writes a code into a cell of the first row. */
    bool setCharacter (int column, int code);
    int getCharacter (int column, int row = 0) const noexcept;

    void setCursor (CursorState);
    const CursorState& getCursor() const noexcept { return cursor; }
    bool isBlinkPhaseOn() const noexcept { return blinkPhaseOn; }
    bool isBlinking() const noexcept { return isTimerRunning(); }

    /** Codes 16 to 255 from the built-in character set; only on 5 x 8 cells. */
    bool loadCharacterRom();
    /** Eight row bytes, bit 4 the leftmost dot; only on 5 x 8 cells. */
    bool setUserGlyph (int code, const std::array<std::uint8_t, 8>& rows);
    /** dotsX x dotsY bytes row by row, non-zero = lit; any cell size. */
    bool setGlyph (int code, const std::vector<std::uint8_t>& dots);
    bool hasGlyph (int code) const { return glyphs.count (code) != 0; }

    void setColours (juce::Colour lit, juce::Colour unlit, juce::Colour background, int pixelSnapping);
    const Style& getStyle() const noexcept { return style; }

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;
    void componentMovedOrResized (bool, bool) override {}
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    void updateBlinkTimer();
    bool storeGlyph (int code, std::vector<std::uint8_t> dots);
    bool isLit (const std::vector<std::uint8_t>* glyph, bool cursorCell, int dotRow, int dotColumn) const noexcept;

    Layout layout;
    Style style;
    std::vector<int> cells;
    std::unordered_map<int, std::vector<std::uint8_t>> glyphs;
    CursorState cursor;
    bool blinkPhaseOn = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BxCharacterLcd)
};
}
