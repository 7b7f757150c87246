/*
 * Drives the panel through its state model and compares what comes out: the sixteen-character
 * line, the engine's programs and the host parameters. PanelRig owns a processor with a panel on
 * it; its button helpers change the ZelPanelState that belongs to the processor, and the Runtime
 * passed along carries the effects to the engine and the display. The panel's timer is stopped, so
 * tests call refresh() after changes made straight on the processor and tick() to let time pass. A
 * fresh rig starts in play mode on program 0, shown as P11. Program indices are half * 64 + bank *
 * 8 + number, counted from 0, with P for the first half and E for the second.
 */
#include <gtest/gtest.h>

#include "Gallery.h"
#include "MessageLoop.h"
#include "ORNAudioProcessor.h"
#include "TemporaryRoot.h"
#include "zel/ZelComponent.h"
#include "zel/ZelComponentRuntime.h"
#include "ZelPanelState.h"
#include "OrnTapeFlows.h"
#include "bxjuce/widgets/BxAlertComponent.h"

namespace
{
namespace B = ZelPanelButton;

/** A panel on a fresh processor, its clock stopped so that tests advance it themselves. */
struct PanelRig
{
    // The processor is prepared before the panel is built on it, and the timer is stopped last
    // because the runtime exists only once the panel does. From then on, real time moves no button
    // repeat and no blinking message.
    PanelRig()
    {
        processor.setRateAndBufferSizeDetails (44100.0, 64);
        processor.prepareToPlay (44100.0, 64);
        panel = std::make_unique<ZelComponent> (processor);
        runtime().stopTimer();
    }

    ZelComponent::Runtime& runtime() { return *panel->getRuntime(); }
    ZelPanelState& model() { return processor.getPanelState(); }
    OrnEngine& engine() { return processor.getEngine(); }

    // Sends the down and the up with no time between them, so the repeat of a held button cannot
    // start, and redraws once at the end.
    void press (int button)
    {
        model().setButton (button, true, runtime());
        model().setButton (button, false, runtime());
        runtime().refresh();
    }

    // Each button is let go before the next one goes down. Combinations that need two buttons down
    // together, such as the section copy, have to use hold().
    void press (std::initializer_list<int> buttons)
    {
        for (int b : buttons)
            press (b);
    }

    // Leaves the button in the given state. A held button repeats only as tick() moves the time
    // on, so the test decides how many repeats happen.
    void hold (int button, bool down)
    {
        model().setButton (button, down, runtime());
        runtime().refresh();
    }

    /** What the panel's timer does first: catch up with changes made elsewhere. */
    void refresh()
    {
        model().sync (runtime());
        runtime().refresh();
    }

    // Moves the model's time on by ms in one step, which may span several repeats: with Up held
    // beyond its delay, 60 ms gives two.
    void tick (int ms)
    {
        model().advance (ms, runtime());
        runtime().refresh();
    }

    juce::String line() { return panel->getDisplayText(); }

    // Builds the sixteen characters of the play line: three for the number, two for the mark, the
    // name padded to ten and a closing space. The name is taken from the engine's current program,
    // so the number is the part that pins down which program is expected.
    juce::String playLine (const juce::String& number, bool edited = false)
    {
        const auto name = processor.getProgramName (engine().getCurrentProgramIndex());
        return number + (edited ? "~ " : ": ") + name.paddedRight (' ', 10) + " ";
    }

    // Reads a parameter as the host sees it: the held value runs from 0 to 1, so it is converted
    // back to the parameter's own range and rounded. The index must name a ranged parameter.
    int hostValue (int parameter)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[parameter]);
        return juce::roundToInt (ranged->convertFrom0to1 (ranged->getValue()));
    }

    // The order matters: the root is in place before the processor is constructed and outlives it,
    // and the panel, which refers to the processor, is destroyed first.
    TemporaryRoot root;
    ORNAudioProcessor processor;
    std::unique_ptr<ZelComponent> panel;
};

// Records the stored slots in order and how often the current program changed. The tests declare
// it after the rig, so it dies first and has to be removed from the engine before that.
struct StoreListener : OrnManagerListener
{
    void programStored (int p) override { stored.push_back (p); }
    void currentProgramChanged() override { ++currentChanges; }

    std::vector<int> stored;
    int currentChanges = 0;
};

void saveToGallery (ZelComponent& panel, const juce::String& name)
{
    gallery::save (panel, "zel", name);
}
} // namespace

TEST (ZelPanel, PlayLineShowsTheProgramAndMarksAnEdit)
{
    PanelRig rig;
    EXPECT_EQ (rig.line(), rig.playLine ("P11"));

    // Edit opens on the first row and Up raises its value from 0 to 1.
    rig.press ({ B::edit, B::up });
    EXPECT_EQ (rig.line(), "OSC-1 FREQ  : +1");
    rig.press (B::edit);
    EXPECT_EQ (rig.line(), rig.playLine ("P11", true));

    // Parked edits come back with Edit; another program drops them.
    rig.press (B::edit);
    EXPECT_EQ (rig.engine().getParameter (0), 1);
    // Edit is left first because the number buttons choose rows while editing. In play mode the
    // second number button keeps bank 1 and selects index 1.
    rig.press ({ B::edit, B::number1 + 1 });
    EXPECT_EQ (rig.line(), rig.playLine ("P12"));
}

// The step wraps at both ends, 127 + 1 giving 0 and 0 - 1 giving 127, so the arrows also cross
// between the P and E halves.
TEST (ZelPanel, ArrowsStepProgramsAndWrapAround)
{
    PanelRig rig;
    // The program is changed without the panel's doing, so refresh() has to bring the panel up to
    // date before Up steps from it.
    rig.processor.setCurrentProgram (127);
    rig.refresh();
    EXPECT_EQ (rig.line(), rig.playLine ("E88"));

    rig.press (B::up);
    EXPECT_EQ (rig.engine().getCurrentProgramIndex(), 0);
    EXPECT_EQ (rig.line(), rig.playLine ("P11"));

    rig.press (B::down);
    EXPECT_EQ (rig.engine().getCurrentProgramIndex(), 127);
}

TEST (ZelPanel, HeldUpRepeatsAfterTheDelayThenEveryThirtyMilliseconds)
{
    PanelRig rig;
    rig.hold (B::up, true);
    EXPECT_EQ (rig.engine().getCurrentProgramIndex(), 1);

    struct Step { int ms; int program; };
    // The first step came with the press itself. Then 299 + 1 ms complete the delay and give
    // program 2, 29 + 1 ms complete one repeat and give 3, and a single advance of 60 ms has to
    // make two repeats and give 5.
    for (const auto& s : { Step { 299, 1 }, Step { 1, 2 }, Step { 29, 2 }, Step { 1, 3 }, Step { 60, 5 } })
    {
        rig.tick (s.ms);
        EXPECT_EQ (rig.engine().getCurrentProgramIndex(), s.program) << "after " << s.ms;
    }

    rig.hold (B::up, false);
    // If the release were missed, this would add ten more steps.
    rig.tick (300);
    EXPECT_EQ (rig.engine().getCurrentProgramIndex(), 5);
}

// Index 19 is 2 * 8 + 3, bank 3 and number 4. A new bank keeps the number (0 * 8 + 3 = 3), a new
// number keeps the bank (2 * 8 + 0 = 16), and the bank already selected adds 64 (19 + 64 = 83).
TEST (ZelPanel, BankAndNumberButtonsSelectFromP34)
{
    struct Case { int button; int program; const char* number; };
    const Case cases[] = {
        { B::bank1 + 2, 83, "E34" },    // the current bank again: the other half
        { B::bank1, 3, "P14" },
        { B::number1, 16, "P31" },
    };

    PanelRig rig;

    for (const auto& c : cases)
    {
        rig.processor.setCurrentProgram (19);
        rig.refresh();
        ASSERT_EQ (rig.line(), rig.playLine ("P34"));

        rig.press (c.button);
        EXPECT_EQ (rig.engine().getCurrentProgramIndex(), c.program) << c.number;
        EXPECT_EQ (rig.line(), rig.playLine (c.number));
    }
}

TEST (ZelPanel, WriteStoresIntoTheChosenSlotOrCancels)
{
    // The target is the index that must be stored, or -1 when nothing may be; the shown number is
    // not read in that case.
    struct Case { const char* what; std::vector<int> buttons; int target; const char* shown; };
    // Bank 2 and number 5 make 1 * 8 + 4 = 12. A second press of the same bank goes to the other
    // half, 64 + 12 = 76. Without a number the slot is incomplete, so the second Write leaves
    // without storing.
    const Case cases[] = {
        { "bank 2, number 5", { B::write, B::bank1 + 1, B::number1 + 4, B::write }, 12, "P25" },
        { "bank 2 twice: second half", { B::write, B::bank1 + 1, B::bank1 + 1, B::number1 + 4, B::write }, 76, "E25" },
        { "Edit cancels", { B::write, B::bank1 + 1, B::number1 + 4, B::edit, B::write }, -1, nullptr },
        { "no number chosen", { B::write, B::bank1 + 1, B::write }, -1, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PanelRig rig;
        // The edit that has to turn up in the target slot.
        rig.runtime().writeHostParameter (10, 77);
        StoreListener listener;
        rig.engine().addListener (&listener);

        for (int b : c.buttons)
            rig.press (b);

        if (c.target >= 0)
        {
            // The whole list is compared, so a second store would fail too. After a store the
            // panel moves to the written slot, and its line carries no edit mark because slot and
            // edit now agree.
            EXPECT_EQ (listener.stored, std::vector<int> { c.target });
            EXPECT_EQ (rig.engine().getProgramRecord (c.target).getValue (10), 77);
            EXPECT_EQ (rig.engine().getCurrentProgramIndex(), c.target);
            EXPECT_EQ (rig.line(), rig.playLine (c.shown));
        }
        else
        {
            EXPECT_TRUE (listener.stored.empty());
            EXPECT_EQ (rig.engine().getCurrentProgramIndex(), 0);
        }

        rig.engine().removeListener (&listener);
    }
}

TEST (ZelPanel, ProtectedBankBlinksItsMessageAndStoresNothing)
{
    PanelRig rig;
    rig.runtime().writeHostParameter (10, 77);
    rig.engine().setWriteProtected (true);
    // A copy rather than a reference, so that the comparison at the end sees the slot as it was
    // before the attempts to write.
    const ProgramRecord before = rig.engine().getProgramRecord (12);
    StoreListener listener;
    rig.engine().addListener (&listener);
    const auto changes = rig.processor.getProgramChangeCount();

    rig.press (B::write);

    // Three showings with blanks between, 312 ms each; presses wait for the end.
    for (int period = 0; period < 6; ++period)
    {
        EXPECT_EQ (rig.line(), period % 2 == 0 ? juce::String ("MEMORY PROTECT !") : juce::String::repeatedString (" ", 16)) << period;
        // Were these two presses to count, they would select index 12; the P11 checked after the
        // loop shows that they did not.
        rig.press ({ B::bank1 + 1, B::number1 + 4 });
        // After 311 ms the same picture must still be there, and one more millisecond ends it.
        // This fixes the length of a period from both sides.
        rig.tick (311);
        EXPECT_EQ (rig.line(), period % 2 == 0 ? juce::String ("MEMORY PROTECT !") : juce::String::repeatedString (" ", 16)) << period;
        rig.tick (1);
    }

    // The refused write keeps the edit, hence the mark, and leaves the panel in play mode instead
    // of waiting for a slot.
    EXPECT_EQ (rig.line(), rig.playLine ("P11", true));
    EXPECT_EQ (rig.model().mode, ZelPanelMode::play);

    // The slot itself refuses too, whoever asks.
    EXPECT_FALSE (rig.runtime().storeProgram (12));
    EXPECT_EQ (rig.engine().getCurrentProgramIndex(), 0);
    EXPECT_EQ (std::memcmp (rig.engine().getProgramRecord (12).bytes, before.bytes, ProgramRecord::size), 0);
    EXPECT_TRUE (listener.stored.empty());
    EXPECT_EQ (listener.currentChanges, 0);
    EXPECT_EQ (rig.processor.getProgramChangeCount(), changes);
    rig.engine().removeListener (&listener);
}

TEST (ZelPanel, AButtonStillHeldWhenTheProtectMessageEndsActsThen)
{
    // Only what is held when the message ends is played back; a press let go while it shows
    // is gone.
    struct Case { const char* what; int button; bool letGoDuringMessage; int atEnd; int heldOn; };
    // The last two numbers are the program when the message ends and 300 ms later. Bank 2 stays at
    // 8: it does not repeat, and acting twice would give 72. Up gives 1 and then 2, so its repeat
    // delay starts at the end of the message, although the button has been down for 1772 ms by
    // then.
    const Case cases[] = {
        { "Bank2 held through", B::bank1 + 1, false, 8, 8 },
        { "Up held through: steps, then repeats", B::up, false, 1, 2 },
        { "Bank2 pressed and let go", B::bank1 + 1, true, 0, 0 },
    };
    constexpr int messageMs = 6 * 312;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PanelRig rig;
        rig.engine().setWriteProtected (true);
        rig.press (B::write);
        ASSERT_EQ (rig.line(), "MEMORY PROTECT !");

        rig.tick (100);
        rig.hold (c.button, true);
        if (c.letGoDuringMessage)
            rig.hold (c.button, false);

        // With the 100 ms already passed this makes 1871 of 1872, the last millisecond in which
        // the message is up.
        rig.tick (messageMs - 101);
        EXPECT_TRUE (rig.model().isMessageShowing());
        EXPECT_EQ (rig.engine().getCurrentProgramIndex(), 0) << "nothing acts while the message shows";

        rig.tick (1);
        EXPECT_FALSE (rig.model().isMessageShowing());
        EXPECT_EQ (rig.model().mode, ZelPanelMode::play);
        EXPECT_EQ (rig.engine().getCurrentProgramIndex(), c.atEnd);

        // The button is really down now: it keeps acting as a held button until let go.
        rig.tick (300);
        EXPECT_EQ (rig.engine().getCurrentProgramIndex(), c.heldOn);
        rig.hold (c.button, false);
        rig.tick (300);
        EXPECT_EQ (rig.engine().getCurrentProgramIndex(), c.heldOn);
    }
}

TEST (ZelPanel, EditRowsWriteTheirValuesOverTheLabel)
{
    struct Case { int parameter; int value; std::vector<int> buttons; const char* line; };
    // The buttons start from the first row, and each further press of Bank 1 moves one row on.
    // Values are set against the right end of their field: -12 takes three columns, while +100 as
    // fine tuning takes four and covers the colon. The row of parameter 63 is reached from Bank 8
    // by a second press as well as by Backward.
    const Case cases[] = {
        { 0, 0, {}, "OSC-1 FREQ  : 00" },
        { 0, -12, {}, "OSC-1 FREQ  :-12" },
        { 0, 24, {}, "OSC-1 FREQ  :+24" },
        { 1, -50, { B::bank1 }, "OSC-1 FINE  :-50" },
        { 1, 100, { B::bank1 }, "OSC-1 FINE  +100" },
        { 3, 7, { B::bank1, B::bank1, B::bank1 }, "PULSE WIDTH : 07" },
        { 5, 1, { B::bank1, B::bank1, B::bank1, B::bank1, B::bank1 }, "SYNCHRONIZE :ON " },
        { 25, 100, { B::bank1 + 4 }, "SOURCE-1 OUT:100" },
        { 61, 5, { B::bank1 + 5, B::backward }, "BEND WIDTH   : 5" },
        { 62, 1, { B::bank1 + 7 }, "TRIGGER  :MULTI " },
        { 62, 0, { B::bank1 + 7 }, "TRIGGER  :SINGLE" },
        { 63, 2, { B::bank1 + 7, B::bank1 + 7 }, "FILTER     2    " },
        { 63, 0, { B::bank1 + 7, B::backward }, "FILTER    OFF   " },
        { 65, 7, { B::number1 + 5, B::number1 + 5 }, "  C =CHORD :07  " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        PanelRig rig;
        rig.runtime().writeHostParameter (c.parameter, c.value);
        rig.runtime().writeHostParameter (64, 1);   // chord play on, so its row keeps its items
        rig.press (B::edit);

        for (int b : c.buttons)
            rig.press (b);

        EXPECT_EQ (rig.line(), c.line);
    }
}

TEST (ZelPanel, GlyphsShowWavesAndChordNotes)
{
    PanelRig rig;
    auto& lcd = rig.panel->getDisplay();
    // Returns the character codes of a run of cells, so that user glyphs can be compared by
    // number.
    auto cells = [&lcd] (int from, int count)
    {
        std::vector<int> out;
        for (int c = from; c < from + count; ++c)
            out.push_back (lcd.getCharacter (c));
        return out;
    };

    rig.runtime().writeHostParameter (2, 3);
    rig.press ({ B::edit, B::bank1, B::bank1 });
    EXPECT_EQ (cells (12, 4), (std::vector<int> { 8, '+', 9, 10 }));  // user glyphs 0, "+", 1, 2

    // The four notes are drawn in four ways: 25 as a plus with glyph 15, 12 as two blanks, 13 as
    // 00, and 0 as a minus with glyph 15.
    rig.model().chordTable[0] = { 25, 12, 13, 0 };
    rig.press (B::tape);
    EXPECT_EQ (rig.model().editRow, 16);
    EXPECT_EQ (cells (0, 16), (std::vector<int> { 'C', 'D', '0', '0', ' ', '+', 15, ':', ' ', ' ', ':', '0', '0', ':', '-', 15 }));
    EXPECT_TRUE (lcd.hasGlyph (15));
    EXPECT_EQ (lcd.getCursor().steadyKind, bxjuce::BxCharacterLcd::underline);
    // The cursor stands under the last digit of the chord number, so that is what Up and Down
    // would change at this point.
    EXPECT_EQ (lcd.getCursor().column, 3);

    // The first note steps down; the chord table is the panel's own, kept in its settings block.
    rig.press ({ B::tape, B::down });
    // The further Tape press has moved the cursor on to the first note, in columns 5 and 6, so
    // Down takes the note from 25 to 24 and leaves the chord number alone.
    EXPECT_EQ (lcd.getCursor().column, 6);
    EXPECT_EQ (rig.model().chordTable[0][0], 24);
    EXPECT_EQ (rig.model().getSettingsBlock()[6], 24);
}

TEST (ZelPanel, BothKeysOfAColumnCopyASectionIntoTheOtherSource)
{
    PanelRig rig;
    const int osc1[5] = { 3, -20, 2, 40, 50 };
    for (int k = 0; k < 5; ++k)
    {
        rig.runtime().writeHostParameter (k, osc1[k]);
        // None of the source values is 0, so a copy that left out a parameter could not go
        // unnoticed.
        rig.runtime().writeHostParameter (31 + k, 0);
    }

    rig.press (B::edit);
    rig.hold (B::bank1, true);
    // The copy is made as soon as the second button goes down with the first still held. The
    // values are checked before any time passes.
    rig.hold (B::number1, true);

    for (int k = 0; k < 5; ++k)
        EXPECT_EQ (rig.hostValue (31 + k), osc1[k]) << k;

    // The copied page shows twice, then the destination row is selected.
    EXPECT_TRUE (rig.model().isMessageShowing());
    // Two showings with their gaps make four periods of 156 ms, 624 ms in all. Only then does the
    // panel move to row 8.
    rig.tick (4 * 156);
    EXPECT_EQ (rig.model().editRow, 8);
    EXPECT_EQ (rig.line(), "OSC-2 FREQ  : +3");
}

TEST (ZelPanel, PanelValuesReachTheEngineThroughHostParameters)
{
    struct Case { int panelIndex; int panelValue; std::vector<std::pair<int, int>> parameters; };
    // Panel values for tuning are offset by 12: 0 becomes -12, 36 becomes 24, and 40 is beyond the
    // range and is held at 24. Entry 28 sets two parameters at once, and entry 74 is signed
    // already and passes unchanged.
    const Case cases[] = {
        { 0, 0, { { 0, -12 } } },
        { 0, 36, { { 0, 24 } } },
        { 0, 40, { { 0, 24 } } },
        { 36, 12, { { 31, 0 } } },
        { 28, 5, { { 61, 5 }, { 77, 5 } } },
        { 57, 1, { { 64, 1 } } },
        { 74, -30, { { 56, -30 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.panelIndex);
        PanelRig rig;
        // Starting from the current record makes the entry under test the one difference that has
        // to be written.
        auto program = rig.runtime().getEditProgram();
        program.values[(size_t) c.panelIndex] = c.panelValue;
        rig.runtime().applyPanelProgram (program);

        for (const auto& [parameter, value] : c.parameters)
        {
            EXPECT_EQ (rig.engine().getParameter (parameter), value) << parameter;
            EXPECT_EQ (rig.hostValue (parameter), value) << parameter;
        }
    }

    // An unchanged record writes nothing and renames nothing.
    PanelRig rig;
    // Counts gesture starts as well as value changes, so a gesture opened without any new value
    // would be noticed too.
    struct Gestures : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++changes; }
        int changes = 0;
    } gestures;
    rig.processor.addListener (&gestures);
    rig.runtime().applyPanelProgram (rig.runtime().getEditProgram());
    EXPECT_EQ (gestures.changes, 0);

    auto renamed = rig.runtime().getEditProgram();
    // The record's name is padded to ten characters; the processor reports it without the trailing
    // blanks. A new name is no parameter, so the count stays at 0.
    renamed.name = "NEW NAME  ";
    rig.runtime().applyPanelProgram (renamed);
    EXPECT_EQ (rig.processor.getProgramName (0), "NEW NAME");
    EXPECT_EQ (gestures.changes, 0);
    rig.processor.removeListener (&gestures);
}

TEST (ZelPanel, KnobHintsShowTheirValueAtTheRightEnd)
{
    PanelRig rig;
    // The synchronous notification runs the knob's listeners before setValue() returns, so engine
    // and line can be checked at once. Three semitones above C0 is D#0.
    rig.panel->getKnob (0).setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (rig.engine().getSystemSetting (OrnEngine::transpose), 3.0f);
    EXPECT_EQ (rig.line(), "TRANSPOSE    D#0");
    EXPECT_EQ (rig.panel->getLed (3).getValue(), 1.0f);

    // The hint lapses in real time, not through tick(). The condition stays false, so the message
    // loop runs for the full 1050 ms, and the stopped timer makes the explicit refresh()
    // necessary.
    messageloop::runUntil ([] { return false; }, 1050);
    rig.runtime().refresh();
    EXPECT_EQ (rig.line(), rig.playLine ("P11"));

    // Transpose mode shows its own page, not hints.
    rig.press (B::transpose);
    // Three semitones below C0 is A-1, and Up then adds one to make A#-1.
    rig.panel->getKnob (0).setValue (-3.0, juce::sendNotificationSync);
    EXPECT_EQ (rig.line(), "TRANSPOSE A-1   ");
    rig.press (B::up);
    EXPECT_EQ (rig.line(), "TRANSPOSE A#-1  ");
}

TEST (ZelPanel, EveryModeInTheGallery)
{
    PanelRig rig;
    rig.panel->setTopLeftPosition (0, 0);

    struct Shot { const char* name; std::vector<int> buttons; const char* line; };
    // The shots are one continuous walk: each starts in the state the one before left, so their
    // order cannot be changed freely. That is why "write" begins by leaving the edit mode and
    // "tape-menu" by cancelling the unfinished write. A null line means that only the picture is
    // taken.
    const Shot shots[] = {
        { "play", {}, nullptr },
        { "edit-osc1-freq", { B::edit }, "OSC-1 FREQ  : 00" },
        { "edit-osc1-wave", { B::bank1, B::bank1 }, nullptr },
        { "edit-name", { B::number1 + 7 }, nullptr },
        { "edit-chord-table", { B::tape }, nullptr },
        { "write", { B::edit, B::write, B::bank1 + 1 }, "PROGRAM NO.  P2-" },
        { "tape-menu", { B::write, B::tape }, "TAPE: SAVE/LOAD " },
        { "transpose", { B::tape, B::transpose }, "TRANSPOSE C0    " },
        { "midi", { B::transpose, B::midi }, "P.CHANG ENABLE  " },
    };

    for (const auto& s : shots)
    {
        SCOPED_TRACE (s.name);
        for (int b : s.buttons)
            rig.press (b);

        if (s.line != nullptr)
        {
            EXPECT_EQ (rig.line(), s.line);
        }

        saveToGallery (*rig.panel, s.name);
    }

    rig.press (B::midi);
    rig.engine().setWriteProtected (true);
    rig.press (B::write);
    EXPECT_EQ (rig.line(), "MEMORY PROTECT !");
    saveToGallery (*rig.panel, "protect-message");
}

TEST (ZelPanel, KeyAndMouseOnOneButtonCountAsOnePress)
{
    PanelRig rig;
    auto& write = rig.panel->getPanelButton (B::write);

    rig.runtime().setKeyDown (B::write, true);
    EXPECT_EQ (rig.model().mode, ZelPanelMode::write);
    // The mouse goes down while the key still holds the button. A second Write press with no
    // number chosen would leave the write mode, so the mode shows how many presses were counted.
    write.setState (juce::Button::buttonDown);
    rig.runtime().setKeyDown (B::write, false);
    EXPECT_TRUE (rig.model().buttonDown[B::write]);       // the mouse still holds it
    EXPECT_EQ (rig.model().mode, ZelPanelMode::write);

    write.setState (juce::Button::buttonNormal);
    EXPECT_FALSE (rig.model().buttonDown[B::write]);

    // A panel closed while Up is held leaves nothing held for the next one.
    rig.runtime().setKeyDown (B::up, true);
    // The button states live in the processor and outlast the panel, so closing the panel has to
    // let go of what it held.
    rig.panel = nullptr;
    EXPECT_FALSE (rig.model().buttonDown[B::up]);
    const int program = rig.engine().getCurrentProgramIndex();
    rig.panel = std::make_unique<ZelComponent> (rig.processor);
    rig.runtime().stopTimer();
    // Long enough for many repeats if Up were still taken as held.
    rig.tick (1000);
    EXPECT_EQ (rig.engine().getCurrentProgramIndex(), program);
}

TEST (ZelPanel, AQuickClickIsOnePress)
{
    // Down and up before the button was ever painted pressed: the framework shows it pressed
    // once more while the mouse comes up, which must not count as a second press (a second
    // BANK 2 would switch to the E half).
    PanelRig rig;
    auto& bank2 = rig.panel->getPanelButton (B::bank1 + 1);
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // Makes an event on the button at one fixed place and time, so that the down and the up differ
    // only in their modifiers.
    auto event = [&] (juce::ModifierKeys mods)
    {
        return juce::MouseEvent (source, { 10.0f, 10.0f }, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &bank2, &bank2, now,
                                 { 10.0f, 10.0f }, now, 1, false);
    };

    // As the framework delivers them: through the component's public mouse handlers.
    juce::Component& component = bank2;
    component.mouseDown (event (juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (rig.model().buttonDown[B::bank1 + 1]);
    component.mouseUp (event ({}));

    EXPECT_FALSE (rig.model().buttonDown[B::bank1 + 1]);
    // One press of Bank 2 from P11 gives 8; a second would have given 72.
    EXPECT_EQ (rig.engine().getCurrentProgramIndex(), 8);
}

TEST (ZelPanel, ValueSliderTakesPositionsBeyondItsDeadBand)
{
    PanelRig rig;
    auto& value = rig.panel->getValueSlider();
    rig.press (B::edit);

    value.setValue (5.0, juce::sendNotificationSync);      // within 8 of where it was
    EXPECT_EQ (rig.line(), "OSC-1 FREQ  : 00");

    // 200 of 255 on a scale of 36 is 28.2, rounded to 28, and less the offset of 12 that is +16.
    value.setValue (200.0, juce::sendNotificationSync);    // 78 % of the travel: 28 on 0..36
    EXPECT_EQ (rig.line(), "OSC-1 FREQ  :+16");
    EXPECT_EQ (rig.engine().getParameter (0), 16);

    value.setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (rig.engine().getParameter (0), -12);

    // In Play mode the slider selects nothing.
    rig.press (B::edit);
    value.setValue (255.0, juce::sendNotificationSync);
    EXPECT_EQ (rig.engine().getCurrentProgramIndex(), 0);
}

TEST (ZelPanel, ContrastKnobRecoloursTheDisplayAndFollowsTheProcessor)
{
    // The last two numbers are the opacity of lit and unlit dots. Raising the contrast from 50 to
    // 100 brings up the unlit dots far more, from 38 to 178, than the lit ones, from 191 to 230.
    struct Case { int contrast; juce::uint8 lit, unlit; };
    PanelRig rig;

    for (const auto& c : { Case { 0, 0, 0 }, Case { 50, 191, 38 }, Case { 100, 230, 178 } })
    {
        rig.panel->getContrastKnob().setValue (c.contrast, juce::sendNotificationSync);
        EXPECT_EQ (rig.processor.getLcdContrast(), c.contrast);
        EXPECT_EQ (rig.panel->getDisplay().getStyle().lit.getAlpha(), c.lit) << c.contrast;
        EXPECT_EQ (rig.panel->getDisplay().getStyle().unlit.getAlpha(), c.unlit) << c.contrast;
        EXPECT_EQ (rig.panel->getDisplay().getStyle().background.getAlpha(), 0);
    }

    // The other direction: a contrast set on the processor reaches the knob at the next refresh.
    rig.processor.setLcdContrast (20);
    rig.runtime().refresh();
    EXPECT_EQ (rig.panel->getContrastKnob().getValue(), 20.0);
}

TEST (ZelPanel, TapeMenuStartsTheExportOnlyWhileThePanelLives)
{
    auto findAlert = [] (juce::Component& root) -> bxjuce::BxAlertComponent*
    {
        // Searches depth first and returns the first alert, or null. It is a std::function because
        // a plain lambda has no name by which to call itself.
        std::function<bxjuce::BxAlertComponent* (juce::Component&)> search = [&search] (juce::Component& c) -> bxjuce::BxAlertComponent*
        {
            if (auto* alert = dynamic_cast<bxjuce::BxAlertComponent*> (&c))
                return alert;
            for (auto* child : c.getChildren())
                if (auto* found = search (*child))
                    return found;
            return nullptr;
        };
        return search (root);
    };

    PanelRig rig;
    rig.press ({ B::tape, B::number1 + 6 });     // 7 is no tape function
    EXPECT_EQ (rig.model().mode, ZelPanelMode::tape);
    rig.press (B::number1 + 5);                  // SAVE
    EXPECT_EQ (rig.model().mode, ZelPanelMode::play);
    // The tape function is started by a message rather than within the press, so the question
    // appears only once pending messages are delivered.
    messageloop::deliverPending();

    auto* alert = findAlert (*rig.panel);
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getMessage(), OrnTapeFlows::exportQuestion);
    saveToGallery (*rig.panel, "tape-export-question");

    // A load asked for by a panel that is gone before the message arrives does nothing.
    PanelRig other;
    other.press ({ B::tape, B::number1 + 7 });
    // The request is still waiting when the panel goes, so its delivery must not touch the panel.
    other.panel = nullptr;
    messageloop::deliverPending();
}

TEST (ZelPanel, ClickButtonsForAutoTuneAndTheMidiPage)
{
    PanelRig rig;
    // triggerClick() only posts the click, so pending messages must be delivered before its effect
    // can be seen.
    rig.panel->getPanelButton (B::autoTune).triggerClick();
    messageloop::deliverPending();
    EXPECT_EQ (rig.line(), "-<<AUTO  TUNE>>-");
    rig.tick (999);
    EXPECT_EQ (rig.line(), "-<<AUTO  TUNE>>-");
    rig.tick (1);
    EXPECT_EQ (rig.line(), rig.playLine ("P11"));

    rig.panel->getPanelButton (B::midi).triggerClick();
    messageloop::deliverPending();
    EXPECT_EQ (rig.line(), "P.CHANG ENABLE  ");
    rig.press (B::down);
    EXPECT_EQ (rig.line(), "P.CHANG DISABLE ");
    EXPECT_EQ (rig.engine().getSystemSetting (OrnEngine::receiveProgramChange), 0.0f);
    EXPECT_EQ (rig.engine().getCurrentProgramIndex(), 0);   // Down edits the page, not the program

    // A second click on the same button leaves the page.
    rig.panel->getPanelButton (B::midi).triggerClick();
    messageloop::deliverPending();
    EXPECT_EQ (rig.model().mode, ZelPanelMode::play);
}
