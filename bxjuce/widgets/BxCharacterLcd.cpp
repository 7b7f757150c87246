/*
 * Draws a character display as a grid of dots. The layout gives sizes in design units, cells holds
 * one character code per position, row by row, and glyphs maps a code to its dots; paint scales
 * the layout to the component and looks each cell's code up in that map. The setters change this
 * state and ask for a repaint. Set the geometry before loading glyphs, because a change of dot
 * counts discards them. A timer flips the blinking cursor and runs only while the component is
 * showing.
 */
#include "BxCharacterLcd.h"

#include "BxLcdCharacterTable.h"

#include <cmath>

namespace bxjuce
{
namespace
{
constexpr int spaceCode = 32;
// The ROM fills codes 16 to 255, so glyphs stored under lower codes survive loading it.
constexpr int firstRomCode = 16;
// Limiting each side first keeps the later product small enough: 4096 x 4096 x 256 x 256 is 2 to
// the power 40, too much for 32 bits but no problem for a long long.
constexpr int maxCellsPerSide = 4096;
constexpr int maxDotsPerCellSide = 256;
constexpr long long maxDots = 0x100000;
constexpr int minBlinkPeriodMs = 2;

struct DesignLengths
{
    float cellWidth, cellHeight, width, height;
};

// There is one gap fewer than there are dots or cells: 5 dots of width 1 with gaps of 0.5 make a
// cell 5 + 4 x 0.5 = 7 wide.
DesignLengths designLengthsOf (const BxCharacterLcd::Layout& l)
{
    DesignLengths d;
    d.cellWidth = (float) l.dotsX * l.pixelWidth + (float) (l.dotsX - 1) * l.dotGapX;
    d.cellHeight = (float) l.dotsY * l.pixelHeight + (float) (l.dotsY - 1) * l.dotGapY;
    d.width = (float) l.columns * d.cellWidth + (float) (l.columns - 1) * l.cellGapX + l.marginLeft + l.marginRight;
    d.height = (float) l.rows * d.cellHeight + (float) (l.rows - 1) * l.cellGapY + l.marginTop + l.marginBottom;
    return d;
}

// Zero is allowed for gaps and margins. The finite check is needed for infinity, which would pass
// the comparison.
bool isLength (float v) { return std::isfinite (v) && v >= 0.0f; }

bool isValid (const BxCharacterLcd::Layout& l)
{
    if (l.columns < 1 || l.columns > maxCellsPerSide || l.rows < 1 || l.rows > maxCellsPerSide
        || l.dotsX < 1 || l.dotsX > maxDotsPerCellSide || l.dotsY < 1 || l.dotsY > maxDotsPerCellSide)
        return false;

    if ((long long) l.columns * l.rows * l.dotsX * l.dotsY > maxDots)
        return false;

    // Dots must be larger than zero, as paint divides by the total design size.
    if (! std::isfinite (l.pixelWidth) || ! std::isfinite (l.pixelHeight) || l.pixelWidth <= 0.0f || l.pixelHeight <= 0.0f)
        return false;

    for (auto v : { l.dotGapX, l.dotGapY, l.cellGapX, l.cellGapY, l.marginTop, l.marginLeft, l.marginBottom, l.marginRight })
        if (! isLength (v))
            return false;

    // Lengths that are finite one by one can still add up to infinity in a float, so the totals
    // are checked too.
    const auto d = designLengthsOf (l);
    return std::isfinite (d.width) && std::isfinite (d.height);
}
}

BxCharacterLcd::BxCharacterLcd()
    : juce::ComponentMovementWatcher (this),
      cells ((size_t) (layout.columns * layout.rows), spaceCode)
{
}

BxCharacterLcd::~BxCharacterLcd()
{
    stopTimer();
}

bool BxCharacterLcd::setGeometry (const Layout& newLayout)
{
    if (! isValid (newLayout))
        return false;

    // isLit indexes a glyph by the current dot counts, so glyphs of another size would be read out
    // of bounds. A change of columns, rows or lengths alone keeps them.
    if (newLayout.dotsX != layout.dotsX || newLayout.dotsY != layout.dotsY)
        glyphs.clear();

    layout = newLayout;
    // paint and getCharacter rely on exactly columns x rows entries. Added cells start as spaces.
    cells.resize ((size_t) (layout.columns * layout.rows), spaceCode);
    cursor = {};
    updateBlinkTimer();
    repaint();
    return true;
}

juce::Point<float> BxCharacterLcd::getDesignSize() const noexcept
{
    const auto d = designLengthsOf (layout);
    return { d.width, d.height };
}

bool BxCharacterLcd::setCharacter (int column, int code)
{
    if (column < 0 || column >= layout.columns || layout.rows < 1)
        return false;

    // The index is the column alone, so this writes to the top row.
    auto& cell = cells[(size_t) column];

    if (cell != code)
    {
        cell = code;
        repaint();
    }

    return true;
}

int BxCharacterLcd::getCharacter (int column, int row) const noexcept
{
    if (column < 0 || column >= layout.columns || row < 0 || row >= layout.rows)
        return spaceCode;

    // Cells are stored row by row: with 16 columns, column 3 of row 1 is entry 19.
    return cells[(size_t) (row * layout.columns + column)];
}

void BxCharacterLcd::setCursor (CursorState c)
{
    // The timer interval is half the period, so 2 is the smallest period that does not give 0.
    // Limiting before the comparison lets a repeated request for a smaller value count as
    // unchanged.
    c.blinkPeriodMs = juce::jmax (minBlinkPeriodMs, c.blinkPeriodMs);

    if (c == cursor)
        return;

    cursor = c;
    // A changed cursor starts in the visible phase, so it shows at once instead of waiting for the
    // next tick.
    blinkPhaseOn = true;
    updateBlinkTimer();
    repaint();
}

bool BxCharacterLcd::loadCharacterRom()
{
    if (layout.dotsX != 5 || layout.dotsY != 8)
        return false;

    for (int code = firstRomCode; code < 256; ++code)
    {
        const auto rows = getLcdCharacterRows (code);
        std::vector<std::uint8_t> dots (40);

        // Each row byte holds five dots, with bit 4 at the left: 0x11 lights columns 0 and 4.
        // Higher bits are ignored.
        for (int k = 0; k < 8; ++k)
            for (int j = 0; j < 5; ++j)
                dots[(size_t) (k * 5 + j)] = (std::uint8_t) ((rows[(size_t) k] >> (4 - j)) & 1);

        glyphs[code] = std::move (dots);
    }

    repaint();
    return true;
}

// Uses the same bit order as the character ROM and may replace one of its glyphs, since both share
// one map.
bool BxCharacterLcd::setUserGlyph (int code, const std::array<std::uint8_t, 8>& rows)
{
    if (layout.dotsX != 5 || layout.dotsY != 8)
        return false;

    std::vector<std::uint8_t> dots (40);

    for (int k = 0; k < 8; ++k)
        for (int j = 0; j < 5; ++j)
            dots[(size_t) (k * 5 + j)] = (std::uint8_t) ((rows[(size_t) k] >> (4 - j)) & 1);

    return storeGlyph (code, std::move (dots));
}

bool BxCharacterLcd::setGlyph (int code, const std::vector<std::uint8_t>& dots)
{
    // Every stored glyph must have exactly one entry per dot, because isLit reads it without
    // checking bounds.
    if (dots.size() != (size_t) (layout.dotsX * layout.dotsY))
        return false;

    return storeGlyph (code, dots);
}

bool BxCharacterLcd::storeGlyph (int code, std::vector<std::uint8_t> dots)
{
    // A new code gets an empty slot here, which differs from any real glyph, so the first store
    // also repaints.
    auto& slot = glyphs[code];

    if (slot != dots)
    {
        slot = std::move (dots);
        repaint();
    }

    return true;
}

void BxCharacterLcd::setColours (juce::Colour lit, juce::Colour unlit, juce::Colour background, int pixelSnapping)
{
    style = { lit, unlit, background, pixelSnapping };
    repaint();
}

// k is the dot row and j the dot column. The cursor only adds lit dots; it never clears those of
// the character beneath it.
bool BxCharacterLcd::isLit (const std::vector<std::uint8_t>* glyph, bool cursorCell, int k, int j) const noexcept
{
    if (glyph != nullptr && (*glyph)[(size_t) (k * layout.dotsX + j)] != 0)
        return true;

    if (! cursorCell)
        return false;

    const bool bottomRow = k == layout.dotsY - 1;
    auto covers = [bottomRow] (int kind) { return kind == block || (kind == underline && bottomRow); };

    // The steady shape shows in both phases, the blinking one only while the phase is on, so the
    // two can be combined.
    return covers (cursor.steadyKind) || (blinkPhaseOn && covers (cursor.blinkKind));
}

void BxCharacterLcd::paint (juce::Graphics& g)
{
    // A window coming back from being minimised repaints; that is when a stopped blink
    // timer has to start again.
    updateBlinkTimer();

    g.fillAll (style.background);

    if (getWidth() < 1 || getHeight() < 1)
        return;

    const auto design = designLengthsOf (layout);
    // The smaller ratio keeps the proportions: a 100 x 20 design in a 300 x 40 component is drawn
    // at scale 2, not 3.
    const float s = juce::jmin ((float) getWidth() / design.width, (float) getHeight() / design.height);
    const float d = g.getInternalContext().getPhysicalPixelScaleFactor();
    const bool snap = style.pixelSnapping == 1;

    auto L = [s, d, snap] (float x)
    {
        // Rounds down to whole physical pixels, but to no less than one: 0.9 at scale 1.5 on a 2x
        // display is 2.7 pixels, so 2, which is 1.0 in component units. A length of zero stays
        // zero.
        if (snap && ! juce::exactlyEqual (x, 0.0f))
            return juce::jmax (1.0f, std::floor (x * s * d)) / d;

        return x * s;
    };

    const float pw = L (layout.pixelWidth), ph = L (layout.pixelHeight);
    const float gx = L (layout.dotGapX), gy = L (layout.dotGapY);
    const float cgx = L (layout.cellGapX), cgy = L (layout.cellGapY);
    const float mt = L (layout.marginTop), ml = L (layout.marginLeft);
    const float mb = L (layout.marginBottom), mr = L (layout.marginRight);

    // Cell sizes are built from the rounded lengths, because rounding changes the totals and the
    // centring below must match what is drawn.
    const float cw = (float) layout.dotsX * pw + (float) (layout.dotsX - 1) * gx;
    const float ch = (float) layout.dotsY * ph + (float) (layout.dotsY - 1) * gy;

    const float fx = (float) getWidth() - ((float) layout.columns * cw + ml + (float) (layout.columns - 1) * cgx + mr);
    const float fy = (float) getHeight() - ((float) layout.rows * ch + mt + (float) (layout.rows - 1) * cgy + mb);
    float x0 = fx / 2.0f + ml;
    float y0 = fy / 2.0f + mt;

    if (snap)
    {
        // With the origin on a physical pixel and each length a whole number of them, all dots get
        // sharp, equal edges.
        x0 = std::round (x0 * d) / d;
        y0 = std::round (y0 * d) / d;
    }

    if (pw <= 0.0f || ph <= 0.0f)
        return;

    // Sorting the dots into two lists lets each colour be filled in one call. Gaps are never
    // negative, so dots do not overlap and can be added without merging.
    juce::RectangleList<float> unlitDots, litDots;

    for (int m = 0; m < layout.rows; ++m)
    {
        for (int n = 0; n < layout.columns; ++n)
        {
            // A code without a glyph is drawn as unlit dots, apart from the cursor.
            const auto found = glyphs.find (cells[(size_t) (m * layout.columns + n)]);
            const auto* glyph = found != glyphs.end() ? &found->second : nullptr;
            const bool cursorCell = n == cursor.column && m == cursor.row;
            const float cellX = x0 + (float) n * (cw + cgx);
            const float cellY = y0 + (float) m * (ch + cgy);

            for (int k = 0; k < layout.dotsY; ++k)
            {
                const float y = cellY + (float) k * (gy + ph);

                for (int j = 0; j < layout.dotsX; ++j)
                {
                    const juce::Rectangle<float> dot (cellX + (float) j * (gx + pw), y, pw, ph);
                    (isLit (glyph, cursorCell, k, j) ? litDots : unlitDots).addWithoutMerging (dot);
                }
            }
        }
    }

    g.setColour (style.unlit);
    g.fillRectList (unlitDots);
    g.setColour (style.lit);
    g.fillRectList (litDots);
}

void BxCharacterLcd::updateBlinkTimer()
{
    if (cursor.blinkKind != noCursor && isVisible() && isShowing())
    {
        const int interval = cursor.blinkPeriodMs / 2;

        // paint calls this every time, so a running timer with the right interval is left alone;
        // restarting it would reset its countdown, and frequent repaints could hold the blink
        // back.
        if (! isTimerRunning() || getTimerInterval() != interval)
            startTimer (interval);
    }
    else
    {
        stopTimer();
    }
}

void BxCharacterLcd::timerCallback()
{
    // Saves ticks while nothing can be seen. The next paint, or a change of visibility or window,
    // starts the timer again.
    if (! isShowing())
    {
        stopTimer();
        return;
    }

    blinkPhaseOn = ! blinkPhaseOn;
    repaint();
}

// Moving to another window, or losing it, can change whether the component is showing, which
// decides if the timer runs.
void BxCharacterLcd::componentPeerChanged()
{
    updateBlinkTimer();
}

void BxCharacterLcd::componentVisibilityChanged()
{
    updateBlinkTimer();
}
}
