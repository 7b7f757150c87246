/*
 * Opens the eight section editors on a real processor and checks their layout against the printed
 * artwork, their binding to engine parameters and the MIDI and host gestures an edit produces.
 * Sliders are found by name, which is their parameter number. Changes made on the message thread
 * can be read at once, while those arriving as NRPN through processBlock reach the screen at its
 * next timerCallback, which the tests call themselves. SectionRig supplies the processor and must
 * outlive the editors it opens.
 */
#include <gtest/gtest.h>

#include "Gallery.h"
#include "MessageLoop.h"
#include "TemporaryRoot.h"
#include "sections/OrnMobileBreathEditor.h"
#include "sections/OrnMobileMasterEditor.h"
#include "sections/OrnMobileVcoEditor.h"
#include "sections/OrnMobileVibEffEditor.h"
#include "sections/OrnSectionEditors.h"
#include "SectionArtLayout.h"

#include <cstring>

namespace
{
/** A processor in a fresh data folder, as a screen finds it. */
struct SectionRig
{
    SectionRig()
    {
        processor.setRateAndBufferSizeDetails (44100.0, 64);
        processor.prepareToPlay (44100.0, 64);
    }

    // Built before the processor and destroyed after it, so the processor has its folder for its
    // whole life.
    TemporaryRoot root;
    ORNAudioProcessor processor;

    // Pending messages are delivered before the editor is handed out, so work it posted while
    // being built is done when a test looks at it.
    std::unique_ptr<OrnMobileEditorBase> open (int section, int page)
    {
        auto editor = createSectionEditor (section, processor, page);
        messageloop::deliverPending();
        return editor;
    }
};

// Searches the direct children and gives null if this page has no slider for the parameter. Tests
// use that null to show that the other page's controls are absent.
juce::Slider* sliderNamed (juce::Component& editor, int parameter)
{
    for (auto* child : editor.getChildren())
        if (auto* s = dynamic_cast<juce::Slider*> (child); s != nullptr && s->getName() == juce::String (parameter))
            return s;
    return nullptr;
}

void saveToGallery (juce::Component& c, const juce::String& name)
{
    gallery::save (c, "sections", name);
}

// Indexed by section number, in the order createSectionEditor uses; the names also label the
// pictures and the failure traces.
const char* const sectionFiles[] = { "vco", "vcf", "vca", "breath", "vibeff", "fx", "master", "meter" };
} // namespace

TEST (SectionEditors, EveryEditorIsASquareOfItsOwnAndPicturedOnBothPages)
{
    SectionRig rig;

    for (int section = 0; section < 8; ++section)
    {
        // Sections 0 to 3 have a page for each source, the rest a single one. The picture names
        // count pages from 1, so section 0, page 0 is saved as "vco1".
        for (int page = 0; page < (section < 4 ? 2 : 1); ++page)
        {
            SCOPED_TRACE (juce::String (sectionFiles[section]) + " page " + juce::String (page));
            auto editor = rig.open (section, page);
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (editor->getWidth(), 288);
            EXPECT_EQ (editor->getHeight(), 288);
            saveToGallery (*editor, juce::String (sectionFiles[section]) + juce::String (page + 1));

            // The frame's colour shows where no art covers it.
            const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
            EXPECT_TRUE (image.isValid());
        }
    }

    // 8 is one past the last section, and the factory has to answer with null.
    EXPECT_EQ (createSectionEditor (8, rig.processor, 0), nullptr);
}

TEST (SectionEditors, TextsStandApartFromEachOtherAndTheKnobsSitOnTheirPrintedScales)
{
    // Ties a page to the picture printed behind it. Both VCF pages share one picture, while VCO
    // has one for each source.
    struct Page { int section, page; const char* art; };
    const Page pages[] = {
        { 0, 0, "MobileVco1Back_png" }, { 0, 1, "MobileVco2Back_png" }, { 1, 0, "MobileVcfBack_png" },
        { 1, 1, "MobileVcfBack_png" },  { 2, 0, "MobileVcaBack_png" },  { 3, 0, "MobileBreathBack_png" },
        { 4, 0, "MobileVibEffBack_png" }, { 5, 0, "MobileFxBack_png" }, { 6, 0, "MobileMasterBack_png" },
    };

    SectionRig rig;
    for (const auto& p : pages)
    {
        SCOPED_TRACE (juce::String (sectionFiles[p.section]) + " page " + juce::String (p.page + 1));
        // Finds the layout entry by resource name. Without one there are no printed scales to
        // compare with, so the test stops here.
        const auto* art = std::find_if (std::begin (ork::sections::SectionArtLayout::backgrounds), std::end (ork::sections::SectionArtLayout::backgrounds),
                                        [&] (const auto& b) { return std::strcmp (b.resource, p.art) == 0; });
        ASSERT_NE (art, std::end (ork::sections::SectionArtLayout::backgrounds));
        auto editor = rig.open (p.section, p.page);

        std::vector<juce::Label*> texts;
        // knobs holds those in view, for the checks on overlap and captions. allKnobs adds the
        // hidden ones, since a printed scale may belong to a knob that is hidden at the moment.
        std::vector<juce::Slider*> knobs, allKnobs;
        for (auto* child : editor->getChildren())
        {
            // Labels that are hidden or empty draw no text, so they may lie over other things.
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && child->isVisible() && label->getText().isNotEmpty())
                texts.push_back (label);
            // Vertical sliders are left out, as the printed scales compared below are for the
            // knobs.
            if (auto* knob = dynamic_cast<juce::Slider*> (child); knob != nullptr && knob->getSliderStyle() != juce::Slider::LinearVertical)
            {
                allKnobs.push_back (knob);
                if (knob->isVisible())
                    knobs.push_back (knob);
            }
        }

        for (size_t i = 0; i < texts.size(); ++i)
        {
            // Starting at i + 1 compares each pair once and never a text with itself.
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE (texts[i]->getBounds().intersects (texts[j]->getBounds()))
                    << '"' << texts[i]->getText() << "\" " << texts[i]->getBounds().toString() << " and \"" << texts[j]->getText()
                    << "\" " << texts[j]->getBounds().toString();
            for (auto* knob : knobs)
                EXPECT_FALSE (texts[i]->getBounds().intersects (knob->getBounds()))
                    << '"' << texts[i]->getText() << "\" " << texts[i]->getBounds().toString() << " over the knob at " << knob->getBounds().toString();
        }

        // Every shown knob has its caption just above it: a text of its own, not a value display
        // (those carry their parameter's number as their name).
        for (auto* knob : knobs)
        {
            const auto k = knob->getBounds();
            EXPECT_TRUE (std::any_of (texts.begin(), texts.end(), [&] (auto* t)
                                      {
                                          const auto b = t->getBounds();
                                          // The caption must end 0 to 6 units above the knob and
                                          // span its centre line. For a knob whose top is at 100,
                                          // a caption bottom from 94 to 100 passes.
                                          return t->getName().isEmpty() && b.getBottom() <= k.getY() && b.getBottom() >= k.getY() - 6
                                                 && b.getX() <= k.getCentreX() && b.getRight() >= k.getCentreX();
                                      }))
                << "no caption over the knob at " << k.toString();
        }

        // Every shown knob stands on a scale its picture prints, and every printed scale has its knob.
        auto printed = [&] (juce::Rectangle<int> b)
        {
            // The rectangles must be equal in position and size, so a knob one unit off its scale
            // fails.
            return std::any_of (art->knobs, art->knobs + art->numKnobs, [&] (const auto& k)
                                { return juce::Rectangle<int> (k.bounds.x, k.bounds.y, k.bounds.w, k.bounds.h) == b; });
        };
        for (auto* knob : knobs)
            EXPECT_TRUE (printed (knob->getBounds())) << "no scale under the knob at " << knob->getBounds().toString();
        for (int i = 0; i < art->numKnobs; ++i)
        {
            const auto& b = art->knobs[i].bounds;
            // Uses allKnobs, so a scale whose knob is hidden by the current mode still counts as
            // served.
            EXPECT_TRUE (std::any_of (allKnobs.begin(), allKnobs.end(), [&] (auto* k) { return k->getBounds() == juce::Rectangle<int> (b.x, b.y, b.w, b.h); }))
                << "a printed scale without its knob at " << b.x << " " << b.y;
        }
    }
}

TEST (SectionEditors, PushButtonsDrawTheirPictureAsTheirSectionsSay)
{
    // TRIGGER keeps its square picture square in the middle of its 48 x 32; SYNC fills its own.
    struct Case { int section; bool square; };
    // One rig serves both cases; each opens its own editor.
    SectionRig rig;

    for (const auto& c : { Case { 4, true }, Case { 0, false } })
    {
        SCOPED_TRACE (sectionFiles[c.section]);
        auto editor = rig.open (c.section, 0);
        // The cast to a reference throws if the factory returned another editor class, which fails
        // the test before the button is used.
        juce::ImageButton* button = c.section == 4 ? dynamic_cast<OrnMobileVibEffEditor&> (*editor).getTriggerButton()
                                                   : dynamic_cast<OrnMobileVcoEditor&> (*editor).getSyncButton();
        ASSERT_NE (button, nullptr);
        ASSERT_EQ (button->getWidth(), 48);
        ASSERT_EQ (button->getHeight(), 32);

        // At scale 2 the 48 x 32 button gives an image of 96 x 64 pixels.
        const auto image = button->createComponentSnapshot (button->getLocalBounds(), true, 2.0f);
        // The limits start inside out, so the first solid pixel sets all four. If there is none,
        // right stays -1 and the ASSERT below stops the case.
        int left = image.getWidth(), right = -1, top = image.getHeight(), bottom = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() >= 128)
                {
                    // Grows the box around the pixels that are at least half opaque; fainter edge
                    // pixels do not count.
                    left = std::min (left, x); right = std::max (right, x);
                    top = std::min (top, y); bottom = std::max (bottom, y);
                }
        ASSERT_GE (right, left);
        // Both edges belong to the box, hence the + 1.
        const int w = right - left + 1, h = bottom - top + 1;
        if (c.square)
        {
            EXPECT_NEAR (w, h, 2);
            // Compares the left and right margins: a box from 16 to 79 in 96 pixels leaves 16 on
            // the left and 96 - 1 - 79 = 16 on the right.
            EXPECT_NEAR (left, image.getWidth() - 1 - right, 2) << "in the middle";
        }
        else
        {
            // The margin of 20 pixels tells a filled button from a square one: a full 96 x 64
            // picture passes, since 96 > 84.
            EXPECT_GT (w, h + 20);
        }
    }
}

TEST (SectionEditors, KnobsCarryTheirParameterAndReturnToTheEngineDefault)
{
    // A defaultValue of -100 or below stands for no fixed number; the knob is then compared with
    // the engine's default alone.
    struct Case { int section, page, parameter; double defaultValue; };
    const Case cases[] = {
        { 1, 1, 40, 0 },    // VCF SOURCE 2 HPF
        { 4, 0, 58, 0 },    // VIB/EFF PW drives the pulse-width vibrato
        { 5, 0, 115, 0 },   // FX delay FEEDBACK
        { 0, 1, 81, 0 },    // VCO SOURCE 2 TRANS.
        { 0, 0, 7, 100 },   // EXT BAL
        { 0, 1, 32, -2 },   // OSC-2 FINE
        { 0, 1, 34, 20 },   // SOURCE 2 PW
        { 0, 1, 78, 1 },    // GLIDE MODE (VARI)
        { 3, 0, 28, 72 },   // BREATH VCF
        { 3, 1, 56, 100 },  // BREATH VCA on SOURCE 2
        { 2, 1, 51, -101 }, // VCA SOURCE 2 LEVEL: whatever the engine gives
        { 6, 0, 123, 0 },   // MASTER GAIN
    };

    SectionRig rig;
    const auto& engine = rig.processor.getEngine();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter);
        auto editor = rig.open (c.section, c.page);
        auto* knob = sliderNamed (*editor, c.parameter);
        ASSERT_NE (knob, nullptr);
        EXPECT_TRUE (knob->isVisible());
        // The row with -101 skips this check, while -2 is an ordinary default and goes through it.
        if (c.defaultValue > -100)
        {
            EXPECT_EQ (knob->getDoubleClickReturnValue(), c.defaultValue);
        }
        // Holds for every row: a double click must lead back to the engine's own default, and a
        // newly opened knob must show the engine's current value.
        EXPECT_EQ (knob->getDoubleClickReturnValue(), (double) engine.getParameterDefault (c.parameter));
        EXPECT_EQ (knob->getValue(), (double) engine.getParameter (c.parameter));
    }

    // The other page's controls are neither bound nor shown.
    auto first = rig.open (0, 0);
    // Parameter 81 belongs to source 2 and 7 to source 1, so each must be missing from the
    // opposite page.
    EXPECT_EQ (sliderNamed (*first, 81), nullptr);
    auto second = rig.open (0, 1);
    EXPECT_EQ (sliderNamed (*second, 7), nullptr);
}

TEST (SectionEditors, MasterLowTruncatesTowardZero)
{
    SectionRig rig;
    auto editor = rig.open (6, 0);
    auto* low = sliderNamed (*editor, 121);
    ASSERT_NE (low, nullptr);

    // Negative positions tell truncation from rounding down: -3.7 is stored as -3, where rounding
    // down would give -4, and -0.4 becomes 0.
    for (const auto& [position, stored] : { std::pair { -3.7, -3 }, std::pair { 2.9, 2 }, std::pair { -0.4, 0 } })
    {
        low->setValue (position, juce::sendNotificationSync);
        EXPECT_EQ (rig.processor.getEngine().getParameter (121), stored) << position;
    }
}

TEST (SectionEditors, BreathSmoothingKnobFollowsTheModeWhateverChangesIt)
{
    SectionRig rig;
    auto editor = rig.open (3, 0);
    auto& breath = dynamic_cast<OrnMobileBreathEditor&> (*editor);
    auto& engine = rig.processor.getEngine();

    // The knob counts as shown only if it is visible, enabled and free of its cover, so a change
    // that updates just some of these fails.
    auto knobShown = [&]
    {
        auto* knob = sliderNamed (breath, 82);
        return knob != nullptr && knob->isVisible() && knob->isEnabled() && ! breath.getSmoothingCover().isVisible();
    };

    // Stands in for the screen's timer, which brings the controls in line with the engine.
    auto settle = [&] { breath.timerCallback(); };

    // By the selector: the item of a mode is its value + 1.
    for (int mode : { 0, 1, 2, 3 })
    {
        breath.getSmoothingSelector().setSelectedId (mode + 1, juce::sendNotificationSync);
        settle();
        EXPECT_EQ (engine.getParameter (83), mode);
        // The smoothing knob has a use in modes 1 and 2 only; in 0 and 3 it has to be covered or
        // hidden.
        EXPECT_EQ (knobShown(), mode == 1 || mode == 2) << "selector " << mode;
    }

    // By the host (as automation or a program load would), and by NRPN on the audio thread.
    for (int mode : { 1, 0, 2, 3 })
    {
        // The index into the processor's parameter list is the engine's parameter number, here 83.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (rig.processor.getParameters()[83]);
        // Hosts speak in values from 0 to 1, so the mode is converted by the parameter's own range
        // first.
        p->setValueNotifyingHost (p->convertTo0to1 ((float) mode));
        settle();
        EXPECT_EQ (knobShown(), mode == 1 || mode == 2) << "host " << mode;
    }

    // The selector's own echoes are still queued for the audio thread; they would land after these.
    rig.processor.takeQueuedMidi();
    juce::AudioBuffer<float> buffer (2, 64);
    // The host loop ended on mode 3, so 2 is a real change that shows the knob, and 3 then hides
    // it again.
    for (int mode : { 2, 3 })
    {
        juce::MidiBuffer midi;
        // NRPN data is a 14-bit number with 8192 as its zero. Mode 2 becomes 8194, sent as 2 in
        // the low seven bits and 64 in the high seven.
        const int word = mode + 8192;
        // Controllers 99 and 98 pick the parameter, 83 here, and must come before 38 and 6, which
        // carry the low and high halves of the value.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 99, 127), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 98, 83), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 38, word & 0x7F), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 6, word >> 7), 0);
        // The messages are handled inside this call, so the engine has the new mode when it
        // returns; the screen still needs its tick.
        rig.processor.processBlock (buffer, midi);
        settle();
        EXPECT_EQ (engine.getParameter (83), mode);
        EXPECT_EQ (knobShown(), mode == 2) << "nrpn " << mode;
    }
}

TEST (SectionEditors, KnobModeRestylesEveryOpenRotaryKnob)
{
    SectionRig rig;
    // Keeps four editors open together, since a change of mode has to reach all of them and not
    // just the latest.
    std::vector<std::unique_ptr<OrnMobileEditorBase>> open;
    for (int s : { 0, 1, 5, 6 })
        open.push_back (rig.open (s, 0));

    // Returns how many knobs it looked at, because a loop that found none would pass without
    // checking anything.
    auto rotaryStyles = [&] (juce::Slider::SliderStyle expected)
    {
        int checked = 0;
        for (auto& e : open)
            for (auto* child : e->getChildren())
                if (auto* s = dynamic_cast<juce::Slider*> (child); s != nullptr && s->getSliderStyle() != juce::Slider::LinearVertical)
                {
                    EXPECT_EQ (s->getSliderStyle(), expected) << e->getName() << " " << s->getName();
                    ++checked;
                }
        return checked;
    };

    // The starting style, with a count above 30 to prove that the search really reaches the knobs.
    EXPECT_GT (rotaryStyles (juce::Slider::Rotary), 30);

    // Changed on the audio thread by NRPN: the screens restyle at their next tick.
    juce::MidiBuffer midi;
    // Value 1 with the same offset as before: 8193 is sent as 1 in the low half and 64 in the high
    // half.
    const int word = 1 + 8192;
    // With 126 in controller 99 the number in 98 names a system setting, here 6, and not a
    // parameter as it does with 127.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 99, 126), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 98, 6), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 38, word & 0x7F), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 6, word >> 7), 0);
    juce::AudioBuffer<float> buffer (2, 64);
    rig.processor.processBlock (buffer, midi);

    // Each editor restyles its own knobs, so each needs its own tick.
    for (auto& e : open)
        e->timerCallback();
    rotaryStyles (juce::Slider::RotaryHorizontalVerticalDrag);

    // Changed on the message thread (a settings page): at once.
    rig.processor.getEngine().setSystemSetting (6, 0.0f);
    // No tick lies between the setting and this check: the editors must have been restyled inside
    // the call.
    rotaryStyles (juce::Slider::Rotary);
}

TEST (SectionEditors, AKnobDragIsOneGestureAndOneNrpnQuartet)
{
    // Notes the parameter index of each host callback. Comparing the lists with a single entry
    // proves both the right parameter and the right number of calls.
    struct GestureCounter final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changes.add (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begins.add (index); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ends.add (index); }
        juce::Array<int> begins, ends, changes;
    } counter;

    SectionRig rig;
    auto editor = rig.open (1, 0);
    auto* resonance = sliderNamed (*editor, 11);
    ASSERT_NE (resonance, nullptr);
    rig.processor.addListener (&counter);
    // Clears what opening the editor queued, so the list compared below holds this drag alone.
    rig.processor.takeQueuedMidi();

    // The editor listens to its own sliders, so calling its listener methods plays the start and
    // end of a drag without a mouse.
    auto& listener = dynamic_cast<juce::Slider::Listener&> (*editor);
    listener.sliderDragStarted (resonance);
    // Sent synchronously, so the change falls between the two gesture calls, as the host expects.
    resonance->setValue (42.0, juce::sendNotificationSync);
    listener.sliderDragEnded (resonance);

    EXPECT_EQ (counter.begins, juce::Array<int> { 11 });
    EXPECT_EQ (counter.ends, juce::Array<int> { 11 });
    EXPECT_EQ (rig.processor.getEngine().getParameter (11), 42);
    // Turning a knob also makes its parameter the engine's selected one.
    EXPECT_EQ (rig.processor.getEngine().getSelectedParameter(), 11);

    const auto queued = rig.processor.takeQueuedMidi();
    std::vector<std::array<int, 3>> messages;
    for (const auto m : queued)
        messages.push_back ({ m.data[0], m.data[1], m.data[2] });

    // 42 + 8192 is 8234, which splits into 64 * 128 + 42: the low half 42 goes out on controller
    // 38 and the high half 64 on controller 6. Controllers 98 and 99 come first to name parameter
    // 11.
    const std::vector<std::array<int, 3>> quartet = { { 0xB0, 98, 11 }, { 0xB0, 99, 127 }, { 0xB0, 38, 42 }, { 0xB0, 6, 64 } };
    EXPECT_EQ (messages, quartet);
    // The counter lives on the stack, so it is taken off the processor's list before the test
    // ends.
    rig.processor.removeListener (&counter);
}
