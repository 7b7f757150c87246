/*
 * Describes the 568 by 320 landscape screen as a table of children, each with a kind, bounds and a
 * role, from which the inherited buildChildren makes the controls. The constructor builds them
 * first, since its next steps work on the results. paint draws the fixed background beneath them,
 * so its rectangles and the table's coordinates have to change together. Two factory methods
 * supply the landscape versions of the settings page and the program list.
 */
#include "OrnMainMobileLSComponent.h"

#include "lists/OrnProgramListLS.h"
#include "settings/OrnMobileLSSettingsComponent.h"

namespace
{
using Child = OrnScreenChild;
using K = Child::Kind;
using R = Child::Role;
using A = Child::Art;
const auto left = juce::Justification::centredLeft;
const auto right = juce::Justification::centredRight;
const auto centre = juce::Justification::centred;
// Colours are ARGB, so the leading ff makes white and black opaque.
constexpr juce::uint32 white = 0xffffffff, black = 0xff000000, lafColour = 0;

Child sectionCaption (const char* text, int x, int y)
{
    // The fixed size fits between a section's lamp and its button. For VCO the lamp ends at x 24,
    // where the caption starts, and the caption ends at y 175, just above the button at 176.
    return Child::caption (text, { x, y, 48, 12 }, 12.0f, black, left);
}
}

// In creation order, which is the stacking order.
const std::vector<OrnScreenChild>& OrnMainMobileLSComponent::layout()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. A section's lamp and button share an index n, in rows of four: the button stands at x
    // 8 + 64 * (n % 4), y 176 + 48 * (n / 4), which for 5 gives 72 and 224. Row order matters
    // where bounds overlap: the programList zone has the same bounds as the program display and
    // has to come after it to lie on top.
    static const std::vector<OrnScreenChild> table = {
        Child::caption ("VER. 0.0.0", { 232, 0, 120, 15 }, 12.0f, black, left, R::version),
        sectionCaption ("FX", 88, 211),
        sectionCaption ("VIB/EFF", 24, 211),
        Child::zone ({ 118, 0, 104, 16 }, R::inert),
        { K::programDisplay, "0123456789ABCDEF", { 24, 32, 216, 32 }, R::lcd, 15.0f, black, left },
        Child::button (A::keyboard, { 176, 104, 32, 32 }, R::keyboardButton, true),
        Child::button (A::settings, { 224, 104, 32, 32 }, R::settings, true),
        { K::area, nullptr, { 272, 16, 288, 288 }, R::overlayArea },
        Child::button (A::upDown, { 60, 272, 52, 32 }, R::valueUp, false),
        Child::caption ("+", { 64, 256, 48, 16 }, 12.0f, black, centre),
        Child::button (A::upDown, { 8, 272, 52, 32 }, R::valueDown, false),
        Child::caption ("-", { 8, 256, 48, 16 }, 12.0f, black, centre),
        { K::valueSlider, nullptr, { 120, 272, 144, 32 }, R::valueSlider },
        Child::caption ("VALUE", { 120, 256, 144, 16 }, 12.0f, black, centre),
        Child::lamp ({ 12, 164, 12, 12 }, R::sectionLed, 0),
        Child::lamp ({ 76, 164, 12, 12 }, R::sectionLed, 1),
        Child::lamp ({ 140, 164, 12, 12 }, R::sectionLed, 2),
        Child::lamp ({ 204, 164, 12, 12 }, R::sectionLed, 3),
        Child::lamp ({ 12, 212, 12, 12 }, R::sectionLed, 4),
        Child::lamp ({ 76, 212, 12, 12 }, R::sectionLed, 5),
        Child::lamp ({ 140, 212, 12, 12 }, R::sectionLed, 6),
        Child::lamp ({ 204, 212, 12, 12 }, R::sectionLed, 7),
        Child::button (A::redSquare, { 128, 104, 32, 32 }, R::write, true),
        Child::caption ("WRITE", { 120, 88, 48, 16 }, 12.0f, black, centre),
        Child::button (A::upDown, { 60, 104, 52, 32 }, R::programUp, false),
        Child::button (A::upDown, { 8, 104, 52, 32 }, R::programDown, false),
        Child::caption ("KEYB.", { 168, 88, 48, 16 }, 12.0f, black, centre),
        Child::caption ("SETTINGS", { 208, 88, 64, 16 }, 12.0f, black, centre),
        Child::caption ("SOURCE 1", { 52, 143, 64, 12 }, 12.0f, black, left),
        Child::caption ("SOURCE 2", { 124, 143, 64, 12 }, 12.0f, black, left),
        Child::lamp ({ 40, 144, 12, 12 }, R::source1Led),
        Child::lamp ({ 112, 144, 12, 12 }, R::source2Led),
        { K::meterUnipolar, nullptr, { 48, 68, 80, 6 }, R::breathMeter },
        Child::caption ("BREATH", { 8, 64, 40, 15 }, 10.0f, lafColour, left),
        { K::meterCentreZero, nullptr, { 168, 78, 80, 6 }, R::bendMeter },
        Child::caption ("P.BEND", { 128, 74, 40, 15 }, 10.0f, lafColour, left),
        { K::meterUnipolar, nullptr, { 168, 68, 80, 6 }, R::glideMeter },
        Child::caption ("VIB", { 8, 74, 40, 16 }, 10.0f, lafColour, left),
        { K::meterCentreZero, nullptr, { 48, 78, 80, 6 }, R::vibratoMeter },
        Child::caption ("GLIDE", { 128, 64, 40, 14 }, 10.0f, lafColour, left),
        Child::caption ("SOURCE 1", { 28, 18, 56, 12 }, 12.0f, white, left),
        Child::caption ("SOURCE 2", { 100, 18, 56, 12 }, 12.0f, white, left),
        Child::lamp ({ 16, 18, 12, 12 }, R::source1Out),
        Child::lamp ({ 88, 18, 12, 12 }, R::source2Out),
        { K::keyboard, nullptr, { 0, 24, 568, 40 }, R::keyboardPanel },
        Child::zone ({ 24, 32, 216, 32 }, R::programList),
        Child::caption ("EDIT", { 8, 143, 32, 12 }, 12.0f, black, left),
        Child::caption ("100%", { 216, 18, 40, 12 }, 12.0f, white, right, R::cpuLabel),
        { K::meterUnipolar, nullptr, { 176, 22, 48, 6 }, R::cpuMeter },
        Child::button (A::function, { 8, 176, 64, 32 }, R::sectionButton, false, 0),
        sectionCaption ("VCO", 24, 163),
        Child::button (A::function, { 72, 176, 64, 32 }, R::sectionButton, false, 1),
        sectionCaption ("VCF", 88, 163),
        Child::button (A::function, { 136, 176, 64, 32 }, R::sectionButton, false, 2),
        Child::button (A::function, { 200, 176, 64, 32 }, R::sectionButton, false, 3),
        sectionCaption ("VCA", 152, 163),
        sectionCaption ("BREATH", 216, 163),
        Child::button (A::function, { 8, 224, 64, 32 }, R::sectionButton, false, 4),
        Child::button (A::function, { 72, 224, 64, 32 }, R::sectionButton, false, 5),
        Child::button (A::function, { 136, 224, 64, 32 }, R::sectionButton, false, 6),
        sectionCaption ("MASTER", 152, 211),
        Child::button (A::function, { 200, 224, 64, 32 }, R::sectionButton, false, 7),
        sectionCaption ("METER", 216, 211),
        Child::caption ("CPU", { 152, 18, 24, 12 }, 12.0f, white, left),
        Child::zone ({ 112, 142, 64, 16 }, R::source2Button),
        Child::zone ({ 40, 142, 64, 16 }, R::source1Button),
        Child::caption ("-", { 16, 88, 16, 16 }, 12.0f, black, centre),
        Child::caption ("+", { 88, 88, 16, 16 }, 12.0f, black, centre),
        Child::caption ("PROGRAM", { 32, 88, 56, 16 }, 12.0f, black, centre),
        { K::textButton, "SEND", { 408, 32, 72, 24 }, R::send },
        { K::textButton, "RECEIVE", { 488, 32, 72, 24 }, R::receive },
    };
    return table;
}

OrnMainMobileLSComponent::OrnMainMobileLSComponent (ORNAudioProcessor& p)
    : OrnMobileMainScreen (p, "landscape", { 0, 0, 568, 320 })
{
    buildChildren (layout(), 15.0f);
    // Needs the label that buildChildren makes from the table's version row.
    updateVersionLabel();
    // The keyboard spans y 24 to 64 over the full width and would cover the program display at y
    // 32 to 64, so it starts hidden.
    keyboardPanel->setVisible (false);
    // Index 7 is the section captioned METER in the table, so the overlay area is in use from the
    // start.
    openSectionEditor (7);
    finishControlSetup();
    finishScreen();
}

void OrnMainMobileLSComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xfff0ede4));
    g.setColour (juce::Colours::black);
    // The black surround spans x 8 to 256 and y 16 to 88, behind the display, the meters and the
    // white captions.
    g.fillRect (8, 16, 248, 72);
    g.setColour (juce::Colour (0xff4cdb00));
    // The green field is 8 pixels wider on each side than the program display, which starts at x
    // 24 and ends at 240.
    g.fillRect (16, 32, 232, 32);
    g.setColour (juce::Colours::black);
    // Two thin rules at y 264, half-way down the value captions. This one runs from the plus sign,
    // centred at x 88, towards VALUE, centred at 192; the next joins the minus sign at 32 to the
    // plus sign. Moving those captions means moving the rules.
    g.fillRect (100, 264, 72, 1);
    g.fillRect (40, 264, 36, 1);
    paintHeader (g, { 10.0f, 0.0f, 104.0f, 16.0f }, { 118.0f, 0.0f, 108.0f, 16.0f });
}

juce::Component* OrnMainMobileLSComponent::createSettingsComponent (ORNAudioProcessor& p)
{
    // Nothing here keeps the pointer, so the caller has to take ownership of the new page.
    return new OrnMobileLSSettingsComponent (p);
}

juce::Component* OrnMainMobileLSComponent::createProgramList (ORNAudioProcessor& p, bool writeMode)
{
    // Ownership passes to the caller as with the settings page. The write mode goes to the
    // constructor, so it is chosen when the list is created.
    return new OrnProgramListLS (p, writeMode);
}
