/*
 * Builds a fixed-size synthesizer panel from one static table of entries and connects its controls
 * to the shared editor base. build() turns the entries into components and must run first, because
 * registerControls() and setUpPrePost() work on the pointers it leaves behind. After that, slider,
 * button and combo events go to the base's handlers, except for the PRE/POST toggles, the view
 * switch and the drags of the value slider. A timer moves the two LED pictures with breath and
 * pitch bend and also turns a held touch into their menu. A new LED picture is checked and stored
 * before it is shown, and is loaded again when the view is next constructed.
 */
#include "editview/OrnMainLargeComponent.h"

#include "OrnEmbeddedResources.h"
#include "EditViewLayout.h"
#include "editview/EditViewTutorialTargets.h"
#include "editview/OrnLedStrip.h"
#include "extin/OrnExtInSelectorDesktop.h"
#include "lists/OrnProgramListLarge.h"
#include "settings/ORNSettingsComponent.h"
#include "extin/OrnExtSrcCombo.h"
#include "OrnChooserFolders.h"
#include "ParameterId.h"

namespace
{
namespace param = ork::param;
using Self = OrnMainLargeComponent;
using Child = Self::Child;
using K = Self::Kind;
using R = Self::Role;
using A = Self::Art;
using J = juce::Justification;

// The colours are ARGB with full alpha. lafColour is no colour but a mark: makeChild() then sets
// no text colour and the label keeps the one of the look-and-feel. A thumb colour of 0 does the
// same for knobs.
constexpr juce::uint32 black = 0xff000000, white = 0xffffffff, cyan = 0xff00ffff, red = 0xffff0000, lafColour = 0;
// The timer does the comparing, so the menu opens on the first tick at or after this time, not
// exactly on it.
constexpr int longPressMs = 600;
// Serves twice: as the chooser's filter and as the key under which the chooser's last folder is
// remembered, so both calls must use the same string.
constexpr const char* ledPatterns = "*.png";

// The binding is fixed at -1, so registerControls() skips these labels. A label that shows a
// parameter's value is written out as a full entry instead, with the parameter as its binding.
Child caption (const char* text, juce::Rectangle<int> b, float height = 15.0f, J j = J::centred,
               juce::uint32 colour = black, R role = R::none)
{
    return { K::caption, text, b, -1, role, height, colour, j };
}

/** A knob of the panel, with its caption 8 left of and 24 above it when it has one. */
Child knob (const char* text, int parameter, int x, int y, juce::uint32 thumb = 0)
{
    return { K::knob, text, { x, y, 48, 48 }, parameter, R::none, 15.0f, thumb };
}

// A lamp either follows a parameter or has binding -1 and is found by its role. Its width also
// selects the picture: makeChild() gives 12 pixel wide lamps the square one.
Child lamp (juce::Rectangle<int> b, int parameter, R role = R::none)
{
    return { K::led, nullptr, b, parameter, role };
}

// With a parameter the button is registered for it; with the default of -1 it is a plain action
// button, found by its role.
Child button (A art, juce::Rectangle<int> b, R role, int parameter = -1)
{
    return { K::imageButton, nullptr, b, parameter, role, 15.0f, black, J::centred, art };
}

// Meters carry no parameter. registerControls() and the constructor fetch them by role, so each
// needs a role of its own.
Child meter (K kind, juce::Rectangle<int> b, R role)
{
    return { kind, nullptr, b, -1, role };
}

/** The VCF, VCA and BREATH knobs of one source row: row 1 binds source 1's parameters, row 2
    the same controls bind their second-source twins 256 units lower. */
void addSourceRow (std::vector<Child>& t, int row)
{
    // FREQ at y 152 in row 0 lands at 408 in row 1, level with the WAVE knob of the second VCO
    // row.
    const int dy = row * 256;

    for (const auto& k : { knob ("FREQ", param::vcf1Freq, 232, 152), knob ("RESO", param::vcf1Reso, 296, 152),
                           knob ("HPF", param::vcf1Hpf, 232, 312), knob ("P.FOLLOW", param::vcf1KeyTrack, 424, 152),
                           knob ("FM", param::vcf1OscFm, 360, 152), knob ("EG DEPTH", param::vcf1Depth, 424, 312),
                           knob ("ATTACK", param::vcf1Attack, 232, 232), knob ("DECAY", param::vcf1Decay, 296, 232),
                           knob ("SUSTAIN", param::vcf1Sustain, 360, 232), knob ("RELEASE", param::vcf1Release, 424, 232),
                           knob ("EG DEPTH", param::vca1Depth, 680, 312), knob ("ATTACK", param::vca1Attack, 488, 232),
                           knob ("DECAY", param::vca1Decay, 552, 232), knob ("SUSTAIN", param::vca1Sustain, 616, 232),
                           knob ("RELEASE", param::vca1Release, 680, 232), knob ("LEVEL", param::out1Level, 584, 152),
                           knob ("VCO", param::breath1Pitch, 744, 152), knob ("PW", param::breath1Width, 808, 152),
                           knob ("VCF", param::breath1Vcf, 744, 232), knob ("RESO", param::breath1Reso, 808, 232),
                           knob ("VCA", param::breath1Vca, 744, 312) })
    {
        // The elements of an initializer list are const, so each knob is copied before it is
        // rebound and moved.
        auto c = k;
        // The listed bindings belong to source 1; row 0 takes them as they are and row 1 maps each
        // to its twin. Bindings and positions change together, so a knob added to the list appears
        // in both rows.
        if (row != 0)
            c.binding = param::secondSourceTwin (c.binding);
        c.bounds.translate (0, dy);
        t.push_back (c);
    }
}

// The order of the entries is the stacking order, since makeChild() adds each component in front
// of the earlier ones. Where two entries overlap, the later one is seen and gets the clicks.
// Bounds are in panel pixels.
std::vector<Child> buildTable()
{
    std::vector<Child> t;
    const auto& layout = ork::editview::EditViewLayout::headers;
    auto header = [&] (int i)
    {
        const auto& h = layout[i];
        t.push_back (caption (h.text, { h.bounds.x, h.bounds.y, h.bounds.w, h.bounds.h }, h.fontHeight));
    };

    // Lowest first: the picture that stands in for the breath-smoothing knob lies under it.
    t.push_back ({ K::smoothPicture, nullptr, { 806, 310, 56, 56 } });

    // VCO, source row 1.
    for (const auto& k : { knob ("WAVE", param::osc1Wave, 40, 152), knob ("FREQ", param::osc1Freq, 40, 232),
                           knob ("FINE", param::osc1Fine, 104, 232), knob ("PW", param::osc1Width, 104, 152),
                           knob ("EG DEPTH", param::osc1EgDepth, 40, 312), knob ("FM", param::waveEnvFm, 168, 232),
                           knob ("EXT BAL", param::extBalance, 104, 312), knob (nullptr, param::extGain, 168, 312) })
        t.push_back (k);

    // The label and the combo below share bounds and parameter. The combo comes later, so it lies
    // on top and takes the clicks, while the label is registered separately for the same
    // parameter.
    t.push_back ({ K::caption, "NAME", { 160, 288, 64, 24 }, param::extSource, R::sourceName, 15.0f, black, J::centredLeft });
    t.push_back ({ K::extSrcCombo, nullptr, { 160, 288, 64, 24 }, param::extSource });
    t.push_back (caption ("SYNC", { 160, 128, 64, 24 }));
    // The button and its lamp are two components on one parameter: the button changes it, the lamp
    // shows it. The same pairing is used for TRIGGER further down.
    t.push_back (button (A::sync, { 170, 162, 43, 28 }, R::none, param::oscSync));
    t.push_back (lamp ({ 184, 149, 16, 6 }, param::oscSync));

    // VCO, source row 2, with glide and transpose.
    for (const auto& k : { knob ("WAVE", param::osc2Wave, 40, 408), knob ("FREQ", param::osc2Freq, 40, 488),
                           knob ("FINE", param::osc2Fine, 104, 488), knob ("PW", param::osc2Width, 104, 408),
                           knob ("EG DEPTH", param::osc2EgDepth, 40, 568), knob ("TRANS.", param::transpose, 104, 568, cyan),
                           knob ("TIME", param::glideTime, 168, 488, cyan), knob ("MIN", param::glideMin, 168, 568, cyan) })
        t.push_back (k);

    t.push_back (caption ("GLIDE", { 160, 384, 64, 24 }));
    // The slider is 48 high and the three captions beside it are 16 each, at y 408, 424 and 440. A
    // vertical slider has its maximum at the top, so FIXED stands at the high end and OFF at the
    // low end.
    t.push_back ({ K::glideSwitch, nullptr, { 168, 408, 16, 48 }, param::glideMode });
    t.push_back (caption ("FIXED", { 184, 408, 48, 16 }, 12.0f, J::centredLeft));
    t.push_back (caption ("VARI", { 184, 424, 48, 16 }, 12.0f, J::centredLeft));
    t.push_back (caption ("OFF", { 184, 440, 48, 16 }, 12.0f, J::centredLeft));

    // VCF, VCA and BREATH of both rows, then breath smoothing (row 1 only).
    addSourceRow (t, 0);
    addSourceRow (t, 1);
    // No text, because the space above the knob is taken by the mode label and its combo at y 288.
    // The knob at 808, 312 with 48 pixels a side lies within the picture at 806, 310 with 56 a
    // side.
    t.push_back (knob (nullptr, param::breathSmooth, 808, 312, cyan));
    t.push_back ({ K::caption, "NAME", { 800, 288, 64, 24 }, param::breathSmoothMode, R::modeLabel, 15.0f, black, J::centredLeft });
    t.push_back ({ K::combo, nullptr, { 800, 288, 64, 24 }, param::breathSmoothMode });

    // VIB, one set for both sources, and MISC: voice-wide, so cyan like the other shared knobs.
    for (const auto& k : { knob ("VCO", param::vibPitch, 872, 152, cyan), knob ("VCF", param::vibVcf, 872, 232, cyan),
                           knob ("VCA", param::vibVca, 872, 312, cyan), knob ("PW", param::vibWidth, 872, 392, cyan),
                           knob ("BEND UP", param::bendUp, 936, 152, cyan), knob ("BEND DN", param::bendDown, 936, 232, cyan),
                           knob ("FILTER", param::filterType, 936, 392, cyan) })
        t.push_back (k);

    t.push_back (caption ("TRIGGER", { 928, 288, 64, 24 }));
    t.push_back (button (A::sync, { 938, 321, 43, 28 }, R::none, param::egTrigger));
    t.push_back (lamp ({ 952, 309, 16, 6 }, param::egTrigger));

    // Effects row.
    const std::pair<const char*, int> effects[] = {
        { "FREQ", param::exciterFreq }, { "MIX", param::exciterMix }, { "TIME", param::doublingTime },
        { "MIX", param::doublingMix }, { "TIME", param::delayTime }, { "DAMP", param::delayDamp },
        { "FEEDBACK", param::delayFeedback }, { "MIX", param::delayMix }, { "TIME", param::reverbTime },
        { "DAMP", param::reverbDamp }, { "WIDTH", param::reverbWidth }, { "MIX", param::reverbMix },
        { "LOW", param::eqLow }, { "HIGH", param::eqHigh }, { "GAIN", param::eqGain }
    };
    // The count must match the effects list. The knobs are 64 apart, so the first stands at x 40
    // and the fifteenth at 40 + 64 * 14 = 936.
    for (int i = 0; i < 15; ++i)
        t.push_back (knob (effects[i].first, effects[i].second, 40 + 64 * i, 688, cyan));

    for (int i = 0; i < ork::editview::EditViewLayout::numHeaders; ++i)
        header (i);

    // Signal displays with their PRE/POST toggles, and the LED picture displays.
    const auto& scopes = ork::editview::EditViewLayout::scopes;
    // Here the binding is the number of the display, 0 to 3, and no parameter. It indexes scopes,
    // prePostButtons, prePostState and the tap tables, and registerControls() has to leave these
    // kinds out for that reason.
    for (int i = 0; i < 4; ++i)
    {
        const auto& s = scopes[i];
        t.push_back ({ K::scope, nullptr, { s.x, s.y, s.w, s.h }, i });
        // Placed after its scope so that it lies over the lower left of the picture and receives
        // the click.
        t.push_back ({ K::prePost, nullptr, { s.x, s.y + 56, 32, 16 }, i });
    }
    // The binding is the LED row, 0 or 1, which also selects the stored file and the value shown.
    // The second display is 256 below the first, like the controls of its source.
    t.push_back ({ K::ledDisplay, nullptr, { 648, 128, 80, 80 }, 0 });
    t.push_back ({ K::ledDisplay, nullptr, { 648, 384, 80, 80 }, 1 });

    // Header bar: program block, display, indicators, meters and load.
    t.push_back (caption ("PROGRAM", { 32, 28, 176, 16 }));
    t.push_back (caption ("DOWN", { 31, 40, 64, 16 }, 12.0f));
    t.push_back (button (A::program, { 31, 56, 64, 32 }, R::programDown));
    t.push_back (caption ("UP", { 97, 40, 64, 16 }, 12.0f));
    t.push_back (button (A::program, { 97, 56, 64, 32 }, R::programUp));
    t.push_back (caption ("WRITE", { 168, 40, 48, 16 }, 12.0f));
    t.push_back (button (A::redSquare, { 176, 56, 32, 32 }, R::write));
    t.push_back ({ K::hotSpot, nullptr, { 272, 4, 232, 24 }, -1, R::title });
    t.push_back (caption ("VER. 0.0.0", { 560, 16, 176, 16 }, 15.0f, J::centredRight, black, R::version));
    t.push_back (caption ("0123456789ABCDEF", { 472, 48, 248, 32 }, 17.0f, J::centredLeft, black, R::lcd));
    // Lies over the display text, with 8 pixels to spare at each side, so that a click on the text
    // reaches this button. A hot spot has no picture and leaves the text visible.
    t.push_back ({ K::hotSpot, nullptr, { 464, 48, 264, 32 }, -1, R::programList });
    t.push_back (caption ("SOURCE 1", { 398, 47, 64, 12 }, 12.0f, J::centredLeft, lafColour));
    t.push_back (lamp ({ 386, 48, 12, 12 }, -1, R::source1Out));
    t.push_back (caption ("SOURCE 2", { 398, 67, 64, 12 }, 12.0f, J::centredLeft, lafColour));
    t.push_back (lamp ({ 386, 68, 12, 12 }, -1, R::source2Out));
    t.push_back (caption ("BREATH", { 232, 37, 40, 24 }, 10.0f, J::centredLeft, lafColour));
    t.push_back (meter (K::meterUnipolar, { 272, 46, 104, 6 }, R::breathMeter));
    t.push_back (caption ("P.BEND", { 232, 47, 40, 24 }, 10.0f, J::centredLeft, lafColour));
    t.push_back (meter (K::meterBipolar, { 272, 56, 104, 6 }, R::bendMeter));
    t.push_back (caption ("GLIDE", { 232, 57, 40, 24 }, 10.0f, J::centredLeft, lafColour));
    t.push_back (meter (K::meterUnipolar, { 272, 66, 104, 6 }, R::glideMeter));
    t.push_back (caption ("VIB", { 232, 67, 40, 24 }, 10.0f, J::centredLeft, lafColour));
    t.push_back (meter (K::meterBipolar, { 272, 76, 104, 6 }, R::vibratoMeter));
    t.push_back (caption ("CPU", { 588, 32, 32, 14 }, 12.0f, J::centredLeft, white, R::cpuCaption));
    t.push_back (meter (K::meterUnipolar, { 620, 37, 72, 6 }, R::cpuMeter));
    t.push_back (caption ("100%", { 686, 32, 40, 14 }, 12.0f, J::centredRight, white, R::cpuLabel));

    // Header bar: the performance knobs for system settings.
    const std::tuple<const char*, int, int> settingKnobs[] = {
        { "TRANSPOSE", OrnEngine::transpose, 744 }, { "VIBRATO", OrnEngine::vibratoDepth, 808 },
        { "GLIDE", OrnEngine::glideDepth, 872 }, { "OUTPUT LEVEL", OrnEngine::outputLevel, 936 }
    };
    // The binding of these knobs is a system setting of the engine. Settings and parameters are
    // numbered separately, so the kind must be looked at before the number means anything.
    for (const auto& [text, setting, x] : settingKnobs)
    {
        // The caption is 80 wide and starts 16 before the 48 wide knob, so both are centred on x +
        // 24. For TRANSPOSE that is 768.
        t.push_back (caption (text, { x - 16, 24, 80, 16 }, 12.0f));
        t.push_back ({ K::settingKnob, nullptr, { x, 40, 48, 48 }, setting, R::none, 15.0f, red });
    }

    // Value block.
    t.push_back (caption ("VALUE", { 872, 448, 120, 24 }, 15.0f, J::centredBottom));
    t.push_back (caption ("DOWN", { 872, 472, 60, 16 }, 12.0f));
    t.push_back (caption ("UP", { 932, 472, 60, 16 }, 12.0f));
    t.push_back (button (A::value, { 871, 488, 60, 32 }, R::valueDown));
    t.push_back (button (A::value, { 933, 488, 60, 32 }, R::valueUp));
    // Without a binding, since it edits whichever item is selected. makeChild() keeps a pointer to
    // it, by which the drag handlers tell it from the knobs.
    t.push_back ({ K::valueSlider, nullptr, { 872, 528, 120, 24 } });
    t.push_back (caption ("KEYBOARD", { 872, 568, 60, 16 }, 12.0f));
    t.push_back (caption ("SETTINGS", { 932, 568, 60, 16 }, 12.0f));
    t.push_back (button (A::keyboard, { 888, 584, 32, 32 }, R::keyboardButton));
    t.push_back (button (A::settings, { 944, 584, 32, 32 }, R::settings));

    // On top: the keyboard over the effects row, the remote buttons, the view switch.
    t.push_back ({ K::keyboard, nullptr, { 32, 620, 960, 48 } });
    t.push_back ({ K::textButton, "SEND", { 24, 96, 72, 24 }, -1, R::send });
    t.push_back ({ K::textButton, "RECEIVE", { 160, 96, 72, 24 }, -1, R::receive });
    t.push_back ({ K::hotSpot, "new button", { 32, 5, 224, 24 }, -1, R::viewSwitch });
    return t;
}

// A null name or an unknown resource gives a null image, which the hot spots rely on: artImages()
// returns three null names for them. The image cache lets buttons with the same art share one
// decoded picture.
juce::Image resourceImage (const char* name)
{
    int bytes = 0;
    const char* data = name != nullptr ? getEmbeddedResource (name, bytes) : nullptr;
    return data != nullptr ? juce::ImageCache::getFromMemory (data, bytes) : juce::Image();
}

// Takes no null name, unlike resourceImage(). The result is null when the resource is absent, and
// the callers then keep their ordinary fonts.
juce::Typeface::Ptr resourceTypeface (const char* name)
{
    int bytes = 0;
    const char* data = getEmbeddedResource (name, bytes);
    return data != nullptr ? juce::Typeface::createSystemTypefaceFor (data, (size_t) bytes) : nullptr;
}

// The order is normal, over, down, as ImageButton::setImages() expects them. There is no default
// case, so the compiler can warn when a new art has no pictures here.
std::array<const char*, 3> artImages (A art)
{
    switch (art)
    {
        case A::program:   return { "OrnProgramButtonWhite_normal_png", "OrnProgramButtonWhite_over_png", "OrnProgramButtonWhite_down_png" };
        case A::redSquare: return { "OrnSquareButtonRedNormal_png", "OrnSquareButtonRedOver_png", "OrnSquareButtonRedDown_png" };
        case A::value:     return { "OrnValueButtonWhite_normal_png", "OrnValueButtonWhite_over_png", "OrnValueButtonWhite_down_png" };
        case A::sync:      return { "OrnSyncButtonWhiteNormal_png", "OrnSyncButtonWhiteOver_png", "OrnSyncButtonWhiteDown_png" };
        case A::keyboard:  return { "keyboard_button_normal_png", "keyboard_button_over_png", "keyboard_button_down_png" };
        case A::settings:  return { "settings_button_normal_png", "settings_button_over_png", "settings_button_down_png" };
        case A::none:      break;
    }
    return { nullptr, nullptr, nullptr };
}

// Which scope tap each display reads, before and after its stage.
constexpr int preTaps[4] = { 0, 1, 2, 3 };
// Each display's second tap is two further on: display 0 switches between 0 and 2, display 2
// between 2 and 4. So display 0 on POST and display 2 on PRE read the same tap.
constexpr int postTaps[4] = { 2, 3, 4, 5 };
} // namespace

// The table is built on the first call and shared by all instances. The built list keeps pointers
// into it, so it must stay const and unmoved: growing the vector later would leave them dangling.
const std::vector<Child>& OrnMainLargeComponent::children()
{
    static const std::vector<Child> table = buildTable();
    return table;
}

// The order matters: components first, then their registration, then the fonts and pointers that
// depend on it. The keyboard listener and the timer start last, when their callbacks find a
// complete view.
OrnMainLargeComponent::OrnMainLargeComponent (ORNAudioProcessor& p)
    : OrnMobileEditorBase (p, 0)
{
    panelTypeface = resourceTypeface ("square_sans_serif_7_ttf");
    build();
    backgroundImage = resourceImage ("BackLargeLS_png");
    registerControls();

    // Comes after registerControls(), which finds lcdLabel. Without the typeface the three labels
    // simply keep the fonts makeChild() gave them.
    valueTypeface = resourceTypeface ("LCD5x7_Regular_otf");
    if (valueTypeface != nullptr)
    {
        const juce::Font lcdFont (juce::FontOptions (valueTypeface).withHeight (17.0f));
        if (lcdLabel != nullptr)
            lcdLabel->setFont (lcdFont);
        // These two labels are 64 wide and lie under a combo, so they get the display typeface at
        // height 9 in place of the table's 15.
        for (auto role : { Role::sourceName, Role::modeLabel })
            if (auto* label = dynamic_cast<juce::Label*> (findRole (role)))
                label->setFont (lcdFont.withHeight (9.0f));
    }

    cpuMeter = dynamic_cast<bxjuce::BxLed*> (findRole (Role::cpuMeter));
    cpuLabel = dynamic_cast<juce::Label*> (findRole (Role::cpuLabel));
    setUpPrePost();

    // Hidden until there is a picture to show. They let mouse events through, so a press on them
    // reaches this view's mouseDown(), which then looks up the row; this works for an empty
    // display too.
    for (auto* led : ledDisplays)
    {
        led->setVisible (false);
        led->setInterceptsMouseClicks (false, false);
    }

    // Must follow the loop above, which would otherwise hide the pictures this call has just
    // shown.
    loadStoredLedImages();
    sendButton = dynamic_cast<juce::Button*> (findRole (Role::send));
    receiveButton = dynamic_cast<juce::Button*> (findRole (Role::receive));
    finishControlSetup();
    // Setting the size calls resized(), which lays out the overlays and schedules the first-run
    // tutorial. Both need the controls in place, so this must not move further up.
    setSize (panelWidth, panelHeight);
    keyboardState.addListener (this);
    startTimer (timerIntervalMs);
}

OrnMainLargeComponent::~OrnMainLargeComponent()
{
    // The callbacks are cut off first: a tick or a key event arriving during the teardown would
    // use components that are already gone. A file chooser that is still open goes next.
    stopTimer();
    keyboardState.removeListener (this);
    ledChooser.reset();

    // The base keeps plain pointers to the children: none may be used once deletion starts.
    for (auto* c : owned)
        removeChildComponent (c);
    // The array owns the components, so removing one also deletes it. They go in the order they
    // were made.
    while (owned.size() > 0)
        owned.remove (0);
}

// Makes the table's components in order and pairs each with its entry. A knob's caption is made
// just before the knob and belongs to no entry, so findRole() and findBound() do not see it.
void OrnMainLargeComponent::build()
{
    for (const auto& entry : children())
    {
        if (entry.kind == Kind::knob && entry.text != nullptr)
        {
            const auto& b = entry.bounds;
            // A knob at 40, 152 gets its caption at 32, 128. The caption is 64 wide, 8 more than
            // the knob on each side, so its centred text stands over the knob's middle.
            auto label = caption (entry.text, { b.getX() - 8, b.getY() - 24, 64, 24 });
            // This entry is a local that dies at the end of the block, so it must not be put into
            // built. It works because makeChild() copies what it needs and keeps no reference.
            makeChild (label);
        }

        built.push_back ({ &entry, makeChild (entry) });
    }
}

// Creates the component for one entry, hands it to owned and returns a plain pointer. Components
// that need later access by type also leave a pointer in a member here, indexed by the binding
// where there are several of a kind.
juce::Component* OrnMainLargeComponent::makeChild (const Child& entry)
{
    // A new kind needs a case in the switch: without one this stays empty, and the code after the
    // switch would call setBounds() on null.
    std::unique_ptr<juce::Component> made;

    switch (entry.kind)
    {
        case Kind::caption:
        {
            auto label = std::make_unique<juce::Label> (juce::String(), juce::String::fromUTF8 (entry.text));
            // The legacy metrics fix how the table's font heights are measured; another metrics
            // kind can give the same number a different size on the panel. paint() uses the same
            // kind.
            label->setFont (juce::Font (juce::FontOptions (entry.fontHeight, juce::Font::plain)
                                            .withStyle ("Regular").withMetricsKind (juce::TypefaceMetricsKind::legacy)));
            label->setJustificationType (entry.justification);
            label->setEditable (false, false, false);
            if (entry.colour != lafColour)
                label->setColour (juce::Label::textColourId, juce::Colour (entry.colour));
            label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
            label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
            made = std::move (label);
            break;
        }
        case Kind::knob:
        case Kind::settingKnob:
        case Kind::glideSwitch:
        {
            auto k = std::make_unique<OrnKnob> (juce::String(), 0, 1.0f);
            if (entry.kind == Kind::glideSwitch)
            {
                // The limits come from the engine and the step is 1, so the switch rests on whole
                // values only.
                k->setRange (engine.getParameterMin (entry.binding), engine.getParameterMax (entry.binding), 1.0);
                k->setSliderStyle (juce::Slider::LinearVertical);
            }
            else
            {
                // The same binding number means different things here: a parameter's limits come
                // from the engine object, a setting's from a static table lookup by setting.
                if (entry.kind == Kind::knob)
                    k->setRange (engine.getParameterMin (entry.binding), engine.getParameterMax (entry.binding), 1.0);
                else
                    k->setRange (OrnEngine::getSystemSettingMin (entry.binding), OrnEngine::getSystemSettingMax (entry.binding), 1.0);
                k->setSliderStyle (juce::Slider::Rotary);
            }
            k->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
            if (entry.colour != 0)
                k->setColour (juce::Slider::thumbColourId, juce::Colour (entry.colour));
            k->addListener (this);
            made = std::move (k);
            break;
        }
        case Kind::valueSlider:
        {
            auto s = std::make_unique<juce::Slider>();
            s->setRange (0.0, 100.0, 1.0);
            s->setSliderStyle (juce::Slider::LinearHorizontal);
            s->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
            s->addListener (this);
            valueSlider = s.get();
            made = std::move (s);
            break;
        }
        case Kind::imageButton:
        case Kind::hotSpot:
        {
            auto b = std::make_unique<juce::ImageButton>();
            if (entry.text != nullptr)
                b->setButtonText (entry.text);
            b->addListener (this);
            // A hot spot has no art, so all three images are null and nothing is drawn. The last
            // argument of setImages(), an alpha threshold of 0, keeps the whole area clickable
            // regardless of the picture's transparency.
            const auto names = artImages (entry.art);
            // Square buttons keep the proportions of their picture. Others, such as the 64 by 32
            // program buttons, stretch it over their bounds.
            const bool square = entry.bounds.getWidth() == entry.bounds.getHeight() || entry.kind == Kind::hotSpot;
            b->setImages (false, true, square,
                          resourceImage (names[0]), 1.0f, {}, resourceImage (names[1]), 1.0f, {},
                          resourceImage (names[2]), 1.0f, {}, 0.0f);
            if (entry.role == Role::viewSwitch)
                viewSwitch = b.get();
            made = std::move (b);
            break;
        }
        case Kind::textButton:
        case Kind::prePost:
        {
            // PRE/POST entries have no text in the table; setUpPrePost() writes it once the state
            // is known.
            auto b = std::make_unique<juce::TextButton> (juce::String::fromUTF8 (entry.text != nullptr ? entry.text : ""));
            if (entry.kind == Kind::prePost)
            {
                // The value sets the flags of all four edges, so the button is drawn without
                // rounded corners.
                b->setConnectedEdges (15);
                prePostButtons[(size_t) entry.binding] = b.get();
            }
            b->addListener (this);
            made = std::move (b);
            break;
        }
        case Kind::led:
            // The SOURCE 1 and SOURCE 2 lamps are 12 by 12 and get the square picture; the
            // parameter lamps are 16 by 6. Resizing a lamp in the table can therefore change its
            // picture.
            made = std::make_unique<bxjuce::BxLed> (resourceImage (entry.bounds.getWidth() == 12 ? "OrnLedSquareRed_png" : "OrnLedRed_png"), 11);
            break;
        case Kind::meterUnipolar:
            made = std::make_unique<bxjuce::BxLed> (resourceImage ("HorizontalMeter140u2x_png"), 101);
            break;
        case Kind::meterBipolar:
            made = std::make_unique<bxjuce::BxLed> (resourceImage ("HorizontalMeter140b2x_png"), 101);
            break;
        case Kind::ledDisplay:
        {
            // The built-in pictures only fill the component at first. The constructor hides both
            // displays, and loading a user's strip replaces the image before the display is shown.
            const bool row1 = entry.binding == 0;
            auto led = std::make_unique<bxjuce::BxLed> (resourceImage (row1 ? "qz_240_png" : "mirat_jpg"), row1 ? 18 : 7);
            ledDisplays[(size_t) entry.binding] = led.get();
            made = std::move (led);
            break;
        }
        case Kind::scope:
        {
            auto scope = std::make_unique<OrnScopeComponent>();
            scopes[(size_t) entry.binding] = scope.get();
            made = std::move (scope);
            break;
        }
        case Kind::keyboard:
        {
            // The component both draws and changes keyboardState. The view listens to that state,
            // not to the component, so a key pressed here arrives in handleNoteOn().
            auto keys = std::make_unique<juce::MidiKeyboardComponent> (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
            keyboardPanel = keys.get();
            made = std::move (keys);
            break;
        }
        case Kind::combo:
        case Kind::extSrcCombo:
        {
            std::unique_ptr<juce::ComboBox> combo;
            if (entry.kind == Kind::extSrcCombo)
                combo = std::make_unique<OrnExtSrcCombo>();
            else
                combo = std::make_unique<juce::ComboBox>();
            combo->setEditableText (false);
            combo->setJustificationType (juce::Justification::centredLeft);
            combo->setTextWhenNothingSelected ({});
            combo->setTextWhenNoChoicesAvailable ("(no choices)");
            combo->addListener (this);
            made = std::move (combo);
            break;
        }
        case Kind::smoothPicture:
        {
            auto image = std::make_unique<juce::ImageComponent>();
            image->setImage (resourceImage ("BreathSmoothBackDesktop_png"), juce::RectanglePlacement::centred);
            breathSmoothCover = image.get();
            made = std::move (image);
            break;
        }
    }

    // Ownership passes to the array here; the pointer returned and those kept in members do not
    // own anything and end with the array's contents.
    auto* child = owned.add (made.release());
    // The index -1 puts the component in front of all earlier ones, which is what turns the
    // table's order into the stacking order.
    addAndMakeVisible (child, -1);
    child->setBounds (entry.bounds);
    return child;
}

void OrnMainLargeComponent::registerControls()
{
    // Ascending parameter order: the smoothing picture must be known before the smoothing knob arrives,
    // which is the case since it was built first.
    std::vector<std::pair<const Child*, juce::Component*>> bound;
    // In the excluded kinds the binding is a setting, a display number or an LED row. Let through,
    // the display with number 0 would count as a control of parameter 0.
    for (const auto& b : built)
        if (b.first->binding >= 0 && b.first->kind != Kind::settingKnob && b.first->kind != Kind::scope
            && b.first->kind != Kind::prePost && b.first->kind != Kind::ledDisplay)
            bound.push_back (b);

    // Parameters ascend, and within one parameter the acting control comes first. The source combo
    // is thus registered before the label of the same parameter, although the label stands earlier
    // in the table. Remaining ties keep the table's order.
    std::stable_sort (bound.begin(), bound.end(), [] (const auto& a, const auto& b)
    {
        // For one parameter the acting control before its indicator or label.
        auto rank = [] (Kind k) { return k == Kind::led || k == Kind::caption ? 1 : 0; };
        return std::make_pair (a.first->binding, rank (a.first->kind)) < std::make_pair (b.first->binding, rank (b.first->kind));
    });

    // The static casts rely on makeChild() having made exactly this type for the kind. Whoever
    // changes the component of a kind there must change the matching case here.
    for (const auto& [entry, c] : bound)
    {
        switch (entry->kind)
        {
            case Kind::knob:
            case Kind::glideSwitch:   registerParameterSlider (static_cast<OrnKnob*> (c), entry->binding); break;
            case Kind::imageButton:   registerParameterButton (static_cast<juce::Button*> (c), entry->binding); break;
            case Kind::led:           registerParameterLed (static_cast<bxjuce::BxLed*> (c), entry->binding); break;
            case Kind::combo:
            case Kind::extSrcCombo:   registerParameterCombo (static_cast<juce::ComboBox*> (c), entry->binding); break;
            case Kind::caption:       registerParameterLabel (static_cast<juce::Label*> (c), entry->binding); break;
            // Bound by their own code (the settings, the scope, the meters), or bound to nothing.
            case Kind::settingKnob: case Kind::valueSlider: case Kind::hotSpot: case Kind::textButton:
            case Kind::prePost: case Kind::meterUnipolar: case Kind::meterBipolar: case Kind::ledDisplay:
            case Kind::scope: case Kind::keyboard: case Kind::smoothPicture: break;
        }
    }

    // These members belong to controls without a parameter of their own. A role missing from the
    // table, or on a component of another type, leaves the pointer null.
    auto slot = [this] (Role role) { return findRole (role); };
    inertButton = dynamic_cast<juce::Button*> (slot (Role::title));
    versionLabel = dynamic_cast<juce::Label*> (slot (Role::version));
    lcdLabel = dynamic_cast<juce::Label*> (slot (Role::lcd));
    breathMeter = dynamic_cast<bxjuce::BxLed*> (slot (Role::breathMeter));
    glideMeter = dynamic_cast<bxjuce::BxLed*> (slot (Role::glideMeter));
    bendMeter = dynamic_cast<bxjuce::BxLed*> (slot (Role::bendMeter));
    vibratoMeter = dynamic_cast<bxjuce::BxLed*> (slot (Role::vibratoMeter));
    source1OutLed = dynamic_cast<bxjuce::BxLed*> (slot (Role::source1Out));
    source2OutLed = dynamic_cast<bxjuce::BxLed*> (slot (Role::source2Out));
    programListButton = dynamic_cast<juce::Button*> (slot (Role::programList));
    programDownButton = dynamic_cast<juce::Button*> (slot (Role::programDown));
    programUpButton = dynamic_cast<juce::Button*> (slot (Role::programUp));
    writeButton = dynamic_cast<juce::Button*> (slot (Role::write));
    keyboardButton = dynamic_cast<juce::Button*> (slot (Role::keyboardButton));
    settingsButton = dynamic_cast<juce::Button*> (slot (Role::settings));
    breathSmoothTypeSwitch = dynamic_cast<juce::Slider*> (findBound (Kind::glideSwitch, 78));
    valueDownButton = dynamic_cast<juce::Button*> (slot (Role::valueDown));
    valueUpButton = dynamic_cast<juce::Button*> (slot (Role::valueUp));

    // Filled in the order of the table: transpose, vibrato, glide, output level. The lookups
    // further down go by setting and do not depend on that order.
    int n = 0;
    for (const auto& [entry, c] : built)
        if (entry->kind == Kind::settingKnob)
            settingKnobs[(size_t) n++] = static_cast<OrnKnob*> (c);

    // Asks for the kind as well as the number, because a parameter knob may carry the same number
    // as a setting.
    auto settingKnob = [this] (int setting) { return static_cast<OrnKnob*> (findBound (Kind::settingKnob, setting)); };
    outputLevelSlider = settingKnob (OrnEngine::outputLevel);
    transposeSlider = settingKnob (OrnEngine::transpose);
    vibDepthSlider = settingKnob (OrnEngine::vibratoDepth);
    glideDepthSlider = settingKnob (OrnEngine::glideDepth);

    for (int s : { (int) OrnEngine::outputLevel, (int) OrnEngine::transpose, (int) OrnEngine::vibratoDepth, (int) OrnEngine::glideDepth })
        registerSettingSlider (settingKnob (s), s);
}

// Brings button text and scope source in line with the stored states at the start; buttonClicked()
// repeats both for a single display after a click. The pointers come from build(), which must have
// run.
void OrnMainLargeComponent::setUpPrePost()
{
    for (size_t i = 0; i < 4; ++i)
    {
        prePostButtons[i]->setButtonText (prePostState[i] ? "PRE" : "POST");
        // For display 1, PRE gives tap 1 and POST tap 3. Without an engine core the scope gets no
        // source.
        scopes[i]->setSource (core != nullptr ? core->getScopeSource (prePostState[i] ? preTaps[i] : postTaps[i]) : nullptr);
    }

    for (size_t i : { 0u, 1u })
        scopes[i]->setPeriodsShown (2.0f);
    for (size_t i : { 2u, 3u })
        scopes[i]->setDisplayValue (1.0f);
}

// Returns the first match in table order, or null. Kind and binding are needed together, since a
// binding is a parameter, a setting or a display number depending on the kind.
juce::Component* OrnMainLargeComponent::findBound (Kind kind, int binding) const
{
    for (const auto& [entry, c] : built)
        if (entry->kind == kind && entry->binding == binding)
            return c;
    return nullptr;
}

// Returns the first child with the role, or null, so a role may stand in the table once.
// Role::none is shared by many entries and is no useful key.
juce::Component* OrnMainLargeComponent::findRole (Role role) const
{
    for (const auto& [entry, c] : built)
        if (entry->role == role)
            return c;
    return nullptr;
}

// A step unknown to this view's table goes to the base under its own name, and one that stands for
// a base target goes there under that target's name. For the others the outline is the union of
// the controls found on screen, plus a margin.
juce::Rectangle<int> OrnMainLargeComponent::getTargetHighlightBounds (const juce::String& stepId)
{
    const auto* target = EditViewTutorialTargets::find (stepId);

    if (target == nullptr)
        return OrnMobileEditorBase::getTargetHighlightBounds (stepId);

    if (target->baseTarget != nullptr)
        return OrnMobileEditorBase::getTargetHighlightBounds (target->baseTarget);

    // Nothing found on screen gives an empty area, and the step no outline (hasLiveTarget).
    juce::Rectangle<int> area;

    for (auto* c : target->controls (*this))
    {
        // The controls may sit inside a page, so their bounds are converted to this view's
        // coordinates. A control at 10, 20 in a page placed at 100, 50 gives 110, 70.
        const auto bounds = getLocalArea (c->getParentComponent(), c->getBounds());
        area = area.isEmpty() ? bounds : area.getUnion (bounds);
    }

    // An empty area must stay empty: expanding it would make a rectangle twice the margin wide and
    // high, and the step would get an outline around nothing.
    return area.isEmpty() ? area : area.expanded (EditViewTutorialTargets::margin);
}

// For a step with controls of its own this is true without looking whether they are on screen. An
// empty highlight together with true therefore means that the controls are absent just now, which
// getTargetCardBounds() makes use of.
bool OrnMainLargeComponent::hasLiveTarget (const juce::String& stepId)
{
    if (const auto* target = EditViewTutorialTargets::find (stepId))
        return target->baseTarget == nullptr || OrnMobileEditorBase::hasLiveTarget (target->baseTarget);

    return OrnMobileEditorBase::hasLiveTarget (stepId);
}

// The base's answer comes first. Otherwise the script's card is moved away from the controls it
// would cover; an empty result means that it covers nothing or that there is no room for it above
// or below.
juce::Rectangle<int> OrnMainLargeComponent::getTargetCardBounds (const juce::String& stepId)
{
    if (const auto live = OrnMobileEditorBase::getTargetCardBounds (stepId); ! live.isEmpty())
        return live;

    // The tour only knows the layout of its current step, so for any other step there is no card
    // to move.
    auto* tour = getTutorial();
    const auto* layout = tour != nullptr && tour->getCurrentStepId() == stepId ? tour->getCurrentLayout() : nullptr;

    if (layout == nullptr)
        return {};

    // A step whose row the audio page lacks (no device: no sample rate, no buffer size) has no
    // outline; its card then keeps the rows the page does show in view, the Test button among
    // them, as a player needs them to choose a device.
    auto keepInView = getTargetHighlightBounds (stepId);
    if (keepInView.isEmpty() && hasLiveTarget (stepId))
        keepInView = EditViewTutorialTargets::audioPageControls (*this);

    // The view is its own design canvas, so the script's card is in view coordinates already.
    const juce::Rectangle<int> card (layout->card.x, layout->card.y, layout->card.w, layout->card.h);

    if (keepInView.isEmpty() || ! card.intersects (keepInView))
        return {};

    // The scripts place their cards beside where the controls of a reference layout stood; the
    // live controls may lie under such a card. Below them first, else above them.
    constexpr int gap = 8, edge = 8;
    // Only y changes. With a view 700 high, controls from 500 to 620 and a card 120 high, the card
    // would run from 628 to 748, past the limit of 692. It then goes above, to 500 - 8 - 120 =
    // 372, which is at least 8 and is taken.
    const auto below = card.withY (keepInView.getBottom() + gap);
    if (below.getBottom() <= getHeight() - edge)
        return below;

    const auto above = card.withY (keepInView.getY() - gap - card.getHeight());
    return above.getY() >= edge ? above : juce::Rectangle<int>();
}

//==============================================================================
void OrnMainLargeComponent::paint (juce::Graphics& g)
{
    using Layout = ork::editview::EditViewLayout;
    // Paints from back to front: panel colour, coloured areas, background picture, then the two
    // names. The controls are child components and are drawn over all of it.
    g.fillAll (juce::Colour (Layout::panelColour));

    for (const auto& fill : Layout::fills)
    {
        g.setColour (juce::Colour (fill.colour));
        g.fillRect (fill.bounds.x, fill.bounds.y, fill.bounds.w, fill.bounds.h);
    }

    // Images are drawn with the opacity of the current colour. Setting an opaque one keeps a
    // translucent colour left over from the fills from fading the background picture.
    g.setColour (juce::Colours::black);
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, { 0.0f, 0.0f, (float) panelWidth, (float) panelHeight }, juce::RectanglePlacement::centred);

    // The font is chosen by the name of the loaded typeface; if that failed, the empty name leaves
    // the choice to the framework and the text is still drawn.
    auto font = juce::FontOptions (panelTypeface != nullptr ? panelTypeface->getName() : juce::String(), 40.0f, juce::Font::plain)
                    .withStyle ("Regular").withMetricsKind (juce::TypefaceMetricsKind::legacy);
    g.setFont (juce::Font (font));

    const auto& m = Layout::makerName;
    g.setColour (juce::Colour (Layout::makerColour));
    g.drawText (juce::translate ("BELMORAX"), m.x, m.y, m.w, m.h, juce::Justification::centredLeft, true);

    const auto& p = Layout::productName;
    g.setColour (juce::Colour (Layout::productColour));
    g.drawText (juce::translate ("ORK8810"), p.x, p.y, p.w, p.h, juce::Justification::centredLeft, true);
}

void OrnMainLargeComponent::resized()
{
    // The panel's children keep the bounds from the table; only the overlays follow the size.
    layoutOverlays();

    scheduleFirstRunTutorial();
}

void OrnMainLargeComponent::timerCallback()
{
    OrnMobileEditorBase::timerCallback();
    applyLedFrames();

    // The unsigned difference stays right when the millisecond counter wraps: a press at
    // 4294967000 and a tick at 400 give 696, which is over 600.
    if (longPressPending && juce::Time::getMillisecondCounter() - longPressTime >= (juce::uint32) longPressMs)
    {
        // Cleared before the menu opens, so that one press opens it once and not again on the next
        // tick.
        longPressPending = false;
        // The view may have been hidden while the finger was down; the press is then dropped.
        if (isShowing())
            showLedMenu (longPressPosition);
    }
}

//==============================================================================
void OrnMainLargeComponent::sliderValueChanged (juce::Slider* s)
{
    handleSliderChange (s);
}

void OrnMainLargeComponent::sliderDragStarted (juce::Slider* s)
{
    if (s != valueSlider)
        return beginGestureFor (*s);

    // The touch shows the engine's selected item again, the one VALUE DOWN and UP step; only a
    // parameter has a host gesture.
    valueSliderGesture = touchValueSlider();

    // A negative index means that the selected item is no parameter, so the host is told nothing.
    // The array gives null for an index beyond its end, which the inner check catches.
    if (valueSliderGesture >= 0)
        if (auto* parameter = processor.getParameters()[valueSliderGesture])
            parameter->beginChangeGesture();
}

void OrnMainLargeComponent::sliderDragEnded (juce::Slider* s)
{
    if (s != valueSlider)
        return endGestureFor (*s);

    // Uses the index kept from the start of the drag, not the current selection. If the selection
    // changes during the drag, the gesture is still closed on the parameter it was opened for.
    if (valueSliderGesture >= 0)
        if (auto* parameter = processor.getParameters()[valueSliderGesture])
            parameter->endChangeGesture();

    valueSliderGesture = -1;
}

// Returns the display number of a PRE/POST toggle, or -1 for other buttons.
int OrnMainLargeComponent::prePostIndex (juce::Button* b) const
{
    for (size_t i = 0; i < prePostButtons.size(); ++i)
        if (prePostButtons[i] == b)
            return (int) i;
    return -1;
}

void OrnMainLargeComponent::buttonClicked (juce::Button* b)
{
    // These toggles and the view switch are handled here and return early; what remains goes to
    // the base, which knows the registered buttons.
    if (const int i = prePostIndex (b); i >= 0)
    {
        // A reference, so the flip is stored. The text then names the tap now shown, not the one
        // the next click would bring.
        auto& pre = prePostState[(size_t) i];
        pre = ! pre;
        b->setButtonText (pre ? "PRE" : "POST");
        scopes[(size_t) i]->setSource (core != nullptr ? core->getScopeSource (pre ? preTaps[i] : postTaps[i]) : nullptr);
        return;
    }

    if (b == viewSwitch)
    {
        // Calling an empty std::function would throw, so without a receiver the click does
        // nothing.
        if (onPlayViewRequested)
            onPlayViewRequested();
        return;
    }

    handleButtonClick (b);
}

void OrnMainLargeComponent::comboBoxChanged (juce::ComboBox* c)
{
    handleComboChange (c);
}

//==============================================================================
void OrnMainLargeComponent::handleNoteOn (juce::MidiKeyboardState*, int, int note, float velocity)
{
    // MidiKeyboardState calls its listeners on whichever thread changed it, so these two callbacks
    // only pass the key on and must not touch components. The channel is dropped.
    keyEcho.keyPressed (note, velocity);
}

void OrnMainLargeComponent::handleNoteOff (juce::MidiKeyboardState*, int, int note, float velocity)
{
    keyEcho.keyReleased (note, velocity);
}

//==============================================================================
juce::File OrnMainLargeComponent::ledImageFile (int row)
{
    // One fixed name per row, so a new picture replaces the old one and the start code finds it
    // without any stored path.
    return ORNAudioProcessor::getDataFolder().getChildFile (row == 0 ? "qz.png" : "mirat.png");
}

// Expects view coordinates. It tests the bounds alone, not the visibility, so an empty display can
// still receive a picture. With the table's bounds, 650, 130 gives row 0, 650, 390 gives row 1,
// and a point outside both gives -1.
int OrnMainLargeComponent::ledRowAt (juce::Point<int> position) const
{
    for (int row = 0; row < 2; ++row)
        if (ledDisplays[(size_t) row] != nullptr && ledDisplays[(size_t) row]->getBounds().contains (position))
            return row;
    return -1;
}

void OrnMainLargeComponent::alert (const juce::String& message)
{
    // When set, this function takes the place of the message box.
    if (showLedAlert)
        return showLedAlert (message);

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "LED PNG", message);
}

// Decodes, stores, then shows, in that order. A failure in either of the first two steps alerts
// and returns before the display is touched, so the picture on screen stays the one in the data
// folder.
bool OrnMainLargeComponent::loadLedImage (const juce::MemoryBlock& data, int row)
{
    const auto strip = OrnLedStrip::decode (data);

    if (! strip.isValid())
    {
        alert (juce::String::fromUTF8 (OrnLedStrip::refusedMessage));
        return false;
    }

    if (! OrnLedStrip::store (data, ledImageFile (row)))
    {
        alert (juce::String::fromUTF8 (OrnLedStrip::saveFailedMessage));
        return false;
    }

    auto* led = ledDisplays[(size_t) row];
    // The frames are square, so a strip 64 wide and 640 high has 640 / 64 = 10 of them.
    led->setImage (strip, OrnLedStrip::frameCountOf (strip));
    led->setVisible (true);
    led->repaint();
    return true;
}

void OrnMainLargeComponent::loadStoredLedImages()
{
    for (int row = 0; row < 2; ++row)
    {
        juce::MemoryBlock data;
        // No alert here or below: having no file is the normal state. A row whose file cannot be
        // read or decoded stays hidden, and the file is left where it is.
        if (OrnLedStrip::readFile (ledImageFile (row), data) != OrnLedStrip::FileRead::read)
            continue;

        const auto strip = OrnLedStrip::decode (data);
        if (strip.isValid())
        {
            ledDisplays[(size_t) row]->setImage (strip, OrnLedStrip::frameCountOf (strip));
            ledDisplays[(size_t) row]->setVisible (true);
        }
    }
}

void OrnMainLargeComponent::applyLedFrames()
{
    if (core == nullptr)
        return;

    const float breath = core->getBreathLevel();
    // Halving here and adding 0.5 below puts the centre position in the middle of the strip: a
    // bend of -1 gives 0, 0 gives 0.5 and 1 gives 1. Larger bends are held at the ends, so 1.4
    // gives 1 and not 1.2.
    const float bend = core->getPitchBend() * 0.5f;
    const float values[2] = { breath < 0.0f ? 0.0f : juce::jmin (breath, 1.0f),
                              bend < -0.5f ? 0.0f : juce::jmin (bend + 0.5f, 1.0f) };

    // Runs on every timer tick, so a value is passed on only when it differs from the one shown.
    for (size_t row = 0; row < 2; ++row)
        if (ledDisplays[row] != nullptr && ! juce::exactlyEqual (ledDisplays[row]->getValue(), values[row]))
            ledDisplays[row]->setValue (values[row]);
}

void OrnMainLargeComponent::deleteLedImage (int row)
{
    const auto file = ledImageFile (row);

    // A file that is already gone counts as deleted. If deleting fails, the picture stays visible,
    // as it would be loaded again at the next start anyway.
    if (file.existsAsFile() && ! file.deleteFile())
        return alert (juce::String::fromUTF8 (OrnLedStrip::deleteFailedMessage));

    // Only hides the display; the component keeps its old image until loading replaces it.
    ledDisplays[(size_t) row]->setVisible (false);
}

void OrnMainLargeComponent::chooseLedImage (int row)
{
    // One flag for both rows, so a second chooser cannot open while the first is waiting. It is
    // cleared in the callback, cancelled or not.
    if (ledChooserOpen)
        return;

    ledChooserOpen = true;
    // The choice arrives later, when the view may have been closed. This pointer turns null with
    // the view, and the callback then does nothing.
    const juce::Component::SafePointer<OrnMainLargeComponent> safe (this);

    auto done = [safe, row] (const juce::File& file)
    {
        if (safe == nullptr)
            return;

        safe->ledChooserOpen = false;
        // Ends the chooser from within its own callback. The file was returned from it by value,
        // so it outlives the chooser.
        safe->ledChooser.reset();
        // Comes before the check for a cancelled choice, so remember() also gets the empty File of
        // a cancel.
        OrnChooserFolders::forProcess().remember (ledPatterns, file);

        if (file == juce::File())
            return;

        juce::MemoryBlock data;
        const auto read = OrnLedStrip::readFile (file, data);

        // A file over the size limit gets the same message as one that is no acceptable strip,
        // since the player has to pick another file in both cases.
        if (read == OrnLedStrip::FileRead::tooLarge)
            return safe->alert (juce::String::fromUTF8 (OrnLedStrip::refusedMessage));

        // A file of zero bytes counts as unreadable here and never reaches the decoder.
        if (read != OrnLedStrip::FileRead::read || data.isEmpty())
            return safe->alert (juce::String::fromUTF8 (OrnLedStrip::chooserUnreadableMessage));

        safe->loadLedImage (data, row);
    };

    // A replacement for the system's chooser. It must call done exactly as the chooser would, with
    // an empty File for a cancel, or ledChooserOpen stays set and SET stays disabled.
    if (chooseLedFile)
        return chooseLedFile (done);

    // Held in a member because launchAsync() returns at once; a local chooser would be destroyed
    // while its window is still open.
    ledChooser = std::make_unique<juce::FileChooser> ("SET LED PNG", OrnChooserFolders::forProcess().getStartFolder (ledPatterns), ledPatterns);
    ledChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                             [done] (const juce::FileChooser& chooser) { done (chooser.getResult()); });
}

void OrnMainLargeComponent::showLedMenu (juce::Point<int> position)
{
    const int row = ledRowAt (position);
    if (row < 0)
        return;

    juce::PopupMenu menu;
    // Visibility stands for having a picture, so DELETE is greyed out on an empty display. SET is
    // greyed out while a chooser is open for either row.
    menu.addItem (1, "DELETE", ledDisplays[(size_t) row]->isVisible());
    menu.addItem (2, "SET", ! ledChooserOpen);

    const juce::Component::SafePointer<OrnMainLargeComponent> safe (this);
    const auto screen = localPointToGlobal (position);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea ({ screen.x, screen.y, 1, 1 }),
                        [safe, row] (int result)
                        {
                            // The menu runs asynchronously too, so the view is checked again. A
                            // result of 0 means that it was dismissed; it matches neither branch.
                            if (safe == nullptr)
                                return;
                            if (result == 1)
                                safe->deleteLedImage (row);
                            else if (result == 2)
                                safe->chooseLedImage (row);
                        });
}

void OrnMainLargeComponent::mouseDown (const juce::MouseEvent& e)
{
    // A new press replaces one still waiting, wherever it lands.
    longPressPending = false;
    const auto position = e.getEventRelativeTo (this).getPosition();

    if (ledRowAt (position) < 0)
        return;

    if (e.mods.isPopupMenu())
        return showLedMenu (position);

    // Touch has no second button, so a held finger stands in for it. Position, finger and time are
    // noted here; timerCallback() opens the menu unless mouseDrag() or mouseUp() clears the flag
    // first.
    if (e.source.isTouch())
    {
        longPressPosition = position;
        longPressSource = e.source.getIndex();
        longPressTime = juce::Time::getMillisecondCounter();
        longPressPending = true;
    }
}

void OrnMainLargeComponent::mouseDrag (const juce::MouseEvent& e)
{
    // Small tremors are allowed for. The distance is cut to a whole number: a move by 6, 8 is 10
    // and keeps the press, a move by 8, 8 is 11.3, becomes 11 and ends it. Other fingers do not
    // count.
    if (e.source.getIndex() == longPressSource
        && (int) e.getEventRelativeTo (this).position.getDistanceFrom (longPressPosition.toFloat()) > 10)
        longPressPending = false;
}

void OrnMainLargeComponent::mouseUp (const juce::MouseEvent& e)
{
    // Lifting another finger leaves the press waiting.
    if (e.source.getIndex() == longPressSource)
        longPressPending = false;
}

bool OrnMainLargeComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Looks at the number of files and the extension alone, as it is asked while the drag is still
    // in the air. The content is checked after the drop.
    return files.size() == 1 && juce::File (files[0]).hasFileExtension ("png");
}

void OrnMainLargeComponent::filesDropped (const juce::StringArray& files, int x, int y)
{
    // A drop beside both displays is ignored without a message.
    const int row = ledRowAt ({ x, y });
    if (row < 0)
        return;

    juce::MemoryBlock data;
    // The test is repeated because files[0] must be the one PNG meant. Several files or another
    // type count as unreadable, and nothing is opened.
    const auto read = isInterestedInFileDrag (files) ? OrnLedStrip::readFile (juce::File (files[0]), data)
                                                     : OrnLedStrip::FileRead::unreadable;

    if (read == OrnLedStrip::FileRead::tooLarge)
        return alert (juce::String::fromUTF8 (OrnLedStrip::refusedMessage));

    if (read != OrnLedStrip::FileRead::read)
        return alert (juce::String::fromUTF8 (OrnLedStrip::unreadableMessage));

    loadLedImage (data, row);
}

std::unique_ptr<juce::Component> OrnMainLargeComponent::createExtInSelector()
{
    // This and the next two functions supply the base with this view's own versions of its pages.
    return std::make_unique<OrnExtInSelectorDesktop> (processor);
}

juce::Component* OrnMainLargeComponent::createSettingsComponent (ORNAudioProcessor& p)
{
    // The new component has no owner yet; whoever calls this takes it over, and the same holds for
    // the program list below.
    return new ORNSettingsComponent (p);
}

juce::Component* OrnMainLargeComponent::createProgramList (ORNAudioProcessor& p, bool writeMode)
{
    // One list class serves both uses; writeMode tells it whether it was opened for writing.
    return new OrnProgramListLarge (p, writeMode);
}
