// Writes contact sheets of the widget library and the product look-and-feels into a folder
// (default: gallery/ in the working directory): the character display's whole character set,
// and every widget in its states. Controls drawn from filmstrips use the program's embedded
// artwork; where the program carries none yet, numbered stand-in strips are drawn instead and
// the caption says so.
//   ork_widget_gallery [output folder]      (needs an X display)

#include "OrnEmbeddedResources.h"
#include "OrnHorizontalSlierLookAndFeel.h"
#include "OrnLookAndFeel.h"
#include "OrnThreeStateSwitchLookAndFeel.h"
#include "bxjuce/widgets/BxAlertComponent.h"
#include "bxjuce/widgets/BxCharacterLcd.h"
#include "bxjuce/widgets/BxLcdContrast.h"
#include "bxjuce/widgets/BxLed.h"
#include "bxjuce/widgets/BxScreenKeyboard.h"
#include "bxjuce/widgets/BxSlider.h"
#include "bxjuce/widgets/BxTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <map>

namespace juce::detail
{
// Declared by hand because JUCE's public headers do not offer it. It returns false when it was
// told not to wait and found nothing pending.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
// Button presses and the alerts' closing arrive as messages.
void deliverWaitingMessages()
{
    // Passing true makes the call return on an empty queue, which ends the loop; with false it
    // would wait there for the next message.
    while (juce::detail::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// A null pointer means that the program carries no such resource. The size is only there to
// satisfy the call.
bool hasArtwork (const char* name)
{
    int size = 0;
    return getEmbeddedResource (name, size) != nullptr;
}

// Stacks the frames downwards, so frame k starts at y = k * h and 101 frames of 64 by 64 give a
// strip 6464 pixels high. The hue turns by at most 0.8 of the circle, which keeps the last frame
// from returning to the first one's colour. A grey base has no hue to turn, so there only the
// numbers tell the frames apart.
juce::Image standInStrip (int frames, int w, int h, juce::Colour base)
{
    juce::Image strip (juce::Image::ARGB, w, frames * h, true);
    juce::Graphics g (strip);

    for (int k = 0; k < frames; ++k)
    {
        const juce::Rectangle<int> frame (0, k * h, w, h);
        g.setColour (base.withRotatedHue ((float) k / (float) frames * 0.8f));
        g.fillEllipse (frame.reduced (w / 10).toFloat());
        g.setColour (juce::Colours::black);
        g.setFont (juce::FontOptions ((float) h * 0.35f));
        g.drawText (juce::String (k), frame, juce::Justification::centred);
    }

    return strip;
}

// Draws a bar that is empty in frame 0 and full in the last one. Frame 30 of 101 at width 140
// fills 140 * 30 / 100 = 42 pixels; multiplying before the integer division keeps the steps even.
// It needs at least two frames, as the divisor is frames - 1.
juce::Image standInMeter (int frames, int w, int h)
{
    juce::Image strip (juce::Image::ARGB, w, frames * h, true);
    juce::Graphics g (strip);

    for (int k = 0; k < frames; ++k)
    {
        g.setColour (juce::Colour (0xff102010));
        g.fillRect (0, k * h, w, h);
        g.setColour (juce::Colours::limegreen);
        g.fillRect (0, k * h, w * k / (frames - 1), h);
    }

    return strip;
}

juce::Image flat (int w, int h, juce::Colour c, juce::Colour edge)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.setColour (c);
    // The outline is 2 pixels wide and centred on its path, so the shape is drawn 1 pixel in to
    // keep the whole line inside the image.
    g.fillRoundedRectangle (image.getBounds().toFloat().reduced (1.0f), 4.0f);
    g.setColour (edge);
    g.drawRoundedRectangle (image.getBounds().toFloat().reduced (1.0f), 4.0f, 2.0f);
    return image;
}

/** The program's artwork where it exists, numbered stand-ins otherwise. */
template <class Look>
struct GalleryLook : Look
{
    // Overrides the look's own artwork lookup, so the drawing code of Look runs unchanged on
    // either kind of picture. The real artwork wins name by name, and one row can mix both kinds.
    juce::Image getArtwork (const char* name) const override
    {
        if (hasArtwork (name))
            return Look::getArtwork (name);

        // Built once for each Look, on the first request for a missing name, and kept because the
        // strips are costly to draw. A new filmstrip control needs an entry here, or it gets a
        // null image while its artwork is absent.
        static const std::map<juce::String, juce::Image> standIns {
            { "OrnKnobWhite_png", standInStrip (101, 64, 64, juce::Colours::lightgrey) },
            { "OrnKnobRed_png", standInStrip (101, 64, 64, juce::Colours::red) },
            { "OrnKnobCyan_png", standInStrip (101, 64, 64, juce::Colours::cyan) },
            { "ThreeStateSwitchBack_png", flat (48, 96, juce::Colour (0xff303030), juce::Colours::grey) },
            { "ThreeStateSwitchThumb_png", flat (48, 32, juce::Colours::silver, juce::Colours::white) },
            { "HorizontalSliderBack_png", flat (240, 48, juce::Colour (0xff303030), juce::Colours::grey) },
            { "HorizontalSliderThumb_png", flat (72, 48, juce::Colours::silver, juce::Colours::white) },
        };

        const auto found = standIns.find (name);
        return found != standIns.end() ? found->second : juce::Image();
    }
};

// One missing name is enough to mark the whole row, even when the others are embedded.
juce::String artNote (std::initializer_list<const char*> names)
{
    for (auto* n : names)
        if (! hasArtwork (n))
            return " (stand-in strips: no artwork embedded yet)";
    return {};
}

/** Tiles with captions, laid out in rows. */
class Sheet
{
public:
    explicit Sheet (juce::String t) : title (std::move (t)) {}

    void newRow (const juce::String& heading) { rows.push_back ({ heading, {} }); }
    // Adds to the row started last, so newRow must have been called before the first tile; back()
    // on an empty vector is undefined.
    void add (const juce::String& caption, const juce::Image& image) { rows.back().tiles.push_back ({ caption, image }); }

    // Works in two passes over the rows: the first only measures, the second draws. Both must use
    // the same spacing and the same minimum tile width of 90, or tiles would run off the image.
    juce::Image render() const
    {
        constexpr int pad = 16, captionH = 18, headingH = 26, titleH = 40;
        int width = 0, height = titleH;

        for (const auto& row : rows)
        {
            int w = pad, h = 0;
            for (const auto& t : row.tiles)
            {
                // Narrow tiles still take 90 pixels to leave room for the caption. Fifteen knobs
                // of 64 pixels make a row 16 + 15 * (90 + 16) = 1606 wide.
                w += juce::jmax (t.image.getWidth(), 90) + pad;
                h = juce::jmax (h, t.image.getHeight());
            }
            width = juce::jmax (width, w);
            height += headingH + h + captionH + pad;
        }

        juce::Image sheet (juce::Image::RGB, juce::jmax (width, 600), height + pad, true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff1b1e21));
        g.setColour (juce::Colours::white);
        g.setFont (juce::FontOptions (22.0f));
        g.drawText (title, pad, 8, sheet.getWidth() - 2 * pad, 28, juce::Justification::centredLeft);

        int y = titleH;
        for (const auto& row : rows)
        {
            g.setColour (juce::Colour (0xffffcc66));
            g.setFont (juce::FontOptions (16.0f));
            g.drawText (row.heading, pad, y, sheet.getWidth() - 2 * pad, headingH, juce::Justification::centredLeft);
            y += headingH;

            int x = pad, h = 0;
            for (const auto& t : row.tiles)
            {
                const int w = juce::jmax (t.image.getWidth(), 90);
                g.setColour (juce::Colour (0xff2b3035));
                // The backing covers only the image's own area, so transparent parts of a snapshot
                // show up against it.
                g.fillRect (x, y, t.image.getWidth(), t.image.getHeight());
                g.drawImageAt (t.image, x, y);
                g.setColour (juce::Colours::lightgrey);
                g.setFont (juce::FontOptions (13.0f));
                g.drawText (t.caption, x, y + t.image.getHeight() + 2, w, captionH - 2, juce::Justification::centredLeft);
                x += w + pad;
                h = juce::jmax (h, t.image.getHeight());
            }
            y += h + captionH + pad;
        }

        return sheet;
    }

private:
    struct Tile { juce::String caption; juce::Image image; };
    struct Row { juce::String heading; std::vector<Tile> tiles; };
    juce::String title;
    std::vector<Row> rows;
};

// Paints the component with its children into an image, one pixel per unit. No window has to be
// open for this.
juce::Image snap (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f); }

bool write (const juce::Image& image, const juce::File& file)
{
    // A FileOutputStream on an existing file writes after its old contents, so the old file has to
    // go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    const bool ok = out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    std::cout << (ok ? "wrote " : "could not write ") << file.getFullPathName() << "\n";
    return ok;
}

juce::Image characterTable()
{
    constexpr int lcdW = 640, lcdH = 96, labelW = 70, headerH = 36;
    // 70 + 640 + 20 = 730 pixels wide and 36 + 14 * 96 + 50 = 1430 high: one display of 96 pixels
    // for each high digit from 2 to F.
    juce::Image sheet (juce::Image::RGB, labelW + lcdW + 20, headerH + 14 * lcdH + 50, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff1b1e21));
    g.setColour (juce::Colours::white);
    g.setFont (juce::FontOptions (20.0f));
    g.drawText ("Character display: codes 0x20 to 0xFF", 10, 6, sheet.getWidth() - 20, 26, juce::Justification::centredLeft);

    bxjuce::BxCharacterLcd::Layout layout;
    layout.rows = 1;

    for (int hi = 2; hi < 16; ++hi)
    {
        bxjuce::BxCharacterLcd lcd;
        lcd.setGeometry (layout);
        lcd.loadCharacterRom();
        lcd.setColours (juce::Colour (0xffd8f0a0), juce::Colour (0x22d8f0a0), juce::Colour (0xff3a5a1a), 1);
        lcd.setSize (lcdW, lcdH);

        // Cell lo shows the code whose low hex digit is lo; in the row for 4, cell 1 gets 4 * 16 +
        // 1 = 0x41.
        for (int lo = 0; lo < 16; ++lo)
            lcd.setCharacter (lo, hi * 16 + lo);

        // The 14 pixels leave room for the column heads, which are drawn from y = 32 to 50, just
        // where the first display begins.
        const int y = headerH + 14 + (hi - 2) * lcdH;
        g.drawImageAt (snap (lcd), labelW, y);
        g.setColour (juce::Colours::lightgrey);
        g.setFont (juce::FontOptions (16.0f));
        g.drawText ("0x" + juce::String::toHexString (hi).toUpperCase() + "_", 8, y, labelW - 12, lcdH,
                    juce::Justification::centredRight);
    }

    // Column heads over the cell centres, from the display's snapped lengths at this size
    // (default geometry: dots 1, gaps 0.25, cell gap 1.25, margins 2).
    const float s = juce::jmin ((float) lcdW / 118.75f, (float) lcdH / 13.75f);
    // Repeats the display's rounding: each length is scaled, then cut to whole pixels, but never
    // below 1. Here s is 640 / 118.75 = 5.39, so a dot is 5, a dot gap 1, a cell gap 6 and a
    // margin 10. That gives cells of 29 and a pitch of 35, with the first cell 43 from the
    // display's left edge. The divisors sum the default geometry for 16 cells, so they must change
    // along with it.
    auto snapped = [s] (float x) { return juce::jmax (1.0f, std::floor (x * s)); };
    const float cellW = 5.0f * snapped (1.0f) + 4.0f * snapped (0.25f);
    const float pitch = cellW + snapped (1.25f);
    const float left = ((float) lcdW - (16.0f * cellW + 15.0f * snapped (1.25f) + 2.0f * snapped (2.0f))) / 2.0f
                     + snapped (2.0f);

    for (int lo = 0; lo < 16; ++lo)
    {
        // The first head is centred at 70 + 43 + 14.5 = 127.5 and each later one 35 further right.
        // Colour and font are those the loop above set last.
        const float cx = (float) labelW + std::round (left) + (float) lo * pitch + cellW / 2.0f;
        g.drawText (juce::String::toHexString (lo).toUpperCase(), juce::roundToInt (cx) - 10, headerH - 4, 20, 18,
                    juce::Justification::centred);
    }

    return sheet;
}

juce::Image widgetSheet()
{
    Sheet sheet ("Widgets and look-and-feels");

    // Declared before the sliders that point to it, so that it outlives them; the same holds for
    // the two looks further down.
    GalleryLook<OrnLookAndFeel> knobLook;
    sheet.newRow ("Rotary knobs by thumb colour, at 0 / 0.5 / 25 / 50 / 100 of 0..100"
                  + artNote ({ "OrnKnobWhite_png", "OrnKnobRed_png", "OrnKnobCyan_png" }));
    for (auto colour : { juce::Colour (0xffffffff), juce::Colour (0xffff0000), juce::Colour (0xff00ffff) })
        for (double v : { 0.0, 0.5, 25.0, 50.0, 100.0 })
        {
            juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
            knob.setLookAndFeel (&knobLook);
            // An interval of 0 makes the range continuous. With an interval of 1 the value 0.5
            // would be snapped to a whole number, and its tile would not show the step just above
            // zero.
            knob.setRange (0, 100, 0);
            knob.setValue (v, juce::dontSendNotification);
            knob.setColour (juce::Slider::thumbColourId, colour);
            knob.setSize (64, 64);
            sheet.add (juce::String (v), snap (knob));
            // Lets go of the look before the knob is destroyed, as a look-and-feel must not be
            // deleted while a component still refers to it.
            knob.setLookAndFeel (nullptr);
        }

    GalleryLook<OrnThreeStateSwitchLookAndFeel> switchLook;
    GalleryLook<OrnHorizontalSlierLookAndFeel> sliderLook;
    sheet.newRow ("Three-position switch 0 / 1 / 2, horizontal slider 0 / 50 / 100"
                  + artNote ({ "ThreeStateSwitchBack_png", "ThreeStateSwitchThumb_png", "HorizontalSliderBack_png",
                               "HorizontalSliderThumb_png" }));
    for (double v : { 0.0, 1.0, 2.0 })
    {
        juce::Slider sw (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        sw.setLookAndFeel (&switchLook);
        // Steps of 1 from 0 to 2 give exactly the three positions.
        sw.setRange (0, 2, 1);
        sw.setValue (v, juce::dontSendNotification);
        sw.setSize (48, 96);
        sheet.add ("switch " + juce::String (v), snap (sw));
        sw.setLookAndFeel (nullptr);
    }
    for (double v : { 0.0, 50.0, 100.0 })
    {
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&sliderLook);
        slider.setRange (0, 100, 1);
        slider.setValue (v, juce::dontSendNotification);
        slider.setSize (240, 48);
        sheet.add ("slider " + juce::String (v), snap (slider));
        slider.setLookAndFeel (nullptr);
    }

    sheet.newRow ("LEDs (11 frames) at 0 / 0.5 / 1 and a meter (101 frames) at 0.3 / 0.8"
                  + artNote ({ "OrnLedRed_png", "HorizontalMeter140u2x_png" }));
    {
        int size = 0;
        auto art = [&size] (const char* name, juce::Image standIn)
        {
            const char* data = getEmbeddedResource (name, size);
            return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : standIn;
        };
        const auto led = art ("OrnLedRed_png", standInStrip (11, 32, 32, juce::Colours::red));
        const auto meter = art ("HorizontalMeter140u2x_png", standInMeter (101, 140, 20));

        for (float v : { 0.0f, 0.5f, 1.0f })
        {
            bxjuce::BxLed l (led, 11);
            l.setSize (32, 32);
            l.setValue (v);
            sheet.add ("LED " + juce::String (v), snap (l));
        }
        for (float v : { 0.3f, 0.8f })
        {
            // The meter is the same widget as the LED, only with a wider strip and 101 frames.
            bxjuce::BxLed m (meter, 101);
            m.setSize (140, 20);
            m.setValue (v);
            sheet.add ("meter " + juce::String (v), snap (m));
        }
    }

    sheet.newRow ("Slider with its text box; text editor");
    {
        bxjuce::BxSlider slider ("level");
        slider.setRange (0, 100, 1);
        slider.setValue (64, juce::dontSendNotification);
        slider.setSize (200, 70);
        sheet.add ("BxSlider", snap (slider));

        bxjuce::BxTextEditor editor;
        // The editor borrows the slider's look-and-feel, so the slider is declared first and the
        // editor drops the look again below, before either is destroyed.
        editor.setLookAndFeel (&slider.getOwnLookAndFeel());
        editor.setText ("PROGRAM 12");
        editor.setSize (200, 30);
        sheet.add ("BxTextEditor (no focus)", snap (editor));
        editor.setLookAndFeel (nullptr);
    }

    sheet.newRow ("Character display on a panel window: contrast 0 / 50 / 100; steady underline and block cursors");
    for (int contrast : { 0, 50, 100 })
    {
        // Stands in for the panel behind the display: a plain green area with a darker frame. The
        // display is a child on top of it, so the snapshot of the window shows both, including
        // whatever the display leaves transparent.
        struct Window : juce::Component
        {
            void paint (juce::Graphics& g) override
            {
                g.fillAll (juce::Colour (0xff9fc23a));
                g.setColour (juce::Colour (0xff6f8a22));
                g.drawRect (getLocalBounds(), 2);
            }
        } window;
        window.setSize (320, 48);
        bxjuce::BxCharacterLcd lcd;
        bxjuce::BxCharacterLcd::Layout layout;
        layout.rows = 1;
        lcd.setGeometry (layout);
        lcd.loadCharacterRom();
        const auto s = bxjuce::lcdStyleForContrast (contrast, 1);
        lcd.setColours (s.lit, s.unlit, s.background, s.pixelSnapping);
        const juce::String text (contrast == 100 ? "VCF CUTOFF  127" : contrast == 50 ? "P01 FAT LEAD" : "BLANK");
        // The longest text has 15 characters and fills cells 0 to 14.
        for (int i = 0; i < text.length(); ++i)
            lcd.setCharacter (i, text[i]);
        if (contrast == 50)
            lcd.setCursor ({ 13, 0, 1, 0, 1000 });
        if (contrast == 100)
            lcd.setCursor ({ 15, 0, 2, 0, 1000 });
        window.addAndMakeVisible (lcd);
        lcd.setBounds (window.getLocalBounds());
        sheet.add ("contrast " + juce::String (contrast), snap (window));
    }

    sheet.newRow ("Screen keyboard pages: lower, upper, digits, symbols");
    for (int page = 0; page < 4; ++page)
    {
        bxjuce::BxScreenKeyboard keyboard;
        // Pages 2 and 3 press the mode key and odd pages press shift, so page 3 takes both. The
        // new keyboard in each round starts at the lower-case page, which needs no press.
        if (page >= 2)
            keyboard.getModeKey().triggerClick();
        // triggerClick only posts the click. It must be delivered before the next press, so that
        // shift acts on the page the mode key has opened, and before the snapshot.
        deliverWaitingMessages();
        if (page % 2 == 1)
            keyboard.getShiftKey().triggerClick();
        deliverWaitingMessages();
        sheet.add (juce::StringArray { "lower", "upper", "digits", "symbols" }[page], snap (keyboard));
    }

    sheet.newRow ("Alert overlay: confirm (Yes selected), progress with Cancel");
    {
        juce::Component parent;
        parent.setSize (640, 400);
        bxjuce::showConfirmAlert (&parent, "Overwrite program?", "Program 12 FAT LEAD is replaced by the edit buffer.", {});
        sheet.add ("confirm", snap (parent));
        // The alert is found by type among the parent's children. Its closing arrives as a
        // message, which the loop below delivers while parent still exists.
        for (auto* c : parent.getChildren())
            if (auto* a = dynamic_cast<bxjuce::BxAlertComponent*> (c))
                a->closeAsync();

        juce::Component parent2;
        parent2.setSize (640, 400);
        auto* progress = bxjuce::showCancelAlert (&parent2, "Export ZEL4400 tape", "Encoding tape audio...", {}, 0.4);
        // The bar takes up a new value on its own timer.
        for (int i = 0; i < 30; ++i)
        {
            // JUCE runs timer callbacks from the message queue, so sleeping alone would not move
            // the bar. Thirty rounds of at least 10 ms give it some 300 ms to reach 0.4.
            deliverWaitingMessages();
            juce::Thread::sleep (10);
        }
        sheet.add ("progress", snap (parent2));
        progress->closeAsync();
        // Delivers the closing while parent2 still exists; the block's end destroys it.
        deliverWaitingMessages();
    }

    return sheet.render();
}
}

int main (int argc, char** argv)
{
    // Comes first, so that JUCE's message system exists before any component or look does and is
    // taken down after them.
    juce::ScopedJuceInitialiser_GUI gui;
    OrnLookAndFeel productLook;
    juce::LookAndFeel::setDefaultLookAndFeel (&productLook);

    // An absolute path in the argument is used as it is; a relative one counts from the working
    // directory.
    const auto folder = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                 : juce::File::getCurrentWorkingDirectory().getChildFile ("gallery");
    folder.createDirectory();

    bool ok = write (characterTable(), folder.getChildFile ("lcd-character-table.png"));
    // The call stands before && ok, so the second sheet is written even if the first one failed.
    ok = write (widgetSheet(), folder.getChildFile ("widgets.png")) && ok;

    deliverWaitingMessages();
    // The default look is held by pointer, so it is reset before productLook is destroyed at the
    // end of main.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return ok ? 0 : 1;
}
