/*
 * Turns a string into glyph outlines from one typeface and fills them, with spacing between
 * letters and an optional stroke that thickens them. draw() takes its path from outline() and
 * shifts it into the area by the justification, while widthOf() measures the text without
 * painting. The typeface is set in the constructor and the methods are const, so a call changes
 * nothing in the object.
 */
#include "ArtText.h"

ArtText::ArtText (juce::Typeface::Ptr faceToUse) : face (std::move (faceToUse))
{
    jassert (face != nullptr);
}

juce::Path ArtText::outline (const juce::String& text, const Style& style) const
{
    const juce::Font font (juce::FontOptions (face).withHeight (style.height));
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    // Spread the letters by the tracking, keeping the first one in place.
    const float extra = style.tracking * style.height;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        glyphs.getGlyph (i).moveBy ((float) i * extra, 0.0f);

    juce::Path path;
    glyphs.createPath (path);
    return path;
}

float ArtText::widthOf (const juce::String& text, const Style& style) const
{
    const juce::Font font (juce::FontOptions (face).withHeight (style.height));
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    const int n = glyphs.getNumGlyphs();
    if (n == 0)
        return 0.0f;

    // The box counts white space, and n glyphs have n - 1 gaps, so a single letter gains no
    // tracking.
    return glyphs.getBoundingBox (0, n, true).getWidth() + (float) (n - 1) * style.tracking * style.height;
}

void ArtText::draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const Style& style) const
{
    if (text.isEmpty())
        return;

    auto path = outline (text, style);

    // Place by the font's line box rather than the ink, so that captions of one row share a
    // baseline whatever letters they hold.
    const juce::Font font (juce::FontOptions (face).withHeight (style.height));
    const float ascent = font.getAscent();
    const float lineHeight = font.getHeight();
    const auto ink = path.getBounds();
    // Measured from the origin, so any blank before the first letter counts as width.
    const float width = ink.getRight();

    float x = area.getX();
    if (style.justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getCentreX() - width * 0.5f;
    else if (style.justification.testFlags (juce::Justification::right))
        x = area.getRight() - width;

    float top = area.getY();
    if (style.justification.testFlags (juce::Justification::verticallyCentred))
        top = area.getCentreY() - lineHeight * 0.5f;
    else if (style.justification.testFlags (juce::Justification::bottom))
        top = area.getBottom() - lineHeight;

    // The outline's baseline lies at y = 0, so adding the ascent brings it down from the top of
    // the line box.
    path.applyTransform (juce::AffineTransform::translation (x, top + ascent));

    g.setColour (style.colour);
    g.fillPath (path);

    // The stroke is centred on the outline, so half its width thickens the letter outwards.
    if (style.weight > 0.0f)
        g.strokePath (path, juce::PathStrokeType (style.weight * style.height, juce::PathStrokeType::curved));
}
