/*
 * Supplies fonts, sizes and drawing for the controls, with the font and images taken from embedded
 * resources. The constructor installs the embedded typeface and the destructor withdraws it. A
 * knob is drawn by a chain of steps: its thumb colour picks a strip, getArtwork fetches the image,
 * and knobFrameIndex turns the value into the frame to copy. Alert boxes are painted here in full,
 * with the icon and text sharing one reserved width.
 */
#include "OrnLookAndFeel.h"

#include "OrnEmbeddedResources.h"

#include <cmath>

namespace
{
// The room an alert keeps left of its text for the icon (the framework's alert layout).
constexpr int alertIconRoom = 80;

/** The icon inside the box, in that room, clear of the box's rounded edge. */
juce::Rectangle<float> alertIconArea (juce::Rectangle<int> box) noexcept
{
    constexpr int margin = 14;
    // The side is at most 80 - 28 = 52, and a box 60 high reduces it to 32, so the icon keeps its
    // margin at the bottom too.
    const int side = juce::jmin (alertIconRoom - 2 * margin, box.getHeight() - 2 * margin);
    return juce::Rectangle<int> (box.getX() + margin, box.getY() + margin, side, side).toFloat();
}

constexpr int scrollbarWidth = 24;
constexpr float maxTextButtonFontHeight = 16.0f;
constexpr int tallButtonHeight = 40;
constexpr float tallButtonFontHeight = 28.0f;
constexpr float popupMenuFontHeight = 30.0f;
constexpr int untabbedButtonWidth = 120;
}

OrnLookAndFeel::OrnLookAndFeel()
{
    int size = 0;

    if (const char* data = getEmbeddedResource ("AlataRegular_ttf", size); data != nullptr && size > 0)
        embeddedFace = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);

    // If the resource is missing or cannot be loaded, the framework's default face stays in use.
    if (embeddedFace != nullptr)
        setDefaultSansSerifTypeface (embeddedFace);
}

OrnLookAndFeel::~OrnLookAndFeel()
{
    setDefaultSansSerifTypeface (nullptr);
}

juce::Image OrnLookAndFeel::getArtwork (const char* resourceName) const
{
    int size = 0;
    const char* data = getEmbeddedResource (resourceName, size);
    // Drawing code calls this on each paint. The cache finds the image by the address of its data,
    // so repeated calls need not decode it again.
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

const char* OrnLookAndFeel::knobStripFor (juce::Colour thumbColour) noexcept
{
    // Compares all four channels, so a red or cyan with any other alpha gets the white strip.
    switch (thumbColour.getARGB())
    {
        case redKnobColour:  return "OrnKnobRed_png";
        case cyanKnobColour: return "OrnKnobCyan_png";
        default:             return "OrnKnobWhite_png";
    }
}

int OrnLookAndFeel::knobFrameIndex (const juce::Slider& slider, int numFrames) noexcept
{
    const double minimum = slider.getMinimum(), maximum = slider.getMaximum();

    // Written as a negation so that a NaN limit also ends here, along with an empty range. Fewer
    // than two frames leave nothing to choose.
    if (! (maximum > minimum) || numFrames < 2)
        return 0;

    // Multiplied before dividing: an integer value on an integer range then gives its exact
    // frame, where the proportion first (7 / 100 x 100 = 7.000000000000001) would round up
    // to the next one.
    const double position = (slider.getValue() - minimum) * (numFrames - 1) / (maximum - minimum);

    if (! (position > 0.0))
        return 0;

    // With 101 frames and a range of 0 to 1, the value 0.071 gives position 7.1 and frame 8. The
    // top is capped at the last frame, so the index stays inside the strip.
    return position >= (double) (numFrames - 1) ? numFrames - 1 : (int) std::ceil (position);
}

int OrnLookAndFeel::getDefaultScrollbarWidth()
{
    return scrollbarWidth;
}

juce::Font OrnLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Height 20 gives a 12 point font and height 30 is capped at 16. From height 40 the test below
    // replaces the result with 28.
    juce::Font font (juce::FontOptions (juce::jmin (0.6f * (float) buttonHeight, maxTextButtonFontHeight))
                         .withMetricsKind (getDefaultMetricsKind()));

    if (buttonHeight >= tallButtonHeight)
        font.setHeight (tallButtonFontHeight);

    return font;
}

juce::Font OrnLookAndFeel::getPopupMenuFont()
{
    juce::Font font (juce::FontOptions (17.0f).withMetricsKind (getDefaultMetricsKind()));
    font.setHeight (popupMenuFontHeight);
    return font;
}

// The position and angles passed in are ignored; the frame follows from the slider's own value.
void OrnLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float, float, float, juce::Slider& slider)
{
    const auto strip = getArtwork (knobStripFor (slider.findColour (juce::Slider::thumbColourId)));
    const int frameSize = strip.getWidth();

    if (strip.isValid() && frameSize > 0)
    {
        // Frames are square and stacked downwards, so a strip 64 wide and 6464 high holds 101, and
        // frame k starts at row k x 64.
        const int frames = strip.getHeight() / frameSize;
        g.drawImage (strip, 0, 0, slider.getWidth(), slider.getHeight(),
                     0, knobFrameIndex (slider, frames) * frameSize, frameSize, frameSize);
    }

    // False means that focus inside a child component does not count.
    if (slider.hasKeyboardFocus (false))
    {
        struct Ring { int inset; juce::uint8 alpha; };

        // Three one-pixel outlines that fade towards the edge, giving a soft cyan glow. They are
        // drawn after the knob so that it cannot cover them.
        for (auto ring : { Ring { 4, 191 }, Ring { 3, 128 }, Ring { 2, 64 } })
        {
            g.setColour (juce::Colour ((juce::uint8) 0x00, (juce::uint8) 0xff, (juce::uint8) 0xff, ring.alpha));
            g.drawRect (ring.inset, ring.inset, slider.getWidth() - 2 * ring.inset, slider.getHeight() - 2 * ring.inset, 1);
        }
    }
}

int OrnLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int)
{
    for (auto* c = button.getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* bar = dynamic_cast<juce::TabbedButtonBar*> (c))
            return bar->getNumTabs() > 0 ? bar->getWidth() / bar->getNumTabs() : untabbedButtonWidth;

    return untabbedButtonWidth;
}

void OrnLookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int)
{
    // The tab pages are drawn edge to edge: no line or shadow behind the front tab.
}

void OrnLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                   juce::TextLayout& textLayout)
{
    // As the framework's own look draws it, but with the icon inside the box: that look lets the
    // icon run off the box's top-left corner, which cuts the point and the left corner of the
    // warning sign.
    constexpr float cornerSize = 4.0f;

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), cornerSize, 2.0f);

    const auto bounds = alert.getLocalBounds().reduced (1);
    // Set after the outline is drawn, so the background and all that follows stay off the
    // outermost pixel.
    g.reduceClipRegion (bounds);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    int iconSpaceUsed = 0;

    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        const auto area = alertIconArea (bounds);
        const bool warning = alert.getAlertType() == juce::MessageBoxIconType::WarningIcon;
        juce::Path icon;

        if (warning)
        {
            icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(), area.getBottom());
            icon = icon.createPathWithRoundedCorners (5.0f);
        }
        else
        {
            icon.addEllipse (area);
        }

        // The mark sits in the triangle's wider lower part.
        const auto character = warning ? '!' : alert.getAlertType() == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
        const auto markArea = warning ? area.withTrimmedTop (area.getHeight() * 0.15f) : area;
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (withDefaultMetrics (juce::FontOptions (area.getHeight() * 0.7f, juce::Font::bold)),
                              juce::String::charToString ((juce::juce_wchar) (juce::uint8) character), markArea.getX(),
                              markArea.getY(), markArea.getWidth(), markArea.getHeight(), juce::Justification::centred, false);
        glyphs.createPath (icon);
        // With even-odd filling, the mark added to the same path becomes a hole in the shape, and
        // the box's background shows through it.
        icon.setUsingNonZeroWinding (false);

        // Both colours have the same opacity: alpha 0x66 is 102 of 255, or 0.4.
        g.setColour (warning ? juce::Colour (0x66ff2a00) : juce::Colour (0xff00b0b9).withAlpha (0.4f));
        g.fillPath (icon);
        iconSpaceUsed = alertIconRoom;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The text moves right by 80 only when an icon was drawn. Its height leaves room for the
    // button row.
    textLayout.draw (g, juce::Rectangle<int> (bounds.getX() + iconSpaceUsed, 30, bounds.getWidth(),
                                              bounds.getHeight() - getAlertWindowButtonHeight() - 20).toFloat());
}
