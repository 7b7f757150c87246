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
constexpr juce::uint32 white = 0xffffffff, black = 0xff000000, lafColour = 0;

constexpr auto caption = &Child::caption;
constexpr auto button = &Child::button;
constexpr auto zone = &Child::zone;
constexpr auto lamp = &Child::lamp;

Child sectionCaption (const char* text, int x, int y)
{
    return caption (text, { x, y, 48, 12 }, 12.0f, black, left);
}
}

// In creation order, which is the stacking order.
const std::vector<OrnScreenChild>& OrnMainMobileLSComponent::layout()
{
    static const std::vector<OrnScreenChild> table = {
        caption ("VER. 0.0.0", { 232, 0, 120, 15 }, 12.0f, black, left, R::version),
        sectionCaption ("FX", 88, 211),
        sectionCaption ("VIB/EFF", 24, 211),
        zone ({ 118, 0, 104, 16 }, R::inert),
        { K::programDisplay, "0123456789ABCDEF", { 24, 32, 216, 32 }, R::lcd, 15.0f, black, left },
        button (A::keyboard, { 176, 104, 32, 32 }, R::keyboardButton, true),
        button (A::settings, { 224, 104, 32, 32 }, R::settings, true),
        { K::area, nullptr, { 272, 16, 288, 288 }, R::overlayArea },
        button (A::upDown, { 60, 272, 52, 32 }, R::valueUp, false),
        caption ("+", { 64, 256, 48, 16 }, 12.0f, black, centre),
        button (A::upDown, { 8, 272, 52, 32 }, R::valueDown, false),
        caption ("-", { 8, 256, 48, 16 }, 12.0f, black, centre),
        { K::valueSlider, nullptr, { 120, 272, 144, 32 }, R::valueSlider },
        caption ("VALUE", { 120, 256, 144, 16 }, 12.0f, black, centre),
        lamp ({ 12, 164, 12, 12 }, R::sectionLed, 0),
        lamp ({ 76, 164, 12, 12 }, R::sectionLed, 1),
        lamp ({ 140, 164, 12, 12 }, R::sectionLed, 2),
        lamp ({ 204, 164, 12, 12 }, R::sectionLed, 3),
        lamp ({ 12, 212, 12, 12 }, R::sectionLed, 4),
        lamp ({ 76, 212, 12, 12 }, R::sectionLed, 5),
        lamp ({ 140, 212, 12, 12 }, R::sectionLed, 6),
        lamp ({ 204, 212, 12, 12 }, R::sectionLed, 7),
        button (A::redSquare, { 128, 104, 32, 32 }, R::write, true),
        caption ("WRITE", { 120, 88, 48, 16 }, 12.0f, black, centre),
        button (A::upDown, { 60, 104, 52, 32 }, R::programUp, false),
        button (A::upDown, { 8, 104, 52, 32 }, R::programDown, false),
        caption ("KEYB.", { 168, 88, 48, 16 }, 12.0f, black, centre),
        caption ("SETTINGS", { 208, 88, 64, 16 }, 12.0f, black, centre),
        caption ("SOURCE 1", { 52, 143, 64, 12 }, 12.0f, black, left),
        caption ("SOURCE 2", { 124, 143, 64, 12 }, 12.0f, black, left),
        lamp ({ 40, 144, 12, 12 }, R::source1Led),
        lamp ({ 112, 144, 12, 12 }, R::source2Led),
        { K::meterUnipolar, nullptr, { 48, 68, 80, 6 }, R::breathMeter },
        caption ("BREATH", { 8, 64, 40, 15 }, 10.0f, lafColour, left),
        { K::meterCentreZero, nullptr, { 168, 78, 80, 6 }, R::bendMeter },
        caption ("P.BEND", { 128, 74, 40, 15 }, 10.0f, lafColour, left),
        { K::meterUnipolar, nullptr, { 168, 68, 80, 6 }, R::glideMeter },
        caption ("VIB", { 8, 74, 40, 16 }, 10.0f, lafColour, left),
        { K::meterCentreZero, nullptr, { 48, 78, 80, 6 }, R::vibratoMeter },
        caption ("GLIDE", { 128, 64, 40, 14 }, 10.0f, lafColour, left),
        caption ("SOURCE 1", { 28, 18, 56, 12 }, 12.0f, white, left),
        caption ("SOURCE 2", { 100, 18, 56, 12 }, 12.0f, white, left),
        lamp ({ 16, 18, 12, 12 }, R::source1Out),
        lamp ({ 88, 18, 12, 12 }, R::source2Out),
        { K::keyboard, nullptr, { 0, 24, 568, 40 }, R::keyboardPanel },
        zone ({ 24, 32, 216, 32 }, R::programList),
        caption ("EDIT", { 8, 143, 32, 12 }, 12.0f, black, left),
        caption ("100%", { 216, 18, 40, 12 }, 12.0f, white, right, R::cpuLabel),
        { K::meterUnipolar, nullptr, { 176, 22, 48, 6 }, R::cpuMeter },
        button (A::function, { 8, 176, 64, 32 }, R::sectionButton, false, 0),
        sectionCaption ("VCO", 24, 163),
        button (A::function, { 72, 176, 64, 32 }, R::sectionButton, false, 1),
        sectionCaption ("VCF", 88, 163),
        button (A::function, { 136, 176, 64, 32 }, R::sectionButton, false, 2),
        button (A::function, { 200, 176, 64, 32 }, R::sectionButton, false, 3),
        sectionCaption ("VCA", 152, 163),
        sectionCaption ("BREATH", 216, 163),
        button (A::function, { 8, 224, 64, 32 }, R::sectionButton, false, 4),
        button (A::function, { 72, 224, 64, 32 }, R::sectionButton, false, 5),
        button (A::function, { 136, 224, 64, 32 }, R::sectionButton, false, 6),
        sectionCaption ("MASTER", 152, 211),
        button (A::function, { 200, 224, 64, 32 }, R::sectionButton, false, 7),
        sectionCaption ("METER", 216, 211),
        caption ("CPU", { 152, 18, 24, 12 }, 12.0f, white, left),
        zone ({ 112, 142, 64, 16 }, R::source2Button),
        zone ({ 40, 142, 64, 16 }, R::source1Button),
        caption ("-", { 16, 88, 16, 16 }, 12.0f, black, centre),
        caption ("+", { 88, 88, 16, 16 }, 12.0f, black, centre),
        caption ("PROGRAM", { 32, 88, 56, 16 }, 12.0f, black, centre),
        { K::textButton, "SEND", { 408, 32, 72, 24 }, R::send },
        { K::textButton, "RECEIVE", { 488, 32, 72, 24 }, R::receive },
    };
    return table;
}

OrnMainMobileLSComponent::OrnMainMobileLSComponent (ORNAudioProcessor& p)
    : OrnMobileMainScreen (p, "landscape", { 0, 0, 568, 320 })
{
    buildChildren (layout(), 15.0f);
    updateVersionLabel();
    keyboardPanel->setVisible (false);
    openSectionEditor (7);
    finishControlSetup();
    finishScreen();
}

void OrnMainMobileLSComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xfff0ede4));
    g.setColour (juce::Colours::black);
    g.fillRect (8, 16, 248, 72);
    g.setColour (juce::Colour (0xff4cdb00));
    g.fillRect (16, 32, 232, 32);
    g.setColour (juce::Colours::black);
    g.fillRect (100, 264, 72, 1);
    g.fillRect (40, 264, 36, 1);
    paintHeader (g, { 10.0f, 0.0f, 104.0f, 16.0f }, { 118.0f, 0.0f, 108.0f, 16.0f });
}

juce::Component* OrnMainMobileLSComponent::createSettingsComponent (ORNAudioProcessor& p)
{
    return new OrnMobileLSSettingsComponent (p);
}

juce::Component* OrnMainMobileLSComponent::createProgramList (ORNAudioProcessor& p, bool writeMode)
{
    return new OrnProgramListLS (p, writeMode);
}
