/*
 * Paints small pictures in memory and returns each as a juce::Image. Every method creates a
 * cleared image, opens a Graphics on it and layers shapes from back to front. Sizes are fractions
 * of the requested width or height, so the proportions hold at any resolution. The two animated
 * controls are vertical strips in which frame k starts at k times the frame height. The methods do
 * not depend on each other and share only the text renderer given to the constructor.
 */
#include "PictureArt.h"

#include "ArtSurface.h"
#include "ArtText.h"
#include "KnobPainter.h"

// Only a reference is kept, so the ArtText must outlive this object.
PictureArt::PictureArt (const ArtText& textToUse) : text (textToUse) {}

// With a height of 100 and a tagline, the letter height is 62 in a box of 72, the underline runs
// from 67 to 71 and the tagline box from 76 to 98. Without a tagline the letters grow to 80 and
// the underline starts at 95.
juce::Image PictureArt::wordMark (int width, int height, bool withTagline) const
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const float w = (float) width, h = (float) height;

    const float markHeight = h * (withTagline ? 0.62f : 0.8f);
    ArtText::Style s;
    s.height = markHeight;
    s.tracking = 0.14f;
    s.weight = 0.05f;
    s.justification = juce::Justification::centred;

    const auto markArea = juce::Rectangle<float> (0.0f, 0.0f, w, withTagline ? h * 0.72f : h);

    // A dark outline under a light face reads on both light and dark screens.
    s.colour = juce::Colour (0xff101214);
    // The heavier strokes go down first and slightly lower, so that their edge shows around the
    // thinner face. Swapping the two draws would bury the face.
    s.weight = 0.12f;
    text.draw (g, "ORK8810", markArea.translated (0.0f, h * 0.01f), s);
    s.weight = 0.05f;
    s.colour = juce::Colour (0xffe9e6dc);
    text.draw (g, "ORK8810", markArea, s);

    // The maker's red underline across the mark's width.
    const float markWidth = text.widthOf ("ORK8810", s);
    g.setColour (juce::Colour (0xffae2222));
    g.fillRect (markArea.getCentreX() - markWidth * 0.5f, markArea.getBottom() - h * 0.05f, markWidth, h * 0.04f);

    if (withTagline)
    {
        ArtText::Style t;
        t.height = h * 0.16f;
        t.tracking = 0.3f;
        t.weight = 0.04f;
        t.colour = juce::Colour (0xffae2222);
        text.draw (g, "BELMORAX  WIND SYNTHESIZER", { 0.0f, h * 0.76f, w, h * 0.22f }, t);
    }
    return image;
}

juce::Image PictureArt::breathGauge (int frameSize, int frames) const
{
    juce::Image image (juce::Image::ARGB, frameSize, frameSize * frames, true);
    juce::Graphics g (image);
    const float s = (float) frameSize;

    for (int k = 0; k < frames; ++k)
    {
        // Five frames give levels 0, 0.25, 0.5, 0.75 and 1. A single frame shows the full level,
        // which also avoids dividing by zero.
        const float level = frames > 1 ? (float) k / (float) (frames - 1) : 1.0f;
        const auto frame = juce::Rectangle<float> (0.0f, (float) k * s, s, s);
        const auto c = frame.getCentre();

        g.setColour (juce::Colour (0xff0c1016));
        g.fillEllipse (frame.reduced (s * 0.04f));

        // Track, then the lit arc over the same travel as the knobs.
        const float r = s * 0.38f;
        juce::Path track;
        track.addCentredArc (c.x, c.y, r, r, 0.0f, juce::degreesToRadians (ork::layout::knobStartDegrees),
                             juce::degreesToRadians (ork::layout::knobEndDegrees), true);
        g.setColour (juce::Colour (0xff23303c));
        g.strokePath (track, juce::PathStrokeType (s * 0.07f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        // At level 0 the arc has no length, yet its rounded caps could still leave a dot at the
        // start, so it is skipped.
        if (level > 0.0f)
        {
            juce::Path lit;
            lit.addCentredArc (c.x, c.y, r, r, 0.0f, juce::degreesToRadians (ork::layout::knobStartDegrees),
                               juce::degreesToRadians (ork::layout::knobDegreesAt (level)), true);
            g.setColour (juce::Colour (0xff00b8e0).interpolatedWith (juce::Colour (0xffb8f8ff), level).withAlpha (0.35f));
            g.strokePath (lit, juce::PathStrokeType (s * 0.13f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            g.setColour (juce::Colour (0xff3ad8ff).interpolatedWith (juce::Colours::white, level * 0.6f));
            g.strokePath (lit, juce::PathStrokeType (s * 0.06f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        // The breath itself: rings that spread further the harder one blows.
        for (int i = 0; i < 3; ++i)
        {
            // At level 0 the three rings coincide at 0.08 of the frame size; at level 1 their
            // radii are about 0.147, 0.213 and 0.28. Outer rings are fainter once the level rises:
            // 0.7, 0.53 and 0.37 alpha at full level.
            const float rr = s * (0.08f + 0.2f * level * (float) (i + 1) / 3.0f);
            g.setColour (juce::Colour (0xff8ae8ff).withAlpha (0.2f + 0.5f * level * (1.0f - (float) i / 3.0f)));
            g.drawEllipse (juce::Rectangle<float> (rr * 2.0f, rr * 2.0f).withCentre (c), s * 0.012f);
        }
        g.setColour (juce::Colour (0xff8ae8ff).withAlpha (0.4f + 0.6f * level));
        g.fillEllipse (juce::Rectangle<float> (s * 0.08f, s * 0.08f).withCentre (c));
    }
    return image;
}

juce::Image PictureArt::bendNeedle (int width, int frameHeight, int frames) const
{
    juce::Image image (juce::Image::RGB, width, frameHeight * frames, true);
    juce::Graphics g (image);
    const float w = (float) width, h = (float) frameHeight;

    for (int k = 0; k < frames; ++k)
    {
        // Only an odd frame count has a frame at exact centre: five frames reach 0.5 at k = 2,
        // while four pass from 1/3 to 2/3. A lone frame stands at centre.
        const float position = frames > 1 ? (float) k / (float) (frames - 1) : 0.5f;
        const auto frame = juce::Rectangle<float> (0.0f, (float) k * h, w, h);
        ArtSurface::paintedMetal (g, frame, juce::Colour (0xff1a1c20), 40 + k, 0.04f);

        const auto face = frame.reduced (w * 0.05f, h * 0.08f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff2ead2), face.getCentreX(), face.getBottom(),
                                                 juce::Colour (0xffc8bc98), face.getCentreX(), face.getY(), false));
        g.fillRoundedRectangle (face, h * 0.05f);

        // The end ticks reach radius * sin 55 degrees sideways, about 0.55 of the frame height,
        // and the face extends 0.45 of the width to each side. The width must be at least about
        // 1.23 times the frame height to keep the scale on the face.
        const juce::Point<float> pivot (face.getCentreX(), face.getBottom() - h * 0.08f);
        const float radius = face.getHeight() * 0.8f;
        const float sweep = 55.0f;

        g.setColour (juce::Colour (0xff2a2620));
        for (int i = 0; i <= 12; ++i)
        {
            // Angles are measured from upright, so x takes the sine, and y subtracts the cosine
            // because y grows downwards. The long ticks, i = 0, 6 and 12, fall at -55, 0 and 55
            // degrees.
            const float a = juce::degreesToRadians (-sweep + 2.0f * sweep * (float) i / 12.0f);
            const float inner = (i % 6 == 0) ? radius * 0.82f : radius * 0.9f;
            g.drawLine (pivot.x + inner * std::sin (a), pivot.y - inner * std::cos (a),
                        pivot.x + radius * std::sin (a), pivot.y - radius * std::cos (a), (i % 6 == 0) ? w * 0.006f : w * 0.003f);
        }

        ArtText::Style s;
        s.height = h * 0.1f;
        s.colour = juce::Colour (0xff2a2620);
        s.tracking = 0.1f;
        s.weight = 0.03f;
        text.draw (g, "PITCH BEND", { face.getX(), pivot.y - radius * 0.5f, face.getWidth(), h * 0.12f }, s);
        s.height = h * 0.09f;
        s.colour = juce::Colour (0xffae2222);
        text.draw (g, "-", { face.getX() + w * 0.08f, face.getY() + h * 0.04f, w * 0.1f, h * 0.1f }, s);
        text.draw (g, "+", { face.getRight() - w * 0.18f, face.getY() + h * 0.04f, w * 0.1f, h * 0.1f }, s);

        // This is the scale's own formula, so position 0.25 gives -27.5 degrees, exactly on tick i
        // = 3. The hub is drawn last to cover the needle's root.
        const float a = juce::degreesToRadians (-sweep + 2.0f * sweep * position);
        g.setColour (juce::Colour (0xffc8281e));
        g.drawLine (pivot.x, pivot.y, pivot.x + radius * 0.97f * std::sin (a), pivot.y - radius * 0.97f * std::cos (a), w * 0.008f);
        g.setColour (juce::Colour (0xff202020));
        g.fillEllipse (juce::Rectangle<float> (w * 0.04f, w * 0.04f).withCentre (pivot));
    }
    return image;
}

juce::Image PictureArt::smoothingPlate (int size) const
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    const float s = (float) size;
    const auto plate = juce::Rectangle<float> (0.0f, 0.0f, s, s).reduced (s * 0.08f);

    ArtSurface::recess (g, plate, plate.getWidth() * 0.5f, juce::Colour (0xff4a5462), s * 0.05f);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawEllipse (plate, s * 0.015f);

    // A stepped breath curve and its smoothed follower.
    const auto area = plate.reduced (plate.getWidth() * 0.24f);
    juce::Path step, smooth;
    step.startNewSubPath (area.getX(), area.getBottom());
    step.lineTo (area.getX() + area.getWidth() * 0.3f, area.getBottom());
    step.lineTo (area.getX() + area.getWidth() * 0.3f, area.getY());
    step.lineTo (area.getRight(), area.getY());
    smooth.startNewSubPath (area.getX(), area.getBottom());
    smooth.lineTo (area.getX() + area.getWidth() * 0.3f, area.getBottom());
    // The first control point lies on the bottom line and the second on the top one, so the curve
    // leaves and arrives level. It departs where the step jumps, at 30% of the width, and trails
    // it to the right edge.
    smooth.cubicTo (area.getX() + area.getWidth() * 0.5f, area.getBottom(), area.getX() + area.getWidth() * 0.55f, area.getY(),
                    area.getRight(), area.getY());
    g.setColour (juce::Colour (0xff9aa6b4));
    g.strokePath (step, juce::PathStrokeType (s * 0.02f));
    g.setColour (juce::Colour (0xff3ad8ff));
    g.strokePath (smooth, juce::PathStrokeType (s * 0.04f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return image;
}
