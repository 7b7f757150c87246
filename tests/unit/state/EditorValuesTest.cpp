/*
 * Checks how the editor's size and layout are saved in the processor's state and applied again on
 * restore. Five bytes from offset 218 carry them: width and height, high byte first, then the
 * layout. Saving takes the values from the open editor; restoring stores them at once but leaves
 * the resize to a message that runs when the tests call messageloop::deliverPending.
 */
#include "StateTestSupport.h"
#include "MessageLoop.h"

#include "OrnEditorLayout.h"

#include <cstring>

using namespace statetest;

namespace
{
/** Stands in for the product's editor: reports a screen and records what it is asked to do. */
struct FakeEditor : juce::AudioProcessorEditor, OrnEditorLayout
{
    FakeEditor (juce::AudioProcessor& p, Screen s) : juce::AudioProcessorEditor (p), screen (s)
    {
        // 700 x 500 differs from both the restored and the default size, and the position is not
        // zero, so a resize that also moved the editor would be noticed.
        setBounds (30, 40, 700, 500);
    }

    Screen getScreen() const override { return screen; }
    // Only records the call, so a changed size in the tests does not come from here.
    void setLayout (int layout, bool resize) override { layoutCalls.push_back ({ layout, resize }); }
    void computeDefaultSize (int& width, int& height) const override { width = 1024; height = 768; }
    juce::Component* getActiveLayoutComponent() const override { return nullptr; }

    Screen screen;
    std::vector<std::pair<int, bool>> layoutCalls;
};

struct ProcessorWithEditor : ORNAudioProcessor
{
    juce::AudioProcessorEditor* createEditor() override { return new FakeEditor (*this, screen); }
    OrnEditorLayout::Screen screen = OrnEditorLayout::Screen::editView;
};

// The screen is set first because createEditor copies it into the new editor. The caller owns the
// result and has to destroy it before the processor, which declaring it after p ensures.
std::unique_ptr<FakeEditor> openEditor (ProcessorWithEditor& p, OrnEditorLayout::Screen screen)
{
    p.screen = screen;
    return std::unique_ptr<FakeEditor> (static_cast<FakeEditor*> (p.createEditorIfNeeded()));
}

// Works on its own copy, so base can be reused for many cases. The length is not checked: the
// state must reach past byte 218 by as many bytes as are given.
Bytes withEditorBytes (Bytes state, std::initializer_list<uint8_t> editor)
{
    std::copy (editor.begin(), editor.end(), state.begin() + 218);
    return state;
}
} // namespace

TEST_F (StateTest, AnOpenEditorGivesItsSizeAndLayoutToTheState)
{
    using Screen = OrnEditorLayout::Screen;
    struct Case { Screen screen; uint8_t layout; };
    const Case cases[] = { { Screen::editView, 0 }, { Screen::playView, 0 }, { Screen::landscape, 1 },
                           { Screen::portrait, 2 }, { Screen::none, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.screen);
        ProcessorWithEditor p;
        auto editor = openEditor (p, c.screen);
        const auto s = stateOf (p);
        // 0x02BC is 700 and 0x01F4 is 500.
        EXPECT_EQ (Bytes (s.begin() + 218, s.begin() + 223), Bytes ({ 0x02, 0xBC, 0x01, 0xF4, c.layout }));
        EXPECT_EQ (p.getEditorWidth(), 700);
        EXPECT_EQ (p.getEditorLayout(), c.layout);

        // Closed again, the editor's last values stay.
        editor.reset();
        EXPECT_EQ (stateOf (p), s);
    }
}

TEST_F (StateTest, ARestoreResizesADesktopEditorOnTheMessageThread)
{
    using Screen = OrnEditorLayout::Screen;
    ORNAudioProcessor source;
    const auto base = stateOf (source);

    struct Case { const char* what; Screen screen; Bytes state; bool applied; int width, height; };
    // 0x0384 is 900 and 0x028A is 650. A zero width discards the stored height too, so both sides
    // come from the default; portrait and landscape keep what they have and get no setLayout call.
    const Case cases[] = {
        { "edit view", Screen::editView, withEditorBytes (base, { 0x03, 0x84, 0x02, 0x8A, 0x00 }), true, 900, 650 },
        { "play view", Screen::playView, withEditorBytes (base, { 0x03, 0x84, 0x02, 0x8A, 0x00 }), true, 900, 650 },
        { "no screen yet", Screen::none, withEditorBytes (base, { 0x03, 0x84, 0x02, 0x8A, 0x00 }), true, 900, 650 },
        { "no stored size", Screen::editView, base, true, 1024, 768 },
        { "zero width", Screen::editView, withEditorBytes (base, { 0x00, 0x00, 0x02, 0x8A, 0x00 }), true, 1024, 768 },
        { "portrait keeps its size", Screen::portrait, withEditorBytes (base, { 0x03, 0x84, 0x02, 0x8A, 0x00 }), false, 700, 500 },
        { "landscape keeps its size", Screen::landscape, withEditorBytes (base, { 0x03, 0x84, 0x02, 0x8A, 0x00 }), false, 700, 500 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorWithEditor p;
        auto editor = openEditor (p, c.screen);
        restore (p, c.state);

        // Nothing happens before the message thread gets to it.
        EXPECT_EQ (editor->getWidth(), 700);
        EXPECT_TRUE (editor->layoutCalls.empty());

        messageloop::deliverPending();

        // The position stays at 30, 40; a restore changes the size alone.
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (30, 40, c.width, c.height));
        if (c.applied)
            EXPECT_EQ (editor->layoutCalls, (std::vector<std::pair<int, bool>> { { 0, false } }));
        else
            EXPECT_TRUE (editor->layoutCalls.empty());
    }
}

TEST_F (StateTest, ASizeTheScreenCannotShowGivesWayToTheDefault)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

    ASSERT_NE (display, nullptr) << "no X display: run the tests on one (scripts/xvfb.sh)";

    // One pixel wider than the primary display. The width is split into two bytes below: 1920 + 1
    // is 0x0781, stored as 0x07, 0x81.
    const int wide = display->totalArea.getWidth() + 1;
    ProcessorWithEditor p;
    auto editor = openEditor (p, OrnEditorLayout::Screen::editView);
    restore (p, withEditorBytes (stateOf (p), { (uint8_t) (wide >> 8), (uint8_t) wide, 0x02, 0x8A, 0x00 }));
    messageloop::deliverPending();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (30, 40, 1024, 768));

    // 0x7FFF is 32767 in both directions, so the height is out of range as well.
    restore (p, withEditorBytes (stateOf (p), { 0x7F, 0xFF, 0x7F, 0xFF, 0x00 }));
    messageloop::deliverPending();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (30, 40, 1024, 768));
}

TEST_F (StateTest, AResizeForAnEditorThatWentDoesNothing)
{
    ProcessorWithEditor p;
    auto editor = openEditor (p, OrnEditorLayout::Screen::editView);
    restore (p, withEditorBytes (stateOf (p), { 0x03, 0x84, 0x02, 0x8A, 0x00 }));
    // The resize is already queued when the editor goes, so the message must cope with finding
    // none.
    editor.reset();
    messageloop::deliverPending();
    // The restored width is kept in the processor: neither the closing editor's 700 nor the
    // dropped resize replaces it.
    EXPECT_EQ (p.getEditorWidth(), 900);
}
