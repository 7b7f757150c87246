/*
 * Paints three large panel backgrounds from the layout tables, each into an opaque image. A public
 * method passes its design size and its paint method to a helper that sets up the doubled context,
 * so the paint methods work purely in design units. They paint from back to front: base metal
 * first, then plates and recesses, then scales and legends, and a step moved earlier can vanish
 * under a later one. For knobs only the surroundings are painted, such as scales, captions and
 * seats, never the knob itself. Moving an entry in a layout table moves its printed surroundings
 * as well.
 */
#include "PanelPainter.h"

#include "ArtSurface.h"
#include "ArtText.h"
#include "ControlPainter.h"
#include "KnobPainter.h"

#include "EditViewLayout.h"
#include "RackLayout.h"
#include "ZelPanelLayout.h"

namespace
{
using ork::layout::Bounds;

juce::Rectangle<float> toRect (const Bounds& b) { return { (float) b.x, (float) b.y, (float) b.w, (float) b.h }; }

const juce::Colour silkscreen (0xffe9e4d6);
const juce::Colour accent (0xffef8c2c);

// The pictures hold two pixels per design unit: paint in design units on a doubled context.
juce::Image doubled (int designWidth, int designHeight, bool opaque, const std::function<void (juce::Graphics&)>& paint)
{
    // The final argument clears the pixels, to black without an alpha channel and to transparent
    // with one. A design width of 100 gives an image 200 pixels wide.
    juce::Image image (opaque ? juce::Image::RGB : juce::Image::ARGB, designWidth * 2, designHeight * 2, true);
    juce::Graphics g (image);
    // Must be set before paint runs. It scales line widths as well as positions, so a line of 0.7
    // units comes out 1.4 pixels wide.
    g.addTransform (juce::AffineTransform::scale (2.0f));
    paint (g);
    return image;
}

// The common starting point for printed text. Callers that need a heavier or wider face change the
// returned copy.
ArtText::Style caption (float height, juce::Colour colour = silkscreen, juce::Justification j = juce::Justification::centred)
{
    ArtText::Style s;
    s.height = height;
    s.colour = colour;
    s.justification = j;
    s.tracking = 0.08f;
    s.weight = 0.025f;
    return s;
}

// The centre is the middle of the bounding box, not the centre of mass. As y grows downwards, an
// upward arrow has its base at the larger y: size 5 gives a height of 4, with the base 2 below the
// centre and the tip 2 above.
void triangle (juce::Graphics& g, juce::Point<float> centre, float size, bool up, juce::Colour colour)
{
    juce::Path p;
    const float h = size * 0.8f;
    if (up)
        p.addTriangle (centre.x - size * 0.5f, centre.y + h * 0.5f, centre.x + size * 0.5f, centre.y + h * 0.5f, centre.x, centre.y - h * 0.5f);
    else
        p.addTriangle (centre.x - size * 0.5f, centre.y - h * 0.5f, centre.x + size * 0.5f, centre.y - h * 0.5f, centre.x, centre.y + h * 0.5f);
    g.setColour (colour);
    g.fillPath (p);
}
} // namespace

PanelPainter::PanelPainter (const ArtText& textToUse) : text (textToUse) {}

juce::Image PanelPainter::zelPanel() const
{
    using ork::zel::ZelPanelLayout;
    // The lambda may capture this because doubled calls it before returning and does not keep it.
    return doubled (ZelPanelLayout::designWidth, ZelPanelLayout::designHeight, true, [this] (juce::Graphics& g) { paintZelPanel (g); });
}

juce::Image PanelPainter::rack() const
{
    using ork::playview::RackLayout;
    return doubled (RackLayout::designWidth, RackLayout::designHeight, true, [this] (juce::Graphics& g) { paintRack (g); });
}

juce::Image PanelPainter::editView() const
{
    using ork::editview::EditViewLayout;
    return doubled (EditViewLayout::designWidth, EditViewLayout::designHeight, true, [this] (juce::Graphics& g) { paintEditView (g); });
}

void PanelPainter::paintZelPanel (juce::Graphics& g) const
{
    using namespace ork::zel;
    const float W = (float) ZelPanelLayout::designWidth, H = (float) ZelPanelLayout::designHeight;

    // Case: walnut end cheeks around a graphite front plate.
    g.fillAll (juce::Colour (0xff0c0c0d));
    // The cheeks are 18 units wide and the plate begins 20 units in, so a gap of 2 units on either
    // side shows the dark fill.
    for (float x : { 0.0f, W - 18.0f })
    {
        const juce::Rectangle<float> cheek (x, 0.0f, 18.0f, H);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6a3c22), cheek.getX(), 0.0f, juce::Colour (0xff3a1e10), cheek.getRight(), 0.0f, false));
        g.fillRect (cheek);
        // Fixed seeds, 2 on the left and 3 on the right, make the two cheeks differ while the
        // grain repeats from run to run.
        juce::Random grain (x > 0 ? 3 : 2);
        for (int i = 0; i < 60; ++i)
        {
            g.setColour (juce::Colour (0xff24120a).withAlpha (0.15f + 0.25f * grain.nextFloat()));
            const float gx = cheek.getX() + grain.nextFloat() * 18.0f;
            // The lower end wanders by up to one unit either way, so a stroke can stray into the
            // gap beside the cheek but stops short of the plate.
            g.drawLine (gx, 0.0f, gx + grain.nextFloat() * 2.0f - 1.0f, H, 0.3f + grain.nextFloat() * 0.6f);
        }
    }

    const juce::Rectangle<float> plate (20.0f, 4.0f, W - 40.0f, H - 8.0f);
    ArtSurface::paintedMetal (g, plate, juce::Colour (0xff2a2c31), 11, 0.05f);
    ArtSurface::bevel (g, plate, 3.0f, 1.0f, 0.4f);

    // The control plate on the left, a shade darker, behind logo, power and the setting knobs.
    const juce::Rectangle<float> left (26.0f, 10.0f, 206.0f, H - 20.0f);
    // Translucent black over the finished plate gives the darker shade, so this has to follow the
    // metal.
    g.setColour (juce::Colours::black.withAlpha (0.18f));
    g.fillRoundedRectangle (left, 4.0f);
    g.setColour (silkscreen.withAlpha (0.25f));
    g.drawRoundedRectangle (left, 4.0f, 0.6f);

    // Drawn after the darker area because the two left screws lie on it and would otherwise be
    // dimmed.
    for (auto p : { juce::Point<float> (34.0f, 18.0f), { 34.0f, H - 18.0f }, { W - 34.0f, 18.0f }, { W - 34.0f, H - 18.0f } })
        ArtSurface::screw (g, p, 4.0f, 0.4f);

    for (const auto& frame : ZelPanelLayout::groupFrames)
    {
        g.setColour (silkscreen.withAlpha (0.45f));
        g.drawRoundedRectangle (toRect (frame), 3.0f, 0.7f);
    }

    // Maker's mark under the invisible logo button.
    {
        auto area = toRect (ZelPanelLayout::logoButton);
        auto s = caption (15.0f, juce::Colour (0xffd8322a));
        s.tracking = 0.1f;
        s.weight = 0.05f;
        text.draw (g, "BELMORAX", area, s);
    }

    // Power switch seat and its legend.
    ArtSurface::recess (g, toRect (ZelPanelLayout::powerSwitch).expanded (2.0f), 3.0f, juce::Colour (0xff111214), 2.0f);
    // The seats are larger than the bounds of their controls, which leaves a rim of the recess
    // outside the control.
    ArtSurface::recess (g, toRect (ZelPanelLayout::settingsButton).expanded (1.5f), 18.0f, juce::Colour (0xff111214), 2.0f);

    KnobPainter::ScaleStyle scale;
    scale.colour = silkscreen;
    scale.tickWidth = 0.8f;
    scale.textHeight = 5.5f;

    // Tick radii are fractions of the knob's radius: a knob 40 units wide has ticks from 19.6 to
    // 24 units out. The caption area reaches 20 units past the knob on both sides, so the text can
    // be wider than the knob.
    auto knobWithScale = [&] (const ZelKnobLayout& k, bool captionBelow)
    {
        const auto r = toRect (k.bounds);
        const float radius = r.getWidth() * 0.5f;
        KnobPainter::paintScale (g, r.getCentre(), radius * 0.98f, radius * 1.2f, k.scale, k.ticks, scale, &text, k.minText, k.maxText);
        // Below, the caption starts 3 units under the knob. Above, its 9 unit band ends 6 units
        // over the knob, leaving room for the ticks.
        const auto area = captionBelow ? juce::Rectangle<float> (r.getX() - 20.0f, r.getBottom() + 3.0f, r.getWidth() + 40.0f, 9.0f)
                                       : juce::Rectangle<float> (r.getX() - 20.0f, r.getY() - 15.0f, r.getWidth() + 40.0f, 9.0f);
        text.draw (g, k.caption, area, caption (7.5f));
    };

    for (const auto& k : ZelPanelLayout::knobs)
        knobWithScale (k, false);
    // This knob is held apart from the table and is the only one here captioned from below.
    knobWithScale (ZelPanelLayout::contrastKnob, true);

    // VALUE slider: the slot the thumb runs in, with a scale on both sides.
    {
        const auto track = toRect (ZelPanelLayout::valueTrack);
        ArtSurface::recess (g, track, 2.0f, juce::Colour (0xff060607), 2.0f);
        const auto slider = toRect (ZelPanelLayout::valueSlider);
        // Heights come from the slider's bounds, shortened by 20 units at both ends, while the
        // horizontal positions come from the track. A slider 140 units high has 100 units of scale
        // and a tick every 10.
        const float top = slider.getY() + 20.0f, bottom = slider.getBottom() - 20.0f;
        g.setColour (silkscreen.withAlpha (0.9f));
        for (int i = 0; i <= 10; ++i)
        {
            const float y = top + (bottom - top) * (float) i / 10.0f;
            // Ticks 0, 5 and 10 are the long ones, marking the ends and the middle.
            const float len = (i % 5 == 0) ? 6.0f : 3.5f;
            // Subtracting the length aligns the inner ends of the left ticks 3 units from the
            // slot, mirroring the right side. The 0.4 centres the 0.8 unit tick on its position.
            g.fillRect (track.getX() - 3.0f - len, y - 0.4f, len, 0.8f);
            g.fillRect (track.getRight() + 3.0f, y - 0.4f, len, 0.8f);
        }
        auto s = caption (6.0f);
        text.draw (g, "+", { track.getRight() + 6.0f, top - 12.0f, 10.0f, 8.0f }, s);
        text.draw (g, "-", { track.getRight() + 6.0f, bottom + 4.0f, 10.0f, 8.0f }, s);
    }

    // Display window: backlit glass under the character display, which draws only its dots.
    ControlPainter::paintLcdGlass (g, toRect (ZelPanelLayout::displayWindow), juce::Colour (ZelPanelLayout::displayBacklight), 4.0f);

    // Paints a dark seat and a faint outline 1.5 units outside the lamp's bounds, with no lit
    // state.
    for (const auto& led : ZelPanelLayout::leds)
    {
        const auto r = toRect (led.bounds);
        g.setColour (juce::Colour (0xff0a0a0b));
        g.fillRoundedRectangle (r.expanded (1.5f), 1.5f);
        g.setColour (silkscreen.withAlpha (0.35f));
        g.drawRoundedRectangle (r.expanded (1.5f), 1.5f, 0.5f);
        // An LED without a caption needs an empty string in the table, not a null pointer, because
        // the first character is read directly. The same holds for the function and tape texts of
        // the buttons below.
        if (*led.caption != 0)
            text.draw (g, led.caption, { r.getRight() + 5.0f, r.getY() - 2.0f, 60.0f, r.getHeight() + 4.0f },
                       caption (6.5f, silkscreen, juce::Justification::centredLeft));
    }

    for (const auto& b : ZelPanelLayout::buttons)
    {
        const auto r = toRect (b.bounds);
        ArtSurface::recess (g, r.expanded (2.0f), 3.0f, juce::Colour (0xff101113), 2.0f);

        // Numbered buttons stack two lines above the key: the digit from 12 to 2 units over it,
        // and the function from 20 to 12, so the bands meet without overlapping.
        if (b.captionStyle == ZelCaptionStyle::numbered)
        {
            auto digit = caption (9.0f);
            digit.weight = 0.05f;
            text.draw (g, b.caption, { r.getX() - 8.0f, r.getY() - 12.0f, r.getWidth() + 16.0f, 10.0f }, digit);
            text.draw (g, b.function, { r.getX() - 10.0f, r.getY() - 20.0f, r.getWidth() + 20.0f, 8.0f }, caption (6.0f, silkscreen.withAlpha (0.85f)));
        }
        else
        {
            const auto area = juce::Rectangle<float> (r.getX() - 14.0f, r.getY() - 13.0f, r.getWidth() + 28.0f, 9.0f);
            // Captions of seven or more characters are set slightly smaller to fit the same area;
            // six still get the full 7.0.
            const auto s = caption (juce::String (b.caption).length() > 6 ? 6.5f : 7.0f);

            if (b.captionStyle == ZelCaptionStyle::word)
            {
                text.draw (g, b.caption, area, s);
            }
            else
            {
                // Measured with the same style that draws the caption, since the arrow is placed
                // from the text's left edge. For a width of 20, shifted right by 4, the text runs
                // from -6 to 14 about the area's centre and the arrow from -14.5 to -9.5, so the
                // pair looks centred together.
                const float w = text.widthOf (b.caption, s);
                text.draw (g, b.caption, area.translated (4.0f, 0.0f), s);
                triangle (g, { area.getCentreX() + 4.0f - w * 0.5f - 6.0f, area.getCentreY() }, 5.0f,
                          b.captionStyle == ZelCaptionStyle::arrowUp, silkscreen);
            }

            // Limited to word buttons, because numbered ones have already printed their function
            // above the key.
            if (*b.function != 0 && b.captionStyle == ZelCaptionStyle::word)
                text.draw (g, b.function, { r.getX() - 14.0f, r.getBottom() + 3.0f, r.getWidth() + 28.0f, 7.0f }, caption (5.5f, accent));
        }

        // This band overlaps the one used for a word button's function, so such an entry should
        // fill only one of the two texts.
        if (*b.tapeFunction != 0)
            text.draw (g, b.tapeFunction, { r.getX() - 10.0f, r.getBottom() + 4.0f, r.getWidth() + 20.0f, 8.0f }, caption (6.5f, accent));
    }

    for (const auto& legend : ZelPanelLayout::legends)
    {
        const auto r = toRect (legend.bounds);
        // Brackets take the accent colour for both text and lines. A style not tested here keeps
        // the centred silkscreen caption.
        const bool bracket = legend.style == ZelLegendStyle::accentBracket;
        auto s = caption (legend.height, bracket ? accent : silkscreen);
        if (legend.style == ZelLegendStyle::rightAligned)
            s.justification = juce::Justification::centredRight;
        if (legend.style == ZelLegendStyle::heavy)
        {
            s.tracking = 0.04f;
            s.weight = 0.06f;
        }
        text.draw (g, legend.text, r, s);

        if (bracket)
        {
            // A bracket under the tape functions, broken by its legend.
            const float w = text.widthOf (legend.text, s) + 8.0f;
            // The gap is the text width plus 4 units on either side. With bounds from 100 to 200
            // and text 32 wide, the rule runs from 100 to 130 and from 170 to 200. The text must
            // be at least 8 units narrower than the bounds, or the two halves would run into the
            // legend.
            g.setColour (accent);
            const float y = r.getCentreY();
            g.drawLine (r.getX(), y - 3.0f, r.getX(), y, 0.7f);
            g.drawLine (r.getRight(), y - 3.0f, r.getRight(), y, 0.7f);
            g.drawLine (r.getX(), y, r.getCentreX() - w * 0.5f, y, 0.7f);
            g.drawLine (r.getCentreX() + w * 0.5f, y, r.getRight(), y, 0.7f);
        }
    }
}

// Paints the rails, then the unit plates, then the knob surroundings. The knobs have a loop of
// their own after the plates, so no plate can cover a scale or caption.
void PanelPainter::paintRack (juce::Graphics& g) const
{
    using namespace ork::playview;
    const float W = (float) RackLayout::designWidth, H = (float) RackLayout::designHeight;
    // The rails start at this height; above it the background fill is all they leave.
    const float top = (float) RackLayout::panelHeight;

    g.fillAll (juce::Colour (0xff0b0b0c));

    // Rack rails with their square holes.
    for (float x : { 0.0f, W - 14.0f })
    {
        const juce::Rectangle<float> rail (x, top, 14.0f, H - top);
        ArtSurface::brushedMetal (g, rail, juce::Colour (0xff77797c), (juce::int64) x + 5, 0.05f);
        // The holes are 5 units wide and set in by 4.5, which centres them on the 14 unit rail.
        // They repeat every 16 units, and the last may be cut by the bottom edge.
        for (float y = top + 10.0f; y < H; y += 16.0f)
        {
            g.setColour (juce::Colour (0xff050505));
            g.fillRect (x + 4.5f, y, 5.0f, 5.0f);
        }
    }

    KnobPainter::ScaleStyle scale;
    scale.colour = silkscreen;
    scale.tickWidth = 0.8f;
    scale.textHeight = 5.5f;

    for (int u = 0; u < RackLayout::numUnits; ++u)
    {
        const auto& unit = RackLayout::units[u];
        const auto plate = toRect (unit.plate);
        // The shadow goes down first, dropped by 2 units, so the plate hides all but what shows
        // past its edges.
        ArtSurface::boxShadow (g, plate.translated (0.0f, 2.0f), 2.0f, 3.0f, 0.7f);
        ArtSurface::brushedMetal (g, plate, juce::Colour (0xff2e3136), 20 + u, 0.05f);
        ArtSurface::bevel (g, plate, 2.0f, 1.0f, 0.35f);

        // Unit stripe and title on the left of the plate.
        const juce::Colour stripe (unit.accent);
        // This colour comes from the unit's table entry, not from the file's orange accent, and
        // also tints the small line under the title.
        g.setColour (stripe);
        g.fillRect (plate.getX() + 18.0f, plate.getY() + 8.0f, 3.0f, plate.getHeight() - 16.0f);
        auto title = caption (12.0f, silkscreen, juce::Justification::centredLeft);
        title.tracking = 0.12f;
        title.weight = 0.04f;
        text.draw (g, unit.title, { plate.getX() + 28.0f, plate.getY() + 20.0f, 140.0f, 16.0f }, title);
        text.draw (g, "ORK8810 FX", { plate.getX() + 28.0f, plate.getY() + 38.0f, 140.0f, 9.0f },
                   caption (6.0f, stripe.withAlpha (0.9f), juce::Justification::centredLeft));

        for (auto p : { juce::Point<float> (plate.getX() + 8.0f, plate.getY() + 10.0f), { plate.getX() + 8.0f, plate.getBottom() - 10.0f },
                        { plate.getRight() - 8.0f, plate.getY() + 10.0f }, { plate.getRight() - 8.0f, plate.getBottom() - 10.0f } })
            ArtSurface::screw (g, p, 3.2f, 0.7f + (float) u);
    }

    for (const auto& k : RackLayout::knobs)
    {
        const auto r = toRect (k.bounds);
        const float radius = r.getWidth() * 0.5f;
        // The corner radius is half the width of the enlarged square, which makes the seat a
        // circle.
        ArtSurface::recess (g, r.expanded (1.0f), radius + 1.0f, juce::Colour (0xff141518), 1.5f);
        // Ticks sit at fixed distances here, 3 to 7 units outside the knob whatever its size. The
        // caption's band ends 11 units above the knob and so clears them.
        KnobPainter::paintScale (g, r.getCentre(), radius + 3.0f, radius + 7.0f, k.scale, 11, scale, &text, k.minText, k.maxText);
        text.draw (g, k.caption, { r.getX() - 30.0f, r.getY() - 20.0f, r.getWidth() + 60.0f, 9.0f }, caption (7.5f));
    }
}

void PanelPainter::paintEditView (juce::Graphics& g) const
{
    using namespace ork::editview;
    const float W = (float) EditViewLayout::designWidth, H = (float) EditViewLayout::designHeight;
    // These colours also act as tags: the loop below compares a fill's colour with them to choose
    // how it is painted. Giving two of them the same value would send fills down the wrong branch.
    const juce::Colour panel (EditViewLayout::panelColour), field (EditViewLayout::fieldColour);
    const juce::Colour ink (0xff1b2430);

    ArtSurface::paintedMetal (g, { 0.0f, 0.0f, W, H }, panel, 31, 0.03f);

    // Fields as raised plates, separators as grooves cut back to the panel colour.
    for (const auto& fill : EditViewLayout::fills)
    {
        const auto r = toRect (fill.bounds);
        // Fills are painted in table order, so a separator or display has to come after the field
        // it lies on.
        const juce::Colour c (fill.colour);
        if (c == field)
        {
            ArtSurface::boxShadow (g, r.translated (0.0f, 1.5f), 4.0f, 3.0f, 0.35f);
            // The number built from the position, 90 for x 10 and y 20, stays the same from run to
            // run while usually differing between fields.
            ArtSurface::paintedMetal (g, r, field, fill.bounds.x * 7 + fill.bounds.y, 0.04f);
            ArtSurface::bevel (g, r, 4.0f, 1.0f, 0.3f);
        }
        else if (c == panel)
        {
            // A slightly darker strip with a thin shadow along its left edge reads as a groove.
            g.setColour (panel.darker (0.05f));
            g.fillRect (r);
            g.setColour (juce::Colours::black.withAlpha (0.25f));
            g.fillRect (r.withWidth (0.6f));
        }
        else if (c == juce::Colour (EditViewLayout::valueDisplayColour))
        {
            // The glass extends 3 units past the table bounds and covers whatever was painted
            // there before.
            ControlPainter::paintLcdGlass (g, r.expanded (3.0f), c, 3.0f);
        }
        else
        {
            // Any other colour becomes a plain raised plate in that colour. Its outline is inset
            // by half a unit, which keeps the 0.8 unit stroke inside the plate.
            ArtSurface::boxShadow (g, r.translated (0.0f, 1.5f), 4.0f, 3.0f, 0.4f);
            g.setColour (c);
            g.fillRoundedRectangle (r, 4.0f);
            g.setColour (juce::Colours::white.withAlpha (0.18f));
            g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 0.8f);
        }
    }

    // A rule under each section header; the header labels print their own names above it.
    for (const auto& header : EditViewLayout::headers)
    {
        // Narrow headers get no rule. At exactly 48 units one is drawn, 36 long after the 6 unit
        // inset at both ends.
        if (header.bounds.w < 48)
            continue;
        const auto r = toRect (header.bounds);
        g.setColour (ink.withAlpha (0.55f));
        g.fillRect (r.getX() + 6.0f, r.getBottom() - 1.0f, r.getWidth() - 12.0f, 1.0f);
        // A light line directly under the dark one makes the rule look engraved.
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.fillRect (r.getX() + 6.0f, r.getBottom(), r.getWidth() - 12.0f, 0.6f);
    }

    // No text is passed to paintScale in this view, so only tick width and colour are set.
    KnobPainter::ScaleStyle scale;
    scale.tickWidth = 0.8f;

    for (const auto& k : EditViewLayout::knobs)
    {
        const auto r = toRect (k.bounds);
        // Judged by the top edge of the knob: above 96 units the ticks are a little stronger. The
        // colour is set on every pass because the style object is reused.
        const bool onPanel = k.bounds.y < 96;
        scale.colour = onPanel ? ink.withAlpha (0.8f) : ink.withAlpha (0.75f);
        const float radius = r.getWidth() * 0.5f;
        // The ticks straddle the knob's edge, from 18.4 to 21.6 units for a knob 40 wide.
        KnobPainter::paintScale (g, r.getCentre(), radius * 0.92f, radius * 1.08f, k.scale, k.ticks, scale);
    }

    for (const auto& frame : EditViewLayout::groupFrames)
    {
        const auto r = toRect (frame);
        // The faint wash tints whatever is already inside the frame, tick marks included. The
        // light outline, shifted down and right by 0.7, gives the dark one an engraved edge.
        g.setColour (ink.withAlpha (0.06f));
        g.fillRoundedRectangle (r, 5.0f);
        g.setColour (ink.withAlpha (0.4f));
        g.drawRoundedRectangle (r, 5.0f, 0.8f);
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.drawRoundedRectangle (r.translated (0.7f, 0.7f), 5.0f, 0.5f);
    }

    {
        const auto r = toRect (EditViewLayout::glideModeSwitch);
        ArtSurface::recess (g, r.expanded (2.0f), 3.0f, juce::Colour (0xff2a3038), 2.0f);
    }

    for (const auto& scope : EditViewLayout::scopes)
    {
        const auto r = toRect (scope);
        g.setColour (juce::Colour (0xff20262e));
        // The opaque surround goes under the recess; painted after it, it would cover the black
        // screen area. Both follow the group frames, so no frame's wash lies over a scope.
        g.fillRoundedRectangle (r.expanded (3.0f), 3.0f);
        ArtSurface::recess (g, r, 1.0f, juce::Colours::black, 2.0f);
    }
}
