/*
 * Paints surface finishes and soft shadows into the caller's Graphics by laying translucent fills
 * over one another, and saves finished images to disk. The two metal textures draw from a
 * generator seeded by the caller, so the number and order of the random calls are part of the
 * result. The functions that clip put the clip region back, but the colour or gradient set last
 * generally stays in the context, so callers should set their own before drawing on.
 */
#include "ArtSurface.h"

namespace ArtSurface
{
void paintedMetal (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour base, juce::int64 seed, float grain)
{
    g.setGradientFill (juce::ColourGradient (base.brighter (0.12f), area.getX(), area.getY(),
                                             base.darker (0.12f), area.getX(), area.getBottom(), false));
    g.fillRect (area);

    juce::Random random (seed);
    // One dot for every 6 square pixels: an area of 600 by 100 gets 10000.
    const int dots = (int) (area.getWidth() * area.getHeight() / 6.0f);
    for (int i = 0; i < dots; ++i)
    {
        // Each dot takes four random values: x, y, light or dark, and opacity. Reordering them
        // changes the texture for every seed.
        const float x = area.getX() + random.nextFloat() * area.getWidth();
        const float y = area.getY() + random.nextFloat() * area.getHeight();
        const bool light = random.nextBool();
        g.setColour ((light ? juce::Colours::white : juce::Colours::black).withAlpha (grain * random.nextFloat()));
        g.fillRect (x, y, 1.0f, 1.0f);
    }
}

void brushedMetal (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour base, juce::int64 seed, float strength)
{
    g.setGradientFill (juce::ColourGradient (base.brighter (0.18f), area.getX(), area.getY(),
                                             base.darker (0.18f), area.getX(), area.getBottom(), false));
    g.fillRect (area);

    juce::Random random (seed);
    for (float y = area.getY(); y < area.getBottom(); y += 1.0f)
    {
        // Streaks of varying length and tone along each line.
        float x = area.getX();
        while (x < area.getRight())
        {
            // Streaks are 20 pixels long plus up to a quarter of the width, so 20 to 120 on an
            // area 400 wide. The fixed 20 also guarantees that the loop ends.
            const float length = 20.0f + random.nextFloat() * area.getWidth() * 0.25f;
            const float tone = random.nextFloat() * 2.0f - 1.0f;
            // The sign of the tone picks white or black and its size sets the opacity, which stays
            // within strength.
            g.setColour ((tone > 0 ? juce::Colours::white : juce::Colours::black).withAlpha (std::abs (tone) * strength));
            g.fillRect (x, y, juce::jmin (length, area.getRight() - x), 1.0f);
            x += length;
        }
    }
}

void bevel (juce::Graphics& g, juce::Rectangle<float> area, float corner, float width, float strength)
{
    juce::Path outer;
    outer.addRoundedRectangle (area, corner);

    g.saveState();
    g.reduceClipRegion (outer);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (strength), area.getX(), area.getY(),
                                             juce::Colours::black.withAlpha (strength), area.getRight(), area.getBottom(), false));
    // The stroke is centred on the outline and the clip removes its outer half, so twice the width
    // leaves exactly width pixels inside.
    g.strokePath (outer, juce::PathStrokeType (width * 2.0f));
    g.restoreState();
}

void recess (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill, float depth)
{
    juce::Path shape;
    shape.addRoundedRectangle (area, corner);
    g.setColour (fill);
    g.fillPath (shape);

    g.saveState();
    g.reduceClipRegion (shape);
    // Inner shadow from the upper edge, a thin light lip at the lower edge.
    for (int i = 0; i < (int) depth; ++i)
    {
        // With a depth of 4 the rings get opacities of about 0.23, 0.17, 0.11 and 0.06, darkest at
        // the edge. A depth below 1 draws none.
        const float a = 0.45f * (1.0f - (float) i / depth);
        g.setColour (juce::Colours::black.withAlpha (a * 0.5f));
        juce::Path ring;
        // Each ring moves right and down, so its upper and left sides enter the shape while the
        // others slide out under the clip.
        ring.addRoundedRectangle (area.translated ((float) i * 0.4f, (float) i * 0.8f).expanded (1.0f), corner);
        g.strokePath (ring, juce::PathStrokeType (1.0f));
    }
    g.restoreState();

    // The lip and the upper line lie half a pixel outside the shape, so they can only be drawn
    // once the clip is gone. Both leave out the rounded corners.
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    juce::Path lip;
    lip.startNewSubPath (area.getX() + corner, area.getBottom() + 0.5f);
    lip.lineTo (area.getRight() - corner, area.getBottom() + 0.5f);
    g.strokePath (lip, juce::PathStrokeType (1.0f));
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    juce::Path top;
    top.startNewSubPath (area.getX() + corner, area.getY() - 0.5f);
    top.lineTo (area.getRight() - corner, area.getY() - 0.5f);
    g.strokePath (top, juce::PathStrokeType (1.0f));
}

void screw (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
{
    // The shadow goes first and sits slightly low, so the head covers all but its rim.
    roundShadow (g, centre.translated (0.0f, radius * 0.2f), radius, radius * 0.5f, 0.5f);

    const auto head = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe4e6e8), head.getX(), head.getY(),
                                             juce::Colour (0xff6c7074), head.getRight(), head.getBottom(), false));
    g.fillEllipse (head);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (head, juce::jmax (0.5f, radius * 0.08f));

    const float w = radius * 0.22f;
    for (float a : { slotAngle, slotAngle + juce::MathConstants<float>::halfPi })
    {
        juce::Path slot;
        // Built around the origin, so that the rotation turns it about its own middle before it is
        // moved to the centre.
        slot.addRectangle (-radius * 0.72f, -w * 0.5f, radius * 1.44f, w);
        slot.applyTransform (juce::AffineTransform::rotation (a).translated (centre));
        g.setColour (juce::Colour (0xff2a2c2e));
        g.fillPath (slot);
    }
}

void roundShadow (juce::Graphics& g, juce::Point<float> centre, float radius, float spread, float opacity)
{
    juce::ColourGradient shade (juce::Colours::black.withAlpha (opacity), centre.x, centre.y,
                                juce::Colours::transparentBlack, centre.x + radius + spread, centre.y, true);
    // Holds the full opacity out to the part's edge and fades only across the spread: with radius
    // 10 and spread 5 the fade starts at 10 / 15 of the way.
    shade.addColour (radius / (radius + spread), juce::Colours::black.withAlpha (opacity));
    g.setGradientFill (shade);
    g.fillEllipse (juce::Rectangle<float> ((radius + spread) * 2.0f, (radius + spread) * 2.0f).withCentre (centre));
}

void boxShadow (juce::Graphics& g, juce::Rectangle<float> area, float corner, float spread, float opacity)
{
    const int steps = juce::jmax (1, (int) spread);
    // Fills from the largest rectangle to the smallest, so the overlaps add up towards the middle.
    // With a spread of 4 the opacities are 0, 0.125, 0.25 and 0.375 times the given one.
    for (int i = steps; i > 0; --i)
    {
        const float t = (float) i / (float) steps;
        g.setColour (juce::Colours::black.withAlpha (opacity * (1.0f - t) * (2.0f / (float) steps)));
        g.fillRoundedRectangle (area.expanded (spread * t), corner + spread * t);
    }
}

bool write (const juce::Image& image, const juce::File& file)
{
    // An existing file would be written to at its end, leaving the old picture in front.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;

    if (file.hasFileExtension ("jpg"))
    {
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (0.86f);
        return jpeg.writeImageToStream (image, out);
    }

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out);
}
} // namespace ArtSurface
