#!/usr/bin/python3
"""Builds the three dot-matrix fonts from the character display's own 5 x 8 patterns.

    make-dot-faces.py <glyph table> <Resources folder>

The glyph table is the output of the export_lcd_glyphs tool: one line per code, the code and
its eight rows in hexadecimal (bit 4 the leftmost dot). Each font draws the same patterns its
own way:
  LCD5x7_Regular.otf        "LCD 5x7"              square dots with gaps, as on the panel's display
  square_sans_serif_7.ttf   "Square Sans Serif 7"  solid pixels that join into strokes
  Adafruits5x7.otf          "Dot Matrix 5x7"       round dots
"""
import pathlib
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampSinceEpoch
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen

UNITS_PER_EM = 1000
PITCH = 100          # one dot cell
ADVANCE = 6 * PITCH  # five dots and one column of space
BASELINE_ROW = 7     # rows 0..6 stand on the baseline; row 7 hangs below it
# The em stays ten rows high, so a face drawn at height h shows its dots h / 10 apart as the
# screens were laid out for. Capitals and digits fill rows 0..6 (0 to 700 above the baseline);
# the line's ascent and descent split the remaining three rows evenly about them, so that text
# centred in a box shows its capitals in the middle of the box rather than against its top.
CAP_HEIGHT = 7 * PITCH
ASCENT = CAP_HEIGHT + 3 * PITCH // 2
DESCENT = UNITS_PER_EM - ASCENT

# A fixed date in the font headers, so that the same table always gives the same bytes.
TIMESTAMP = timestampSinceEpoch(1767225600)  # 2026-01-01

# Where the display's codes sit in Unicode. ASCII maps to itself, except where the display
# has its own signs.
SPECIAL = {
    0x5C: [0x00A5, 0x005C],  # yen sign; the display has no backslash
    0x7E: [0x2192],
    0x7F: [0x2190],
    0xE0: [0x03B1], 0xE1: [0x00E4], 0xE2: [0x03B2], 0xE3: [0x03B5], 0xE4: [0x03BC],
    0xE5: [0x03C3], 0xE6: [0x03C1], 0xE8: [0x221A], 0xEC: [0x00A2], 0xED: [0x00A3],
    0xEE: [0x00F1], 0xEF: [0x00F6], 0xF2: [0x03B8], 0xF3: [0x221E], 0xF4: [0x03A9],
    0xF5: [0x00FC], 0xF6: [0x03A3], 0xF7: [0x03C0], 0xFA: [0x5343], 0xFB: [0x4E07],
    0xFC: [0x5186], 0xFD: [0x00F7], 0xFF: [0x2588],
}


def unicode_of(code):
    if code in SPECIAL:
        return SPECIAL[code]
    if 0x20 <= code <= 0x7D:
        return [code]
    if 0xA1 <= code <= 0xDF:
        return [code - 0xA1 + 0xFF61]  # half-width katakana and punctuation
    return []


def read_table(path):
    table = {}
    for line in pathlib.Path(path).read_text().splitlines():
        fields = line.split()
        if len(fields) == 9:
            table[int(fields[0], 16)] = [int(f, 16) for f in fields[1:]]
    if len(table) != 256:
        sys.exit(f"make-dot-faces: {path} holds {len(table)} codes, not 256")
    return table


def lit_dots(rows):
    for k, row in enumerate(rows):
        for j in range(5):
            if row & (0x10 >> j):
                yield j, k


def dot_origin(j, k):
    """Lower-left corner of dot (column j, row k) in font units."""
    return j * PITCH, (BASELINE_ROW - 1 - k) * PITCH


def rectangle(pen, x0, y0, x1, y1):
    # Clockwise for TrueType outlines, counter-clockwise for PostScript ones is handled by
    # the caller's winding choice; both rasterise filled with the nonzero rule.
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()


def circle(pen, cx, cy, r):
    k = 0.5523 * r
    pen.moveTo((cx, cy - r))
    pen.curveTo((cx - k, cy - r), (cx - r, cy - k), (cx - r, cy))
    pen.curveTo((cx - r, cy + k), (cx - k, cy + r), (cx, cy + r))
    pen.curveTo((cx + k, cy + r), (cx + r, cy + k), (cx + r, cy))
    pen.curveTo((cx + r, cy - k), (cx + k, cy - r), (cx, cy - r))
    pen.closePath()


def draw_square_dots(pen, rows):
    gap = 12
    for j, k in lit_dots(rows):
        x, y = dot_origin(j, k)
        rectangle(pen, x + gap, y + gap, x + PITCH - gap, y + PITCH - gap)


def draw_round_dots(pen, rows):
    for j, k in lit_dots(rows):
        x, y = dot_origin(j, k)
        circle(pen, x + PITCH // 2, y + PITCH // 2, 42)


def draw_joined_pixels(pen, rows):
    # Runs of lit dots along each row become one rectangle, so strokes are solid.
    for k, row in enumerate(rows):
        j = 0
        while j < 5:
            if row & (0x10 >> j):
                start = j
                while j < 5 and row & (0x10 >> j):
                    j += 1
                x0, y0 = dot_origin(start, k)
                x1, _ = dot_origin(j, k)
                rectangle(pen, x0, y0, x1, y0 + PITCH)
            else:
                j += 1


def left_bearing(drawer, rows):
    """Where the glyph's own outline begins: renderers place an outline so that its left edge
    stands at this distance from the origin, so it has to be the outline's, not zero."""
    pen = BoundsPen(None)
    drawer(pen, rows)
    return 0 if pen.bounds is None else round(pen.bounds[0])


def build(table, family, style, path, drawer, truetype):
    glyph_order = [".notdef"]
    cmap = {}
    patterns = {".notdef": [0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F, 0]}
    for code in range(256):
        points = unicode_of(code)
        if not points:
            continue
        name = f"lcd{code:02X}"
        glyph_order.append(name)
        patterns[name] = table[code]
        for cp in points:
            cmap[cp] = name

    fb = FontBuilder(UNITS_PER_EM, isTTF=truetype)
    fb.setupGlyphOrder(glyph_order)
    fb.setupCharacterMap(cmap)

    if truetype:
        glyphs = {}
        for name in glyph_order:
            pen = TTGlyphPen(None)
            drawer(pen, patterns[name])
            glyphs[name] = pen.glyph()
        fb.setupGlyf(glyphs)
    else:
        charstrings = {}
        for name in glyph_order:
            pen = T2CharStringPen(ADVANCE, None)
            drawer(pen, patterns[name])
            charstrings[name] = pen.getCharString()
        fb.setupCFF(family.replace(" ", "") + "-" + style, {"FullName": f"{family} {style}"}, charstrings, {})

    fb.setupHorizontalMetrics({name: (ADVANCE, left_bearing(drawer, patterns[name])) for name in glyph_order})
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    fb.setupNameTable({
        "copyright": "Copyright the ORK8810 authors; drawn from the ORK8810 character display patterns",
        "familyName": family,
        "styleName": style,
        "uniqueFontIdentifier": f"{family} {style};ORK8810",
        "fullName": f"{family} {style}",
        "psName": family.replace(" ", "") + "-" + style,
        "version": "Version 1.000",
    })
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
                usWinAscent=ASCENT, usWinDescent=DESCENT, usWeightClass=400,
                fsSelection=0x40, achVendID="ORK ")
    fb.setupPost(isFixedPitch=1)
    fb.updateHead(created=TIMESTAMP, modified=TIMESTAMP)
    fb.font.recalcTimestamp = False
    fb.save(str(path))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    table = read_table(sys.argv[1])
    resources = pathlib.Path(sys.argv[2])
    build(table, "LCD 5x7", "Regular", resources / "LCD5x7_Regular.otf", draw_square_dots, truetype=False)
    build(table, "Square Sans Serif 7", "Regular", resources / "square_sans_serif_7.ttf", draw_joined_pixels, truetype=True)
    build(table, "Dot Matrix 5x7", "Regular", resources / "Adafruits5x7.otf", draw_round_dots, truetype=False)


if __name__ == "__main__":
    main()
