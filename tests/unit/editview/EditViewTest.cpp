/*
 * Drives a real view on a real processor and engine, acting at one end (a control, a host
 * parameter, an engine setting, a block of MIDI) and reading the result at the others. ViewRig
 * holds the processor; its open() builds a view and empties the MIDI queue, so what is read
 * afterwards was caused by the test. The view's timer callback is called by hand, which is how
 * changes in the engine or host reach the controls without waiting. Reading the MIDI queue also
 * empties it, so the order of drains and checks matters. Clicks triggered in code are posted as
 * messages, and the tests deliver those before they look at the outcome.
 */
#include <gtest/gtest.h>

#include "FrameworkFileDialog.h"
#include "Gallery.h"
#include "MessageLoop.h"
#include "TemporaryRoot.h"
#include "bxjuce/widgets/BxLcdCharacterTable.h"
#include "editor/ORNAudioProcessorEditor.h"
#include "EditViewLayout.h"
#include "editview/OrnLedStrip.h"
#include "editview/OrnMainLargeComponent.h"
#include "extin/OrnExtSrcCombo.h"
#include "lookandfeel/OrnLookAndFeel.h"

#include <set>

namespace
{
using View = OrnMainLargeComponent;
using Kind = View::Kind;
using Role = View::Role;
using Message = std::array<int, 3>;

// Keeps the indices in the order they arrive, so comparing a whole list with { 11 } catches a
// wrong index, a missing call and a doubled one alike. The processor holds a plain pointer to it,
// so a test must remove it before it goes out of scope.
struct GestureCounter final : juce::AudioProcessorListener
{
    // The framework declares these two callbacks pure virtual, so they have to be present even
    // though value changes are of no interest here.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override { begins.add (i); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override { ends.add (i); }

    juce::Array<int> begins, ends;
};

// A processor ready to play, with its data under a temporary root. Views from open() refer to the
// processor, so they must be destroyed before the rig; declaring them after it in a test gives
// that order.
struct ViewRig
{
    ViewRig()
    {
        // The base class stores the rate and block size here; prepareToPlay receives the same
        // figures but does not store them for getSampleRate and getBlockSize.
        processor.setRateAndBufferSizeDetails (44100.0, 64);
        processor.prepareToPlay (44100.0, 64);
    }

    // Delivers what the constructor posted and then throws away the MIDI queued so far, so the
    // first queued() of a test does not contain start-up messages. The stored LED pictures are
    // picked up here too, which is why some tests open a second view to see what was kept.
    std::unique_ptr<View> open()
    {
        auto v = std::make_unique<View> (processor);
        messageloop::deliverPending();
        processor.takeQueuedMidi();
        return v;
    }

    // Stands in for n timer intervals without any waiting. One tick is enough for a changed value
    // to reach its control; larger counts let the value display run out.
    static void tick (View& v, int n = 1)
    {
        for (int i = 0; i < n; ++i)
            v.timerCallback();
    }

    // Takes the messages out of the processor, so a second call returns just what was queued in
    // between. Call it once per action, and keep the result if it is needed twice.
    std::vector<Message> queued()
    {
        std::vector<Message> out;
        // A two-byte message has no third byte to read, so -1 takes its place: channel pressure
        // 100 becomes { 0xD0, 100, -1 }. No data byte can be negative, so the mark cannot be
        // mistaken for a value.
        for (const auto m : processor.takeQueuedMidi())
            out.push_back ({ m.data[0], m.data[1], m.getMessage().getRawDataSize() > 2 ? m.data[2] : -1 });
        return out;
    }

    OrnEngine& engine() { return processor.getEngine(); }

    // Members are built in this order and destroyed in reverse: the root must exist before the
    // processor starts and stay until it has gone.
    TemporaryRoot root;
    ORNAudioProcessor processor;
};

// One parameter's slider is bound under the glide switch kind, so that kind is tried when no
// ordinary knob is found. The result is null when neither lookup finds a slider.
juce::Slider* knobOf (View& v, int parameter)
{
    auto* c = v.findBound (Kind::knob, parameter);
    if (c == nullptr)
        c = v.findBound (Kind::glideSwitch, parameter);
    return dynamic_cast<juce::Slider*> (c);
}

// Matches a child's name against the decimal index as a whole, so 5 finds "5" but not "57". It
// looks at direct children and can return several controls for one parameter, in child order.
juce::Array<juce::Component*> namedControls (View& v, int parameter)
{
    juce::Array<juce::Component*> found;
    for (auto* c : v.getChildren())
        if (c->getName() == juce::String (parameter))
            found.add (c);
    return found;
}

// Builds an event in the component's own coordinates. The point p serves as both the current and
// the mouse-down position, so the event itself carries no drag distance; a slider has to work from
// the positions of successive events.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods = {}, int clicks = 1)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return { source, p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), p,
             juce::Time::getCurrentTime(), clicks, false };
}

/** A press, a short vertical drag and a release on a knob, as the mouse delivers them. */
void dragKnob (juce::Slider& s)
{
    const auto centre = s.getLocalBounds().getCentre().toFloat();
    s.mouseDown (mouseAt (s, centre, juce::ModifierKeys::leftButtonModifier));
    s.mouseDrag (mouseAt (s, centre.translated (0, -20), juce::ModifierKeys::leftButtonModifier));
    // Released where the drag ended, so the release adds no further movement.
    s.mouseUp (mouseAt (s, centre.translated (0, -20)));
}

void saveToGallery (juce::Component& c, const juce::String& name)
{
    gallery::save (c, "editview", name);
}

// Paints the strip as squares of its own width, one under the other, with a different red in each.
// A 64 x 128 picture gets two squares at 0 and 64; at 64 x 130 a third starts at 128 and is cut
// off after two rows.
juce::MemoryBlock pngOf (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    for (int k = 0; k * width < height; ++k)
    {
        g.setColour (juce::Colour ((juce::uint8) (40 * k), 200, 40));
        g.fillRect (0, k * width, width, width);
    }

    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// A blank picture without alpha, which JPEG cannot store. Asked for in a size that would be
// accepted as a PNG, it can be refused for its format alone.
juce::MemoryBlock jpegOf (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}
} // namespace

//==============================================================================
TEST (EditView, EveryBoundRowHasItsControlRangeAndDefault)
{
    // The branch a row takes in the loop: B is a button with an indicator, C a combo box, S and G
    // are sliders, of which G is expected to be the vertical one.
    enum K { S, G, B, C };
    // Button and combo rows leave the range at zero, and their branches do not read it.
    struct Row { int index; K kind; int min = 0, max = 0, def = 0; };
    const Row rows[] = {
        { 0, S, -12, 24, 0 }, { 1, S, -100, 100, 0 }, { 2, S, 0, 3, 0 }, { 3, S, 0, 100, 0 }, { 4, S, 0, 100, 0 },
        { 5, B }, { 6, S, 0, 100, 0 }, { 7, S, -100, 100, 100 }, { 8, C }, { 9, S, -96, 12, 0 },
        { 10, S, 0, 100, 0 }, { 11, S, 0, 100, 0 }, { 12, S, 0, 100, 0 }, { 13, S, 0, 100, 38 }, { 14, S, 0, 100, 0 },
        { 15, S, 0, 100, 0 }, { 16, S, 0, 100, 50 }, { 17, S, 0, 100, 0 }, { 18, S, 0, 100, 0 }, { 19, S, 0, 100, 0 },
        { 20, S, 0, 100, 0 }, { 21, S, 0, 100, 0 }, { 22, S, 0, 100, 100 }, { 23, S, 0, 100, 10 }, { 24, S, 0, 100, 100 },
        { 25, S, 0, 100, 100 }, { 26, S, -100, 100, 0 }, { 27, S, -100, 100, 0 }, { 28, S, -100, 100, 72 },
        { 29, S, -100, 100, 0 }, { 30, S, -100, 100, 100 },
        { 31, S, -12, 24, 0 }, { 32, S, -100, 100, -2 }, { 33, S, 0, 3, 0 }, { 34, S, 0, 100, 20 }, { 35, S, 0, 100, 0 },
        { 36, S, 0, 100, 0 }, { 37, S, 0, 100, 0 }, { 38, S, 0, 100, 0 }, { 39, S, 0, 100, 38 }, { 40, S, 0, 100, 0 },
        { 41, S, 0, 100, 0 }, { 42, S, 0, 100, 0 }, { 43, S, 0, 100, 0 }, { 44, S, 0, 100, 0 }, { 45, S, 0, 100, 0 },
        { 46, S, 0, 100, 0 }, { 47, S, 0, 100, 0 }, { 48, S, 0, 100, 100 }, { 49, S, 0, 100, 10 }, { 50, S, 0, 100, 100 },
        { 51, S, 0, 100, 100 }, { 52, S, -100, 100, 0 }, { 53, S, -100, 100, 0 }, { 54, S, -100, 100, 72 },
        { 55, S, -100, 100, 0 }, { 56, S, -100, 100, 100 },
        { 57, S, -100, 100, 10 }, { 58, S, -100, 100, 0 }, { 59, S, -100, 100, 0 }, { 60, S, -100, 100, 0 },
        { 61, S, 0, 24, 2 }, { 62, B }, { 63, S, 0, 3, 0 },
        { 77, S, 0, 24, 2 }, { 78, G, 0, 2, 1 }, { 79, S, 0, 100, 50 }, { 80, S, 0, 100, 1 }, { 81, S, -24, 24, 0 },
        { 82, S, 0, 100, 0 }, { 83, C },
        { 109, S, 0, 100, 0 }, { 110, S, -100, 100, 0 }, { 111, S, 0, 100, 30 }, { 112, S, 0, 100, 0 },
        { 113, S, 0, 100, 50 }, { 114, S, 0, 100, 0 }, { 115, S, 0, 100, 0 }, { 116, S, 0, 100, 0 },
        { 117, S, 0, 100, 70 }, { 118, S, 0, 100, 50 }, { 119, S, 0, 100, 100 }, { 120, S, 0, 100, 20 },
        { 121, S, -18, 18, 0 }, { 122, S, -18, 18, 0 }, { 123, S, -18, 18, 0 },
    };
    // 64 rows for 0 to 63, 7 for 77 to 83 and 15 for 109 to 123 make 86. A row lost while editing
    // the table would otherwise go untested without any sign.
    ASSERT_EQ (std::size (rows), 86u);

    ViewRig rig;
    auto view = rig.open();
    auto& params = rig.processor.getParameters();

    // Checks the three places a control's change must reach: the host's parameter, the engine's
    // edit buffer and the outgoing MIDI. It drains the queue and compares it whole, so it fits
    // exactly one write since the last drain.
    auto expectWritten = [&] (int index, int value)
    {
        auto* host = dynamic_cast<juce::RangedAudioParameter*> (params[index]);
        EXPECT_FLOAT_EQ (host->convertFrom0to1 (host->getValue()), (float) value);
        EXPECT_EQ (rig.engine().getEditBuffer().getValue (index), value);
        // The value travels as 14 bits with its zero at 8192. For -12 the word is 8180, sent as
        // low part 116 (controller 38) and high part 63 (controller 6); for 0 the two parts are 0
        // and 64.
        const int word = value + 8192;
        const std::vector<Message> nrpn = { { 0xB0, 98, index & 0x7f }, { 0xB0, 99, 127 },
                                            { 0xB0, 38, word & 0x7f }, { 0xB0, 6, word >> 7 } };
        EXPECT_EQ (rig.queued(), nrpn);
    };
    // Changes a parameter from the host's side, lets the view follow, and drops any MIDI that came
    // of it, so a later check sees just the control's own messages.
    auto hostSet = [&] (int index, int value)
    {
        auto* host = dynamic_cast<juce::RangedAudioParameter*> (params[index]);
        host->setValueNotifyingHost (host->convertTo0to1 ((float) value));
        ViewRig::tick (*view);
        rig.processor.takeQueuedMidi();
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.index);
        const auto controls = namedControls (*view, row.index);
        ASSERT_FALSE (controls.isEmpty());

        if (row.kind == B)
        {
            auto* button = dynamic_cast<juce::Button*> (controls[0]);
            ASSERT_NE (button, nullptr);
            // The button acts on the press. The release below must therefore not flip it a second
            // time, which the expected value of 0 after both events proves.
            EXPECT_TRUE (button->getTriggeredOnMouseDown());
            auto* led = dynamic_cast<bxjuce::BxLed*> (view->findBound (Kind::led, row.index));
            ASSERT_NE (led, nullptr);

            // The host turns it on and the indicator follows within a tick; a press turns it off
            // through the host, the edit buffer and the MIDI echo.
            hostSet (row.index, 1);
            EXPECT_EQ (led->getValue(), 1.0f);
            const auto centre = button->getLocalBounds().getCentre().toFloat();
            // Button keeps its mouse handlers protected; through the Component base they are
            // public and still reach the override.
            static_cast<juce::Component&> (*button).mouseDown (mouseAt (*button, centre, juce::ModifierKeys::leftButtonModifier));
            static_cast<juce::Component&> (*button).mouseUp (mouseAt (*button, centre));
            expectWritten (row.index, 0);
            ViewRig::tick (*view);
            EXPECT_EQ (led->getValue(), 0.0f);
            continue;
        }

        if (row.kind == C)
        {
            // Parameter 8 is bound under a combo kind of its own, so the ordinary lookup would not
            // find it.
            auto* combo = dynamic_cast<juce::ComboBox*> (view->findBound (row.index == 8 ? Kind::extSrcCombo : Kind::combo, row.index));
            ASSERT_NE (combo, nullptr);
            auto* host = dynamic_cast<juce::RangedAudioParameter*> (params[row.index]);
            if (row.index == 8)
            {
                // The source selector shows the source's name; a change of its own item is left
                // to its menu and writes nothing here.
                const auto before = combo->getText();
                hostSet (row.index, 1);
                EXPECT_EQ (combo->getText(), rig.processor.getExtSourceName());
                EXPECT_NE (combo->getText(), before);
                // In the other combo an id of 1 stands for the value 0. If this one were handled
                // the same way, the edit buffer would fall from 1 to 0 and messages would be
                // queued.
                combo->setSelectedId (1, juce::sendNotificationSync);
                EXPECT_EQ (rig.engine().getEditBuffer().getValue (row.index), 1);
                EXPECT_TRUE (rig.queued().empty());
                continue;
            }

            // Item ids are one above the value, because a combo box uses id 0 for "nothing
            // selected". Going to the last value first makes the later choice of item 0 a real
            // change.
            const int last = (int) host->getNormalisableRange().end;
            hostSet (row.index, last);
            EXPECT_EQ (combo->getSelectedId(), last + 1);
            combo->setSelectedItemIndex (0, juce::sendNotificationSync);
            expectWritten (row.index, 0);
            continue;
        }

        auto* slider = knobOf (*view, row.index);
        ASSERT_NE (slider, nullptr);
        // Both sides are booleans, so this also fails if a rotary knob turns out vertical.
        EXPECT_EQ (slider->getSliderStyle() == juce::Slider::LinearVertical, row.kind == G);
        EXPECT_EQ (slider->getMinimum(), row.min);
        EXPECT_EQ (slider->getMaximum(), row.max);
        EXPECT_TRUE (slider->isDoubleClickReturnEnabled());
        EXPECT_EQ (slider->getDoubleClickReturnValue(), row.def);

        // The host moves the control within one tick.
        auto* host = dynamic_cast<juce::RangedAudioParameter*> (params[row.index]);
        ASSERT_NE (host, nullptr);
        // The maximum is used because a slider does not notify when it is set to the value it
        // already has. Many rows have a default equal to their minimum (row 2: both 0), and moving
        // to the minimum from there would write nothing.
        const int target = row.max;
        host->setValueNotifyingHost (host->convertTo0to1 ((float) target));
        ViewRig::tick (*view);
        EXPECT_EQ (slider->getValue(), target);

        // The control moves the host, the edit buffer and the MIDI echo.
        rig.processor.takeQueuedMidi();
        // The synchronous notification runs the view's listener inside this call, so the result
        // can be checked at once.
        slider->setValue (row.min, juce::sendNotificationSync);
        expectWritten (row.index, row.min);
    }

    // The indices the table skips must have no control here either; one added to the view without
    // a row would show up in these two ranges.
    for (int i = 64; i <= 76; ++i)
        EXPECT_TRUE (namedControls (*view, i).isEmpty()) << i;
    for (int i = 84; i <= 108; ++i)
        EXPECT_TRUE (namedControls (*view, i).isEmpty()) << i;
}

// Checks the view's own table of children against the printed layout, then the stacking order of
// the children that overlap.
TEST (EditView, KnobsSitOnTheirArtAndTheTableStacksAsBuilt)
{
    using Layout = ork::editview::EditViewLayout;
    ViewRig rig;
    auto view = rig.open();

    int knobs = 0;
    for (const auto& child : View::children())
    {
        if (child.kind != Kind::knob && child.kind != Kind::settingKnob)
            continue;
        ++knobs;
        // Compares the top left corners and not the sizes, so a knob one pixel off its printed
        // place fails while a different width would not.
        const bool printed = std::any_of (std::begin (Layout::knobs), std::end (Layout::knobs), [&] (const auto& k)
                                          { return k.bounds.x == child.bounds.getX() && k.bounds.y == child.bounds.getY(); });
        EXPECT_TRUE (printed) << child.bounds.toString();
    }
    // The loop only asks whether a knob has art under it. The count covers the other direction:
    // art left without a knob makes the numbers differ.
    EXPECT_EQ (knobs, Layout::numKnobs);

    // The keyboard lies over the effects captions, the remote buttons over the VCO header and
    // the view switch over everything.
    auto z = [&] (juce::Component* c) { return view->getIndexOfChildComponent (c); };
    auto* keyboard = dynamic_cast<juce::MidiKeyboardComponent*> (view->findBound (Kind::keyboard, -1));
    ASSERT_NE (keyboard, nullptr);
    // A child with a higher index is painted later and is asked first for a mouse position, so
    // "greater" means "in front".
    EXPECT_GT (z (keyboard), z (knobOf (*view, 123)));
    EXPECT_GT (z (view->findRole (Role::send)), z (knobOf (*view, 2)));
    // The last index is the frontmost child. Anything added after the view switch would break
    // this.
    EXPECT_EQ (z (view->findRole (Role::viewSwitch)), view->getNumChildComponents() - 1);
}

// A host records automation between a gesture's begin and end, so the pairs must match and must
// carry parameter indices. Settings and display switches are not host parameters and must open
// none.
TEST (EditView, GesturesOpenAndCloseOnlyAroundParameterDrags)
{
    ViewRig rig;
    auto view = rig.open();
    GestureCounter counter;
    rig.processor.addListener (&counter);

    dragKnob (*knobOf (*view, 11));
    EXPECT_EQ (counter.begins, juce::Array<int> { 11 });
    EXPECT_EQ (counter.ends, juce::Array<int> { 11 });
    // Touching a knob also makes its parameter the selected one, which is what the value display
    // follows.
    EXPECT_EQ (rig.engine().getSelectedParameter(), 11);

    counter.begins.clear();
    counter.ends.clear();
    for (int s : { 0, 16, 24, 25 })
        dragKnob (*dynamic_cast<juce::Slider*> (view->findBound (Kind::settingKnob, s)));
    // triggerClick posts the click instead of running it, so all four are still waiting when the
    // loop ends; the delivery after it carries them out.
    for (int i = 0; i < 4; ++i)
        dynamic_cast<juce::Button*> (view->findBound (Kind::prePost, i))->triggerClick();
    messageloop::deliverPending();
    EXPECT_TRUE (counter.begins.isEmpty());
    EXPECT_TRUE (counter.ends.isEmpty());

    // The value slider ends what it began, even when another control takes the display meanwhile.
    rig.engine().setSelectedParameter (20);
    // The view takes up the engine's selection on a tick. Without it the value slider would still
    // stand for what was shown before.
    ViewRig::tick (*view);
    auto& listener = static_cast<juce::Slider::Listener&> (*view);
    listener.sliderDragStarted (view->getValueSlider());
    rig.engine().setSelectedParameter (21);
    // The selection is 21 by now, and no tick has passed. The end must still name 20, the
    // parameter the drag began with, or the host would be left with 20 open and get an end for 21
    // that never began.
    listener.sliderDragEnded (view->getValueSlider());
    EXPECT_EQ (counter.begins, juce::Array<int> { 20 });
    EXPECT_EQ (counter.ends, juce::Array<int> { 20 });

    // A setting shown at the start opens nothing, so a parameter shown at the end closes nothing.
    counter.begins.clear();
    counter.ends.clear();
    // The same exchange with a setting at the start. Number 24 is also a parameter index, so a
    // view that mixed the two up would report a begin for 24.
    rig.engine().setSelectedSystemSetting (24);
    ViewRig::tick (*view);
    listener.sliderDragStarted (view->getValueSlider());
    rig.engine().setSelectedParameter (22);
    listener.sliderDragEnded (view->getValueSlider());
    EXPECT_TRUE (counter.begins.isEmpty());
    EXPECT_TRUE (counter.ends.isEmpty());

    // The counter is declared after the rig and so dies first; the processor must not keep a
    // pointer to it until then.
    rig.processor.removeListener (&counter);
}

// The value slider has one set of notifications for whatever is on display, so the view must write
// to what it shows and not to what the engine happens to have selected.
TEST (EditView, ValueSliderWritesSettingsAtTheirResolutionAndOnlyWhatIsShown)
{
    // The engine still selects TUNING while this view shows its program line: the play view's TUNE
    // knob chose it before this view was built, or a program change ended its display here. A drag
    // must not write the slider's 0..100 value into it (37 is out of range, so the engine would
    // silently fall back to 440).
    for (const bool selectedFirst : { true, false })
    {
        SCOPED_TRACE (selectedFirst ? "selected before the view" : "display ended by a program change");
        ViewRig rig;
        // Away from both 440 and 37, so the fallback value and the slider's value would each be
        // seen as a change.
        rig.engine().setSystemSetting (OrnEngine::tuning, 442.5f);
        if (selectedFirst)
            rig.engine().setSelectedSystemSetting (OrnEngine::tuning);
        auto view = rig.open();
        if (! selectedFirst)
        {
            rig.engine().setSelectedSystemSetting (OrnEngine::tuning);
            ViewRig::tick (*view);
            // Mode 2 means a setting is on display. Asserting it first makes sure the program
            // change below really has a display to end.
            ASSERT_EQ (view->getValueDisplayMode(), 2);
            rig.processor.setCurrentProgram (3);
            ViewRig::tick (*view);
            rig.processor.takeQueuedMidi();
        }
        // These two assertions establish the situation under test: the engine has the setting
        // selected while the view shows something else. If either failed, the check after the drag
        // would prove nothing.
        ASSERT_EQ (rig.engine().getSelectedSystemSetting(), OrnEngine::tuning);
        ASSERT_NE (view->getValueDisplayMode(), 2);

        view->getValueSlider()->setValue (37.0, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (rig.engine().getSystemSetting (OrnEngine::tuning), 442.5f);
        EXPECT_TRUE (rig.queued().empty());
    }

    ViewRig rig;
    auto view = rig.open();
    auto* slider = view->getValueSlider();
    rig.engine().setSelectedSystemSetting (OrnEngine::tuning);
    // Here the view was open when the setting was chosen, so this tick does put it on display and
    // the slider takes its range and step.
    ViewRig::tick (*view);
    EXPECT_EQ (view->getValueDisplayMode(), 2);
    EXPECT_NEAR (slider->getInterval(), 0.1, 1e-9);
    // A slider stepping in whole units would turn this into 440. The tolerance covers the
    // conversion from the slider's double to the engine's float.
    slider->setValue (440.3, juce::sendNotificationSync);
    EXPECT_NEAR (rig.engine().getSystemSetting (OrnEngine::tuning), 440.3f, 1e-4f);
}

// Follows the display through a full cycle: the program line, a touched parameter for a limited
// time, and the program line again with its mark for edited sounds.
TEST (EditView, ValueDisplayCyclesFromProgramToParameterAndBack)
{
    ViewRig rig;
    auto view = rig.open();
    auto* lcd = dynamic_cast<juce::Label*> (view->findRole (Role::lcd));
    ASSERT_NE (lcd, nullptr);
    ViewRig::tick (*view);
    const auto programLine = lcd->getText();
    EXPECT_TRUE (programLine.startsWith ("000")) << programLine;

    // A value other than the parameter's default of 70, so the setting is a real change and brings
    // the parameter on display.
    knobOf (*view, 117)->setValue (40, juce::sendNotificationSync);
    ViewRig::tick (*view);
    EXPECT_EQ (view->getValueDisplayMode(), 1);
    EXPECT_TRUE (lcd->getText().contains ("40")) << lcd->getText();
    EXPECT_EQ (view->getValueSlider()->getValue(), 40);

    // The number of ticks that covers the display time. The division drops any remainder, and the
    // two extra ticks make up for that and for the tick on which the time runs out.
    ViewRig::tick (*view, OrnMobileEditorBase::valueDisplayMs / OrnMobileEditorBase::timerIntervalMs + 2);
    EXPECT_EQ (view->getValueDisplayMode(), 0);
    // The same program as at the start, now with a star, since moving the knob changed its edit
    // buffer.
    EXPECT_TRUE (lcd->getText().startsWith ("000*")) << lcd->getText();
}

// At a limit, a further press must be without effect on the value, the host and the MIDI output,
// while the opposite button has to keep working.
TEST (EditView, ValueButtonsStopAtTheLimitsOfWhatIsShown)
{
    // up names the button that points past the limit; stepped is the value after one press of the
    // other button. For TUNING at 435 that is 435.1, since one display unit there is a tenth.
    struct Case { const char* what; bool setting; int index; float limit; bool up; float stepped; };
    const Case cases[] = {
        { "parameter 0 at its minimum", false, 0, -12.0f, false, -11.0f },
        { "parameter 0 at its maximum", false, 0, 24.0f, true, 23.0f },
        { "OUTPUT LEVEL at 0", true, OrnEngine::outputLevel, 0.0f, false, 1.0f },
        { "OUTPUT LEVEL at 100", true, OrnEngine::outputLevel, 100.0f, true, 99.0f },
        { "TUNING at 435", true, OrnEngine::tuning, 435.0f, false, 435.1f },
        { "TUNING at 445", true, OrnEngine::tuning, 445.0f, true, 444.9f },
    };

    ViewRig rig;
    auto view = rig.open();
    auto& params = rig.processor.getParameters();
    // The click is posted, so it has to be delivered before the caller can read a result.
    auto press = [&] (bool up)
    {
        dynamic_cast<juce::Button*> (view->findRole (up ? Role::valueUp : Role::valueDown))->triggerClick();
        messageloop::deliverPending();
    };
    // Settings and parameters use separate numbering in the engine, hence the flag to choose
    // between them.
    auto valueOf = [&] (const Case& c)
    {
        return c.setting ? rig.engine().getSystemSetting (c.index) : (float) rig.engine().getParameter (c.index);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // For a setting row this is merely the parameter that shares the number. Its value is read
        // below but compared in the parameter rows alone.
        auto* host = dynamic_cast<juce::RangedAudioParameter*> (params[c.index]);
        if (c.setting)
        {
            rig.engine().setSystemSetting (c.index, c.limit);
            rig.engine().setSelectedSystemSetting (c.index);
        }
        else
        {
            host->setValueNotifyingHost (host->convertTo0to1 (c.limit));
            rig.engine().setSelectedParameter (c.index);
        }
        // The tick makes the view show the chosen item and its value; the buttons act on what is
        // shown. Draining the queue after it leaves just the press to be seen.
        ViewRig::tick (*view);
        rig.processor.takeQueuedMidi();
        const float hostBefore = host->getValue();

        press (c.up);
        // The value alone would not reveal a write of the same number, so the empty queue is
        // checked along with it.
        EXPECT_NEAR (valueOf (c), c.limit, 1e-4f);
        EXPECT_TRUE (rig.queued().empty());
        if (! c.setting)
        {
            EXPECT_EQ (host->getValue(), hostBefore);
        }

        // The other way still steps, by one display unit.
        press (! c.up);
        // A real step is echoed as MIDI for settings as well as for parameters.
        EXPECT_NEAR (valueOf (c), c.stepped, 1e-4f);
        EXPECT_FALSE (rig.queued().empty());
    }
}

// A setting has no time limit on the display, unlike a parameter, and gives way when the program
// changes.
TEST (EditView, ShownSettingStaysUntilTheProgramChanges)
{
    ViewRig rig;
    auto view = rig.open();
    auto* lcd = dynamic_cast<juce::Label*> (view->findRole (Role::lcd));

    rig.engine().setSelectedSystemSetting (OrnEngine::vibratoDepth);
    ViewRig::tick (*view);
    const auto settingLine = lcd->getText();
    EXPECT_TRUE (settingLine.startsWith ("VIB DEPTH")) << settingLine;

    // Four times the time after which a parameter would have left the display.
    ViewRig::tick (*view, 4 * OrnMobileEditorBase::valueDisplayMs / OrnMobileEditorBase::timerIntervalMs);
    EXPECT_EQ (view->getValueDisplayMode(), 2);
    EXPECT_EQ (lcd->getText(), settingLine);

    rig.processor.setCurrentProgram (5);
    ViewRig::tick (*view);
    EXPECT_EQ (view->getValueDisplayMode(), 0);
    EXPECT_TRUE (lcd->getText().startsWith ("005")) << lcd->getText();
}

// Two kinds of switch in one view: those bound to parameters, which act on the press and write to
// the engine, and the PRE and POST ones, which change just the signal a display is fed from.
TEST (EditView, SyncAndTriggerFlipOnPressAndPrePostSwitchTaps)
{
    ViewRig rig;
    auto view = rig.open();

    for (int parameter : { 5, 62 })
    {
        SCOPED_TRACE (parameter);
        auto* button = dynamic_cast<juce::Button*> (view->findBound (View::Kind::imageButton, parameter));
        ASSERT_NE (button, nullptr);
        // Both parameters hold 0 or 1, so 1 - before is the flipped value whichever state the
        // program starts with.
        const int before = rig.engine().getParameter (parameter);
        const auto centre = button->getLocalBounds().getCentre().toFloat();
        auto& asComponent = static_cast<juce::Component&> (*button);
        asComponent.mouseDown (mouseAt (*button, centre, juce::ModifierKeys::leftButtonModifier));
        EXPECT_EQ (rig.engine().getParameter (parameter), 1 - before);
        asComponent.mouseUp (mouseAt (*button, centre));
        // A control that also acted on release would be back at its old value here.
        EXPECT_EQ (rig.engine().getParameter (parameter), 1 - before);
        ViewRig::tick (*view);
        EXPECT_EQ (dynamic_cast<bxjuce::BxLed*> (view->findBound (View::Kind::led, parameter))->getValue(), (float) (1 - before));
    }

    // Displays 0 and 1 are the VCF column (PRE: as the signal enters the filter), 2 and 3 the VCA
    // column (PRE: the filter output); each row's chain runs tap 0/1, 2/3, 4/5.
    using Taps = std::array<int, 4>;
    // Works out which tap each display is fed from by comparing its source with the voice's six.
    // The result is -1 for a display that is missing or has none of them as its source.
    auto shownTaps = [&]
    {
        Taps taps {};
        for (int d = 0; d < 4; ++d)
        {
            auto* scope = dynamic_cast<OrnScopeComponent*> (view->findBound (Kind::scope, d));
            taps[(size_t) d] = -1;
            for (int t = 0; t < 6 && scope != nullptr; ++t)
                if (scope->getSource() == rig.engine().getVoice().getScopeSource (t))
                    taps[(size_t) d] = t;
        }
        return taps;
    };
    // At the start the VCF column is on PRE and the VCA column on POST. With row r counted from 0,
    // a tap is r for VCF PRE, r + 2 for VCF POST and VCA PRE, and r + 4 for VCA POST.
    EXPECT_EQ (shownTaps(), (Taps { 0, 1, 4, 5 }));

    const int shownBefore = rig.engine().getSelectedParameter();
    struct Click { int toggle; const char* text; bool pre; Taps taps; };
    // The clicks build on one another, so each row lists all four taps after its click. Toggle 3
    // is the second row's VCA display: PRE moves it from tap 5 to 3, and the others keep theirs.
    const Click clicks[] = {
        { 0, "POST", false, { 2, 1, 4, 5 } }, { 0, "PRE", true, { 0, 1, 4, 5 } }, { 2, "PRE", true, { 0, 1, 2, 5 } },
        { 3, "PRE", true, { 0, 1, 2, 3 } }, { 1, "POST", false, { 0, 3, 2, 3 } },
    };
    for (const auto& c : clicks)
    {
        auto* toggle = dynamic_cast<juce::Button*> (view->findBound (Kind::prePost, c.toggle));
        toggle->triggerClick();
        messageloop::deliverPending();
        EXPECT_EQ (toggle->getButtonText(), c.text) << c.toggle;
        EXPECT_EQ (view->isPre (c.toggle), c.pre) << c.toggle;
        EXPECT_EQ (shownTaps(), c.taps) << c.toggle;
    }
    // A tap is no parameter, so clicking one must not take over the value display.
    EXPECT_EQ (rig.engine().getSelectedParameter(), shownBefore);
}

// Parameter 83 decides whether the amount knob of parameter 82 has any use; the view shows it in
// two modes and hides it in the others.
TEST (EditView, BreathSmoothingModeShowsTheKnobOrThePicture)
{
    ViewRig rig;
    auto view = rig.open();
    auto* knob = knobOf (*view, 82);
    auto* combo = dynamic_cast<juce::ComboBox*> (view->findBound (Kind::combo, 83));
    auto* label = dynamic_cast<juce::Label*> (view->findRole (Role::modeLabel));
    ASSERT_NE (combo, nullptr);

    const char* names[] = { "GLOBAL", "LPF", "LINEAR", "ZEL" };
    // In this order the knob is shown, hidden, shown and hidden again, so each step after the
    // first has to change its visibility.
    for (int mode : { 2, 0, 1, 3 })
    {
        combo->setSelectedItemIndex (mode, juce::sendNotificationSync);
        ViewRig::tick (*view);
        EXPECT_EQ (rig.engine().getParameter (83), mode);
        // LPF and LINEAR are the modes that use the knob. It must be disabled as well as hidden in
        // the others.
        const bool knobShown = mode == 1 || mode == 2;
        EXPECT_EQ (knob->isVisible(), knobShown) << mode;
        EXPECT_EQ (knob->isEnabled(), knobShown) << mode;
        EXPECT_EQ (label->getText(), names[mode]);
    }
}

// These knobs look like parameter knobs but write to the engine's settings, so the host must not
// hear a gesture from them.
TEST (EditView, SettingKnobsEditSettingsNotTheHost)
{
    struct Case { int setting; double min, max, def, moved; };
    // Each moved value differs from the default, so both the move and the return below are real
    // changes.
    const Case cases[] = { { 0, 0, 100, 100, 70 }, { 24, 0, 100, 50, 20 }, { 25, 0, 100, 50, 80 }, { 16, -24, 24, 0, -7 } };

    ViewRig rig;
    auto view = rig.open();
    GestureCounter counter;
    rig.processor.addListener (&counter);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        auto* knob = dynamic_cast<juce::Slider*> (view->findBound (Kind::settingKnob, c.setting));
        // Parameter controls are found by their index as the name. With a name of its own, the
        // knob of setting 0 could be taken for parameter 0.
        EXPECT_TRUE (knob->getName().isEmpty());
        EXPECT_EQ (knob->getMinimum(), c.min);
        EXPECT_EQ (knob->getMaximum(), c.max);
        EXPECT_EQ (knob->getDoubleClickReturnValue(), c.def);
        knob->setValue (c.moved, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (rig.engine().getSystemSetting (c.setting), (float) c.moved);
        EXPECT_EQ (rig.engine().getSelectedSystemSetting(), c.setting);

        // The other direction: the engine's value is changed without the knob, which has to follow
        // on the next tick.
        rig.engine().setSystemSetting (c.setting, (float) c.def);
        ViewRig::tick (*view);
        EXPECT_EQ (knob->getValue(), c.def);
    }

    // The program's own transpose keeps its section range.
    EXPECT_EQ (knobOf (*view, 81)->getMinimum(), -24);
    EXPECT_TRUE (counter.begins.isEmpty());
    rig.processor.removeListener (&counter);
}

// The setting reaches the knobs on a tick, with the view already open.
TEST (EditView, KnobModeRestylesEveryRotaryKnob)
{
    ViewRig rig;
    auto view = rig.open();

    // Going to 1 and back to 0 makes the view restyle in both directions, so the second round
    // cannot pass just because the knobs began in that style.
    for (float mode : { 1.0f, 0.0f })
    {
        rig.engine().setSystemSetting (OrnEngine::knobMode, mode);
        ViewRig::tick (*view);
        const auto expected = mode > 0 ? juce::Slider::RotaryHorizontalVerticalDrag : juce::Slider::Rotary;

        int knobs = 0;
        for (auto* c : view->getChildren())
            if (auto* k = dynamic_cast<OrnKnob*> (c))
            {
                ++knobs;
                // The vertical glide switch is of the same class but keeps its style, or it would
                // turn into a rotary knob.
                if (k->getSliderStyle() != juce::Slider::LinearVertical)
                {
                    EXPECT_EQ (k->getSliderStyle(), expected) << k->getName();
                }
            }
        // The bound table has 82 slider rows, the vertical one included, and 4 more knobs edit
        // settings. The equal number of rows in that table, buttons and combos included, is a
        // coincidence.
        EXPECT_EQ (knobs, 86);
    }
}

// A wind instrument sound needs breath as well as a note, so a key on the screen also sends full
// breath on the controller the setting names, and takes it away on release.
TEST (EditView, KeyboardQueuesNotesWithBreathWhereTheSettingSays)
{
    struct Case { float breathCc; float velocity; std::vector<Message> expected; };
    // The order counts: note first, then breath, both on press and on release. Velocity 0.5 gives
    // 63, as 63.5 is cut down. At velocity 0 the note-on still carries 1, because a note-on with 0
    // means note off; the note-off may carry 0. The value 96 selects channel pressure, which has
    // one data byte.
    const Case cases[] = {
        { 2.0f, 1.0f, { { 0x90, 60, 127 }, { 0xB0, 2, 100 }, { 0x80, 60, 127 }, { 0xB0, 2, 0 } } },
        { 11.0f, 0.5f, { { 0x90, 60, 63 }, { 0xB0, 11, 100 }, { 0x80, 60, 63 }, { 0xB0, 11, 0 } } },
        { 96.0f, 0.0f, { { 0x90, 60, 1 }, { 0xD0, 100, -1 }, { 0x80, 60, 0 }, { 0xD0, 0, -1 } } },
    };

    ViewRig rig;
    auto view = rig.open();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.breathCc);
        rig.engine().setSystemSetting (OrnEngine::breathController, c.breathCc);
        // Going through the keyboard's state has the same effect as a key on the screen. Channel 1
        // appears as 0 in the low half of the status byte.
        view->getKeyboardState().noteOn (1, 60, c.velocity);
        view->getKeyboardState().noteOff (1, 60, c.velocity);
        EXPECT_EQ (rig.queued(), c.expected);
    }
}

// Follows a screen key all the way to the audio output, where the other keyboard test stops at the
// queue.
TEST (EditView, KeyboardNoteSoundsAndFallsSilent)
{
    ViewRig rig;
    auto view = rig.open();
    juce::AudioBuffer<float> buffer (2, 512);

    // Returns the loudest sample over all blocks and both channels. The blocks carry no MIDI of
    // their own, so any sound comes from what the view queued.
    auto render = [&] (int blocks)
    {
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            buffer.clear();
            rig.processor.processBlock (buffer, midi);
            peak = juce::jmax (peak, buffer.getMagnitude (0, buffer.getNumSamples()));
        }
        return peak;
    };

    view->getKeyboardState().noteOn (1, 60, 1.0f);
    // 20 blocks of 512 are about a quarter of a second at 44100 Hz, enough for the attack to be
    // heard.
    EXPECT_GT (render (20), 0.01f);
    view->getKeyboardState().noteOff (1, 60, 1.0f);
    // About 4.6 seconds for the release and the effects to die away. This peak is ignored; the
    // next four blocks are the ones measured.
    render (400);
    EXPECT_LT (render (4), 1e-4f);
}

// Takes a picture through dropping, choosing, storing, reloading and deleting. What is on display
// and what is on disk are checked together, since a refused or failed picture must change neither.
TEST (EditView, LedPicturesAreCheckedStoredAndDeleted)
{
    ViewRig rig;
    const auto folder = ORNAudioProcessor::getDataFolder();
    folder.createDirectory();
    const auto valid = pngOf (64, 128);
    const auto refused = juce::String::fromUTF8 (OrnLedStrip::refusedMessage);

    struct Case { const char* what; juce::MemoryBlock data; bool accepted; };
    // An accepted strip is as wide as one square frame and holds at least two: 128 / 64 = 2. One
    // frame, a wide picture and 130 rows, which leave 2 over, all fail. The JPEG has the right
    // size and a .png name, so its content must give it away.
    const Case cases[] = {
        { "64 x 128", valid, true },
        { "64 x 64", pngOf (64, 64), false },
        { "128 x 64", pngOf (128, 64), false },
        { "64 x 130", pngOf (64, 130), false },
        { "jpeg", jpegOf (64, 128), false },
        { "empty", {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Removed before the view is opened, as the view would load a picture left by the previous
        // case and already be showing it.
        View::ledImageFile (0).deleteFile();
        auto view = rig.open();
        juce::StringArray alerts;
        view->showLedAlert = [&] (const juce::String& m) { alerts.add (m); };

        const auto file = folder.getChildFile (juce::String ("drop-") + c.what + ".png");
        // Writing zero bytes deletes the file in this framework, so the empty case needs create()
        // to have a file to drop at all.
        ASSERT_TRUE (file.replaceWithData (c.data.getData(), c.data.getSize()) || c.data.isEmpty());
        if (c.data.isEmpty())
            file.create();

        // The drop position decides which display is meant. The display has its bounds even while
        // it is hidden.
        const auto centre = view->getLedDisplay (0)->getBounds().getCentre();
        ASSERT_TRUE (view->isInterestedInFileDrag ({ file.getFullPathName() }));
        view->filesDropped ({ file.getFullPathName() }, centre.x, centre.y);

        EXPECT_EQ (view->getLedDisplay (0)->isVisible(), c.accepted);
        EXPECT_EQ (View::ledImageFile (0).existsAsFile(), c.accepted);
        if (c.accepted)
        {
            juce::MemoryBlock stored;
            View::ledImageFile (0).loadFileAsData (stored);
            // The file is kept byte for byte, not decoded and written again.
            EXPECT_EQ (stored, c.data);
            EXPECT_TRUE (alerts.isEmpty());
        }
        else
        {
            // Comparing the whole list also makes sure the message comes once.
            EXPECT_EQ (alerts, juce::StringArray (refused));
        }
    }

    // An accepted picture comes back with the next view; a refused one leaves it in place.
    rig.open()->loadLedImage (valid, 0);
    {
        auto view = rig.open();
        EXPECT_TRUE (view->getLedDisplay (0)->isVisible());
        view->showLedAlert = [] (const juce::String&) {};
        // One frame only, so it is refused while an accepted picture is on display.
        view->loadLedImage (pngOf (64, 64), 0);
        EXPECT_TRUE (view->getLedDisplay (0)->isVisible());
        juce::MemoryBlock stored;
        View::ledImageFile (0).loadFileAsData (stored);
        EXPECT_EQ (stored, valid);
    }

    // A data folder that cannot be made: the save error, and the old file stays. The folder's
    // path runs through a plain file, which no permission (root's included) gets past; the
    // folder itself would be made afresh in place of a file.
    {
        auto view = rig.open();
        juce::StringArray alerts;
        view->showLedAlert = [&] (const juce::String& m) { alerts.add (m); };
        const auto parent = folder.getParentDirectory();
        const auto aside = parent.getSiblingFile (parent.getFileName() + "-aside");
        // Everything under the data root moves aside, the stored picture with it, and a plain file
        // takes the folder's name.
        ASSERT_TRUE (parent.moveFileTo (aside));
        ASSERT_TRUE (parent.replaceWithText ("not a folder"));

        // Three frames of 32 rows make this an acceptable strip, so saving is the one thing that
        // can fail.
        const bool wrote = view->loadLedImage (pngOf (32, 96), 0);

        // The folder is put back before the results are checked: the stored picture is inside it,
        // and the following steps need it too.
        ASSERT_TRUE (parent.deleteFile());
        ASSERT_TRUE (aside.moveFileTo (parent));
        EXPECT_FALSE (wrote);
        EXPECT_EQ (alerts, juce::StringArray (juce::String::fromUTF8 (OrnLedStrip::saveFailedMessage)));
        juce::MemoryBlock stored;
        View::ledImageFile (0).loadFileAsData (stored);
        EXPECT_EQ (stored, valid);
    }

    // DELETE hides the display, and it stays hidden in the next view.
    {
        auto view = rig.open();
        view->deleteLedImage (0);
        EXPECT_FALSE (view->getLedDisplay (0)->isVisible());
        EXPECT_FALSE (View::ledImageFile (0).existsAsFile());
    }
    // Stays open for the chooser steps below, starting with both files absent.
    auto view = rig.open();
    EXPECT_FALSE (view->getLedDisplay (0)->isVisible());

    // The chooser's seam: SET with a picture for row 2 stores "mirat.png" only.
    const auto chosen = folder.getChildFile ("chosen.png");
    chosen.replaceWithData (valid.getData(), valid.getSize());
    // Replaces the dialog with a function that answers immediately, so the choice is finished when
    // chooseLedImage returns. Rows count from 0, so index 1 is the second one.
    view->chooseLedFile = [&] (std::function<void (const juce::File&)> done) { done (chosen); };
    view->chooseLedImage (1);
    EXPECT_TRUE (view->getLedDisplay (1)->isVisible());
    EXPECT_TRUE (View::ledImageFile (1).existsAsFile());
    EXPECT_FALSE (View::ledImageFile (0).existsAsFile());

    // The next SET's dialog opens where that picture was, not in the process's working folder.
    if (juce::FileChooser::isPlatformDialogAvailable())
        return;   // the system's dialog would open, which a test cannot drive

    // Without a replacement function the view opens its real dialog, which on this path is drawn
    // by the framework and can be found among its windows.
    view->chooseLedFile = nullptr;
    view->chooseLedImage (2);
    // The dialog appears through the message loop, so the test waits for it, up to five seconds.
    ASSERT_TRUE (messageloop::runUntil ([] { return findFrameworkFileDialog() != nullptr; }, 5000));
    EXPECT_EQ (frameworkFileDialogFolder(), folder);
    // Closes the dialog without a choice; the delivery after it lets the closing finish while the
    // view still exists.
    findFrameworkFileDialog()->exitModalState (0);
    messageloop::deliverPending();
}

// Two barriers before the framework's decoder: the dimensions are read from the header bytes, and
// the chunks are checked for structure and checksums.
TEST (EditView, LedStripHeaderIsRefusedBeforeDecoding)
{
    struct Case { int width, height; bool accepted; };
    // 2048 x 4096 and 16 x 2^30 both divide into whole squares, so only a limit on size can refuse
    // them. Width 0 has to be caught before any division by it.
    const Case cases[] = {
        { 64, 128, true }, { 1, 2, true }, { 64, 64, false }, { 0, 64, false }, { 64, 100, false },
        { 2048, 4096, false }, { 16, 1 << 30, false },
    };

    for (const auto& c : cases)
    {
        // Only the header matters: the caps must act before any pixel data is read.
        auto bytes = pngOf (4, 8);
        auto* p = static_cast<juce::uint8*> (bytes.getData());
        for (int i = 0; i < 4; ++i)
        {
            // In a PNG the width is at bytes 16 to 19 and the height at 20 to 23, highest byte
            // first: 128 is written as 0, 0, 0, 128. The header's checksum is left as it was, so
            // accepted rows also show that readStripSize does not depend on it.
            p[16 + i] = (juce::uint8) (c.width >> (24 - 8 * i));
            p[20 + i] = (juce::uint8) (c.height >> (24 - 8 * i));
        }
        int w = 0, h = 0;
        EXPECT_EQ (OrnLedStrip::readStripSize (bytes.getData(), bytes.getSize(), w, h), c.accepted) << c.width << "x" << c.height;
    }

    // Damage that the framework's decoder does not survive never reaches it.
    const auto good = pngOf (4, 8);
    // The undamaged picture must decode, or the refusals below could have another cause.
    EXPECT_TRUE (OrnLedStrip::decode (good).isValid());
    // The closing chunk takes the last 12 bytes. Byte 23 turns the height from 8 into 12, still
    // three whole frames of 4, so the checksum alone is wrong. Cutting 20 bytes reaches into the
    // chunk before the end, and the byte 20 from the end lies in the image data just ahead of its
    // 4 checksum bytes.
    const std::pair<const char*, std::function<void (juce::MemoryBlock&)>> damages[] = {
        { "header size without its checksum", [] (auto& b) { static_cast<juce::uint8*> (b.getData())[23] = 12; } },
        { "truncated", [] (auto& b) { b.setSize (b.getSize() - 20); } },
        { "image data flipped", [] (auto& b) { static_cast<juce::uint8*> (b.getData())[b.getSize() - 20] ^= 0x55; } },
        { "no end", [] (auto& b) { b.setSize (b.getSize() - 12); } },
        { "chunk name not letters", [] (auto& b)
          {
              // Length 0, name and checksum all ones: the checksum is right for that name.
              const juce::uint8 odd[12] = { 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff };
              b.insert (odd, sizeof (odd), b.getSize() - 12);
          } },
    };
    for (const auto& [what, damage] : damages)
    {
        // A fresh copy each time, so one kind of damage does not carry over to the next.
        auto bytes = good;
        damage (bytes);
        EXPECT_FALSE (OrnLedStrip::isWellFormedPng (bytes.getData(), bytes.getSize())) << what;
        EXPECT_FALSE (OrnLedStrip::decode (bytes).isValid()) << what;
    }
}

// Covers the three ways a file gets in: dropped, chosen, and found in the data folder when a view
// opens.
TEST (EditView, LedFilesAboveTheSizeCapAreRefusedUnread)
{
    // A strip the view would accept, carried past the cap by a well-formed text chunk: only the
    // file's size can refuse it.
    auto padded = [] (size_t textBytes)
    {
        auto bytes = pngOf (64, 128);
        juce::MemoryBlock chunk;
        // A chunk is its length, a four-letter name, the data and a checksum. The length is
        // written highest byte first and counts the data alone.
        const juce::uint8 length[4] = { (juce::uint8) (textBytes >> 24), (juce::uint8) (textBytes >> 16),
                                        (juce::uint8) (textBytes >> 8), (juce::uint8) textBytes };
        chunk.append (length, 4);
        chunk.append ("tEXt", 4);
        juce::MemoryBlock text (textBytes, true);
        // The buffer is zero-filled, so the keyword is followed by the zero byte that must
        // separate it from its text. That takes 8 bytes, which textBytes must not fall below.
        std::memcpy (text.getData(), "Comment", 7);
        chunk.append (text.getData(), text.getSize());

        // The standard CRC-32: start with all ones, take in each byte lowest bit first, invert at
        // the end. It covers name and data but not the length, hence the offset of 4 at the start
        // and in the loop's limit. A wrong sum would get the file refused for damage instead of
        // size.
        uint32_t crc = 0xffffffffu;
        const auto* p = static_cast<const juce::uint8*> (chunk.getData()) + 4;
        for (size_t i = 0; i < textBytes + 4; ++i)
        {
            crc ^= p[i];
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) != 0 ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
        }
        crc ^= 0xffffffffu;
        const juce::uint8 sum[4] = { (juce::uint8) (crc >> 24), (juce::uint8) (crc >> 16), (juce::uint8) (crc >> 8), (juce::uint8) crc };
        chunk.append (sum, 4);
        // Goes in just ahead of the 12-byte closing chunk, which has to stay last.
        bytes.insert (chunk.getData(), chunk.getSize(), bytes.getSize() - 12);
        return bytes;
    };

    ViewRig rig;
    const auto folder = ORNAudioProcessor::getDataFolder();
    folder.createDirectory();
    // The text alone is as long as the cap, so the picture and the chunk's own 12 bytes put the
    // file over it. The small one is built the same way, which shows that the extra chunk is no
    // reason for refusal.
    const auto small = padded (1000), large = padded ((size_t) OrnLedStrip::maxFileBytes);
    ASSERT_GT ((juce::int64) large.getSize(), OrnLedStrip::maxFileBytes);
    const auto refused = juce::String::fromUTF8 (OrnLedStrip::refusedMessage);

    // Points at the two blocks above, so the large one is not copied for each case.
    struct Case { const char* what; bool chosen; const juce::MemoryBlock* data; bool accepted; };
    const Case cases[] = {
        { "dropped, small", false, &small, true }, { "dropped, over the cap", false, &large, false },
        { "chosen, small", true, &small, true }, { "chosen, over the cap", true, &large, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A picture stored by an earlier case would be loaded by the next view and hide a wrong
        // refusal.
        View::ledImageFile (1).deleteFile();
        auto view = rig.open();
        juce::StringArray alerts;
        view->showLedAlert = [&] (const juce::String& m) { alerts.add (m); };
        const auto file = folder.getChildFile ("big.png");
        ASSERT_TRUE (file.replaceWithData (c.data->getData(), c.data->getSize()));

        if (c.chosen)
        {
            view->chooseLedFile = [&] (std::function<void (const juce::File&)> done) { done (file); };
            view->chooseLedImage (1);
        }
        else
        {
            const auto centre = view->getLedDisplay (1)->getBounds().getCentre();
            view->filesDropped ({ file.getFullPathName() }, centre.x, centre.y);
        }

        EXPECT_EQ (view->getLedDisplay (1)->isVisible(), c.accepted);
        EXPECT_EQ (View::ledImageFile (1).existsAsFile(), c.accepted);
        // An accepted file must raise no message, a refused one exactly one.
        EXPECT_EQ (alerts, c.accepted ? juce::StringArray() : juce::StringArray (refused));
    }

    // A stored file over the cap, put there behind the view's back, is not shown and not read.
    ASSERT_TRUE (View::ledImageFile (1).replaceWithData (large.getData(), large.getSize()));
    {
        // Opening a view loads what is stored, so the size has to be checked on this path as well.
        auto view = rig.open();
        EXPECT_FALSE (view->getLedDisplay (1)->isVisible());
    }

    // A chosen location that cannot be read gets the chooser's own, longer message.
    auto view = rig.open();
    juce::StringArray alerts;
    view->showLedAlert = [&] (const juce::String& m) { alerts.add (m); };
    // This file is not created anywhere, so reading it fails before its content can be judged.
    view->chooseLedFile = [&] (std::function<void (const juce::File&)> done) { done (folder.getChildFile ("gone.png")); };
    view->chooseLedImage (0);
    EXPECT_EQ (alerts, juce::StringArray (juce::String::fromUTF8 ("ファイルを読み込めませんでした。iCloudのダウンロード状態とアクセス権を確認してください。")));
    View::ledImageFile (1).deleteFile();
}

// The view cannot replace itself; it asks the editor around it, and the processor keeps which view
// is selected.
TEST (EditView, ViewSwitchAsksTheShellForThePlayView)
{
    ViewRig rig;
    ORNAudioProcessorEditor editor (rig.processor);
    editor.setLayout (0, true);
    ASSERT_EQ (editor.getScreen(), OrnEditorLayout::Screen::editView);
    auto* view = dynamic_cast<View*> (editor.getActiveLayoutComponent());
    ASSERT_NE (view, nullptr);

    dynamic_cast<juce::Button*> (view->findRole (Role::viewSwitch))->triggerClick();
    // The change of screen may come some messages after the click, so this waits for it, up to two
    // seconds, instead of delivering once.
    messageloop::runUntil ([&] { return editor.getScreen() != OrnEditorLayout::Screen::editView; }, 2000);
    EXPECT_FALSE (rig.processor.isEditViewSelected());
    EXPECT_NE (editor.getScreen(), OrnEditorLayout::Screen::editView);
}

// Saves pictures of the panel with and without the keyboard, and checks one pixel whose colour is
// known.
TEST (EditView, PanelPaintsItsFieldsAtEveryScaleIntoTheGallery)
{
    ViewRig rig;
    auto view = rig.open();
    ViewRig::tick (*view);
    saveToGallery (*view, "editview");

    // Channel 0 means all channels, so no key is drawn as held down.
    view->getKeyboardState().allNotesOff (0);
    dynamic_cast<juce::Button*> (view->findRole (Role::keyboardButton))->triggerClick();
    messageloop::deliverPending();
    ASSERT_TRUE (view->findBound (Kind::keyboard, -1)->isVisible());
    saveToGallery (*view, "editview-keyboard");

    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = view->createComponentSnapshot (view->getLocalBounds(), true, scale);
        // Takes a position in the view's own units and finds the pixel for the scale: (350, 330)
        // is read at (700, 660) when the scale is 2.
        auto at = [&] (int x, int y) { return image.getPixelAt ((int) ((float) x * scale), (int) ((float) y * scale)).getARGB(); };
        EXPECT_EQ (at (350, 330), 0xff000000u) << scale;   // a silent signal display
    }
}

// Checks the colour twice: by the strip chosen from the knob's thumb colour, and by the pixels
// that end up on screen.
TEST (EditView, KnobsWearTheirSectionsColours)
{
    // Cyan: the vibrato column, MISC, the effects row, glide, transpose and breath smoothing;
    // red: the header's system settings; every other knob white.
    const std::set<int> cyan = { 57, 58, 59, 60, 77, 61, 63, 79, 80, 81, 82,
                                 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123 };
    ViewRig rig;
    auto view = rig.open();
    // At this size and scale 1 the table's bounds can be used directly as pixel positions in the
    // picture; the bounds assertion below confirms it for each knob.
    view->setSize (1024, 768);
    const auto image = view->createComponentSnapshot (view->getLocalBounds(), true, 1.0f);

    // The mean colour inside the knob's cap, away from its scale.
    auto meanOf = [&] (juce::Rectangle<int> b)
    {
        // Averages an area reaching a fifth of the side from the centre in each direction. For a
        // knob 50 wide that is 10 each way, so 21 pixels across.
        const auto c = b.getCentre();
        double r = 0, gr = 0, bl = 0;
        int n = 0;
        for (int y = c.y - b.getHeight() / 5; y <= c.y + b.getHeight() / 5; ++y)
            for (int x = c.x - b.getWidth() / 5; x <= c.x + b.getWidth() / 5; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                r += p.getRed(); gr += p.getGreen(); bl += p.getBlue(); ++n;
            }
        return std::array<double, 3> { r / n, gr / n, bl / n };
    };

    int checked = 0;
    for (const auto& child : View::children())
    {
        if (child.kind != Kind::knob && child.kind != Kind::settingKnob)
            continue;
        const bool setting = child.kind == Kind::settingKnob;
        SCOPED_TRACE ((setting ? "setting " : "parameter ") + juce::String (child.binding));
        auto* knob = dynamic_cast<juce::Slider*> (view->findBound (child.kind, child.binding));
        ASSERT_NE (knob, nullptr);
        ASSERT_EQ (knob->getBounds(), child.bounds);

        const char* expected = setting ? "OrnKnobRed_png" : cyan.count (child.binding) != 0 ? "OrnKnobCyan_png" : "OrnKnobWhite_png";
        // Compares the resource names as text, since equal names need not share one address.
        EXPECT_STREQ (OrnLookAndFeel::knobStripFor (knob->findColour (juce::Slider::thumbColourId)), expected);

        // Counted before the visibility check, so hidden knobs are included: their strip has been
        // checked even though their pixels cannot be.
        ++checked;
        if (! knob->isVisible())
            continue;   // breath smoothing in a mode without it: its picture shows instead
        const auto [r, g, b] = meanOf (child.bounds);
        // The difference between red and blue is enough to tell the three apart: clearly positive
        // for red, clearly negative for cyan, near zero for white.
        if (setting)
            EXPECT_GT (r - b, 60.0);
        else if (cyan.count (child.binding) != 0)
            EXPECT_GT (b - r, 60.0) << "a cyan cap at " << child.bounds.toString();
        else
            EXPECT_LT (std::abs (b - r), 25.0) << "a white cap at " << child.bounds.toString();
    }
    // With an empty table the loop would pass without checking anything.
    EXPECT_GT (checked, 0);
}

// Finds the ink of each character in a picture of the view and compares it with the character's
// own dot pattern, so uneven spacing and clipped rows both show.
TEST (EditView, ProductNameReadsWithEvenGapsInsideItsStrip)
{
    // The name is drawn 40 high, so each character takes a cell of 6 x 4 pixels and its ink
    // begins at the first column of its own dots; the box is the 32 rows above the header strip.
    using Layout = ork::editview::EditViewLayout;
    ViewRig rig;
    auto view = rig.open();
    const juce::String name ("ORK8810");
    const auto& box = Layout::productName;

    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto image = view->createComponentSnapshot (view->getLocalBounds(), true, scale);
        // The name is dark on a lighter ground, so a pixel below this brightness counts as ink.
        auto inked = [&] (int x, int y) { return image.getPixelAt (x, y).getPerceivedBrightness() < 0.35f; };
        const int x0 = (int) ((float) box.x * scale), top = (int) ((float) box.y * scale);
        // A cell is 6 columns of 4 pixels, 24 in all, and doubles with the scale to 48, with a dot
        // of 8. The bottom is one row past the box.
        const int bottom = (int) ((float) (box.y + box.h) * scale), cell = (int) (24 * scale), dot = (int) (4 * scale);

        int firstRow = bottom, lastRow = -1;
        for (int i = 0; i < name.length(); ++i)
        {
            SCOPED_TRACE (juce::String::charToString (name[i]));
            // Starts one past the last of the 5 columns, so any dot found lowers it.
            int firstColumn = 5;
            // Bit 4 of a row is its leftmost dot. A row of 0x04 has its dot at j = 2; the smallest
            // j over all rows is where the character begins.
            for (auto row : bxjuce::getLcdCharacterRows ((int) name[i]))
                for (int j = 0; j < 5; ++j)
                    if ((row & (0x10 >> j)) != 0)
                        firstColumn = std::min (firstColumn, j);

            // Goes through the cell column by column from the left and stops at the first one with
            // ink; it stays -1 if the cell is empty, which then fails the comparison.
            int firstInk = -1;
            for (int x = x0 + i * cell; x < x0 + (i + 1) * cell && firstInk < 0; ++x)
                for (int y = top; y < bottom; ++y)
                    if (inked (x, y))
                    {
                        firstInk = x;
                        break;
                    }
            // For the third character (i = 2) with its first dot in column 1, scale 1 gives x0 +
            // 48 + 4. One unit of the view is allowed for smoothing.
            EXPECT_NEAR (firstInk, x0 + i * cell + firstColumn * dot, scale);

            for (int x = x0 + i * cell; x < x0 + (i + 1) * cell; ++x)
                for (int y = top; y < bottom; ++y)
                    if (inked (x, y))
                    {
                        // Gathered over all characters, so they describe the name as a whole and
                        // not its last letter.
                        firstRow = std::min (firstRow, y);
                        lastRow = std::max (lastRow, y);
                    }
        }

        // At least one unit of the view must be free above the ink.
        EXPECT_GE (firstRow - top, (int) scale) << "the tops stay below the view's edge";
        // bottom is exclusive, so the last usable row is bottom - 1. With 32 rows and ink from 2
        // to 29, there are 2 free rows above and 31 - 29 = 2 below.
        EXPECT_LE (std::abs ((firstRow - top) - (bottom - 1 - lastRow)), 2) << "as much room above as below";
    }
}

// Sends breath and bend through the audio callback, as a host would, and reads what the two
// displays take over on the next tick.
TEST (EditView, LedDisplaysFollowBreathAndBend)
{
    ViewRig rig;
    auto view = rig.open();
    juce::AudioBuffer<float> buffer (2, 64);

    struct Case { int breath, bend; float row1, row2; };
    // Breath is divided by 127 and so reaches 1 exactly; bend is divided by 16384, which puts its
    // centre 8192 at 0.5 and its top 16383 just short of 1.
    const Case cases[] = { { 0, 8192, 0.0f, 0.5f }, { 127, 16383, 1.0f, 16383.0f / 16384.0f }, { 127, 0, 1.0f, 0.0f } };

    for (const auto& c : cases)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 2, c.breath), 0);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, c.bend), 0);
        rig.processor.processBlock (buffer, midi);
        ViewRig::tick (*view);
        EXPECT_NEAR (view->getLedDisplay (0)->getValue(), c.row1, 1e-3f) << c.breath;
        EXPECT_NEAR (view->getLedDisplay (1)->getValue(), c.row2, 1e-3f) << c.bend;
    }
}

// The bytes go in raw, because the framework's message builders would not produce values outside
// the MIDI range.
TEST (EditView, LedDisplaysStayInRangeForMalformedMidi)
{
    ViewRig rig;
    auto view = rig.open();
    juce::AudioBuffer<float> buffer (2, 64);

    // Data bytes with the top bit set are not MIDI data; they must not drive a display past its
    // strip, and bend's lowest value sits exactly on the clamp's edge.
    struct Case { const char* what; float breathCc; std::vector<juce::uint8> bytes; int row; float expected; };
    // The expected values are those of the byte without its top bit: 0xFF counts as 127 and 0x80
    // as 0. Controller 34 is the low half belonging to controller 2, so that case sends two
    // messages.
    const Case cases[] = {
        { "breath byte 0xff", 2.0f, { 0xB0, 2, 0xFF }, 0, 1.0f },
        { "breath byte 0x80", 2.0f, { 0xB0, 2, 0x80 }, 0, 0.0f },
        { "14-bit breath at the top", 2.0f, { 0xB0, 34, 0xFF, 0xB0, 2, 0xFF }, 0, 1.0f },
        { "pressure byte 0xff", 96.0f, { 0xD0, 0xFF }, 0, 1.0f },
        { "bend bytes 0xff", 2.0f, { 0xE0, 0xFF, 0xFF }, 1, 16383.0f / 16384.0f },
        { "bend bytes 0x80", 2.0f, { 0xE0, 0x80, 0x80 }, 1, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        rig.engine().setSystemSetting (OrnEngine::breathController, c.breathCc);
        juce::MidiBuffer midi;
        for (size_t at = 0; at < c.bytes.size();)
        {
            // Channel pressure is 2 bytes long, the other messages in the table 3. The six bytes
            // of the 14-bit case are thus split into events at 0 and 3.
            const int length = (c.bytes[at] & 0xf0) == 0xD0 ? 2 : 3;
            midi.addEvent (c.bytes.data() + at, length, 0);
            at += (size_t) length;
        }
        rig.processor.processBlock (buffer, midi);
        ViewRig::tick (*view);

        const float shown = view->getLedDisplay (c.row)->getValue();
        // The range is checked separately from the value, since the tolerance below would let a
        // result slightly above 1 or below 0 pass.
        EXPECT_GE (shown, 0.0f);
        EXPECT_LE (shown, 1.0f);
        EXPECT_NEAR (shown, c.expected, 1e-4f);
    }
}

// The combo box opens a selector over the view instead of a menu, and asking again closes it,
// unless the second request follows too soon.
TEST (EditView, ExtInComboTogglesTheSelectorBehindItsGuard)
{
    ViewRig rig;
    View view (rig.processor);
    messageloop::deliverPending();
    auto* combo = dynamic_cast<juce::ComboBox*> (view.findBound (Kind::extSrcCombo, 8));
    ASSERT_NE (combo, nullptr);
    auto* keyboard = view.findBound (Kind::keyboard, -1);
    // The keyboard is brought up first, so that opening the selector has something to hide and
    // closing it something to restore.
    dynamic_cast<juce::Button*> (view.findRole (Role::keyboardButton))->triggerClick();
    messageloop::deliverPending();
    ASSERT_TRUE (keyboard->isVisible());

    combo->showPopup();
    ASSERT_TRUE (view.isExtInSelectorOpen());
    EXPECT_EQ (view.getExtInSelector()->getBounds(), view.getOverlayArea());
    EXPECT_FALSE (keyboard->isVisible());

    // A second request inside the guard is a bounce of the first.
    combo->showPopup();
    EXPECT_TRUE (view.isExtInSelectorOpen());

    // Waits until the guard has passed, with 20 ms to spare, so the next request counts as a new
    // one and closes the selector.
    juce::Thread::sleep ((int) OrnExtSrcCombo::clickGuardMs + 20);
    combo->showPopup();
    EXPECT_FALSE (view.isExtInSelectorOpen());
    EXPECT_TRUE (keyboard->isVisible());
}
