/*
 * Builds and paints the portrait touch screen from a fixed table. The constructor has the base
 * class turn the rows into child components, opens one section editor, and only then sets the size
 * and starts the timer. The background is painted with literal coordinates that line up with rows
 * of the table, so the two have to be changed together. Two factory overrides supply the portrait
 * settings page and program list.
 */
#include "OrnMainMobilePTComponent.h"

#include "lists/OrnProgramListPT.h"
#include "settings/OrnMobilePTSettingsComponent.h"

namespace
{
using Child = OrnScreenChild;
using K = Child::Kind;
using R = Child::Role;
using A = Child::Art;
const auto left = juce::Justification::centredLeft;
const auto right = juce::Justification::centredRight;
const auto centre = juce::Justification::centred;
// Black needs its full alpha byte: without it the value would equal lafColour, and buildChildren
// would set no text colour.
constexpr juce::uint32 white = 0xffffffff, black = 0xff000000, lafColour = 0;

// The width of 72 is that of a section button, so centring puts the word over its button. Callers
// pass a y 13 above the button's top: 467 for the row at 480, 419 for the row at 432.
Child sectionCaption (const char* text, int x, int y)
{
    return Child::caption (text, { x, y, 72, 12 }, 12.0f, black, centre);
}
}

// In creation order, which is the stacking order.
const std::vector<OrnScreenChild>& OrnMainMobilePTComponent::layout()
{
    // Where bounds overlap, the later row gets the mouse first, so the program list zone follows
    // the display it covers, and SEND and RECEIVE follow the keyboard. The sections form a grid of
    // four columns, 72 apart from x 16: section 6 is in row 6 / 4 = 1 and column 6 % 4 = 2, so its
    // button sits at x 16 + 2 * 72 = 160, y 480. A lamp and its button must carry the same section
    // number, because findRole looks them up by it.
    static const std::vector<OrnScreenChild> table = {
        sectionCaption ("METER", 232, 467),
        sectionCaption ("MASTER", 160, 467),
        sectionCaption ("FX", 88, 467),
        sectionCaption ("VIB/EFF", 16, 467),
        sectionCaption ("BREATH", 232, 419),
        sectionCaption ("VCA", 160, 419),
        sectionCaption ("VCF", 88, 419),
        sectionCaption ("VCO", 16, 419),
        { K::area, nullptr, { 16, 112, 288, 288 }, R::overlayArea },
        Child::zone ({ 112, 0, 112, 16 }, R::inert),
        { K::programDisplay, "0123456789ABCDEF", { 40, 28, 168, 24 }, R::lcd, 12.0f, black, left },
        Child::button (A::keyboard, { 224, 72, 32, 32 }, R::keyboardButton, true),
        Child::button (A::settings, { 268, 72, 32, 32 }, R::settings, true),
        Child::button (A::redSquare, { 172, 72, 32, 32 }, R::write, true),
        Child::caption ("WRITE", { 164, 56, 48, 16 }, 12.0f, black, centre),
        Child::button (A::function, { 88, 72, 72, 32 }, R::programUp, false),
        Child::caption ("+", { 112, 56, 16, 16 }, 12.0f, black, centre),
        Child::button (A::function, { 16, 72, 72, 32 }, R::programDown, false),
        Child::caption ("-", { 40, 56, 16, 16 }, 12.0f, black, centre),
        Child::caption ("VER. 0.0.0", { 224, 4, 88, 8 }, 12.0f, black, left, R::version),
        { K::meterUnipolar, nullptr, { 244, 18, 56, 6 }, R::breathMeter },
        Child::caption ("BREATH", { 208, 14, 40, 14 }, 10.0f, lafColour, left),
        { K::meterCentreZero, nullptr, { 244, 28, 56, 6 }, R::bendMeter },
        Child::caption ("P.BEND", { 208, 24, 40, 14 }, 10.0f, lafColour, left),
        { K::meterUnipolar, nullptr, { 244, 38, 56, 6 }, R::glideMeter },
        Child::caption ("VIB", { 208, 44, 40, 14 }, 10.0f, lafColour, left),
        Child::caption ("SOURCE 1", { 60, 403, 64, 12 }, 12.0f, black, left),
        Child::caption ("SOURCE 2", { 132, 403, 64, 12 }, 12.0f, black, left),
        Child::lamp ({ 48, 404, 12, 12 }, R::source1Led),
        Child::lamp ({ 120, 404, 12, 12 }, R::source2Led),
        Child::lamp ({ 20, 420, 12, 12 }, R::sectionLed, 0),
        Child::lamp ({ 92, 420, 12, 12 }, R::sectionLed, 1),
        Child::lamp ({ 164, 420, 12, 12 }, R::sectionLed, 2),
        Child::lamp ({ 236, 420, 12, 12 }, R::sectionLed, 3),
        Child::lamp ({ 20, 468, 12, 12 }, R::sectionLed, 4),
        Child::lamp ({ 92, 468, 12, 12 }, R::sectionLed, 5),
        Child::lamp ({ 164, 468, 12, 12 }, R::sectionLed, 6),
        Child::lamp ({ 236, 468, 12, 12 }, R::sectionLed, 7),
        Child::button (A::upDown, { 68, 520, 52, 32 }, R::valueUp, false),
        Child::caption ("+", { 72, 552, 48, 16 }, 12.0f, black, centre),
        Child::button (A::upDown, { 16, 520, 52, 32 }, R::valueDown, false),
        Child::caption ("-", { 16, 552, 48, 16 }, 12.0f, black, centre),
        { K::valueSlider, nullptr, { 128, 520, 174, 32 }, R::valueSlider },
        Child::caption ("VALUE", { 136, 552, 168, 16 }, 12.0f, black, centre),
        { K::keyboard, nullptr, { 16, 112, 288, 40 }, R::keyboardPanel },
        Child::caption ("KEYB.", { 216, 56, 48, 16 }, 12.0f, black, centre),
        Child::caption ("SETTINGS", { 256, 56, 56, 16 }, 12.0f, black, centre),
        Child::zone ({ 40, 28, 168, 24 }, R::programList),
        { K::meterCentreZero, nullptr, { 244, 48, 56, 6 }, R::vibratoMeter },
        Child::caption ("GLIDE", { 208, 34, 40, 14 }, 10.0f, lafColour, left),
        Child::caption ("EDIT", { 16, 403, 40, 12 }, 12.0f, black, left),
        Child::lamp ({ 26, 28, 10, 10 }, R::source1Out),
        Child::lamp ({ 26, 42, 10, 10 }, R::source2Out),
        Child::caption ("1", { 13, 27, 16, 12 }, 8.0f, lafColour, centre),
        Child::caption ("2", { 13, 41, 16, 12 }, 8.0f, lafColour, centre),
        Child::zone ({ 48, 402, 64, 16 }, R::source1Button),
        Child::zone ({ 120, 402, 64, 16 }, R::source2Button),
        Child::caption ("100%", { 176, 14, 36, 14 }, 10.0f, white, right, R::cpuLabel),
        { K::meterUnipolar, nullptr, { 124, 18, 56, 6 }, R::cpuMeter },
        Child::caption ("PROGRAM", { 56, 56, 56, 16 }, 12.0f, black, centre),
        Child::caption ("CPU", { 100, 14, 24, 14 }, 10.0f, white, left),
        Child::button (A::function, { 16, 432, 72, 32 }, R::sectionButton, false, 0),
        Child::button (A::function, { 88, 432, 72, 32 }, R::sectionButton, false, 1),
        Child::button (A::function, { 160, 432, 72, 32 }, R::sectionButton, false, 2),
        Child::button (A::function, { 232, 432, 72, 32 }, R::sectionButton, false, 3),
        Child::button (A::function, { 16, 480, 72, 32 }, R::sectionButton, false, 4),
        Child::button (A::function, { 88, 480, 72, 32 }, R::sectionButton, false, 5),
        Child::button (A::function, { 160, 480, 72, 32 }, R::sectionButton, false, 6),
        Child::button (A::function, { 232, 480, 72, 32 }, R::sectionButton, false, 7),
        { K::textButton, "SEND", { 152, 112, 72, 24 }, R::send },
        { K::textButton, "RECEIVE", { 232, 112, 72, 24 }, R::receive },
    };
    return table;
}

OrnMainMobilePTComponent::OrnMainMobilePTComponent (ORNAudioProcessor& p)
    : OrnMobileMainScreen (p, "portrait", { 0, 0, 320, 568 })
{
    buildChildren (layout(), 12.0f);
    finishControlSetup();
    // Sections count from 0, so 7 is the last one in the table, whose button sits under the METER
    // caption.
    openSectionEditor (7);
    finishControlSetup();
    // Comes last because setting the size runs resized, which can place the section editor only
    // once it is open.
    finishScreen();
}

void OrnMainMobilePTComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xfff0ede4));
    g.setColour (juce::Colours::black);
    g.fillRect (16, 16, 288, 40);
    g.setColour (juce::Colour (0xff2ae000));
    // Same rectangle as the programDisplay row and the programList zone, so all three must move
    // together.
    g.fillRect (40, 28, 168, 24);
    // A gloss over the upper half of the panel, from about 25% white down to 13%. It runs
    // diagonally, so the shade depends on x + y: at y 26 it fades between x 74 and x 174.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x40ffffff), 50.0f, 50.0f, juce::Colour (0x20ffffff), 100.0f, 100.0f, false));
    g.fillRect (16, 16, 288, 20);
    g.setColour (juce::Colours::black);
    // The lines join captions at mid-height: those at y 552 are 16 high, hence 560. The line at 64
    // does the same for the captions at y 56.
    g.fillRect (112, 560, 88, 1);
    g.fillRect (56, 560, 24, 1);
    g.fillRect (132, 64, 32, 1);
    paintHeader (g, { 8.0f, 0.0f, 104.0f, 16.0f }, { 116.0f, 0.0f, 108.0f, 16.0f });
}

juce::Component* OrnMainMobilePTComponent::createSettingsComponent (ORNAudioProcessor& p)
{
    // Nothing here keeps the pointer, so the caller has to take ownership of the new component.
    return new OrnMobilePTSettingsComponent (p);
}

juce::Component* OrnMainMobilePTComponent::createProgramList (ORNAudioProcessor& p, bool writeMode)
{
    return new OrnProgramListPT (p, writeMode);
}
