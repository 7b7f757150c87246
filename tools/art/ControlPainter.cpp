/*
 * Paints pictures of buttons, lamps, meters, switches, faders and a display window into new
 * images. The methods that return an image start from a clear one and paint back to front, so the
 * order of the fills decides what stays visible. Nearly all measures are fractions of the image's
 * width or height, which lets a picture scale with its size. paintIcon() and paintLcdGlass() draw
 * into a context given by the caller instead; keyCap() and iconButton() share the first, and
 * lcdWindow() wraps the second. The methods are static and keep nothing between calls.
 */
#include "ControlPainter.h"

#include "ArtSurface.h"
#include "ArtText.h"

namespace
{
// The last argument clears the pixels, so what a painter leaves untouched, such as the area
// outside rounded corners, stays transparent.
juce::Image blank (int w, int h) { return juce::Image (juce::Image::ARGB, w, h, true); }
} // namespace

// The state changes the key's height in its well, its shadow and its colours. The well is worked
// out before the key moves, so it lies at the same place in the pictures of all three states.
juce::Image ControlPainter::keyCap (int width, int height, juce::Colour cap, State state, float corner, Icon icon)
{
    auto image = blank (width, height);
    juce::Graphics g (image);

    const float w = (float) width, h = (float) height;
    const float margin = juce::jmin (w, h) * 0.08f;
    // The travel has to end above the well's lower edge. In a 100 by 50 image the margin is 4 and
    // the travel 1.75: the body ends at 43.6, or 45.35 when pressed, and the well at 48.4.
    const float press = state == State::down ? juce::jmin (w, h) * 0.035f : 0.0f;
    // The body gives up a further 0.6 of the margin at the bottom, where the shadow falls. A 100
    // by 50 image leaves it 92 by 39.6.
    auto body = juce::Rectangle<float> (margin, margin, w - 2.0f * margin, h - 2.0f * margin - margin * 0.6f);

    // The well the key sits in, then the key's shadow, which shrinks as the key goes down.
    ArtSurface::recess (g, body.expanded (margin * 0.55f).withBottom (h - margin * 0.4f), corner + margin * 0.5f,
                        juce::Colour (0xff141518), margin * 0.5f);
    if (state != State::down)
        ArtSurface::boxShadow (g, body.translated (0.0f, margin * 0.35f), corner, margin * 0.5f, 0.6f);

    // Move the body only now, after the well and the shadow have used its resting place. The side,
    // face, ring and icon below all derive from the moved rectangle and go down together.
    body = body.translated (0.0f, press);
    auto capColour = cap;
    if (state == State::over)
        capColour = cap.brighter (0.18f);
    else if (state == State::down)
        capColour = cap.darker (0.22f);

    // Side of the key.
    g.setColour (capColour.darker (0.55f));
    g.fillRoundedRectangle (body, corner);

    // Top face, slightly dished.
    const auto face = body.reduced (body.getHeight() * 0.06f).withTrimmedBottom (body.getHeight() * 0.06f);
    juce::ColourGradient top (capColour.brighter (state == State::down ? 0.05f : 0.25f), face.getX(), face.getY(),
                              capColour.darker (0.12f), face.getX(), face.getBottom(), false);
    g.setGradientFill (top);
    g.fillRoundedRectangle (face, corner * 0.8f);

    // A radial gradient takes the distance between its two points as its radius. This one runs
    // from the centre to a corner, so the middle keeps its colour and the shade reaches its full
    // 0.12 at the corners.
    juce::ColourGradient dish (juce::Colours::black.withAlpha (0.0f), face.getCentreX(), face.getCentreY(),
                               juce::Colours::black.withAlpha (0.12f), face.getRight(), face.getBottom(), true);
    g.setGradientFill (dish);
    g.fillRoundedRectangle (face, corner * 0.8f);

    g.setColour (juce::Colours::white.withAlpha (state == State::down ? 0.12f : 0.4f));
    // The half-unit inset keeps a line of the minimum thickness inside the face, as strokes are
    // centred on their rectangle.
    g.drawRoundedRectangle (face.reduced (0.5f), corner * 0.8f, juce::jmax (1.0f, h * 0.012f));

    if (state == State::over)
    {
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        // With a margin of 4 the ring is centred 1 unit outside the body and is 1.2 thick, so it
        // reaches 1.6 out and stays within the well, which extends 2.2.
        g.drawRoundedRectangle (body.expanded (margin * 0.25f), corner + margin * 0.25f, juce::jmax (1.0f, margin * 0.3f));
    }

    if (icon != Icon::none)
        paintIcon (g, face.reduced (face.getHeight() * 0.2f), icon, capColour.getPerceivedBrightness() > 0.5f ? juce::Colour (0xff202226) : juce::Colour (0xffeeeeee));

    return image;
}

void ControlPainter::paintIcon (juce::Graphics& g, juce::Rectangle<float> area, Icon icon, juce::Colour colour)
{
    // Work in the largest centred square, so that icons keep their shape in a wide or tall area.
    // The measures below are parts of its side s.
    const auto square = area.withSizeKeepingCentre (juce::jmin (area.getWidth(), area.getHeight()), juce::jmin (area.getWidth(), area.getHeight()));
    const float s = square.getWidth();
    g.setColour (colour);

    switch (icon)
    {
        case Icon::none:
            break;

        case Icon::keyboard:
        {
            const auto keys = square.withSizeKeepingCentre (s, s * 0.6f);
            g.drawRoundedRectangle (keys, s * 0.04f, s * 0.05f);
            const float kw = keys.getWidth() / 7.0f;
            // Seven keys need six dividers. Each is shifted left by half its thickness to sit
            // centred on the boundary.
            for (int i = 1; i < 7; ++i)
                g.fillRect (keys.getX() + kw * (float) i - s * 0.012f, keys.getY(), s * 0.024f, keys.getHeight());
            // The numbers are boundaries between white keys. Boundary 3 is left out because,
            // counting from C, it lies between E and F, which have no black key between them.
            for (int i : { 1, 2, 4, 5, 6 })
                g.fillRect (keys.getX() + kw * (float) i - kw * 0.3f, keys.getY(), kw * 0.6f, keys.getHeight() * 0.58f);
            break;
        }

        case Icon::settings:
        {
            const auto c = square.getCentre();
            juce::Path gear;
            const int teeth = 8;
            const float ro = s * 0.48f, ri = s * 0.36f;
            // Four points make one tooth: two on the outer radius, then two on the inner one. With
            // 8 teeth that is 32 points, 11.25 degrees apart, running clockwise from the top.
            for (int i = 0; i < teeth * 4; ++i)
            {
                const float a = juce::MathConstants<float>::twoPi * (float) i / (float) (teeth * 4);
                const float r = (i % 4 == 0 || i % 4 == 1) ? ro : ri;
                const juce::Point<float> p (c.x + r * std::sin (a), c.y - r * std::cos (a));
                if (i == 0) gear.startNewSubPath (p); else gear.lineTo (p);
            }
            gear.closeSubPath();
            gear.addEllipse (juce::Rectangle<float> (s * 0.32f, s * 0.32f).withCentre (c));
            // With the even-odd rule the ellipse inside the outline becomes a hole, whichever way
            // round the two shapes were drawn.
            gear.setUsingNonZeroWinding (false);
            g.fillPath (gear);
            break;
        }

        case Icon::list:
        {
            for (int i = 0; i < 4; ++i)
            {
                // The rows lie at 0.14, 0.38, 0.62 and 0.86 of the side, evenly spaced about the
                // middle. Dot and bar both subtract half their own height to centre on y.
                const float y = square.getY() + s * (0.14f + 0.24f * (float) i);
                g.fillEllipse (square.getX() + s * 0.04f, y - s * 0.05f, s * 0.1f, s * 0.1f);
                g.fillRoundedRectangle (square.getX() + s * 0.24f, y - s * 0.04f, s * 0.72f, s * 0.08f, s * 0.03f);
            }
            break;
        }
    }
}

// The recess is placed from the image centre and does not move; a press shifts just the body, with
// the icon and rim that derive from it. At size 100 the body is 84 wide, the recess 92.4, and the
// travel 2.
juce::Image ControlPainter::iconButton (int size, Icon icon, State state)
{
    auto image = blank (size, size);
    juce::Graphics g (image);
    const float s = (float) size;
    const auto c = juce::Point<float> (s * 0.5f, s * 0.5f);
    const float R = s * 0.42f;
    const float press = state == State::down ? s * 0.02f : 0.0f;

    ArtSurface::recess (g, juce::Rectangle<float> (R * 2.2f, R * 2.2f).withCentre (c), R * 1.1f, juce::Colour (0xff101113), s * 0.03f);
    if (state != State::down)
        ArtSurface::roundShadow (g, c.translated (0.0f, s * 0.03f), R * 0.95f, s * 0.04f, 0.6f);

    const auto body = juce::Rectangle<float> (R * 2.0f, R * 2.0f).withCentre (c.translated (0.0f, press));
    auto base = juce::Colour (0xff34373d);
    if (state == State::over) base = base.brighter (0.3f);
    if (state == State::down) base = base.darker (0.3f);

    g.setGradientFill (juce::ColourGradient (base.brighter (0.45f), c.x, body.getY(), base.darker (0.4f), c.x, body.getBottom(), false));
    g.fillEllipse (body);
    g.setGradientFill (juce::ColourGradient (base.brighter (0.15f), c.x, body.getY(), base.darker (0.1f), c.x, body.getBottom(), false));
    // This smaller disc has a flatter gradient than the one beneath, which is left showing as a
    // bevelled rim 0.04 of the size wide.
    g.fillEllipse (body.reduced (s * 0.04f));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (body, s * 0.01f);

    const auto iconColour = state == State::over ? juce::Colour (0xff9ff4ff) : (state == State::down ? juce::Colour (0xffb8c0c8) : juce::Colour (0xffeef0f2));
    // Taking 0.55 R off both sides of a body 2 R wide leaves the icon a square of 0.9 R, about
    // 37.8 at size 100.
    paintIcon (g, body.reduced (R * 0.55f), icon, iconColour);

    if (state == State::over)
    {
        g.setColour (juce::Colour (0xff00e0ff).withAlpha (0.45f));
        // The halo reaches 0.025 of the size beyond the body, to 0.445 from the centre, so it fits
        // within the recess at 0.462 and is not cut off by the image edge.
        g.drawEllipse (body.expanded (s * 0.015f), s * 0.02f);
    }
    return image;
}

// Here State::down stands for the switched-on position rather than a passing press. A hovered
// rocker is therefore drawn as off, in a brighter red.
juce::Image ControlPainter::powerRocker (int width, int height, State state, const ArtText& text)
{
    auto image = blank (width, height);
    juce::Graphics g (image);
    const float w = (float) width, h = (float) height;

    // Bezel.
    const auto bezel = juce::Rectangle<float> (w * 0.06f, h * 0.05f, w * 0.88f, h * 0.9f);
    ArtSurface::boxShadow (g, bezel.translated (0.0f, h * 0.015f), w * 0.08f, w * 0.04f, 0.6f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3c3f44), 0.0f, bezel.getY(), juce::Colour (0xff141518), 0.0f, bezel.getBottom(), false));
    g.fillRoundedRectangle (bezel, w * 0.08f);
    // The inset comes from the width on both axes, so the bezel is equally thick on all sides
    // whatever the height.
    const auto opening = bezel.reduced (w * 0.09f);
    g.setColour (juce::Colour (0xff08090a));
    g.fillRoundedRectangle (opening, w * 0.04f);

    // Rocker: the lower half ("I") is pressed in while the switch is down, the upper while it is up.
    const bool on = state == State::down;
    auto rocker = opening.reduced (w * 0.03f);
    // removeFromTop() cuts the strip off the rectangle it is called on, so rocker itself is the
    // lower half afterwards. Copying it to lower before this call would give the full height.
    const auto upper = rocker.removeFromTop (rocker.getHeight() * 0.5f);
    const auto lower = rocker;
    auto red = juce::Colour (0xffc62a22);
    if (state == State::over) red = red.brighter (0.2f);
    if (state == State::down) red = red.darker (0.25f);

    // raised picks the lighter or the darker pair of tones, both taken from the red already
    // adjusted for the state. top turns the gradient round, so that both halves are darkest along
    // the line where they meet.
    auto half = [&] (juce::Rectangle<float> r, bool raised, bool top)
    {
        const auto light = raised ? red.brighter (0.35f) : red.darker (0.45f);
        const auto dark = raised ? red.darker (0.25f) : red.darker (0.75f);
        g.setGradientFill (juce::ColourGradient (top ? light : dark, 0.0f, r.getY(), top ? dark : light, 0.0f, r.getBottom(), false));
        g.fillRoundedRectangle (r, w * 0.03f);
    };
    half (upper, ! on, true);
    half (lower, on, false);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawLine (upper.getX(), upper.getBottom(), upper.getRight(), upper.getBottom(), h * 0.008f);

    ArtText::Style s;
    // The justification keeps its default, centred, which puts each letter in the middle of its
    // half. At a height of 100 the letters are 16 high with a stroke of 0.64.
    s.height = h * 0.16f;
    s.colour = juce::Colour (0xfff2ece0).withAlpha (0.9f);
    s.weight = 0.04f;
    text.draw (g, "O", upper, s);
    text.draw (g, "I", lower, s);

    if (on)
    {
        g.setColour (juce::Colour (0xffff6040).withAlpha (0.35f));
        g.drawRoundedRectangle (opening, w * 0.04f, w * 0.02f);
    }
    return image;
}

// Frames are stacked downwards, frame k starting at k * frameHeight. Insets and corners are taken
// from the frame's height, so a wider lamp gets a longer lens with the same rim.
juce::Image ControlPainter::lampStrip (int width, int frameHeight, int frames, bool square)
{
    auto image = blank (width, frameHeight * frames);
    juce::Graphics g (image);
    const juce::Colour dark (0xff3a0c0a), lit (0xffff3a22), core (0xffffd6c0);

    for (int k = 0; k < frames; ++k)
    {
        // Five frames give 0, 0.25, 0.5, 0.75 and 1. A single frame would divide zero by zero, so
        // it is drawn fully lit instead.
        const float level = frames > 1 ? (float) k / (float) (frames - 1) : 1.0f;
        const auto frame = juce::Rectangle<float> (0.0f, (float) (k * frameHeight), (float) width, (float) frameHeight);
        const float corner = square ? frame.getHeight() * 0.12f : frame.getHeight() * 0.45f;
        const auto bezel = frame.reduced (frame.getHeight() * (square ? 0.06f : 0.08f));
        const auto lens = bezel.reduced (bezel.getHeight() * (square ? 0.14f : 0.18f));

        g.setColour (juce::Colour (0xff0c0c0d));
        g.fillRoundedRectangle (bezel, corner);
        g.setColour (juce::Colour (0xff505256));
        g.drawRoundedRectangle (bezel, corner, juce::jmax (1.0f, frame.getHeight() * 0.04f));

        const auto colour = dark.interpolatedWith (lit, level);
        g.setGradientFill (juce::ColourGradient (colour.brighter (0.3f * level + 0.1f), lens.getCentreX(), lens.getY(),
                                                 colour.darker (0.4f), lens.getCentreX(), lens.getBottom(), false));
        g.fillRoundedRectangle (lens, corner * 0.7f);

        // The hot core grows with the level; the lens keeps a dim reflection when dark.
        if (level > 0.0f)
        {
            // The glow's radius is half the lens's width at all levels; what rises is the opacity
            // of its centre, for example 0.45 at half level. Filling the lens shape clips it to
            // the rounded corners.
            juce::ColourGradient glow (core.withAlpha (level * 0.9f), lens.getCentreX(), lens.getCentreY(),
                                       lit.withAlpha (0.0f), lens.getRight(), lens.getCentreY(), true);
            g.setGradientFill (glow);
            g.fillRoundedRectangle (lens, corner * 0.7f);
        }
        // Painted after the glow so that it lies on top, with an opacity rising from 0.18 in the
        // dark frame to 0.3 in the brightest.
        g.setColour (juce::Colours::white.withAlpha (0.18f + 0.12f * level));
        g.fillRoundedRectangle (lens.withHeight (lens.getHeight() * 0.3f).reduced (lens.getWidth() * 0.12f, 0.0f).translated (0.0f, lens.getHeight() * 0.08f),
                                corner * 0.4f);
    }
    return image;
}

// Uses the same downward stacking as lampStrip(), but a strip of one frame has level 0 here: an
// empty plain bar, or a bipolar bar filled from the centre to its left end.
juce::Image ControlPainter::meterStrip (int width, int frameHeight, int frames, bool bipolar)
{
    auto image = blank (width, frameHeight * frames);
    juce::Graphics g (image);

    for (int k = 0; k < frames; ++k)
    {
        const float level = frames > 1 ? (float) k / (float) (frames - 1) : 0.0f;
        const auto frame = juce::Rectangle<float> (0.0f, (float) (k * frameHeight), (float) width, (float) frameHeight);

        g.setColour (juce::Colour (0xff0a0c0e));
        g.fillRoundedRectangle (frame, frame.getHeight() * 0.3f);
        const auto bar = frame.reduced (frame.getHeight() * 0.17f);

        juce::Rectangle<float> fill;
        if (bipolar)
        {
            const float centre = bar.getCentreX();
            const float x = bar.getX() + bar.getWidth() * level;
            // The smaller of the two positions becomes the left edge, so the width cannot turn
            // negative on either side of the centre. With five frames, frame 1 fills from a
            // quarter to the half and frame 2 has no width. An even count has no frame exactly at
            // the centre.
            fill = juce::Rectangle<float>::leftTopRightBottom (juce::jmin (centre, x), bar.getY(), juce::jmax (centre, x), bar.getBottom());
        }
        else
        {
            fill = bar.withWidth (bar.getWidth() * level);
        }

        // Unlit track, then the lit part in one gradient along the whole bar.
        g.setColour (juce::Colour (0xff1c2a2a));
        g.fillRect (bar);
        // The gradient is tied to the bar and not to the fill, so a given place has the same
        // colour in all frames and a short fill shows just the first tones.
        juce::ColourGradient lit (juce::Colour (0xff1fc8b0), bar.getX(), 0.0f, juce::Colour (0xffffc83a), bar.getRight(), 0.0f, false);
        if (bipolar)
        {
            lit = juce::ColourGradient (juce::Colour (0xffffa030), bar.getX(), 0.0f, juce::Colour (0xffffa030), bar.getRight(), 0.0f, false);
            // The extra stop puts the calm colour at the centre and the warm one at both ends, so
            // equal distances to either side look alike.
            lit.addColour (0.5, juce::Colour (0xff1fc8b0));
        }
        g.setGradientFill (lit);
        g.fillRect (fill);
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.fillRect (fill.withHeight (fill.getHeight() * 0.35f));

        if (bipolar)
        {
            g.setColour (juce::Colour (0xffe8e8e8));
            // Drawn last so that the fill cannot cover it; this marks the centre even when the
            // fill has no width.
            g.fillRect (bar.getCentreX() - 1.0f, frame.getY() + 1.0f, 2.0f, frame.getHeight() - 2.0f);
        }
    }
    return image;
}

juce::Image ControlPainter::switchSlot (int width, int height)
{
    auto image = blank (width, height);
    juce::Graphics g (image);
    const float w = (float) width, h = (float) height;
    const auto plate = juce::Rectangle<float> (0.0f, 0.0f, w, h).reduced (w * 0.04f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4e56), 0.0f, 0.0f, juce::Colour (0xff24262a), 0.0f, h, false));
    g.fillRoundedRectangle (plate, w * 0.14f);
    // Both insets are parts of the width. The slot is 0.48 of the width across, and its clearance
    // at the ends does not grow with the height.
    ArtSurface::recess (g, plate.reduced (w * 0.22f, w * 0.12f), w * 0.08f, juce::Colour (0xff0c0d0e), w * 0.12f);

    // Detent marks at the three lever positions.
    g.setColour (juce::Colour (0xffd8d8d0));
    for (int i = 0; i < 3; ++i)
    {
        // These are the centres of three equal thirds: a height of 120 gives 20, 60 and 100. The
        // marks below subtract half their thickness to sit centred there.
        const float y = h * (1.0f / 6.0f + (float) i / 3.0f);
        g.fillRect (plate.getX() + w * 0.04f, y - h * 0.008f, w * 0.12f, h * 0.016f);
        // Mirrors the left mark: both start 0.04 of the width inside the plate and end at 0.16,
        // short of the slot, which begins at 0.22.
        g.fillRect (plate.getRight() - w * 0.16f, y - h * 0.008f, w * 0.12f, h * 0.016f);
    }
    return image;
}

juce::Image ControlPainter::switchLever (int width, int height)
{
    auto image = blank (width, height);
    juce::Graphics g (image);
    const float w = (float) width, h = (float) height;
    // The inset of 12 percent on all sides leaves room in the image for the shadow, which is
    // shifted down by 6 percent of the height.
    const auto cap = juce::Rectangle<float> (0.0f, 0.0f, w, h).reduced (w * 0.12f, h * 0.12f);
    ArtSurface::boxShadow (g, cap.translated (0.0f, h * 0.06f), w * 0.1f, h * 0.08f, 0.6f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff0f0ec), 0.0f, cap.getY(), juce::Colour (0xff8c9096), 0.0f, cap.getBottom(), false));
    g.fillRoundedRectangle (cap, w * 0.1f);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    for (int i = 0; i < 3; ++i)
    {
        const float y = cap.getY() + cap.getHeight() * (0.3f + 0.2f * (float) i);
        // Grips start at 0.3, 0.5 and 0.7 of the cap's height. The minimum of one unit keeps them
        // from fading away in a small image.
        g.fillRect (cap.getX() + cap.getWidth() * 0.15f, y, cap.getWidth() * 0.7f, juce::jmax (1.0f, h * 0.04f));
    }
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (cap, w * 0.1f, juce::jmax (1.0f, w * 0.02f));
    return image;
}

juce::Image ControlPainter::sliderTrack (int width, int height)
{
    auto image = blank (width, height);
    juce::Graphics g (image);
    const float w = (float) width, h = (float) height;

    g.setColour (juce::Colour (0xffd0d4d8).withAlpha (0.8f));
    for (int i = 0; i <= 10; ++i)
    {
        // Eleven ticks bound ten equal steps, inset by 0.75 of the height at both ends. A 400 by
        // 40 track has them from 30 to 370, 34 apart. A thumb meets the end ticks if its centre
        // travels over this same range.
        const float x = h * 0.75f + (w - 1.5f * h) * (float) i / 10.0f;
        const float tick = (i % 5 == 0) ? h * 0.22f : h * 0.14f;
        g.fillRect (x - 1.0f, h * 0.04f, 2.0f, tick);
        // The lower row grows upwards from 0.96 of the height, so long and short ticks line up at
        // the outer edge, as in the upper row.
        g.fillRect (x - 1.0f, h * 0.96f - tick, 2.0f, tick);
    }
    // The groove runs 0.4 of the height past the end ticks on both sides. It covers 0.42 to 0.58
    // of the height, clear of the longest ticks, which stop at 0.26.
    ArtSurface::recess (g, juce::Rectangle<float> (h * 0.35f, h * 0.42f, w - h * 0.7f, h * 0.16f), h * 0.08f, juce::Colour (0xff0a0b0c), h * 0.1f);
    return image;
}

juce::Image ControlPainter::sliderThumb (int width, int height)
{
    auto image = blank (width, height);
    juce::Graphics g (image);
    const float w = (float) width, h = (float) height;
    // The cap is centred across the image, which puts the index line at exactly half the width. It
    // sits higher than the middle, leaving more space below for the shadow.
    const auto cap = juce::Rectangle<float> (w * 0.2f, h * 0.06f, w * 0.6f, h * 0.86f);
    ArtSurface::boxShadow (g, cap.translated (w * 0.02f, h * 0.05f), w * 0.06f, w * 0.08f, 0.65f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5a5e66), cap.getX(), 0.0f, juce::Colour (0xff1c1e22), cap.getRight(), 0.0f, false));
    g.fillRoundedRectangle (cap, w * 0.06f);
    // Grip ridges across the cap, and the index line in the middle.
    for (int i = 0; i < 6; ++i)
    {
        // Ridges start at 0.12, 0.27, 0.42, 0.57, 0.72 and 0.87 of the cap's width, so the index
        // line at 0.5 falls between the third and the fourth.
        const float x = cap.getX() + cap.getWidth() * (0.12f + 0.15f * (float) i);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.fillRect (x, cap.getY() + h * 0.06f, w * 0.02f, cap.getHeight() - h * 0.12f);
    }
    g.setColour (juce::Colour (0xfff4f4f0));
    g.fillRect (cap.getCentreX() - w * 0.02f, cap.getY() + h * 0.04f, w * 0.04f, cap.getHeight() - h * 0.08f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (cap, w * 0.06f, juce::jmax (1.0f, w * 0.015f));
    return image;
}

juce::Image ControlPainter::verticalThumb (int width, int height)
{
    auto image = blank (width, height);
    juce::Graphics g (image);
    const float w = (float) width, h = (float) height;
    // The cap is centred both ways, so the index line marks the exact middle of the image's
    // height.
    const auto cap = juce::Rectangle<float> (w * 0.06f, h * 0.12f, w * 0.88f, h * 0.76f);
    ArtSurface::boxShadow (g, cap.translated (0.0f, h * 0.03f), w * 0.1f, w * 0.06f, 0.65f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffeeeeea), 0.0f, cap.getY(), juce::Colour (0xff8a8e94), 0.0f, cap.getBottom(), false));
    g.fillRoundedRectangle (cap, w * 0.1f);
    for (int i = 0; i < 7; ++i)
    {
        // Seven ridges spread from 0.1 to 0.9 of the cap's height. The fourth starts at the
        // centre, where the thicker index line covers it.
        const float y = cap.getY() + cap.getHeight() * (0.1f + 0.8f * (float) i / 6.0f);
        g.setColour (juce::Colours::black.withAlpha (0.18f));
        g.fillRect (cap.getX() + w * 0.08f, y, cap.getWidth() - w * 0.16f, h * 0.012f);
    }
    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillRect (cap.getX(), cap.getCentreY() - h * 0.02f, cap.getWidth(), h * 0.04f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (cap, w * 0.1f, juce::jmax (1.0f, w * 0.03f));
    return image;
}

// The bezel's thickness also sets the corner radius and the edge line. The area must measure more
// than twice the bezel both ways, or no glass is left.
void ControlPainter::paintLcdGlass (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour backlight, float bezel)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1e2024), 0.0f, area.getY(), juce::Colour (0xff3e4248), 0.0f, area.getBottom(), false));
    g.fillRoundedRectangle (area, bezel * 0.8f);
    const auto glass = area.reduced (bezel);
    // A radial gradient from the centre to a corner, so the backlight is brightest in the middle
    // and darkest at the corners.
    g.setGradientFill (juce::ColourGradient (backlight.brighter (0.15f), glass.getCentreX(), glass.getCentreY(),
                                             backlight.darker (0.35f), glass.getX(), glass.getY(), true));
    g.fillRect (glass);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawRect (glass, juce::jmax (1.0f, bezel * 0.25f));
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.fillRect (glass.withHeight (glass.getHeight() * 0.3f));
}

juce::Image ControlPainter::lcdWindow (int width, int height, juce::Colour backlight)
{
    auto image = blank (width, height);
    juce::Graphics g (image);
    // The bezel is a tenth of the height: a 200 by 50 window gets a bezel of 5 and a glass of 190
    // by 40.
    paintLcdGlass (g, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), backlight, (float) height * 0.1f);
    return image;
}
