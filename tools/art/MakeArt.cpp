// Paints every picture the program embeds and writes it into the resource folder.
//   make_art <Resources folder> [name filter]
// The text face is read from the resource folder (AlataRegular.ttf), so fonts come first.

#include "ArtSurface.h"
#include "ArtText.h"
#include "ControlPainter.h"
#include "KnobPainter.h"
#include "PanelPainter.h"
#include "PictureArt.h"
#include "SectionPainter.h"

#include "SectionArtLayout.h"
#include "ZelPanelLayout.h"

#include <functional>
#include <iostream>

namespace
{
// A file name paired with a deferred painter. Building the list costs almost nothing, because an
// image comes into being only when paint is called.
struct Picture
{
    juce::String file;
    std::function<juce::Image()> paint;
};

using State = ControlPainter::State;
using Icon = ControlPainter::Icon;

void addButtonTriple (std::vector<Picture>& list, const juce::String& stem, const juce::StringArray& suffixes, const juce::String& ext,
                      const std::function<juce::Image (State)>& paint)
{
    // The array is gone when the painters run, so the lambda below copies its state, along with
    // the paint function, instead of referring to either.
    const State states[] = { State::normal, State::over, State::down };
    for (int i = 0; i < 3; ++i)
        list.push_back ({ stem + suffixes[i] + ext, [paint, s = states[i]] { return paint (s); } });
}

// The returned painters outlive this function. Each shared painter object is kept alive by the
// lambdas that hold its pointer, but the power button's lambda keeps a plain reference to text, so
// text must outlive the returned list.
std::vector<Picture> catalogue (const ArtText& text)
{
    std::vector<Picture> list;
    auto panels = std::make_shared<PanelPainter> (text);
    auto sections = std::make_shared<SectionPainter> (text);
    auto pictures = std::make_shared<PictureArt> (text);

    list.push_back ({ "ZELBack.png", [panels] { return panels->zelPanel(); } });
    list.push_back ({ "Rack.png", [panels] { return panels->rack(); } });
    list.push_back ({ "BackLargeLS.png", [panels] { return panels->editView(); } });

    for (const auto& art : ork::sections::SectionArtLayout::backgrounds)
    {
        // Turns a resource identifier back into a file name: "Foo_png" becomes "Foo.png". The
        // match is case sensitive, and a name without "_png" is kept whole and just gains the
        // extension.
        const juce::String file = juce::String (art.resource).upToLastOccurrenceOf ("_png", false, false) + ".png";
        // Capturing art by reference works because it names an element of the layout table, not a
        // loop copy; the table has to stay in place until the pictures are painted.
        list.push_back ({ file, [sections, &art] { return sections->background (art); } });
    }

    list.push_back ({ "BreathSmoothBackDesktop.png", [pictures] { return pictures->smoothingPlate (112); } });
    list.push_back ({ "BreathSmoothBackMobile.png", [pictures] { return pictures->smoothingPlate (132); } });
    list.push_back ({ "ExtSrcLcdBack.png", [] { return ControlPainter::lcdWindow (120, 40, juce::Colour (ork::sections::SectionArtLayout::displayBacklight)); } });

    // Knob strips: 101 frames each.
    using Body = KnobPainter::Body;
    // The outer lambda may refer to list because it is used only inside this function. The inner
    // one is stored, so it copies size and look. With 101 frames the pointer moves one hundredth
    // of the travel per frame, which puts frame 50 at the exact middle.
    auto knob = [&list] (const juce::String& file, int size, KnobPainter::Look look)
    {
        list.push_back ({ file, [size, look] { return KnobPainter::makeStrip (size, 101, look); } });
    };
    // The braces fill Look by position: body, body colour, cap colour, pointer colour. Reordering
    // the fields of that struct would silently swap colours here.
    knob ("BlueKnob.png", 256, { Body::aluminium, juce::Colour (0xff1d4f9a), juce::Colour (0xff2f6fc8), juce::Colour (0xfff6f6f2) });
    knob ("KnobBlack2x.png", 200, { Body::plastic, juce::Colour (0xff1c1d20), juce::Colour (0xff2a2c30), juce::Colour (0xfff2f2ee) });
    knob ("ContrastKnob.png", 128, { Body::ribbed, juce::Colour (0xff2a2c30), juce::Colour (0xff3a3d42), juce::Colour (0xfff2f2ee) });
    knob ("OrnKnobWhite.png", 128, { Body::capped, juce::Colour (0xff26282c), juce::Colour (0xffe6e6e0), juce::Colour (0xff1a1a1a) });
    knob ("OrnKnobRed.png", 128, { Body::capped, juce::Colour (0xff26282c), juce::Colour (0xffd0302a), juce::Colour (0xfff8f4ec) });
    knob ("OrnKnobCyan.png", 128, { Body::capped, juce::Colour (0xff26282c), juce::Colour (0xff22c4d8), juce::Colour (0xff10181c) });
    list.push_back ({ "qz_240.png", [pictures] { return pictures->breathGauge (240, 18); } });
    list.push_back ({ "mirat.jpg", [pictures] { return pictures->bendNeedle (720, 480, 7); } });

    list.push_back ({ "VerticalSlderTop.png", [] { return ControlPainter::verticalThumb (64, 128); } });
    list.push_back ({ "HorizontalSliderThumb.png", [] { return ControlPainter::sliderThumb (72, 48); } });
    list.push_back ({ "HorizontalSliderBack.png", [] { return ControlPainter::sliderTrack (240, 48); } });
    list.push_back ({ "ThreeStateSwitchThumb.png", [] { return ControlPainter::switchLever (48, 32); } });
    list.push_back ({ "ThreeStateSwitchBack.png", [] { return ControlPainter::switchSlot (48, 96); } });
    list.push_back ({ "HorizontalMeter140u2x.png", [] { return ControlPainter::meterStrip (280, 12, 101, false); } });
    list.push_back ({ "HorizontalMeter140b2x.png", [] { return ControlPainter::meterStrip (280, 12, 101, true); } });
    list.push_back ({ "OrnLedRed.png", [] { return ControlPainter::lampStrip (64, 24, 11, false); } });
    list.push_back ({ "OrnLedSquareRed.png", [] { return ControlPainter::lampStrip (64, 64, 11, true); } });

    // Three spellings of the same states, since the file names differ by family: "Normal",
    // "_normal" and "_Normal". The order within each array is what addButtonTriple relies on.
    const juce::StringArray titled { "Normal", "Over", "Down" };
    const juce::StringArray lower { "_normal", "_over", "_down" };
    const juce::StringArray mobile { "_Normal", "_Over", "_Down" };
    const juce::Colour white (0xffe4e2dc), red (0xffc8302a);

    addButtonTriple (list, "PowerButton", titled, ".png", [&text] (State s) { return ControlPainter::powerRocker (304, 400, s, text); });
    addButtonTriple (list, "OrnMobileUpDownButtonWhite", mobile, ".png", [white] (State s) { return ControlPainter::keyCap (208, 128, white, s, 14.0f); });
    addButtonTriple (list, "OrnMobileSquareButtonRed", mobile, ".png", [red] (State s) { return ControlPainter::keyCap (128, 128, red, s, 12.0f); });
    addButtonTriple (list, "OrnMobileFuncButtonWhite", mobile, ".png", [white] (State s) { return ControlPainter::keyCap (288, 128, white, s, 14.0f); });
    addButtonTriple (list, "OrnValueButtonWhite", lower, ".png", [white] (State s) { return ControlPainter::keyCap (240, 128, white, s, 14.0f); });
    addButtonTriple (list, "OrnProgramButtonWhite", lower, ".png", [white] (State s) { return ControlPainter::keyCap (256, 128, white, s, 14.0f); });
    addButtonTriple (list, "OrnSyncButtonWhite", titled, ".png", [white] (State s) { return ControlPainter::keyCap (344, 224, white, s, 22.0f); });
    addButtonTriple (list, "OrnSquareButtonWhite", titled, ".png", [white] (State s) { return ControlPainter::keyCap (128, 128, white, s, 12.0f); });
    addButtonTriple (list, "OrnSquareButtonRed", titled, ".png", [red] (State s) { return ControlPainter::keyCap (128, 128, red, s, 12.0f); });
    addButtonTriple (list, "keyboard_button", lower, ".png", [] (State s) { return ControlPainter::iconButton (128, Icon::keyboard, s); });
    addButtonTriple (list, "settings_button", lower, ".png", [] (State s) { return ControlPainter::iconButton (128, Icon::settings, s); });
    addButtonTriple (list, "list_button", lower, ".png", [] (State s) { return ControlPainter::iconButton (128, Icon::list, s); });

    list.push_back ({ "ORK8810_Logo.png", [pictures] { return pictures->wordMark (2048, 192, false); } });
    list.push_back ({ "ORN8810_Logo.png", [pictures] { return pictures->wordMark (2005, 257, true); } });
    return list;
}
} // namespace

// Returns 2 for a missing argument, 1 when the font cannot be read or a picture cannot be written,
// and 0 otherwise. A failed write ends the run at once, leaving the pictures written before it in
// place.
int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: make_art <Resources folder> [name filter]\n";
        return 2;
    }

    // Has to exist before JUCE fonts and images are used. Being declared ahead of text, it is also
    // destroyed after it.
    juce::ScopedJuceInitialiser_GUI framework;

    // A relative argument is resolved against the working directory, while an absolute path is
    // taken as it is.
    const juce::File resources (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // An empty filter lets the whole catalogue through. One that matches nothing is not an error:
    // the run reports 0 pictures and returns 0.
    const juce::String filter = argc > 2 ? juce::String (argv[2]) : juce::String();

    juce::MemoryBlock fontData;
    if (! resources.getChildFile ("AlataRegular.ttf").loadFileAsData (fontData))
    {
        std::cerr << "make_art: no AlataRegular.ttf in " << resources.getFullPathName() << " (make the fonts first)\n";
        return 1;
    }

    // Declared outside the loop so that it outlives the catalogue, whose painters use it.
    const ArtText text (juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize()));

    int written = 0;
    for (const auto& picture : catalogue (text))
    {
        // Matches a part of the name in either case, extension included, so "knobred" selects
        // OrnKnobRed.png. Testing before paint is called spares the work for skipped pictures.
        if (filter.isNotEmpty() && ! picture.file.containsIgnoreCase (filter))
            continue;

        const auto file = resources.getChildFile (picture.file);
        // The picture is painted here and released after the write, so the finished images are not
        // all held in memory together.
        if (! ArtSurface::write (picture.paint(), file))
        {
            std::cerr << "make_art: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << picture.file << "\n";
        ++written;
    }

    std::cout << written << " pictures written\n";
    return 0;
}
