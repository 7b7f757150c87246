/*
 * Draws controls through the product's look-and-feels into images and reads single pixels to tell
 * which artwork frame was shown and where. Diagnostic replaces the artwork with generated strips
 * and flat images, so a pixel's colour identifies its source. The knob, switch and slider tests
 * set a range, then a value, then take a snapshot and compare it with a table. The LED tests hand
 * a strip straight to the widget, and the last group checks the sizes, fonts and text drawing of
 * the real looks.
 */
#include "WidgetTestSupport.h"

#include "OrnHorizontalSlierLookAndFeel.h"
#include "OrnLookAndFeel.h"
#include "OrnLookAndFeelLcdCombo.h"
#include "OrnThreeStateSwitchLookAndFeel.h"
#include "bxjuce/widgets/BxLed.h"

#include <gtest/gtest.h>

#include <map>

using widgettest::frameAt;

namespace
{
// The tags differ so that equal frame numbers from two strips still give different pixels.
constexpr juce::uint8 whiteTag = 0x40, redTag = 0x80, cyanTag = 0xc0;
const juce::Colour switchBody { 0xff102030 }, switchLever { 0xfff0e0d0 };
const juce::Colour sliderTrack { 0xff203040 }, sliderThumb { 0xffd0e0f0 };

/** A look-and-feel drawing from strips made here instead of the program's artwork: knob
    frames of flat colours that name the frame (and, in blue, the strip), flat switch and slider
    parts. Small frames on purpose: the look scales them to the control. */
template <class Look>
struct Diagnostic : Look
{
    // This override is the only thing that separates a Diagnostic from the look under test: the
    // value-to-frame and value-to-position arithmetic that runs is the product's own.
    juce::Image getArtwork (const char* name) const override
    {
        // Built on the first call and then shared by every instance of the same Diagnostic type.
        // Knob strips hold 101 frames, numbered 0 to 100.
        static const std::map<juce::String, juce::Image> art {
            { "OrnKnobWhite_png", widgettest::diagnosticStrip (101, 8, 8, whiteTag) },
            { "OrnKnobRed_png", widgettest::diagnosticStrip (101, 8, 8, redTag) },
            { "OrnKnobCyan_png", widgettest::diagnosticStrip (101, 8, 8, cyanTag) },
            { "ThreeStateSwitchBack_png", widgettest::flatImage (48, 96, switchBody) },
            { "ThreeStateSwitchThumb_png", widgettest::flatImage (48, 32, switchLever) },
            { "HorizontalSliderBack_png", widgettest::flatImage (240, 48, sliderTrack) },
            { "HorizontalSliderThumb_png", widgettest::flatImage (72, 48, sliderThumb) },
        };

        const auto found = art.find (name);
        // A name that is not in the table gives a null image.
        return found != art.end() ? found->second : juce::Image();
    }
};

juce::Image drawn (juce::Slider& slider, float scale = 1.0f)
{
    return widgettest::snapshot (slider, scale);
}
}

TEST (KnobLook, FrameFollowsTheValueRoundedUp)
{
    struct Case { double minimum, maximum, value; int frame; };
    // The position in the range is scaled to 0..100 and rounded up: -17 on -18..18 is 1/36, or
    // 2.78, so frame 3, and 64 of 127 is 50.39, so frame 51. The value 7 guards the rounding,
    // because 0.07 times 100 in doubles lands just above 7 and a bare ceiling would show frame 8.
    const Case cases[] = {
        { 0, 100, 0, 0 },     { 0, 100, 0.5, 1 },   { 0, 100, 50, 50 },   { 0, 100, 100, 100 },
        { 0, 100, 7, 7 },     { 0, 100, 99.2, 100 },
        { -100, 100, 0, 50 }, { -100, 100, -100, 0 }, { -100, 100, 100, 100 },   // exciter mix
        { -18, 18, 0, 50 },   { -18, 18, -17, 3 },    { -18, 18, 18, 100 },      // equaliser
        { 0, 127, 64, 51 },
    };

    Diagnostic<OrnLookAndFeel> look;
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&look);
    knob.setSize (48, 48);

    for (const auto& c : cases)
    {
        // The range comes first because setValue clamps to the current one. The interval of 0
        // turns snapping off, so 0.5 and 99.2 stay as they are.
        knob.setRange (c.minimum, c.maximum, 0.0);
        knob.setValue (c.value, juce::dontSendNotification);

        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = drawn (knob, scale);
            EXPECT_EQ (frameAt (image, (int) (24 * scale), (int) (24 * scale), whiteTag), c.frame)
                << c.value << " on " << c.minimum << ".." << c.maximum << " at scale " << scale;
        }
    }

    knob.setLookAndFeel (nullptr);
}

TEST (KnobLook, ThumbColourChoosesTheStrip)
{
    struct Case { juce::uint32 thumb; juce::uint8 tag; };
    // Only the exact opaque red and cyan select their strips. An alpha of 0xfe or a blue of 1 is
    // already enough to fall back to white.
    const Case cases[] = {
        { 0xffff0000, redTag }, { 0xff00ffff, cyanTag }, { 0xfeff0000, whiteTag },
        { 0xffff0001, whiteTag }, { 0xffffffff, whiteTag },
    };

    Diagnostic<OrnLookAndFeel> look;

    for (const auto& c : cases)
    {
        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob.setLookAndFeel (&look);
        knob.setRange (0, 100, 1);
        knob.setValue (30, juce::dontSendNotification);
        knob.setColour (juce::Slider::thumbColourId, juce::Colour (c.thumb));
        knob.setSize (32, 32);
        EXPECT_EQ (frameAt (drawn (knob), 16, 16, c.tag), 30) << std::hex << c.thumb;
        knob.setLookAndFeel (nullptr);
    }
}

TEST (KnobLook, OnlyTheFocusedKnobItselfShowsTheRing)
{
    // Keyboard focus is given only to components that are showing, so this test needs a real
    // window instead of a bare snapshot.
    widgettest::DesktopWindow window (200, 100);
    Diagnostic<OrnLookAndFeel> look;

    struct KnobWithChild : juce::Slider
    {
        KnobWithChild() : juce::Slider (RotaryHorizontalVerticalDrag, NoTextBox)
        {
            setWantsKeyboardFocus (true);
            child.setWantsKeyboardFocus (true);
            child.setBounds (20, 20, 4, 4);
            addAndMakeVisible (child);
        }
        juce::Component child;
    };

    auto* knob = new KnobWithChild();
    knob->setLookAndFeel (&look);
    knob->setRange (0, 100, 1);
    knob->setBounds (10, 10, 48, 48);
    window.addAndMakeVisible (knob);

    // The knob keeps its initial value of 0, so frame 0 of the white strip is what lies under the
    // rings.
    const auto frameColourAt0 = widgettest::frameColour (0, whiteTag);

    knob->grabKeyboardFocus();
    ASSERT_TRUE (knob->hasKeyboardFocus (false)) << "the test display gives no focus";
    auto image = drawn (*knob);

    struct Ring { int inset; juce::uint8 alpha; };
    // Three one-pixel cyan rings fade outwards, at roughly 75, 50 and 25 percent. Each is sampled
    // at the middle of the top edge and of the left edge. The tolerance of 2 absorbs rounding in
    // the blend.
    for (auto ring : { Ring { 4, 191 }, Ring { 3, 128 }, Ring { 2, 64 } })
    {
        const auto expected = frameColourAt0.interpolatedWith (juce::Colours::cyan, ring.alpha / 255.0f);
        const auto got = image.getPixelAt (24, ring.inset);
        EXPECT_NEAR (got.getGreen(), expected.getGreen(), 2) << ring.inset;
        EXPECT_NEAR (got.getBlue(), expected.getBlue(), 2) << ring.inset;
        EXPECT_EQ (image.getPixelAt (ring.inset, 24).getGreen(), got.getGreen()) << "left edge too";
    }
    EXPECT_EQ (image.getPixelAt (24, 1), frameColourAt0) << "nothing outside the rings";
    EXPECT_EQ (image.getPixelAt (24, 5), frameColourAt0) << "nothing inside them";

    // The knob now has focus only through its child. The argument false to hasKeyboardFocus makes
    // the same distinction, as it leaves children out.
    knob->child.grabKeyboardFocus();
    ASSERT_TRUE (knob->child.hasKeyboardFocus (false));
    image = drawn (*knob);
    EXPECT_EQ (image.getPixelAt (24, 4), frameColourAt0) << "a focused child is not the knob";

    // The window is declared before the look and so outlives it. Without this reset the knob in
    // the window would still refer to a look that is being destroyed.
    knob->setLookAndFeel (nullptr);
}

TEST (SwitchLook, LeverTopFollowsTheValue)
{
    struct Case { double value; int top; };
    // The lever is a third of the 96-pixel height, which leaves 64 pixels of travel. The highest
    // value sits at the top, and each step down moves the lever 32 pixels.
    const Case cases[] = { { 2, 0 }, { 1, 32 }, { 0, 64 } };

    Diagnostic<OrnThreeStateSwitchLookAndFeel> look;
    juce::Slider sw (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    sw.setLookAndFeel (&look);
    sw.setRange (0, 2, 1);
    sw.setSize (48, 96);

    for (const auto& c : cases)
    {
        sw.setValue (c.value, juce::dontSendNotification);

        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = drawn (sw, scale);
            int top = -1, bottom = -1;

            // Walks down the centre column. Each pixel must be exactly lever or body, so a blurred
            // edge between the two fails as well.
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (image.getWidth() / 2, y) == switchLever)
                {
                    if (top < 0) top = y;
                    bottom = y;
                }
                else
                {
                    EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, y), switchBody) << y;
                }

            EXPECT_EQ (top, (int) ((float) c.top * scale)) << c.value << " at scale " << scale;
            // Both ends are inclusive, hence the added 1. At scale 2 the middle position gives top
            // 64 and bottom 127, a height of 64.
            EXPECT_EQ (bottom - top + 1, (int) (32 * scale)) << "lever height";
        }
    }

    sw.setLookAndFeel (nullptr);
}

TEST (HorizontalSliderLook, ThumbLeftFollowsTheValue)
{
    // 240 x 48 slider, 72 x 48 thumb: 168 pixels of travel.
    struct Case { double value; int left; };
    // The left edge is the value's share of the travel without its fraction: 33 percent of 168 is
    // 55.44, so 55.
    const Case cases[] = { { 0, 0 }, { 50, 84 }, { 100, 168 }, { 33, 55 } };

    Diagnostic<OrnHorizontalSlierLookAndFeel> look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&look);
    slider.setRange (0, 100, 0);
    slider.setSize (240, 48);

    for (const auto& c : cases)
    {
        slider.setValue (c.value, juce::dontSendNotification);
        const auto image = drawn (slider);
        int left = -1;

        for (int x = 0; x < 240 && left < 0; ++x)
            if (image.getPixelAt (x, 24) == sliderThumb)
                left = x;

        EXPECT_EQ (left, c.left) << c.value;
        // The first pixel past the thumb shows the track again. At 100 that is x = 240, outside
        // the image, where getPixelAt returns a transparent colour.
        EXPECT_EQ (image.getPixelAt (c.left + 72, 24), c.value < 100 ? sliderTrack : juce::Colour()) << c.value;
    }

    slider.setLookAndFeel (nullptr);
}

TEST (LedStrip, ValueChoosesTheFrame)
{
    struct Case { int frames; float value; int frame; };
    // The value is clamped to 0..1 and scaled to the last frame's index, and not-a-number counts
    // as 0. The cases just below a step rule out truncation: 0.0999 times 10 is 0.999 and must
    // show frame 1, and 0.999 times 100 must show frame 100.
    const Case cases[] = {
        { 11, 0.0f, 0 }, { 11, 0.5f, 5 }, { 11, 1.0f, 10 }, { 11, 2.0f, 10 }, { 11, -0.5f, 0 },
        { 11, 0.0999f, 1 }, { 11, std::numeric_limits<float>::quiet_NaN(), 0 },
        { 101, 0.5f, 50 }, { 101, 0.999f, 100 }, { 101, 0.33f, 33 },
    };

    for (const auto& c : cases)
    {
        bxjuce::BxLed led (widgettest::diagnosticStrip (c.frames, 20, 10), c.frames);
        led.setSize (40, 20);
        led.setValue (c.value);

        for (float scale : { 1.0f, 2.0f })
            EXPECT_EQ (frameAt (widgettest::snapshot (led, scale), (int) (20 * scale), (int) (10 * scale)), c.frame)
                << c.frames << " frames at " << c.value << ", scale " << scale;
    }
}

TEST (LedStrip, WithoutAnImageDrawsNothing)
{
    // Starts with a null image. The strip set later measures 4 x 5 pixels, too few in either
    // direction to give 11 frames a pixel each.
    bxjuce::BxLed led ({}, 11);
    led.setSize (10, 10);
    led.setValue (0.7f);
    EXPECT_EQ (widgettest::snapshot (led).getPixelAt (5, 5).getAlpha(), 0);

    // A strip shorter than its frame count has no whole frame to show.
    led.setImage (widgettest::diagnosticStrip (1, 4, 5), 11);
    EXPECT_EQ (widgettest::snapshot (led).getPixelAt (5, 5).getAlpha(), 0);
}

TEST (ProductLook, SizesAndFonts)
{
    OrnLookAndFeel look;
    EXPECT_EQ (look.getDefaultScrollbarWidth(), 24);

    struct Case { int buttonHeight; float fontHeight; };
    // Below a height of 40 the font is 0.6 of the button, capped at 16: 26 gives 15.6, while 39
    // would give 23.4 and is held at 16. From 40 on it is a fixed 28.
    for (auto c : { Case { 20, 12.0f }, Case { 26, 15.6f }, Case { 39, 16.0f }, Case { 40, 28.0f }, Case { 80, 28.0f } })
    {
        juce::TextButton button;
        EXPECT_NEAR (look.getTextButtonFont (button, c.buttonHeight).getHeight(), c.fontHeight, 1.0e-4) << c.buttonHeight;
    }

    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 30.0f);
}

TEST (ProductLook, TabsShareTheirBar)
{
    OrnLookAndFeel look;
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setLookAndFeel (&look);
    for (auto name : { "MIDI", "AUDIO", "TUNING", "UI" })
        bar.addTab (name, juce::Colours::grey, -1);
    bar.setSize (600, 40);

    // Four tabs divide the bar's 600 pixels equally.
    EXPECT_EQ (look.getTabButtonBestWidth (*bar.getTabButton (0), 40), 150);

    // This button names the bar as its owner but was never added to it, so it has no share of the
    // width and gets the fallback.
    juce::TabBarButton loose ("X", bar);
    EXPECT_EQ (look.getTabButtonBestWidth (loose, 40), 120) << "outside any bar";

    bar.setLookAndFeel (nullptr);
}

TEST (ProductLook, LcdComboDrawsOnlyItsText)
{
    OrnLookAndFeelLcdCombo look;
    // Red has no green in it and yellow has full green, so a green value above 200 can only come
    // from the text.
    struct Back : juce::Component { void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); } } back;
    back.setSize (200, 40);
    juce::ComboBox combo;
    combo.setLookAndFeel (&look);
    combo.setColour (juce::ComboBox::textColourId, juce::Colours::yellow);
    combo.addItem ("W", 1);
    combo.setSelectedId (1, juce::dontSendNotification);
    back.addAndMakeVisible (combo);
    combo.setBounds (back.getLocalBounds());

    const auto image = widgettest::snapshot (back);
    EXPECT_EQ (image.getPixelAt (195, 20), juce::Colours::red) << "no box, no arrow";
    EXPECT_EQ (image.getPixelAt (100, 2), juce::Colours::red);

    bool textShown = false;
    for (int x = 0; x < 100 && ! textShown; ++x)
        for (int y = 0; y < 40 && ! textShown; ++y)
            textShown = image.getPixelAt (x, y).getGreen() > 200;
    EXPECT_TRUE (textShown);

    combo.setLookAndFeel (nullptr);
}
