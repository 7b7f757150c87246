/*
 * Tests how the play view's knobs and the processor's parameters follow each other, and how the
 * knobs are drawn. Changes from the host reach a knob on a tick of the view's runtime; edits by
 * the user enter as mouse events and come out as host gestures, engine values, queued MIDI and
 * hints on the panel. PlayRig holds these pieces together, with a recording panel or the real one.
 * The message loop runs only where a test runs it, so a test either calls the tick itself or waits
 * for ticks.
 */
#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "ORNAudioProcessor.h"
#include "TemporaryRoot.h"
#include "playview/PlayComponent.h"
#include "playview/PlayComponentRuntime.h"
#include "zel/ZelComponent.h"

namespace
{
using ork::playview::RackLayout;

/** Records what the play view puts on the panel's display. */
struct RecordingPanel final : PlayPanel
{
    struct Hint
    {
        juce::String label, value;
        // True asks the display to keep the hint while a knob is held; false lets it time out.
        bool sticky;
    };

    void showHint (const juce::String& label, const juce::String& value, bool sticky) override
    {
        // Hints pile up in order of arrival and are not cleared, so back() is what the display
        // would show now.
        hints.push_back ({ label, value, sticky });
    }

    // The click actions are dropped: the tests that use this panel click on knobs, not on the
    // panel.
    void setLogoClickAction (std::function<void()>) override {}
    void setDisplayClickAction (std::function<void()>) override {}
    void setSettingsClickAction (std::function<void()>) override {}

    std::vector<Hint> hints;
};

/** Counts the host's view of parameter edits: gestures and values. */
struct GestureCounter final : juce::AudioProcessorListener
{
    // Each list keeps parameter indices in order of arrival, so a test can check both which
    // parameter was touched and whether begins, changes and ends come in equal numbers.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changes.push_back (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begins.push_back (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ends.push_back (index); }

    void clear() { changes.clear(); begins.clear(); ends.clear(); }

    std::vector<int> changes, begins, ends;
};

/** A play view on the desktop, bound to a processor in a fresh data folder, with a panel that
    records its display, or the product's own panel. */
struct PlayRig
{
    enum class Panel { recording, product };

    explicit PlayRig (Panel kind = Panel::recording)
    {
        if (kind == Panel::product)
        {
            view.attachProcessor (processor, createPlayPanel (processor));
        }
        else
        {
            auto recording = std::make_unique<RecordingPanel>();
            // The view takes over ownership on the next line, so the raw pointer is taken first.
            // With the product's panel it stays null, and tests of that kind read the display
            // through lcdLine instead.
            panel = recording.get();
            view.attachProcessor (processor, std::move (recording));
        }
        // Away from the real pointer, whose crossings would reset the buttons of the test's input.
        view.setTopLeftPosition (juce::Desktop::getMousePosition() + juce::Point<int> (40, 40));
        view.addToDesktop (0);
        view.setVisible (true);
        processor.addListener (&gestures);
        messageloop::runUntil ([] { return false; }, 50);
    }

    // gestures is declared last and so destroyed first, while the processor still lives. Without
    // the removal the processor would be left with a pointer to a dead listener.
    ~PlayRig() { processor.removeListener (&gestures); }

    // Translates a parameter number into the knob's place in the rack's table, or -1 when no knob
    // has that parameter.
    int knobFor (int parameter) const
    {
        for (int i = 0; i < RackLayout::numKnobs; ++i)
            if (RackLayout::knobs[i].parameter == parameter)
                return i;
        return -1;
    }

    // The parameter must have a knob, because a -1 from knobFor would go straight into getKnob.
    juce::Slider& knob (int parameter) { return view.getKnob (knobFor (parameter)); }

    /** Sets the parameter as host automation does. */
    void automate (int parameter, int value)
    {
        // The host's values run from 0 to 1, so the plain value is converted by the parameter's
        // own range: 0 in a range of -100 to 100 becomes 0.5. No gesture is opened around it,
        // which sets automation apart from a user's edit.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[parameter]);
        p->setValueNotifyingHost (p->convertTo0to1 ((float) value));
    }

    // Reads the value where the engine keeps it, by module and local number, so it shows that an
    // edit got past the knob and the host parameter.
    int moduleValue (int parameter)
    {
        auto& engine = processor.getEngine();
        const auto entry = engine.getParameterMapEntry (parameter);
        return engine.getModuleParameter (entry.module, entry.local);
    }

    /** One mouse event at a point of the view, with the given buttons. */
    void mouse (juce::Point<float> position, juce::ModifierKeys buttons)
    {
        view.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                          juce::MouseInputSource::defaultPressure,
                                          juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }

    // Returns as soon as the condition holds, and false if it still does not after that many tick
    // periods.
    bool waitForTicks (const std::function<bool()>& condition, int ticks)
    {
        return messageloop::runUntil (condition, ticks * PlayComponent::Runtime::tickMs);
    }

    /** The product's panel inside the view's panel area. */
    ZelComponent* zelPanel()
    {
        // Searches depth first and returns the first match, or null with the recording panel. The
        // lambda calls itself, so it needs a std::function with a name to capture.
        std::function<ZelComponent* (juce::Component&)> find = [&] (juce::Component& c) -> ZelComponent*
        {
            if (auto* z = dynamic_cast<ZelComponent*> (&c))
                return z;
            for (auto* child : c.getChildren())
                if (auto* z = find (*child))
                    return z;
            return nullptr;
        };
        return find (view);
    }

    /** What the panel's character display holds, cell by cell. */
    juce::String lcdLine()
    {
        // Needs the product's panel, since zelPanel gives null with the recording one.
        auto& lcd = zelPanel()->getDisplay();
        juce::String line;
        // Reads the cells from 0 to columns - 1, blanks included, so the string has the full width
        // of the display and padding counts in comparisons.
        for (int c = 0; c < lcd.getGeometry().columns; ++c)
            line << juce::String::charToString ((juce::juce_wchar) lcd.getCharacter (c));
        return line;
    }

    // Destruction runs from the bottom up: the view goes before the processor it is bound to, and
    // the processor before its data folder.
    TemporaryRoot root;
    ORNAudioProcessor processor;
    PlayComponent view;
    RecordingPanel* panel = nullptr;
    GestureCounter gestures;
};

const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
constexpr int reverbTime = 117, doublingTime = 111;
} // namespace

TEST (PlayView, OneTickBringsHostAutomationToTheKnobUnlessTheUserHoldsIt)
{
    PlayRig rig;
    auto& knob = rig.knob (reverbTime);
    auto& runtime = *rig.view.getRuntime();
    // These bounds are relative to the knob's parent but are sent as a point of the view, which is
    // right as long as both have the same origin.
    const auto centre = knob.getBounds().getCentre().toFloat();

    // The message loop stays still from here on: the test's own call is the only tick.
    rig.automate (reverbTime, 77);
    runtime.timerCallback();
    EXPECT_EQ ((int) knob.getValue(), 77);

    // Held without moving: automation waits for the release.
    rig.mouse (centre, {});
    rig.mouse (centre, left);
    rig.automate (reverbTime, 12);
    runtime.timerCallback();
    EXPECT_EQ ((int) knob.getValue(), 77);

    rig.mouse (centre, {});
    runtime.timerCallback();
    // The 12 set during the hold was neither lost nor overwritten with 77 by the release; the
    // first tick afterwards brings it in.
    EXPECT_EQ ((int) knob.getValue(), 12);
}

TEST (PlayView, ADraggedKnobEditsTheHostParameterAndShowsItsNameOnThePanel)
{
    PlayRig rig;
    rig.automate (reverbTime, 40);
    // The drag works from the knob's present value, so the knob must have reached 40 before the
    // press for the later comparison with 40 to mean anything.
    rig.waitForTicks ([&] { return (int) rig.knob (reverbTime).getValue() == 40; }, 4);
    // The automation above was also reported to the listener. Clearing here, and emptying the MIDI
    // queue on the next line, leaves only what the drag causes.
    rig.gestures.clear();
    rig.processor.takeQueuedMidi();

    auto& knob = rig.knob (reverbTime);
    const auto start = knob.getBounds().getCentre().toFloat();
    rig.mouse (start, {});
    rig.mouse (start, left);

    // Ten small moves of two pixels each. Screen coordinates grow downwards, so the negative
    // offset drags up.
    for (int dy = 2; dy <= 20; dy += 2)
        rig.mouse (start.translated (0.0f, (float) -dy), left);

    const int value = (int) knob.getValue();
    ASSERT_GT (value, 40) << "dragging up turns the knob up";

    ASSERT_FALSE (rig.panel->hints.empty());
    // A copy, because the release adds another hint and may move the vector's storage.
    const auto held = rig.panel->hints.back();
    EXPECT_EQ (held.label, "REVERB TIME");
    EXPECT_EQ (held.value, juce::String (value));
    EXPECT_TRUE (held.sticky) << "the name stays while the knob is held";

    // The host sees every step as a gesture of its own on this parameter, and the engine, the
    // value display and the remote's queue all have the value.
    EXPECT_FALSE (rig.gestures.changes.empty());
    // Equal counts mean that each step has its own begin and end, instead of one gesture around
    // the whole drag.
    EXPECT_EQ (rig.gestures.begins.size(), rig.gestures.changes.size());
    EXPECT_EQ (rig.gestures.ends.size(), rig.gestures.begins.size());
    for (int index : rig.gestures.begins)
        EXPECT_EQ (index, reverbTime);
    EXPECT_EQ (rig.moduleValue (reverbTime), value);
    EXPECT_EQ (rig.processor.getEngine().getSelectedParameter(), reverbTime);

    bool sentNrpn = false;
    for (const auto meta : rig.processor.takeQueuedMidi())
    {
        const auto m = meta.getMessage();
        // Controller 98 carries the low seven bits of an NRPN number, and 117 fits in seven bits,
        // so the parameter number appears unsplit. Only the number is checked here, not the value
        // sent after it.
        sentNrpn |= m.isController() && m.getControllerNumber() == 98 && m.getControllerValue() == reverbTime;
    }
    EXPECT_TRUE (sentNrpn);

    // The release comes at the last point of the drag, so it adds no movement that could change
    // the value again.
    rig.mouse (start.translated (0.0f, -20.0f), {});
    EXPECT_EQ (rig.panel->hints.back().label, "REVERB TIME");
    EXPECT_FALSE (rig.panel->hints.back().sticky) << "the release lets the display time out";
}

TEST (PlayView, TheProductPanelShowsTheHeldKnobUntilASecondAfterItsRelease)
{
    PlayRig rig (PlayRig::Panel::product);
    ASSERT_NE (rig.zelPanel(), nullptr);
    rig.automate (reverbTime, 40);
    rig.waitForTicks ([&] { return (int) rig.knob (reverbTime).getValue() == 40; }, 4);
    ASSERT_TRUE (rig.lcdLine().startsWith ("P11")) << rig.lcdLine();

    auto& knob = rig.knob (reverbTime);
    const auto start = knob.getBounds().getCentre().toFloat();
    const auto end = start.translated (0.0f, -20.0f);
    rig.mouse (start, {});
    rig.mouse (start, left);
    for (int dy = 2; dy <= 20; dy += 2)
        rig.mouse (start.translated (0.0f, (float) -dy), left);

    const auto value = juce::String ((int) knob.getValue());
    ASSERT_GT ((int) knob.getValue(), 40);
    // The name on the left, the value at the right end of the 16 cells.
    const auto hint = juce::String ("REVERB TIME").paddedRight (' ', 16 - value.length()) + value;
    EXPECT_EQ (rig.lcdLine(), hint);

    // Still held, and still, for longer than a hint lasts: the display keeps it.
    messageloop::runUntil ([] { return false; }, 1300);
    EXPECT_EQ (rig.lcdLine(), hint);

    // Taken before the release is sent, so the measured time cannot come out shorter than the time
    // the hint really stayed.
    const double released = juce::Time::getMillisecondCounterHiRes();
    rig.mouse (end, {});
    EXPECT_EQ (rig.lcdLine(), hint) << "the release starts the second";

    // The limit of 3000 ms only bounds the wait on a slow machine; the next line checks that the
    // hint did not go too soon.
    ASSERT_TRUE (messageloop::runUntil ([&] { return rig.lcdLine() != hint; }, 3000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - released, 1000.0);
    EXPECT_TRUE (rig.lcdLine().startsWith ("P11")) << "the program's line comes back: " << rig.lcdLine();
}

TEST (PlayView, ADoubleClickReturnsAKnobToItsDefault)
{
    PlayRig rig;
    // 70 is well away from the default of 30, so the return to it is a visible change.
    rig.automate (doublingTime, 70);
    rig.waitForTicks ([&] { return (int) rig.knob (doublingTime).getValue() == 70; }, 4);

    const auto centre = rig.knob (doublingTime).getBounds().getCentre().toFloat();
    rig.mouse (centre, {});
    // Two presses and releases at one point in quick succession, which JUCE counts as a double
    // click.
    for (int click = 0; click < 2; ++click)
    {
        rig.mouse (centre, left);
        rig.mouse (centre, {});
    }

    EXPECT_EQ ((int) rig.knob (doublingTime).getValue(), 30);
    EXPECT_EQ (rig.moduleValue (doublingTime), 30) << "sent like any drag";
    EXPECT_EQ (rig.panel->hints.back().label, "DOUBL TIME");
    EXPECT_EQ (rig.panel->hints.back().value, "30");
}

// Frame k of a diagnostic strip has red 2k + 1 beside a fixed blue, so one pixel tells which frame
// a knob shows; the ratio survives the scaled drawing's rounding.
TEST (PlayView, EveryKnobShowsTheFrameOfItsValue)
{
    PlayRig rig;
    constexpr int frames = 101, side = 8;
    juce::Image strip (juce::Image::ARGB, side, side * frames, true);
    {
        juce::Graphics g (strip);
        for (int k = 0; k < frames; ++k)
        {
            // The highest frame, 100, has red 201, which still fits in eight bits. Neighbouring
            // frames lie two steps of red apart, which leaves room for a small rounding error
            // between them.
            g.setColour (juce::Colour ((juce::uint8) (2 * k + 1), (juce::uint8) 0, (juce::uint8) 200));
            g.fillRect (0, k * side, side, side);
        }
    }

    for (int i = 0; i < RackLayout::numKnobs; ++i)
        rig.view.getKnobLookAndFeel (i).setStrip (strip, frames, true);

    auto frameShown = [&] (int knob)
    {
        const auto centre = rig.view.getKnob (knob).getBounds().getCentre();
        const auto pixel = rig.view.createComponentSnapshot ({ centre.x, centre.y, 1, 1 }, true, 1.0f).getPixelAt (0, 0);
        // Undoes the colour formula: red 153 beside blue 200 gives 153, then (153 - 1) / 2 = 76.
        // jmax keeps a pixel without blue from dividing by zero.
        return juce::roundToInt ((pixel.getRed() * 200.0 / juce::jmax (1, (int) pixel.getBlue()) - 1.0) / 2.0);
    };

    struct Case
    {
        int parameter, value, frame;
    };

    // Ranges 0..100 show frame v; the exciter's mix runs -100..100 and the equaliser -18..18.
    const Case cases[] = {
        { 109, 0, 0 },     { 109, 100, 100 }, { 110, -100, 0 },   { 110, 0, 50 },   { 110, 100, 100 },
        { 110, 51, 76 },   { 111, 30, 30 },   { 112, 63, 63 },    { 113, 1, 1 },    { 114, 99, 99 },
        { 115, 50, 50 },   { 116, 7, 7 },     { 117, 77, 77 },    { 118, 25, 25 },  { 119, 100, 100 },
        { 120, 0, 0 },     { 121, -18, 0 },   { 121, 0, 50 },     { 122, 1, 53 },   { 122, 18, 100 },
        { 123, -9, 25 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("parameter " + std::to_string (c.parameter) + " = " + std::to_string (c.value));
        rig.automate (c.parameter, c.value);
        // The picture follows the knob, not the parameter, so the knob must have taken the value
        // before a pixel is read. If it has not, the test stops here instead of reporting a wrong
        // frame.
        ASSERT_TRUE (rig.waitForTicks ([&] { return (int) rig.knob (c.parameter).getValue() == c.value; }, 4));
        EXPECT_EQ (frameShown (rig.knobFor (c.parameter)), c.frame);
    }
}

TEST (PlayView, AStripWithoutFramesFallsBackToThePlainKnob)
{
    juce::Image magenta (juce::Image::ARGB, 8, 8, false);
    magenta.clear (magenta.getBounds(), juce::Colours::magenta);

    // 1 is a real picture with a single frame; 0 stands for an empty image that is passed with a
    // frame count of 101. Neither can show a knob's travel.
    for (int frames : { 1, 0 })
    {
        FilmstripKnobLookAndFeel look;
        look.setStrip (frames == 0 ? juce::Image() : magenta, frames == 0 ? 101 : frames, true);

        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&look);
        slider.setBounds (0, 0, 32, 32);
        const auto picture = slider.createComponentSnapshot (slider.getLocalBounds(), true, 1.0f);
        slider.setLookAndFeel (nullptr);

        // Counts the pixels that are not fully transparent. Without this count, a slider that drew
        // nothing would pass the check for magenta.
        int drawn = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                const auto pixel = picture.getPixelAt (x, y);
                EXPECT_NE (pixel, juce::Colours::magenta);
                drawn += pixel.getAlpha() > 0 ? 1 : 0;
            }
        EXPECT_GT (drawn, 0) << "the framework's knob is drawn instead";
    }
}

TEST (PlayView, Gallery)
{
    PlayRig rig (PlayRig::Panel::product);
    // A setting that shows knobs across their travel.
    const std::pair<int, int> values[] = { { 109, 20 }, { 110, -40 }, { 111, 30 }, { 112, 55 }, { 113, 35 },
                                           { 114, 60 }, { 115, 45 }, { 116, 25 }, { 117, 70 }, { 118, 40 },
                                           { 119, 100 }, { 120, 30 }, { 121, 6 }, { 122, -4 }, { 123, 0 } };
    for (const auto& [parameter, value] : values)
        rig.automate (parameter, value);
    // Waits for the first knob only, as the sign that a tick has run since the values were set.
    rig.waitForTicks ([&] { return (int) rig.knob (109).getValue() == 20; }, 4);

    const auto folder = juce::File (ORK_GALLERY_DIR).getChildFile ("playview");
    folder.createDirectory();

    for (float scale : { 1.0f, 2.0f })
    {
        const auto picture = rig.view.createComponentSnapshot (rig.view.getLocalBounds(), true, scale);
        EXPECT_EQ (picture.getWidth(), (int) (1024 * scale));

        const auto file = folder.getChildFile (scale > 1.0f ? "playview@2x.png" : "playview.png");
        // JUCE's file stream writes at the end of an existing file, so an old picture must go
        // first or the new one would be appended to it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
    }
}
