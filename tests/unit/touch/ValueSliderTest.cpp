#include <gtest/gtest.h>

#include "Gallery.h"
#include "touch/TouchRig.h"

using namespace touchrig;

namespace
{
constexpr int resonance = 11;

/** What the VALUE slider and buttons edit: one program parameter or one system setting. */
struct Item
{
    const char* name;
    bool setting;
    int index;

    void select (OrnEngine& engine) const
    {
        if (setting)
            engine.setSelectedSystemSetting (index);
        else
            engine.setSelectedParameter (index);
    }

    int value (OrnEngine& engine) const
    {
        return setting ? juce::roundToInt (engine.getSystemSetting (index)) : engine.getParameter (index);
    }

    juce::String line (OrnEngine& engine) const
    {
        return setting ? juce::String (OrnEngine::getSystemSettingSpec (index).name) + ":" + engine.getSystemSettingText (index)
                       : juce::String (engine.getParameterName (index)) + ":" + juce::String (engine.getParameter (index));
    }
};

/** How the display came to show the program line while the engine still has the item selected. */
struct Ending
{
    const char* name;
    bool timesOut;
    std::function<void (Rig&, OrnMobileEditorBase&)> apply;
};

const Ending endings[] = {
    { "the value display timed out", true, [] (Rig&, OrnMobileEditorBase& screen) { Rig::tick (screen, Rig::ticksPastValueDisplay); } },
    { "a program change", false, [] (Rig& rig, OrnMobileEditorBase& screen) { rig.processor.setCurrentProgram (2); Rig::tick (screen); } },
};

const Item items[] = {
    { "VCF resonance", false, resonance },
    { "VIB DEPTH", true, OrnEngine::vibratoDepth },
};
} // namespace

// The display has gone back to the program line, but the engine still has an item selected and
// VALUE + still steps it: a drag on the slider edits that same item and shows it again.
TEST (TouchValueSlider, AfterTheDisplayEndedADragEditsWhatTheButtonsStep)
{
    for (const auto& kind : screenKinds)
    {
        for (const auto& item : items)
        {
            for (const auto& ending : endings)
            {
                // A shown setting stays on the display until the program changes.
                if (item.setting && ending.timesOut)
                    continue;

                SCOPED_TRACE (juce::String (kind.name) + ", " + item.name + ", after " + ending.name);
                Rig rig;
                auto& engine = rig.processor.getEngine();
                auto open = rig.show (kind);
                auto& screen = *open.screen;
                ASSERT_NE (open.valueSlider, nullptr);
                ASSERT_NE (open.valueUp, nullptr);

                item.select (engine);
                Rig::tick (screen);
                ending.apply (rig, screen);
                ASSERT_TRUE (open.lcdText().startsWith (juce::String (rig.processor.getCurrentProgram()).paddedLeft ('0', 3)))
                    << open.lcdText();
                rig.processor.takeQueuedMidi();
                const int before = item.value (engine);

                Finger finger (screen);
                auto& slider = *open.valueSlider;
                finger.press (slider, Finger::across (slider, 0.2f));
                finger.moveTo (slider, Finger::across (slider, 0.7f));
                finger.lift (slider, Finger::across (slider, 0.7f));
                Rig::tick (screen);

                const int dragged = (int) slider.getValue();
                EXPECT_NE (dragged, before);
                EXPECT_EQ (item.value (engine), dragged);
                EXPECT_EQ (open.lcdText(), item.line (engine));
                EXPECT_FALSE (rig.processor.takeQueuedMidi().isEmpty()) << "the edit is echoed to the audio thread";

                open.valueUp->triggerClick();
                messageloop::deliverPending();
                EXPECT_EQ (item.value (engine), dragged + 1) << "VALUE + steps the item the slider edited";
            }
        }
    }
}

TEST (TouchValueSlider, NothingSelectedMeansTheSliderEditsNothing)
{
    Rig rig;
    auto& engine = rig.processor.getEngine();
    auto open = rig.show (screenKinds[0]);
    engine.setSelectedParameter (-1);
    engine.setSelectedSystemSetting (-1);
    Rig::tick (*open.screen);

    std::vector<int> values;
    for (int p = 0; p < OrnEngine::numParameters; ++p)
        values.push_back (engine.getParameter (p));

    Finger finger (*open.screen);
    finger.press (*open.valueSlider, Finger::across (*open.valueSlider, 0.9f));
    finger.lift (*open.valueSlider, Finger::across (*open.valueSlider, 0.9f));

    for (int p = 0; p < OrnEngine::numParameters; ++p)
        EXPECT_EQ (engine.getParameter (p), values[(size_t) p]) << p;
    EXPECT_TRUE (rig.processor.takeQueuedMidi().isEmpty());
}

namespace
{
/** A control that drags the resonance, found on its screen once the screen is open. */
struct Dragged
{
    const char* name;
    const ScreenKind& kind;
    std::function<juce::Slider* (OpenScreen&)> find;
    bool vertical;   // knobs in linear mode follow the finger up; the VALUE slider follows it across
};

juce::Slider* sectionKnob (OpenScreen& open)
{
    auto& screen = *open.screen;
    screen.openSectionEditor (1);   // VCF
    auto* editor = screen.getSectionEditor();
    if (editor == nullptr)
        return nullptr;

    for (auto* child : editor->getChildren())
        if (auto* s = dynamic_cast<juce::Slider*> (child); s != nullptr && s->getName() == juce::String (resonance))
            return s;

    return nullptr;
}

juce::Slider* editViewKnob (OpenScreen& open)
{
    auto* view = dynamic_cast<OrnMainLargeComponent*> (open.screen.get());
    return view != nullptr ? dynamic_cast<juce::Slider*> (view->findBound (OrnMainLargeComponent::Kind::knob, resonance)) : nullptr;
}

juce::Slider* valueSliderShowingResonance (OpenScreen& open)
{
    open.screen->getProcessor().getEngine().setSelectedParameter (resonance);
    return open.valueSlider;
}

juce::Point<float> stepOf (juce::Slider& control, bool vertical, int step)
{
    const auto centre = control.getLocalBounds().getCentre().toFloat();
    return vertical ? centre.translated (0.0f, -12.0f * (float) step)
                    : Finger::across (control, 0.2f + 0.2f * (float) step);
}
} // namespace

// The engine echoes every step of a drag back to the screens later (the NRPN through the audio
// thread, or the host's copy of the parameter). An echo of an earlier step that arrives after a
// later one must not pull the thumb, or the display, back under the player's finger.
TEST (TouchValueSlider, ADraggedControlIgnoresLateEchoesOfItsOwnSteps)
{
    const Dragged cases[] = {
        { "section editor knob", screenKinds[0], sectionKnob, true },
        { "edit view knob", screenKinds[2], editViewKnob, true },
        { "VALUE slider", screenKinds[0], valueSliderShowingResonance, false },
        { "portrait VALUE slider", screenKinds[1], valueSliderShowingResonance, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        auto& engine = rig.processor.getEngine();
        engine.setSystemSetting (OrnEngine::knobMode, 1.0f);
        auto open = rig.show (c.kind);
        auto& screen = *open.screen;
        auto* control = c.find (open);
        ASSERT_NE (control, nullptr);
        Rig::tick (screen);
        rig.processor.takeQueuedMidi();

        Finger finger (screen);
        finger.press (*control, stepOf (*control, c.vertical, 0));
        finger.moveTo (*control, stepOf (*control, c.vertical, 1));
        const int first = engine.getParameter (resonance);
        const auto firstEcho = rig.processor.takeQueuedMidi();

        finger.moveTo (*control, stepOf (*control, c.vertical, 2));
        const int second = engine.getParameter (resonance);
        const auto secondEcho = rig.processor.takeQueuedMidi();
        ASSERT_NE (first, second);
        ASSERT_FALSE (firstEcho.isEmpty());
        ASSERT_FALSE (secondEcho.isEmpty());

        // The first step's echo comes back after the second step, and the screens drain it.
        rig.playBlock (firstEcho);
        ASSERT_EQ (engine.getParameter (resonance), first);
        Rig::tick (screen, 3);
        EXPECT_EQ ((int) control->getValue(), second) << "the thumb stays under the finger";
        EXPECT_TRUE (open.lcd == nullptr || open.lcdText().endsWith (":" + juce::String (second))) << open.lcdText();

        // The VALUE slider held still for longer than the display would otherwise show a value:
        // the display stays with it, so that its next step still counts.
        if (control == open.valueSlider)
        {
            Rig::tick (screen, Rig::ticksPastValueDisplay);
            EXPECT_TRUE (open.lcdText().endsWith (":" + juce::String (second))) << open.lcdText();
        }

        finger.lift (*control, stepOf (*control, c.vertical, 2));
        rig.playBlock (secondEcho);
        Rig::tick (screen);
        EXPECT_EQ (engine.getParameter (resonance), second) << "the value is what the player left";
        EXPECT_EQ ((int) control->getValue(), second);
        auto* host = dynamic_cast<juce::RangedAudioParameter*> (rig.processor.getParameters()[resonance]);
        EXPECT_EQ (juce::roundToInt (host->convertFrom0to1 (host->getValue())), second);

        // Let go, the control follows the engine again.
        engine.setParameter (resonance, first);
        Rig::tick (screen);
        if (control != open.valueSlider)
        {
            EXPECT_EQ ((int) control->getValue(), first);
        }
    }
}
