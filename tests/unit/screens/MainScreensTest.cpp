/*
 * Drives the landscape and portrait main screens through a real processor and checks what the
 * player sees and what MIDI is queued. ScreenRig prepares the processor, opens screens and stands
 * in for their timer, so LCD changes appear when a test calls tick and not as time passes. Button
 * clicks are asynchronous and need messageloop::deliverPending before their effect can be read.
 * Controls are found by OrnScreenChild::Role, with an index where a role has several.
 */
#include <gtest/gtest.h>

#include "Gallery.h"
#include "MessageLoop.h"
#include "TemporaryRoot.h"
#include "screens/OrnMainMobileLSComponent.h"
#include "screens/OrnMainMobilePTComponent.h"

namespace
{
using Role = OrnScreenChild::Role;

// One prepared processor in its own data folder, shared by the screens a test opens. A screen
// holds on to the processor, so it has to be declared after the rig and go first.
struct ScreenRig
{
    ScreenRig()
    {
        processor.setRateAndBufferSizeDetails (44100.0, 64);
        processor.prepareToPlay (44100.0, 64);
    }

    template <typename Screen>
    std::unique_ptr<Screen> open()
    {
        auto screen = std::make_unique<Screen> (processor);
        messageloop::deliverPending();
        return screen;
    }

    /** Runs the screen's drain as its timer would, n times. */
    static void tick (OrnMobileEditorBase& screen, int n = 1)
    {
        for (int i = 0; i < n; ++i)
            screen.timerCallback();
    }

    // Gives an empty string when the screen has no LCD label, so a missing label fails the text
    // comparison instead of crashing the test.
    juce::String lcd (OrnMobileMainScreen& screen) const
    {
        auto* label = dynamic_cast<juce::Label*> (screen.findRole (Role::lcd));
        return label != nullptr ? label->getText() : juce::String();
    }

    // Taking the messages empties the queue. Tests also call this just to drop what came before
    // the action they measure.
    std::vector<std::array<int, 3>> queued()
    {
        std::vector<std::array<int, 3>> out;
        for (const auto m : processor.takeQueuedMidi())
            out.push_back ({ m.data[0], m.data[1], m.data[2] });
        return out;
    }

    // Declared before the processor, so the folder is in place when the processor is built and
    // outlives it.
    TemporaryRoot root;
    ORNAudioProcessor processor;
};

void saveToGallery (juce::Component& c, const juce::String& name)
{
    gallery::save (c, "screens", name);
}

juce::String programZeroLine (ORNAudioProcessor& p)
{
    return "000:" + p.getProgramName (0);
}
} // namespace

TEST (MainScreens, LandscapeAndPortraitPaintTheirPanelsAtEveryScale)
{
    // Positions are in unscaled screen units. The spot 253, 84 is read at pixel 506, 168 when the
    // scale is 2.
    struct Spot { int x, y; juce::uint32 colour; };
    ScreenRig rig;

    auto check = [] (OrnMobileMainScreen& screen, const std::vector<Spot>& spots)
    {
        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = screen.createComponentSnapshot (screen.getLocalBounds(), true, scale);
            // A failed ASSERT leaves only this lambda; the test itself goes on with the next
            // screen.
            ASSERT_EQ (image.getWidth(), juce::roundToInt ((float) screen.getWidth() * scale));

            for (const auto& s : spots)
                EXPECT_EQ (image.getPixelAt (juce::roundToInt ((float) s.x * scale), juce::roundToInt ((float) s.y * scale)).getARGB(), s.colour)
                    << "at " << s.x << "," << s.y << " scale " << scale;
        }
    };

    auto landscape = rig.open<OrnMainMobileLSComponent>();
    EXPECT_EQ (landscape->getWidth(), 568);
    EXPECT_EQ (landscape->getHeight(), 320);
    check (*landscape, { { 2, 300, 0xfff0ede4 }, { 10, 20, 0xff000000 }, { 253, 84, 0xff000000 },
                         { 18, 34, 0xff4cdb00 }, { 245, 61, 0xff4cdb00 }, { 565, 8, 0xfff0ede4 } });
    saveToGallery (*landscape, "landscape");

    auto portrait = rig.open<OrnMainMobilePTComponent>();
    EXPECT_EQ (portrait->getWidth(), 320);
    EXPECT_EQ (portrait->getHeight(), 568);
    check (*portrait, { { 2, 300, 0xfff0ede4 }, { 302, 54, 0xff000000 }, { 41, 50, 0xff2ae000 }, { 206, 50, 0xff2ae000 } });
    saveToGallery (*portrait, "portrait");
}

TEST (MainScreens, AfterConstructionTheProgramLineAndTheMeterSectionShow)
{
    ScreenRig rig;
    auto screen = rig.open<OrnMainMobileLSComponent>();

    EXPECT_EQ (rig.lcd (*screen), programZeroLine (rig.processor));

    for (int s = 0; s < 8; ++s)
    {
        auto* led = dynamic_cast<bxjuce::BxLed*> (screen->findRole (Role::sectionLed, s));
        ASSERT_NE (led, nullptr);
        // Section 7 is the meter, the one a new screen opens with, so its light alone is lit.
        EXPECT_EQ (led->getValue(), s == 7 ? 1.0f : 0.0f) << s;
    }

    ASSERT_NE (screen->getSectionEditor(), nullptr);
    EXPECT_EQ (screen->getSectionEditor()->getName(), "METER0");
    EXPECT_EQ (screen->getSectionEditor()->getPosition(), juce::Point<int> (272, 16));
    EXPECT_FALSE (screen->findRole (Role::send)->isVisible());
    EXPECT_FALSE (screen->findRole (Role::receive)->isVisible());
    EXPECT_FALSE (screen->findRole (Role::keyboardPanel)->isVisible());

    auto* version = dynamic_cast<juce::Label*> (screen->findRole (Role::version));
    EXPECT_TRUE (version->getText().startsWith ("VER. 1.0.39 "));
}

TEST (MainScreens, ProgramButtonsStepWithinTheBank)
{
    ScreenRig rig;
    auto screen = rig.open<OrnMainMobilePTComponent>();
    auto* up = dynamic_cast<juce::Button*> (screen->findRole (Role::programUp));
    auto* down = dynamic_cast<juce::Button*> (screen->findRole (Role::programDown));

    // Program 0 is the bottom of the bank: a press down must stay there and not wrap to 127.
    down->triggerClick();
    messageloop::deliverPending();
    EXPECT_EQ (rig.processor.getCurrentProgram(), 0);

    up->triggerClick();
    messageloop::deliverPending();
    // The program has changed by now, but the LCD text is written by the timer's drain.
    ScreenRig::tick (*screen);
    EXPECT_EQ (rig.processor.getCurrentProgram(), 1);
    EXPECT_TRUE (rig.lcd (*screen).startsWith ("001:"));

    // Goes straight to the last program, where a press up has to hold in the same way.
    rig.processor.setCurrentProgram (127);
    up->triggerClick();
    messageloop::deliverPending();
    ScreenRig::tick (*screen);
    EXPECT_EQ (rig.processor.getCurrentProgram(), 127);
    EXPECT_TRUE (rig.lcd (*screen).startsWith ("127:"));
}

TEST (MainScreens, AKnobEditShowsTheValueThenTheEditedProgramLine)
{
    ScreenRig rig;
    auto screen = rig.open<OrnMainMobileLSComponent>();
    auto* vcf = dynamic_cast<juce::Button*> (screen->findRole (Role::sectionButton, 1));
    vcf->triggerClick();
    messageloop::deliverPending();

    auto* editor = screen->getSectionEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getName(), "VCF0");

    // Section knobs carry their parameter number as their name, so "11" finds the knob of
    // parameter 11.
    juce::Slider* reso = nullptr;
    for (auto* child : editor->getChildren())
        if (auto* s = dynamic_cast<juce::Slider*> (child); s != nullptr && s->getName() == "11")
            reso = s;
    ASSERT_NE (reso, nullptr);

    // The new value must differ from the old one, or the slider would report no change: 77 in
    // general, 76 if it already stands at 77.
    const int before = rig.processor.getEngine().getParameter (11);
    // Drops whatever opening the section queued, so the four messages counted below belong to this
    // edit alone.
    rig.queued();
    reso->setValue (before == 77 ? 76 : 77, juce::sendNotificationSync);
    const int after = (int) reso->getValue();
    ScreenRig::tick (*screen);

    const auto name = juce::String (rig.processor.getEngine().getParameterName (11));
    EXPECT_EQ (rig.lcd (*screen), name + ":" + juce::String (after));
    EXPECT_EQ (rig.queued().size(), 4u);

    // About three seconds (a hundred ticks) later the program line returns, marked as edited.
    ScreenRig::tick (*screen, 99);
    // The tick after the edit and these 99 make 100, and the value still stands. The two that
    // follow carry the count past the limit.
    EXPECT_EQ (rig.lcd (*screen), name + ":" + juce::String (after));
    ScreenRig::tick (*screen, 2);
    EXPECT_EQ (rig.lcd (*screen), "000*" + rig.processor.getProgramName (0));

    // Back to the stored value: the mark goes at the next rebuild.
    reso->setValue (before, juce::sendNotificationSync);
    // The same count as above, 1 + 99 + 2 = 102 ticks, outlasts the value display and lets the
    // program line be built again.
    ScreenRig::tick (*screen, 102);
    EXPECT_EQ (rig.lcd (*screen), programZeroLine (rig.processor));
}

TEST (MainScreens, PerSourceSectionsFlipTheirPageOnASecondPress)
{
    ScreenRig rig;
    auto screen = rig.open<OrnMainMobileLSComponent>();
    auto* vco = dynamic_cast<juce::Button*> (screen->findRole (Role::sectionButton, 0));
    auto* fx = dynamic_cast<juce::Button*> (screen->findRole (Role::sectionButton, 5));
    auto* vcf = dynamic_cast<juce::Button*> (screen->findRole (Role::sectionButton, 1));
    auto* led1 = dynamic_cast<bxjuce::BxLed*> (screen->findRole (Role::source1Led));
    auto* led2 = dynamic_cast<bxjuce::BxLed*> (screen->findRole (Role::source2Led));

    // Delivers the click at once, so the section editor can be read on the next line.
    auto press = [] (juce::Button* b) { b->triggerClick(); messageloop::deliverPending(); };

    press (vco);
    EXPECT_EQ (screen->getSectionEditor()->getName(), "VCO0");
    press (vco);
    EXPECT_EQ (screen->getSectionEditor()->getName(), "VCO1");
    EXPECT_EQ (led2->getValue(), 1.0f);
    EXPECT_EQ (led1->getValue(), 0.0f);
    // The page belongs to the screen and not to the section: after VCO was flipped to source 2,
    // VCF opens on source 2 as well.
    press (vcf);
    EXPECT_EQ (screen->getSectionEditor()->getName(), "VCF1");
    press (fx);
    auto* fxEditor = screen->getSectionEditor();
    // FX has a single page, so a second press must keep the very same editor object and not build
    // another.
    press (fx);
    EXPECT_EQ (screen->getSectionEditor(), fxEditor);
    // Coming from FX, the first press only opens VCO, still on source 2. The second one flips it
    // back to source 1.
    press (vco);
    press (vco);
    EXPECT_EQ (screen->getSectionEditor()->getName(), "VCO0");
}

TEST (MainScreens, KeyboardNotesQueueTheNoteAndTheBreath)
{
    ScreenRig rig;
    auto screen = rig.open<OrnMainMobileLSComponent>();
    auto& keys = screen->getKeyboardState();
    // Empties the queue first, since the comparisons below expect the exact list of messages.
    rig.queued();

    keys.noteOn (1, 60, 1.0f);
    keys.noteOff (1, 60, 0.5f);
    // Velocity 0.5 gives 63.5 of 127 and is sent as 63. Each note-on is followed by controller 2
    // at 100, and the release of the last held key by the same controller at 0.
    const std::vector<std::array<int, 3>> single = { { 0x90, 60, 0x7F }, { 0xB0, 2, 100 }, { 0x80, 60, 63 }, { 0xB0, 2, 0 } };
    EXPECT_EQ (rig.queued(), single);

    // Two keys: letting the first go keeps the breath for the second.
    keys.noteOn (1, 60, 1.0f);
    keys.noteOn (1, 64, 1.0f);
    keys.noteOff (1, 60, 1.0f);
    keys.noteOff (1, 64, 1.0f);
    // Releasing 60 sends only its note-off because 64 is still down; the breath falls to 0 after
    // the second release.
    const std::vector<std::array<int, 3>> legato = { { 0x90, 60, 127 }, { 0xB0, 2, 100 }, { 0x90, 64, 127 }, { 0xB0, 2, 100 },
                                                     { 0x80, 60, 127 }, { 0x80, 64, 127 }, { 0xB0, 2, 0 } };
    EXPECT_EQ (rig.queued(), legato);
}
