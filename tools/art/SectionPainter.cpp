/*
 * Turns a layout table into the background image of a section screen, at two pixels per design
 * unit. The plate and header band go down first, then the frames in table order, then the knob
 * scales with their marks, so later items cover earlier ones where they overlap. The table decides
 * what appears and where, while most line widths and offsets are fixed in the drawing code. The
 * wave shape drawing is static and can be used without an instance.
 */
#include "SectionPainter.h"

#include "ArtSurface.h"
#include "ArtText.h"
#include "ControlPainter.h"
#include "KnobPainter.h"

#include "SectionArtLayout.h"

namespace
{
juce::Rectangle<float> toRect (const ork::layout::Bounds& b) { return { (float) b.x, (float) b.y, (float) b.w, (float) b.h }; }

const juce::Colour ink (0xff18202a);
} // namespace

SectionPainter::SectionPainter (const ArtText& textToUse) : text (textToUse) {}

// The low level is y1, because y grows downwards. Any shape other than 0, 1 or 2, negative values
// included, draws the combined picture. Strokes are centred on the path, so half the thickness
// falls outside area at its edges.
void SectionPainter::paintWaveShape (juce::Graphics& g, juce::Rectangle<float> area, int shape, juce::Colour colour, float thickness)
{
    const float x0 = area.getX(), x1 = area.getRight(), y0 = area.getY(), y1 = area.getBottom();
    const float xm = area.getCentreX(), ym = area.getCentreY();
    juce::Path p;

    auto saw = [&] (juce::Path& path, float from, float to)
    {
        path.startNewSubPath (from, y1);
        path.lineTo (to, y0);
        path.lineTo (to, y1);
    };
    auto tri = [&] (juce::Path& path, float from, float to)
    {
        path.startNewSubPath (from, y1);
        path.lineTo ((from + to) * 0.5f, y0);
        path.lineTo (to, y1);
    };

    switch (shape)
    {
        case 0: saw (p, x0, xm); saw (p, xm, x1); break;
        case 1: tri (p, x0, xm); tri (p, xm, x1); break;
        case 2:
            // High over the left half and low over the right, ending on the rise of the next
            // period.
            p.startNewSubPath (x0, y1);
            p.lineTo (x0, y0); p.lineTo (xm, y0); p.lineTo (xm, y1); p.lineTo (x1, y1); p.lineTo (x1, y0);
            break;
        default:
        {
            // Sawtooth plus triangle: the two small shapes side by side with a plus between.
            const float third = area.getWidth() / 3.0f;
            saw (p, x0, x0 + third);
            tri (p, x1 - third, x1);
            // For a width of 11, each small shape takes about 3.67 and the plus spans 2.2, centred
            // in the remaining 3.67.
            p.startNewSubPath (xm - third * 0.3f, ym); p.lineTo (xm + third * 0.3f, ym);
            p.startNewSubPath (xm, ym - third * 0.3f); p.lineTo (xm, ym + third * 0.3f);
            break;
        }
    }

    g.setColour (colour);
    g.strokePath (p, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::square));
}

juce::Image SectionPainter::background (const ork::sections::SectionBackgroundArt& art) const
{
    using namespace ork::sections;
    const float W = (float) art.designWidth, H = (float) art.designHeight;
    juce::Image image (juce::Image::RGB, art.designWidth * 2, art.designHeight * 2, true);
    juce::Graphics g (image);
    // From here on coordinates are in design units: a 200 x 150 design fills a 400 x 300 image.
    g.addTransform (juce::AffineTransform::scale (2.0f));

    const juce::Colour field (SectionArtLayout::fieldColour);
    const bool desktop = art.designWidth > 300;

    // The hash depends only on the resource name, so repainting the same background passes the
    // same number again.
    ArtSurface::paintedMetal (g, { 0.0f, 0.0f, W, H }, field, juce::String (art.resource).hashCode(), 0.045f);

    // Title band with a rule under it (the editors print their titles there); the desktop
    // selector has its header band behind the source row and knobs instead.
    const float band = desktop ? 78.0f : 24.0f;
    g.setColour (juce::Colours::white.withAlpha (0.14f));
    g.fillRect (0.0f, 0.0f, W, band);
    // The dark line ends where the light one begins, which reads as an engraved groove: with a
    // band of 24 they cover 23 to 24 and 24 to 24.6.
    g.setColour (ink.withAlpha (0.5f));
    g.fillRect (0.0f, band - 1.0f, W, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.3f));
    g.fillRect (0.0f, band, W, 0.6f);
    ArtSurface::bevel (g, { 0.0f, 0.0f, W, H }, 0.0f, 1.5f, 0.35f);

    for (int i = 0; i < art.numFrames; ++i)
    {
        const auto& frame = art.frames[i];
        const auto r = toRect (frame.bounds);
        switch (frame.kind)
        {
            case FrameKind::group:
                g.setColour (ink.withAlpha (0.35f));
                g.drawRoundedRectangle (r, 4.0f, 0.8f);
                g.setColour (juce::Colours::white.withAlpha (0.18f));
                g.drawRoundedRectangle (r.translated (0.6f, 0.6f), 4.0f, 0.5f);
                break;
            case FrameKind::switchSlot:
                g.setColour (ink.withAlpha (0.8f));
                g.drawRoundedRectangle (r, 3.0f, 1.0f);
                // Leader lines from the three lever positions to the legends beside them.
                for (int p = 0; p < 3; ++p)
                {
                    // The slot, less 2 units at each end, is split into thirds and each line sits
                    // at the middle of one: a height of 34 gives offsets of 7, 17 and 27.
                    const float y = r.getY() + 2.0f + (r.getHeight() - 4.0f) * (1.0f / 6.0f + (float) p / 3.0f);
                    g.drawLine (r.getRight() + 1.0f, y, r.getRight() + 5.0f, y, 0.8f);
                }
                break;
            case FrameKind::buttonSeat:
                ArtSurface::recess (g, r, 4.0f, field.darker (0.45f), 2.0f);
                break;
            case FrameKind::lampBezel:
                g.setColour (juce::Colour (0xff0e0f11));
                g.fillRoundedRectangle (r, 2.0f);
                g.setColour (juce::Colours::white.withAlpha (0.3f));
                g.drawRoundedRectangle (r, 2.0f, 0.6f);
                break;
            case FrameKind::displayWindow:
                ControlPainter::paintLcdGlass (g, r, juce::Colour (SectionArtLayout::displayBacklight), 3.0f);
                break;
            case FrameKind::darkWell:
                ArtSurface::recess (g, r, 3.0f, juce::Colour (0xff0a0b0d), 3.0f);
                break;
            case FrameKind::headingRule:
                // Only the position and width of the bounds count here; their height is ignored.
                g.setColour (ink.withAlpha (0.55f));
                g.fillRect (r.withHeight (1.0f));
                g.setColour (juce::Colours::white.withAlpha (0.25f));
                g.fillRect (r.withY (r.getY() + 1.0f).withHeight (0.6f));
                break;
        }
    }

    KnobPainter::ScaleStyle scale;
    scale.colour = ink.withAlpha (0.85f);
    scale.tickWidth = 0.9f;
    scale.textHeight = 6.0f;

    for (int i = 0; i < art.numKnobs; ++i)
    {
        const auto& k = art.knobs[i];
        const auto r = toRect (k.bounds);
        const auto c = r.getCentre();
        // The radius comes from the width alone, so the height of the bounds affects only where
        // the centre lies.
        const float radius = r.getWidth() * 0.5f;

        KnobPainter::paintScale (g, c, radius * 0.93f, radius * 1.1f, k.scale, k.ticks, scale, &text, k.minText, k.maxText);

        if (k.marks == PositionMarks::waveShapes)
        {
            for (int s = 0; s < SectionArtLayout::numWaveShapes; ++s)
            {
                // Marks sit outside the scale at 1.42 radii, spread evenly from 0 to 1 along the
                // travel; four shapes land at 0, 1/3, 2/3 and 1.
                const auto at = KnobPainter::pointAt (c, radius * 1.42f, (float) s / (float) (SectionArtLayout::numWaveShapes - 1));
                paintWaveShape (g, juce::Rectangle<float> (11.0f, 6.0f).withCentre (at), s, ink, 0.9f);
            }
        }
        else if (k.marks == PositionMarks::texts && k.positionTexts != nullptr)
        {
            ArtText::Style s;
            s.height = 6.0f;
            s.colour = ink;
            s.tracking = 0.05f;
            s.weight = 0.02f;
            // The table must supply at least ticks entries in positionTexts, and ticks must not be
            // 1, since the fraction divides by ticks - 1. Three texts land at 0, 0.5 and 1.
            for (int p = 0; p < k.ticks; ++p)
            {
                const auto at = KnobPainter::pointAt (c, radius * 1.42f, (float) p / (float) (k.ticks - 1));
                text.draw (g, k.positionTexts[p], juce::Rectangle<float> (20.0f, 7.0f).withCentre (at), s);
            }
        }
    }

    return image;
}
