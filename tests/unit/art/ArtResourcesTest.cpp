/*
 * Checks the embedded pictures and fonts against what the screens and layout tables need from
 * them. One table, expectations(), says what each resource must be; the first test holds the
 * embedded data to it, and the last takes its list of pictures from it. The tests between them
 * decode the resources and measure pixels: where glyph ink starts, which way a knob pointer
 * stands, how lamps and meters grow, how button states differ in brightness. The last test writes
 * PNG files for a person to look at. The tests share no changing state, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include "OrnEmbeddedResources.h"
#include "EditViewLayout.h"
#include "LayoutTypes.h"
#include "RackLayout.h"
#include "SectionArtLayout.h"
#include "ZelPanelLayout.h"
#include "bxjuce/widgets/BxLcdCharacterTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace
{
// Decides which branch of the first test checks a resource: pictures are measured in pixels, fonts
// by their family and style names.
enum class Kind { png, jpeg, trueType, openType };

// One row of the table. For a strip, width and height are those of the whole picture, not of one
// frame: BlueKnob_png is 25856 high because it holds 101 frames of 256. Fonts leave the size at 0,
// and nothing compares it for them.
struct Expected
{
    Kind kind;
    int width = 0, height = 0;
    int frames = 1;             // frames stacked vertically
    const char* family = "";    // for fonts: the family name the screens ask for
};

// What every embedded picture and font must be. The other resources (bank, noise, texts,
// tutorial scripts) have tests of their own.
const std::map<std::string, Expected>& expectations()
{
    // Built once, on first use, and never changed afterwards, so the iterators and references the
    // tests take from it stay valid.
    static const std::map<std::string, Expected> table = [] {
        std::map<std::string, Expected> t;
        // The name is copied into the map's key, which is why triple below may pass the text of a
        // temporary string.
        auto png = [&t] (const char* name, int w, int h, int frames = 1) { t[name] = { Kind::png, w, h, frames, "" }; };

        t["AlataRegular_ttf"] = { Kind::trueType, 0, 0, 1, "Alata" };
        t["square_sans_serif_7_ttf"] = { Kind::trueType, 0, 0, 1, "Square Sans Serif 7" };
        t["LCD5x7_Regular_otf"] = { Kind::openType, 0, 0, 1, "LCD 5x7" };
        t["Adafruits5x7_otf"] = { Kind::openType, 0, 0, 1, "Dot Matrix 5x7" };
        t["mirat_jpg"] = { Kind::jpeg, 720, 3360, 7, "" };

        png ("ZELBack_png", 2048, 768);
        png ("Rack_png", 2048, 1536);
        png ("BackLargeLS_png", 2048, 1536);
        png ("SampleManager_png", 1662, 736);
        for (const char* name : { "MobileExtInSelecterBack_png", "MobileMasterBack_png", "MobileFxBack_png", "MobileVibEffBack_png",
                                  "MobileBreathBack_png", "MobileVcaBack_png", "MobileVcfBack_png", "MobileVco2Back_png", "MobileVco1Back_png" })
            png (name, 576, 576);
        png ("BreathSmoothBackDesktop_png", 112, 112);
        png ("BreathSmoothBackMobile_png", 132, 132);
        png ("ExtSrcLcdBack_png", 120, 40);
        png ("BlueKnob_png", 256, 25856, 101);
        png ("KnobBlack2x_png", 200, 20200, 101);
        for (const char* name : { "ContrastKnob_png", "OrnKnobWhite_png", "OrnKnobRed_png", "OrnKnobCyan_png" })
            png (name, 128, 12928, 101);
        png ("qz_240_png", 240, 4320, 18);
        png ("VerticalSlderTop_png", 64, 128);
        png ("HorizontalSliderThumb_png", 72, 48);
        png ("HorizontalSliderBack_png", 240, 48);
        png ("ThreeStateSwitchThumb_png", 48, 32);
        png ("ThreeStateSwitchBack_png", 48, 96);
        png ("HorizontalMeter140u2x_png", 280, 1212, 101);
        png ("HorizontalMeter140b2x_png", 280, 1212, 101);
        png ("OrnLedRed_png", 64, 264, 11);
        png ("OrnLedSquareRed_png", 64, 704, 11);

        // Adds the three states of a button under one size. The suffix goes between stem and
        // ending: "PowerButton" with "Normal" gives "PowerButtonNormal_png".
        auto triple = [&png] (const std::string& stem, const char* const (&suffix)[3], int w, int h)
        {
            for (auto* s : suffix)
                png ((stem + s + "_png").c_str(), w, h);
        };
        // The resource names spell the states in three ways, and the lookup is exact, so a stem
        // paired with the wrong list leaves entries that match no resource and fail the count at
        // the end of the first test.
        const char* const titled[3] = { "Normal", "Over", "Down" };
        const char* const lower[3] = { "_normal", "_over", "_down" };
        const char* const mobile[3] = { "_Normal", "_Over", "_Down" };
        triple ("PowerButton", titled, 304, 400);
        triple ("OrnMobileUpDownButtonWhite", mobile, 208, 128);
        triple ("OrnMobileSquareButtonRed", mobile, 128, 128);
        triple ("OrnMobileFuncButtonWhite", mobile, 288, 128);
        triple ("OrnValueButtonWhite", lower, 240, 128);
        triple ("OrnProgramButtonWhite", lower, 256, 128);
        triple ("OrnSyncButtonWhite", titled, 344, 224);
        triple ("OrnSquareButtonWhite", titled, 128, 128);
        triple ("OrnSquareButtonRed", titled, 128, 128);
        triple ("keyboard_button", lower, 128, 128);
        triple ("settings_button", lower, 128, 128);
        triple ("list_button", lower, 128, 128);
        png ("ORK8810_Logo_png", 2048, 192);
        png ("ORN8810_Logo_png", 2005, 257);
        return t;
    }();
    return table;
}

// Gives an invalid image when the name is unknown, so callers that go on to measure pixels check
// isValid first. The conversion to ARGB gives pictures stored without alpha, such as the JPEG, the
// same pixel layout as the rest. The data is decoded anew on each call, so a caller may draw on
// the result without changing what another gets.
juce::Image loadImage (const char* name)
{
    int size = 0;
    const char* data = getEmbeddedResource (name, size);
    if (data == nullptr)
        return {};
    return juce::ImageFileFormat::loadFrom (data, (size_t) size).convertedToFormat (juce::Image::ARGB);
}

// Cuts out frame k, counted from 0 at the top. Frame 50 of a 25856-high strip with 101 frames
// starts at row 50 * 256 = 12800. The result refers to the strip's own pixels rather than a copy,
// so drawing on it would change the strip.
juce::Image frameOf (const juce::Image& strip, int frames, int k)
{
    const int h = strip.getHeight() / frames;
    return strip.getClippedImage ({ 0, k * h, strip.getWidth(), h });
}

// From 0 for black to 765 for white. Alpha is left out, so a caller that cares about transparency
// has to weigh it in.
int channelSum (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }

// The sum of the four channel distances, 0 to 1020. Alpha counts too, so a pixel that only fades
// in is still seen as changed.
int difference (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
         + std::abs (a.getBlue() - b.getBlue()) + std::abs (a.getAlpha() - b.getAlpha());
}

/** The pointer's direction in a knob frame, in degrees clockwise from twelve o'clock, found
    as the centroid of where the frame departs from the strip's per-pixel median (the pointer
    is the only part that moves from frame to frame). */
struct PointerFinder
{
    // Takes the strip's width as the height of a frame as well, so it works for square frames
    // only. The median is worked out once here because it reads every pixel of the strip;
    // degreesIn then needs only the one frame it is asked about.
    PointerFinder (const juce::Image& knobStrip, int frameCount)
        : strip (knobStrip), frames (frameCount), size (knobStrip.getWidth()), median ((size_t) (size * size))
    {
        // One pixel position followed through all the frames. The pointer covers it in a minority
        // of them, so the middle value is the knob without its pointer.
        std::vector<int> values ((size_t) frames);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                for (int k = 0; k < frames; ++k)
                    values[(size_t) k] = (int) strip.getPixelAt (x, k * size + y).getARGB();
                // The median of each channel separately.
                juce::uint8 channels[4];
                // Packed colours cannot be sorted as whole numbers, since the top channel would
                // outweigh the others, so each byte is sorted by itself. The same shifts put the
                // four bytes back together below.
                for (int c = 0; c < 4; ++c)
                {
                    std::vector<int> ch ((size_t) frames);
                    for (int k = 0; k < frames; ++k)
                        ch[(size_t) k] = (values[(size_t) k] >> (8 * c)) & 0xff;
                    // Only the middle element has to be in its place, so a full sort is not
                    // needed. With 101 frames that is index 50, with fifty values on either side.
                    std::nth_element (ch.begin(), ch.begin() + frames / 2, ch.end());
                    channels[c] = (juce::uint8) ch[(size_t) (frames / 2)];
                }
                median[(size_t) (y * size + x)] = juce::Colour ((juce::uint32) channels[0] | ((juce::uint32) channels[1] << 8)
                                                                 | ((juce::uint32) channels[2] << 16) | ((juce::uint32) channels[3] << 24));
            }
    }

    // Answers between -180 and 180, positive to the right of twelve o'clock. If no pixel stands
    // out from the median, total stays 0 and the division gives NaN, which fails the caller's
    // EXPECT_NEAR instead of passing as an angle.
    double degreesIn (int k) const
    {
        const double c = size * 0.5;
        double sx = 0, sy = 0, total = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // The half moves from a pixel's corner to its middle; without it the directions
                // would lean towards the top left.
                const double dx = x + 0.5 - c, dy = y + 0.5 - c;
                const double r = std::sqrt (dx * dx + dy * dy) / size;
                // Only a ring around the centre is looked at, from 0.1 to 0.3 of the frame's
                // width: 25.6 to 76.8 pixels in a 256-pixel frame. Close to the centre a pixel
                // says little about direction, and the limit also keeps the division by r below
                // away from zero.
                if (r < 0.1 || r > 0.3)
                    continue;
                const double w = difference (strip.getPixelAt (x, k * size + y), median[(size_t) (y * size + x)]);
                // Small departures, such as shading that varies a little between frames, would add
                // up over many pixels and pull the angle, so they are dropped.
                if (w < 40)
                    continue;
                // Dividing by r makes each pixel count by its direction and not by its distance.
                // As r is a fraction of the width, the vectors come out longer by that width, but
                // the factor is common to both sums and does not alter the angle.
                sx += w * dx / r; sy += w * dy / r; total += w;
            }
        // Rows count downwards, so y is negated. A pointer straight up has sx = 0 and sy < 0,
        // giving 0 degrees; one to the right has sx > 0 and sy = 0, giving 90.
        return juce::radiansToDegrees (std::atan2 (sx / total, -sy / total));
    }

    // The order of these members matters: they are initialised as declared, and median takes its
    // length from size.
    juce::Image strip;
    int frames, size;
    std::vector<juce::Colour> median;
};

// The folder sits beside the one ORK_TEST_TMP names, not inside it: /build/tmp gives
// /build/gallery. Without the variable it is made in the working directory.
juce::File galleryFolder()
{
    const auto tmp = juce::SystemStats::getEnvironmentVariable ("ORK_TEST_TMP", {});
    auto folder = tmp.isNotEmpty() ? juce::File (tmp).getParentDirectory().getChildFile ("gallery")
                                   : juce::File::getCurrentWorkingDirectory().getChildFile ("gallery");
    folder.createDirectory();
    return folder;
}

void writePng (const juce::Image& image, const juce::File& file)
{
    // A FileOutputStream on an existing file writes after its old content, so a picture from an
    // earlier run has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // A failed ASSERT here leaves only this helper. The test is marked as failed, but the caller
    // carries on with its next picture.
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat png;
    ASSERT_TRUE (png.writeImageToStream (image, out));
}

// Gives a null pointer for an unknown name, so a misspelt resource is not handed to the font
// loader.
juce::Typeface::Ptr embeddedFace (const char* name)
{
    int size = 0;
    const char* data = getEmbeddedResource (name, size);
    return data != nullptr ? juce::Typeface::createSystemTypefaceFor (data, (size_t) size) : nullptr;
}

/** The three dot-matrix faces, drawn as the screens draw them. */
const char* const dotFaces[] = { "square_sans_serif_7_ttf", "LCD5x7_Regular_otf", "Adafruits5x7_otf" };

// Height is measured with the legacy metrics, and the tests' expected positions depend on that
// choice: another kind of metrics could scale and place the same glyphs differently. The typeface
// is created on each call, so loops over many glyphs keep the font.
juce::Font dotFont (const char* face, float height)
{
    return juce::Font (juce::FontOptions (embeddedFace (face)).withHeight (height).withMetricsKind (juce::TypefaceMetricsKind::legacy));
}

/** The inked part of a picture: the first and last rows and columns that hold a pixel drawn at
    least half opaque. */
juce::Rectangle<int> inkOf (const juce::Image& image)
{
    // The edges start out crossed, so the first inked pixel sets all four. If right is still -1 at
    // the end, nothing was inked and the rectangle is empty. The added 1 makes the right and
    // bottom edges exclusive: ink in columns 3 to 7 gives x = 3 and width 5.
    int left = image.getWidth(), right = -1, top = image.getHeight(), bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() >= 128)
            {
                left = std::min (left, x); right = std::max (right, x);
                top = std::min (top, y); bottom = std::max (bottom, y);
            }
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

juce::Rectangle<float> toRect (const ork::layout::Bounds& b) { return { (float) b.x, (float) b.y, (float) b.w, (float) b.h }; }
} // namespace

TEST (ArtResources, EveryPictureAndFontHasItsKindSizeAndName)
{
    int count = 0;
    const auto* names = getEmbeddedResourceNames (count);
    // An exact count, so a resource added or removed has to be acknowledged here. The table
    // describes 75 of the 82.
    ASSERT_EQ (count, 82);

    int checked = 0;
    for (int i = 0; i < count; ++i)
    {
        // A name the table lacks is passed over in silence, so a new picture or font is checked
        // only once it has a row there.
        const auto found = expectations().find (names[i]);
        if (found == expectations().end())
            continue;

        SCOPED_TRACE (names[i]);
        ++checked;
        const auto& e = found->second;
        int size = 0;
        const char* data = getEmbeddedResource (names[i], size);
        ASSERT_NE (data, nullptr);
        const auto* bytes = reinterpret_cast<const unsigned char*> (data);

        switch (e.kind)
        {
            case Kind::png:
            case Kind::jpeg:
            {
                // The opening bytes are compared before decoding because the image loader picks
                // the format from the content: a JPEG stored under a _png name would load without
                // complaint.
                if (e.kind == Kind::png)
                    EXPECT_EQ (std::memcmp (bytes, "\x89PNG", 4), 0);
                else
                    EXPECT_TRUE (bytes[0] == 0xFF && bytes[1] == 0xD8);
                const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
                ASSERT_TRUE (image.isValid());
                EXPECT_EQ (image.getWidth(), e.width);
                EXPECT_EQ (image.getHeight(), e.height);
                // frameOf divides by the number of frames and drops the remainder, so a strip that
                // does not divide evenly would have its later frames cut too high up.
                EXPECT_EQ (image.getHeight() % e.frames, 0) << "whole frames";
                break;
            }
            case Kind::trueType:
            case Kind::openType:
            {
                // Written as an array because the tag has zero bytes. The other kind of font
                // starts with the letters OTTO.
                const unsigned char trueTypeTag[] = { 0, 1, 0, 0 };
                if (e.kind == Kind::trueType)
                    EXPECT_EQ (std::memcmp (bytes, trueTypeTag, 4), 0);
                else
                    EXPECT_EQ (std::memcmp (bytes, "OTTO", 4), 0);
                auto face = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
                ASSERT_NE (face, nullptr);
                EXPECT_EQ (face->getName(), juce::String (e.family));
                EXPECT_EQ (face->getStyle(), juce::String ("Regular"));
                break;
            }
        }
    }
    // Catches what the loop cannot: a table row whose resource was renamed or dropped is never
    // looked up, so only the total shows it.
    EXPECT_EQ (checked, (int) expectations().size()) << "every expected picture and font is one of the program's names";
}

TEST (ArtResources, DotFacesStartEachGlyphAtItsFirstColumnOfDots)
{
    // At height 100 a dot cell is 10 pixels: a glyph whose outline were placed from a bearing
    // other than its own would start a whole cell off, as "1" did in "ORK881 0".
    constexpr float height = 100.0f, cell = height / 10.0f, origin = 30.0f;

    for (const char* face : dotFaces)
    {
        SCOPED_TRACE (face);
        const auto font = dotFont (face, height);

        for (int code = 0x21; code <= 0x7D; ++code)
        {
            // Each row holds five dots in its low five bits, with 0x10 the leftmost. A glyph whose
            // leftmost dot comes from the row value 0x04 has its first column at j = 2, so its ink
            // should start at 30 + 2 * 10 = 50.
            const auto rows = bxjuce::getLcdCharacterRows (code);
            int firstColumn = 5;
            for (auto row : rows)
                for (int j = 0; j < 5; ++j)
                    if ((row & (0x10 >> j)) != 0)
                        firstColumn = std::min (firstColumn, j);
            // Still 5 means that the table has no dot for this code, so there is no column to
            // compare with.
            if (firstColumn == 5)
                continue;

            SCOPED_TRACE (juce::String::charToString ((juce::juce_wchar) code));
            juce::Image image (juce::Image::ARGB, 120, 120, true);
            {
                // The inner block ends the Graphics before the pixels are read, so that all
                // drawing has reached the image.
                juce::Graphics g (image);
                g.setColour (juce::Colours::black);
                g.setFont (font);
                g.drawSingleLineText (juce::String::charToString ((juce::juce_wchar) code), (int) origin, 90);
            }
            const auto ink = inkOf (image);
            // A face without this glyph, or one that draws it blank, stops the test here; the
            // position of an empty rectangle would mean nothing.
            ASSERT_FALSE (ink.isEmpty());
            // Square and round dots leave a little gap inside their cell; joined pixels none.
            EXPECT_NEAR ((float) ink.getX(), origin + cell * (float) firstColumn, 2.0f);
        }
    }
}

TEST (ArtResources, DotFacesCentreCapitalsInTheBoxesTheScreensGiveThem)
{
    // The boxes that draw a dot face vertically centred, at the screens' own sizes: the edit
    // view's product name, the touch screens' header, the value display.
    struct Case { const char* face; const char* text; float height; int boxHeight; };
    const Case cases[] = {
        { "square_sans_serif_7_ttf", "ORK8810", 40.0f, 32 },
        { "square_sans_serif_7_ttf", "BELMORAX", 40.0f, 32 },
        { "square_sans_serif_7_ttf", "BELMORAX", 18.0f, 16 },
        { "LCD5x7_Regular_otf", "000:PLOX", 17.0f, 32 },
        { "LCD5x7_Regular_otf", "GLOBAL", 9.0f, 24 },
        { "Adafruits5x7_otf", "P11: FACTORY", 22.0f, 24 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.face) + " " + c.text + " at " + juce::String (c.height));
        // Scale 2 stands for a high-density display, where rounding to whole pixels falls
        // differently. The picture grows with it, so the margins below are in real pixels: a
        // 32-high box is measured over 64 rows.
        for (float scale : { 1.0f, 2.0f })
        {
            juce::Image image (juce::Image::ARGB, (int) (300 * scale), (int) ((float) c.boxHeight * scale), true);
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.setColour (juce::Colours::black);
                g.setFont (dotFont (c.face, c.height));
                g.drawText (c.text, juce::Rectangle<float> (0.0f, 0.0f, 300.0f, (float) c.boxHeight), juce::Justification::centredLeft, true);
            }
            const auto ink = inkOf (image);
            ASSERT_FALSE (ink.isEmpty());
            // The bottom edge is exclusive, so both values count the free rows. Ink in rows 6 to
            // 25 of a 32-high box leaves 6 above and 32 - 26 = 6 below.
            const int above = ink.getY(), below = image.getHeight() - ink.getBottom();
            EXPECT_GE (above, 1) << "scale " << scale << ": the tops stay inside the box";
            EXPECT_GE (below, 1) << "scale " << scale;
            // The framework puts the line on a whole pixel, which may take one from either side.
            EXPECT_LE (std::abs (above - below), 2) << "scale " << scale << ": as much room above as below";
        }
    }
}

TEST (ArtResources, KnobPointersStandAtTheirShareOfTheTravel)
{
    for (const char* name : { "BlueKnob_png", "KnobBlack2x_png", "ContrastKnob_png", "OrnKnobWhite_png", "OrnKnobRed_png", "OrnKnobCyan_png" })
    {
        SCOPED_TRACE (name);
        const auto strip = loadImage (name);
        ASSERT_TRUE (strip.isValid());
        const PointerFinder finder (strip, 101);

        // Both ends with the frames next to them, and points between. A strip drawn one frame out
        // of step differs by less than the tolerance if its frames are under 4 degrees apart; what
        // this finds is a wrong range, direction or start.
        for (int k : { 0, 1, 10, 25, 50, 75, 99, 100 })
        {
            SCOPED_TRACE (k);
            // Frame k of 101 stands for k / 100 of the travel, so frame 25 is a quarter of the
            // way. The expected angle comes from the layout code, which ties the pictures to it.
            // Both angles are compared as they are, without wrapping at 180.
            EXPECT_NEAR (finder.degreesIn (k), ork::layout::knobDegreesAt ((float) k / 100.0f), 4.0);
        }
    }
}

TEST (ArtResources, LampsBrightenFrameByFrame)
{
    for (const char* name : { "OrnLedRed_png", "OrnLedSquareRed_png" })
    {
        SCOPED_TRACE (name);
        const auto strip = loadImage (name);
        ASSERT_TRUE (strip.isValid());
        // Below any possible sum, so a first frame that is entirely dark still passes.
        double previous = -1.0;
        for (int k = 0; k < 11; ++k)
        {
            const auto frame = frameOf (strip, 11, k);
            double light = 0;
            // Brightness is weighted by alpha, so a glow that grows only by becoming more opaque
            // counts as more light. The comparison is strict: two equal neighbouring frames fail.
            for (int y = 0; y < frame.getHeight(); ++y)
                for (int x = 0; x < frame.getWidth(); ++x)
                    light += frame.getPixelAt (x, y).getPerceivedBrightness() * frame.getPixelAt (x, y).getFloatAlpha();
            EXPECT_GT (light, previous) << "frame " << k;
            previous = light;
        }
    }
}

TEST (ArtResources, MetersFillFrameByFrame)
{
    struct Case { const char* name; bool bipolar; };
    for (const auto& c : { Case { "HorizontalMeter140u2x_png", false }, Case { "HorizontalMeter140b2x_png", true } })
    {
        SCOPED_TRACE (c.name);
        const auto strip = loadImage (c.name);
        ASSERT_TRUE (strip.isValid());

        // Lit pixels are the ones that differ from the empty frame, counted left and right of
        // the middle.
        const auto empty = frameOf (strip, 101, c.bipolar ? 50 : 0);
        // Counts the changed pixels in one half of frame k. A 280-wide frame splits into columns 0
        // to 139 and 140 to 279. The threshold leaves out slight differences in colour between
        // frames.
        auto lit = [&] (int k, bool leftHalf)
        {
            const auto frame = frameOf (strip, 101, k);
            int n = 0;
            const int w = frame.getWidth();
            for (int y = 0; y < frame.getHeight(); ++y)
                for (int x = leftHalf ? 0 : w / 2; x < (leftHalf ? w / 2 : w); ++x)
                    n += difference (frame.getPixelAt (x, y), empty.getPixelAt (x, y)) > 60 ? 1 : 0;
            return n;
        };

        if (! c.bipolar)
        {
            int previous = 0;
            for (int k = 1; k <= 100; ++k)
            {
                const int n = lit (k, true) + lit (k, false);
                // Equal counts are allowed, since a step need not light a new pixel; only a meter
                // that shrinks fails.
                EXPECT_GE (n, previous) << "frame " << k;
                previous = n;
            }
            // The loop above would accept a strip that never lights up, so growth is asked for
            // here.
            EXPECT_GT (lit (100, false), lit (50, false));
            EXPECT_EQ (lit (40, false), 0) << "the right half stays dark below the middle";
        }
        else
        {
            int left = 0, right = 0;
            for (int d = 1; d <= 50; ++d)
            {
                // Walks outwards from the middle frame on both sides at once: d = 1 compares
                // frames 49 and 51, d = 50 the outermost, 0 and 100.
                const int l = lit (50 - d, true), r = lit (50 + d, false);
                EXPECT_GE (l, left) << "frame " << 50 - d;
                EXPECT_GE (r, right) << "frame " << 50 + d;
                EXPECT_EQ (lit (50 - d, false), 0) << "a negative value lights only the left side";
                EXPECT_EQ (lit (50 + d, true), 0) << "a positive value lights only the right side";
                left = l; right = r;
            }
            // Both counts started at 0 and were only asked not to fall, so without this a blank
            // strip would pass.
            EXPECT_GT (left, 0);
            EXPECT_GT (right, 0);
        }
    }
}

TEST (ArtResources, ButtonStatesLookDifferent)
{
    // The order inside a row carries meaning: index 0 is normal, 1 over and 2 down in the
    // comparisons below.
    const char* const triples[][3] = {
        { "PowerButtonNormal_png", "PowerButtonOver_png", "PowerButtonDown_png" },
        { "OrnMobileUpDownButtonWhite_Normal_png", "OrnMobileUpDownButtonWhite_Over_png", "OrnMobileUpDownButtonWhite_Down_png" },
        { "OrnMobileSquareButtonRed_Normal_png", "OrnMobileSquareButtonRed_Over_png", "OrnMobileSquareButtonRed_Down_png" },
        { "OrnMobileFuncButtonWhite_Normal_png", "OrnMobileFuncButtonWhite_Over_png", "OrnMobileFuncButtonWhite_Down_png" },
        { "OrnValueButtonWhite_normal_png", "OrnValueButtonWhite_over_png", "OrnValueButtonWhite_down_png" },
        { "OrnProgramButtonWhite_normal_png", "OrnProgramButtonWhite_over_png", "OrnProgramButtonWhite_down_png" },
        { "OrnSyncButtonWhiteNormal_png", "OrnSyncButtonWhiteOver_png", "OrnSyncButtonWhiteDown_png" },
        { "OrnSquareButtonWhiteNormal_png", "OrnSquareButtonWhiteOver_png", "OrnSquareButtonWhiteDown_png" },
        { "OrnSquareButtonRedNormal_png", "OrnSquareButtonRedOver_png", "OrnSquareButtonRedDown_png" },
        { "keyboard_button_normal_png", "keyboard_button_over_png", "keyboard_button_down_png" },
        { "settings_button_normal_png", "settings_button_over_png", "settings_button_down_png" },
        { "list_button_normal_png", "list_button_over_png", "list_button_down_png" },
    };

    for (const auto& triple : triples)
    {
        SCOPED_TRACE (triple[0]);
        juce::Image images[3];
        for (int i = 0; i < 3; ++i)
            images[i] = loadImage (triple[i]);

        // Mean brightness over the whole image: over is the lightest, down the darkest.
        auto brightness = [] (const juce::Image& image)
        {
            // Every second pixel in both directions is enough for a mean, hence the division by a
            // quarter of the area. Transparent pixels add nothing but still count in the area. A
            // picture that failed to load has no area, and the NaN that results fails both
            // comparisons.
            double sum = 0;
            for (int y = 0; y < image.getHeight(); y += 2)
                for (int x = 0; x < image.getWidth(); x += 2)
                    sum += (float) channelSum (image.getPixelAt (x, y)) * image.getPixelAt (x, y).getFloatAlpha();
            return sum / (image.getWidth() * image.getHeight() / 4.0);
        };
        // The one percent margin rules out states that are practically the same: with a normal
        // mean of 400, over must exceed 404 and down must stay under 396.
        EXPECT_GT (brightness (images[1]), brightness (images[0]) * 1.01) << "over lighter than normal";
        EXPECT_LT (brightness (images[2]), brightness (images[0]) * 0.99) << "down darker than normal";
    }
}

TEST (ArtResources, ContactSheetAndPreviewsForThePeopleWhoLook)
{
    // Not an assertion about looks: pictures in the build folder for a person to check.
    const auto folder = galleryFolder();
    juce::Typeface::Ptr face;
    {
        int size = 0;
        const char* data = getEmbeddedResource ("AlataRegular_ttf", size);
        ASSERT_NE (data, nullptr);
        face = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }
    const juce::Font label (juce::FontOptions (face).withHeight (13.0f));

    // Contact sheet: every resource picture at a reduced size with its name; strips show their
    // first, middle and last frames.
    {
        int count = 0;
        const auto* names = getEmbeddedResourceNames (count);
        const int cellW = 240, cellH = 190, columns = 8;
        std::vector<std::string> pictures;
        for (int i = 0; i < count; ++i)
            if (auto e = expectations().find (names[i]); e != expectations().end())
                pictures.push_back (names[i]);

        // Rounded up so that a part-filled last row gets its space: 75 pictures in 8 columns make
        // (75 + 7) / 8 = 10 rows.
        const int rows = ((int) pictures.size() + columns - 1) / columns;
        juce::Image sheet (juce::Image::RGB, cellW * columns, cellH * rows, true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff5a6068));

        for (int i = 0; i < (int) pictures.size(); ++i)
        {
            const auto& e = expectations().at (pictures[(size_t) i]);
            // Fills the sheet row by row. Picture 10 is in column 2 of row 1, so its cell starts
            // at 480, 190 before the margin is taken off.
            const auto cell = juce::Rectangle<float> ((float) (i % columns * cellW), (float) (i / columns * cellH), (float) cellW, (float) cellH).reduced (4.0f);
            g.setColour (juce::Colour (0xff3a3e44));
            g.fillRect (cell);
            // Keeps the lowest 20 units of the cell free for the name drawn at the end of the
            // loop.
            auto area = cell.withTrimmedBottom (20.0f).reduced (4.0f);

            if (e.kind == Kind::png || e.kind == Kind::jpeg)
            {
                const auto image = loadImage (pictures[(size_t) i].c_str());
                if (e.frames > 1)
                {
                    // With 101 frames these are 0, 50 and 100, each drawn in a third of the cell's
                    // width.
                    const int shown[] = { 0, e.frames / 2, e.frames - 1 };
                    for (int s = 0; s < 3; ++s)
                        g.drawImage (frameOf (image, e.frames, shown[s]), area.withWidth (area.getWidth() / 3.0f).translated ((float) s * area.getWidth() / 3.0f, 0.0f),
                                     juce::RectanglePlacement::centred);
                }
                else
                {
                    g.drawImage (image, area, juce::RectanglePlacement::centred);
                }
            }
            else
            {
                int size = 0;
                const char* data = getEmbeddedResource (pictures[(size_t) i].c_str(), size);
                auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
                g.setColour (juce::Colours::white);
                g.setFont (juce::Font (juce::FontOptions (typeface).withHeight (22.0f)));
                // The text beyond ASCII goes through CharPointer_UTF8 because juce::String reads a
                // plain char literal as ASCII.
                g.drawFittedText ("ABC abc 123\nP11: " + juce::String (juce::CharPointer_UTF8 ("\xef\xbd\xb1\xef\xbd\xb2\xef\xbd\xb3 \xc2\xa5")), area.toNearestInt(),
                                  juce::Justification::centred, 3);
            }

            g.setColour (juce::Colours::white);
            g.setFont (label);
            g.drawFittedText (pictures[(size_t) i], cell.withTop (cell.getBottom() - 20.0f).toNearestInt(), juce::Justification::centred, 1);
        }
        writePng (sheet, folder.getChildFile ("resources.png"));
    }

    // Each background with its controls in place at half travel, as the screens will show them.
    auto strip = [] (const char* name, int frames, float proportion)
    {
        // Proportion 0 is the first frame and 1 the last, which is why it is multiplied by one
        // less than the count: half of 101 frames is frame 50.
        return frameOf (loadImage (name), frames, juce::roundToInt (proportion * (float) (frames - 1)));
    };
    {
        using ork::zel::ZelPanelLayout;
        auto image = loadImage ("ZELBack_png");
        juce::Graphics g (image);
        // The layout tables count in units of two picture pixels, so the 2048 x 768 background is
        // 1024 x 384 to the code below. The other backgrounds are drawn on in the same way.
        g.addTransform (juce::AffineTransform::scale (2.0f));
        for (const auto& k : ZelPanelLayout::knobs)
            g.drawImage (strip (k.strip, 101, 0.5f), toRect (k.bounds));
        g.drawImage (strip ("ContrastKnob_png", 101, 0.5f), toRect (ZelPanelLayout::contrastKnob.bounds));
        for (const auto& b : ZelPanelLayout::buttons)
        {
            // Any look other than value and squareRed is drawn as the white square button, so a
            // new look would show up here as that one.
            const char* normal = b.look == ork::zel::ZelButtonLook::value ? "OrnValueButtonWhite_normal_png"
                               : b.look == ork::zel::ZelButtonLook::squareRed ? "OrnSquareButtonRedNormal_png" : "OrnSquareButtonWhiteNormal_png";
            g.drawImage (loadImage (normal), toRect (b.bounds), juce::RectanglePlacement::centred);
        }
        // Every other lamp is lit, so that both the bright and the dark state can be judged
        // against the background.
        for (int i = 0; i < ZelPanelLayout::numLeds; ++i)
            g.drawImage (strip ("OrnLedSquareRed_png", 11, i % 2 == 0 ? 1.0f : 0.0f), toRect (ZelPanelLayout::leds[i].bounds));
        const auto slider = toRect (ZelPanelLayout::valueSlider);
        // The thumb is centred on the slider's bounds, which is its place at half travel.
        g.drawImage (loadImage ("VerticalSlderTop_png"), juce::Rectangle<float> (20.0f, 40.0f).withCentre (slider.getCentre()));
        g.drawImage (loadImage ("settings_button_normal_png"), toRect (ZelPanelLayout::settingsButton), juce::RectanglePlacement::centred);
        g.drawImage (loadImage ("PowerButtonNormal_png"), toRect (ZelPanelLayout::powerSwitch), juce::RectanglePlacement::centred);
        g.setColour (juce::Colours::black.withAlpha (0.75f));
        g.setFont (juce::Font (juce::FontOptions (face).withHeight (12.0f)));
        g.drawText ("P11: FACTORY 01", toRect (ZelPanelLayout::display), juce::Justification::centred);
        writePng (image, folder.getChildFile ("zel-panel.png"));
    }
    {
        using ork::playview::RackLayout;
        auto image = loadImage ("Rack_png");
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        for (const auto& k : RackLayout::knobs)
            g.drawImage (strip ("BlueKnob_png", 101, 0.5f), toRect (k.bounds));
        writePng (image, folder.getChildFile ("rack.png"));
    }
    {
        using ork::editview::EditViewLayout;
        auto image = loadImage ("BackLargeLS_png");
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        for (const auto& k : EditViewLayout::knobs)
            g.drawImage (strip ("OrnKnobWhite_png", 101, 0.5f), toRect (k.bounds));
        g.setFont (juce::Font (juce::FontOptions (face).withHeight (20.0f)));
        g.setColour (juce::Colours::black);
        for (const auto& h : EditViewLayout::headers)
            g.drawText (h.text, toRect (h.bounds), juce::Justification::centred);
        writePng (image, folder.getChildFile ("edit-view.png"));
    }
    for (const auto& art : ork::sections::SectionArtLayout::backgrounds)
    {
        auto image = loadImage (art.resource);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        for (int i = 0; i < art.numKnobs; ++i)
            g.drawImage (strip ("OrnKnobCyan_png", 101, 0.5f), toRect (art.knobs[i].bounds));
        // Named after its resource, so each background gets a file of its own.
        writePng (image, folder.getChildFile (juce::String (art.resource) + ".png"));
    }
}
