/*
 * Paints rotary knobs as a vertical strip of square frames, and the scale around a knob.
 * makeStrip() paints the body once, copies it into each frame and adds the pointer for that
 * frame's value. Body and pointer read their radii from the same table, so a change there moves
 * both. Pointer, ticks and end texts all get their positions from pointAt(), which turns a
 * proportion of the travel into an angle through ork::layout::knobDegreesAt(); this keeps the
 * ticks in line with the pointer.
 */
#include "KnobPainter.h"

#include "ArtSurface.h"
#include "ArtText.h"

namespace
{
float radians (float degrees) { return juce::degreesToRadians (degrees); }

// Radii as parts of the frame size.
struct Proportions { float outer, cap; };

// In a frame of 100 a capped knob has an outer radius of 43 and a cap radius of 30. Outer radii
// stay below 0.5, which leaves a border for the shadow. The return after the switch serves a value
// outside the enumeration.
Proportions proportionsOf (KnobPainter::Body body)
{
    switch (body)
    {
        case KnobPainter::Body::capped:    return { 0.43f, 0.30f };
        case KnobPainter::Body::aluminium: return { 0.44f, 0.36f };
        case KnobPainter::Body::plastic:   return { 0.44f, 0.34f };
        case KnobPainter::Body::ribbed:    return { 0.40f, 0.28f };
    }
    return { 0.43f, 0.30f };
}
} // namespace

juce::Point<float> KnobPainter::pointAt (juce::Point<float> centre, float radius, float proportion)
{
    const float a = radians (ork::layout::knobDegreesAt (proportion));
    // Zero degrees points straight up and angles grow clockwise: y grows downwards on the image,
    // hence the minus before the cosine. At 90 degrees the point lies to the right of the centre.
    return { centre.x + radius * std::sin (a), centre.y - radius * std::cos (a) };
}

// Frame k stands for k / (numFrames - 1) of the travel, so five frames show 0, 0.25, 0.5, 0.75 and
// 1. A single frame shows the start, which also avoids dividing by zero.
juce::Image KnobPainter::makeStrip (int frameSize, int numFrames, const Look& look)
{
    const juce::Rectangle<float> frame (0.0f, 0.0f, (float) frameSize, (float) frameSize);

    // The body does not turn its lighting with the knob, so it is painted once.
    juce::Image body (juce::Image::ARGB, frameSize, frameSize, true);
    {
        // The enclosing block ends this context, and with it the painting, before the image is
        // copied into the strip.
        juce::Graphics g (body);
        paintBody (g, frame, look);
    }

    juce::Image strip (juce::Image::ARGB, frameSize, frameSize * numFrames, true);
    juce::Graphics g (strip);

    for (int k = 0; k < numFrames; ++k)
    {
        const float y = (float) (k * frameSize);
        g.drawImageAt (body, 0, (int) y);
        paintPointer (g, frame.translated (0.0f, y), numFrames > 1 ? (float) k / (float) (numFrames - 1) : 0.0f, look);
    }

    return strip;
}

// Paints shadow, side and cap in that order, each covering part of the one before. The frame must
// be square, since all measures come from its width.
void KnobPainter::paintBody (juce::Graphics& g, juce::Rectangle<float> frame, const Look& look)
{
    const auto c = frame.getCentre();
    const float size = frame.getWidth();
    const auto p = proportionsOf (look.body);
    const float R = p.outer * size;
    const float r = p.cap * size;

    ArtSurface::roundShadow (g, c.translated (0.0f, size * 0.035f), R, size * 0.05f, 0.55f);

    const auto outer = juce::Rectangle<float> (R * 2.0f, R * 2.0f).withCentre (c);
    const auto cap = juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c);

    switch (look.body)
    {
        case Body::capped:
        case Body::ribbed:
        {
            // Skirt: dark, lit from above, with knurls along its rim.
            juce::ColourGradient skirt (look.bodyColour.brighter (0.55f), c.x, outer.getY(),
                                        look.bodyColour.darker (0.6f), c.x, outer.getBottom(), false);
            g.setGradientFill (skirt);
            g.fillEllipse (outer);

            // Both counts are even, so dark and light lines still alternate where the circle
            // closes.
            const int knurls = look.body == Body::ribbed ? 28 : 60;
            for (int i = 0; i < knurls; ++i)
            {
                const float a = juce::MathConstants<float>::twoPi * (float) i / (float) knurls;
                const float lit = 0.5f + 0.5f * -std::cos (a);   // brighter at the top
                g.setColour ((i % 2 == 0 ? juce::Colours::black : juce::Colours::white)
                                 .withAlpha (i % 2 == 0 ? 0.35f : 0.10f + 0.18f * lit));
                // On a ribbed knob the lines run from the cap to the rim, about 28.6 to 39.6 in a
                // frame of 100. On a capped one they stay near the rim, about 37 to 42.6.
                const float inner = look.body == Body::ribbed ? r * 1.02f : R * 0.86f;
                g.drawLine (c.x + inner * std::sin (a), c.y - inner * std::cos (a),
                            c.x + R * 0.99f * std::sin (a), c.y - R * 0.99f * std::cos (a), size * 0.012f);
            }

            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.drawEllipse (outer, size * 0.01f);

            // A bevelled shoulder between skirt and cap.
            const auto shoulder = cap.expanded (size * 0.022f);
            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.35f), c.x, shoulder.getY(),
                                                     juce::Colours::black.withAlpha (0.55f), c.x, shoulder.getBottom(), false));
            g.fillEllipse (shoulder);

            juce::ColourGradient top (look.capColour.brighter (0.35f), cap.getX(), cap.getY(),
                                      look.capColour.darker (0.35f), cap.getRight(), cap.getBottom(), false);
            g.setGradientFill (top);
            g.fillEllipse (cap);

            // A soft specular spot on the cap.
            juce::ColourGradient spot (juce::Colours::white.withAlpha (0.45f), c.x - r * 0.35f, c.y - r * 0.45f,
                                       juce::Colours::transparentWhite, c.x - r * 0.35f + r * 0.9f, c.y - r * 0.45f, true);
            g.setGradientFill (spot);
            g.fillEllipse (cap.reduced (r * 0.04f));
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.drawEllipse (cap, size * 0.008f);
            break;
        }

        case Body::aluminium:
        {
            // Side of the knob, then the turned top.
            g.setGradientFill (juce::ColourGradient (look.bodyColour.brighter (0.3f), c.x, outer.getY(),
                                                     look.bodyColour.darker (0.7f), c.x, outer.getBottom(), false));
            g.fillEllipse (outer);
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.drawEllipse (outer, size * 0.008f);

            juce::ColourGradient face (look.capColour.brighter (0.25f), cap.getX(), cap.getY(),
                                       look.capColour.darker (0.3f), cap.getRight(), cap.getBottom(), false);
            g.setGradientFill (face);
            g.fillEllipse (cap);

            // Turning marks: rings whose tone wanders slowly across the face.
            int ring = 0;
            // Start, end and step all scale with the frame, so the number of rings stays at about
            // 42 whatever its size.
            for (float rr = r * 0.98f; rr > r * 0.05f; rr -= size * 0.008f, ++ring)
            {
                // Two sines of different pace keep the pattern from repeating evenly. The sign
                // chooses white or black and the size sets the opacity, which stays at or below
                // 0.065.
                const float tone = std::sin ((float) ring * 0.9f) + 0.5f * std::sin ((float) ring * 0.37f);
                g.setColour ((tone > 0 ? juce::Colours::white : juce::Colours::black).withAlpha (0.02f + 0.03f * std::abs (tone)));
                g.drawEllipse (juce::Rectangle<float> (rr * 2.0f, rr * 2.0f).withCentre (c), size * 0.004f);
            }

            // The sheen of a turned surface: two opposite bright sectors.
            for (float base : { -0.8f, juce::MathConstants<float>::pi - 0.8f })
            {
                juce::Path sector;
                sector.addPieSegment (cap, base - 0.35f, base + 0.35f, 0.0f);
                g.setColour (juce::Colours::white.withAlpha (0.16f));
                g.fillPath (sector);
            }

            // Strokes use the current gradient too, so this edge runs from light at the top to
            // dark at the bottom.
            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.5f), c.x, cap.getY(),
                                                     juce::Colours::black.withAlpha (0.5f), c.x, cap.getBottom(), false));
            g.drawEllipse (cap, size * 0.012f);
            break;
        }

        case Body::plastic:
        {
            g.setGradientFill (juce::ColourGradient (look.bodyColour.brighter (0.45f), c.x, outer.getY(),
                                                     look.bodyColour.darker (0.5f), c.x, outer.getBottom(), false));
            g.fillEllipse (outer);

            // Moulded flutes around the side.
            for (int i = 0; i < 18; ++i)
            {
                // Eighteen flutes stand 20 degrees apart, from just outside the cap almost to the
                // rim.
                const float a = juce::MathConstants<float>::twoPi * (float) i / 18.0f;
                g.setColour (juce::Colours::black.withAlpha (0.3f));
                g.drawLine (c.x + r * 1.05f * std::sin (a), c.y - r * 1.05f * std::cos (a),
                            c.x + R * 0.98f * std::sin (a), c.y - R * 0.98f * std::cos (a), size * 0.02f);
            }

            g.setGradientFill (juce::ColourGradient (look.capColour.brighter (0.25f), c.x, cap.getY(),
                                                     look.capColour.darker (0.3f), c.x, cap.getBottom(), false));
            g.fillEllipse (cap);
            g.setColour (juce::Colours::white.withAlpha (0.12f));
            g.drawEllipse (cap.reduced (size * 0.01f), size * 0.01f);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.drawEllipse (outer, size * 0.008f);
            break;
        }
    }
}

// The frame must match the one given to paintBody(), as centre and radii are worked out from it in
// the same way.
void KnobPainter::paintPointer (juce::Graphics& g, juce::Rectangle<float> frame, float proportion, const Look& look)
{
    const auto c = frame.getCentre();
    const float size = frame.getWidth();
    const auto p = proportionsOf (look.body);
    const float R = p.outer * size;
    const float r = p.cap * size;

    // from and to are distances from the centre along the same direction, so the line is radial.
    auto line = [&] (float from, float to, float width, juce::Colour colour)
    {
        const auto a = pointAt (c, from, proportion);
        const auto b = pointAt (c, to, proportion);
        juce::Path path;
        path.startNewSubPath (a);
        path.lineTo (b);
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    switch (look.body)
    {
        case Body::capped:
            line (r * 0.18f, r * 0.92f, size * 0.045f, look.pointerColour);
            // A second stroke carries the pointer on to the skirt in a fixed pale colour. The gap
            // from 0.92 r to 1.12 r spans the shoulder.
            line (r * 1.12f, R * 0.96f, size * 0.03f, juce::Colour (0xfff4f2ec));
            break;

        case Body::aluminium:
            // The wider, half-transparent stroke has to come first: it shows as a dark edge of
            // 0.009 of the frame on both sides of the pointer.
            line (r * 0.30f, r * 0.93f, size * 0.05f, look.pointerColour.darker (0.5f).withAlpha (0.5f));
            line (r * 0.30f, r * 0.93f, size * 0.032f, look.pointerColour);
            break;

        case Body::plastic:
            line (r * 0.25f, R * 0.95f, size * 0.04f, look.pointerColour);
            break;

        case Body::ribbed:
        {
            const auto dot = pointAt (c, r * 0.62f, proportion);
            g.setColour (look.pointerColour);
            // The dot's centre lies at 0.62 r and its radius is 0.055 of the frame, which keeps it
            // inside the cap.
            g.fillEllipse (juce::Rectangle<float> (size * 0.11f, size * 0.11f).withCentre (dot));
            break;
        }
    }
}

void KnobPainter::paintScale (juce::Graphics& g, juce::Point<float> centre, float innerRadius, float outerRadius,
                              ork::layout::KnobScale scale, int ticks, const ScaleStyle& style,
                              const ArtText* text, const juce::String& minText, const juce::String& maxText)
{
    using ork::layout::KnobScale;

    // With fewer than two ticks the division by ticks - 1 below would fail or make no sense.
    // Returning here also leaves out the end texts.
    if (scale == KnobScale::none || ticks < 2)
        return;

    g.setColour (style.colour);

    for (int i = 0; i < ticks; ++i)
    {
        const float t = (float) i / (float) (ticks - 1);
        const bool end = i == 0 || i == ticks - 1;
        // A middle tick needs an odd count: of 11 ticks it is number 5, counted from 0, while 10
        // ticks have none at the centre.
        const bool middle = scale == KnobScale::bipolar && ticks % 2 == 1 && i == ticks / 2;

        if (scale == KnobScale::stepped)
        {
            // Steps are dots midway between the radii, 0.9 of the distance across, and all alike:
            // the longer end and middle marks do not apply.
            const auto dot = pointAt (centre, (innerRadius + outerRadius) * 0.5f, t);
            const float d = (outerRadius - innerRadius) * 0.9f;
            g.fillEllipse (juce::Rectangle<float> (d, d).withCentre (dot));
            continue;
        }

        // Ordinary ticks keep the outer 60 percent. With radii of 40 and 50 they run from 44 to
        // 50, and the end ones from 40 to 50.
        const float from = (end || middle) ? innerRadius : innerRadius + (outerRadius - innerRadius) * 0.4f;
        const auto a = pointAt (centre, from, t);
        const auto b = pointAt (centre, outerRadius, t);
        g.drawLine (a.x, a.y, b.x, b.y, (end || middle) ? style.tickWidth * 1.4f : style.tickWidth);
    }

    if (text == nullptr)
        return;

    ArtText::Style s;
    s.height = style.textHeight;
    s.colour = style.colour;
    s.tracking = 0.02f;

    // End texts sit below the ends of the travel, beside the knob's lower edge.
    const auto start = pointAt (centre, outerRadius + style.textHeight * 0.2f, 0.0f);
    const auto end = pointAt (centre, outerRadius + style.textHeight * 0.2f, 1.0f);
    // Both boxes take the width of the longer text plus a little slack, so neither text overruns
    // its box.
    const float w = juce::jmax (text->widthOf (minText, s), text->widthOf (maxText, s)) + 2.0f;

    s.justification = juce::Justification::centredRight;
    // The left box ends at the start point and its text is set right, while the other box begins
    // at the end point and is set left. Longer texts therefore grow outwards, away from the knob.
    text->draw (g, minText, { start.x - w, start.y, w, style.textHeight * 1.1f }, s);
    s.justification = juce::Justification::centredLeft;
    text->draw (g, maxText, { end.x, end.y, w, style.textHeight * 1.1f }, s);
}
