#include <gtest/gtest.h>

#include "Gallery.h"
#include "soundfontlib/LibraryTestSupport.h"
#include "touch/TouchRig.h"

#include "extin/OrnExtInSelector.h"

using namespace touchrig;

namespace
{
void click (juce::Button& b)
{
    b.triggerClick();
    messageloop::deliverPending();
}

/** Whether a touch at a point of the screen lands on the panel (or a control of it). */
bool touchReaches (juce::Component& screen, juce::Component& panel, juce::Point<int> at)
{
    auto* hit = screen.getComponentAt (at);
    return hit == &panel || panel.isParentOf (hit);
}

/** A SoundFont of the given preset names, written into a folder of the test's own. */
juce::File writeFont (const juce::File& folder, const juce::String& fileName, const std::vector<std::string>& names)
{
    const int period = 100, frames = 40 * period;
    std::vector<int16_t> data ((size_t) frames + 46);
    for (int i = 0; i < frames; ++i)
        data[(size_t) i] = (int16_t) std::lround (12000.0 * std::sin (juce::MathConstants<double>::twoPi * i / period));

    std::vector<orktest::TestPreset> presets;
    for (size_t i = 0; i < names.size(); ++i)
        presets.push_back ({ names[i], (int) i, 0, { { { 41, 0 } } } });

    const orktest::TestSample sample { "Sine", 0, (uint32_t) frames, 0, (uint32_t) frames, 44100, 69, 0, 1 };
    const auto bytes = orktest::buildSoundFont2 (presets, { { "Sine", { { { 54, 1 }, { 53, 0 } } } } }, { sample }, data);
    folder.createDirectory();
    auto file = folder.getChildFile (fileName);
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}

/** Imports a file into the processor's library and makes its first preset the program's source. */
bool importAndChoose (ORNAudioProcessor& processor, const juce::File& file)
{
    auto& library = *processor.getSoundFontLibrary();
    std::optional<juce::Result> result;
    library.importAsync (juce::URL (file), [&] (juce::Result r) { result = r; });

    if (! sflib::pumpUntil ([&] { return result.has_value(); }, 60000) || result->failed())
        return false;

    library.rescan();
    if (! sflib::pumpUntil ([&] { return library.getSoundFontFiles().size() == 1; }, 10000))
        return false;

    processor.selectSoundFontPreset (file.getFileName(), 0);
    return true;
}
} // namespace

// The EXT.IN panel takes the whole overlay area; a keyboard strip left in front of it would take
// the touches meant for its top row (close, the sources, IMPORT, search).
TEST (TouchExtInPanel, OpeningItPutsTheKeyboardAwayAndClosingBringsItBack)
{
    for (const auto& kind : screenKinds)
    {
        SCOPED_TRACE (kind.name);
        Rig rig;
        auto open = rig.show (kind);
        auto& screen = *open.screen;
        ASSERT_NE (open.keyboardButton, nullptr);
        ASSERT_NE (open.keyboardPanel, nullptr);

        click (*open.keyboardButton);
        ASSERT_TRUE (open.keyboardPanel->isVisible());

        ASSERT_TRUE (screen.setExtInSelectorVisible (true));
        auto* panel = screen.getExtInSelector();
        ASSERT_NE (panel, nullptr);
        EXPECT_FALSE (open.keyboardPanel->isVisible());

        const auto area = panel->getBounds();
        for (float across : { 0.05f, 0.3f, 0.6f, 0.95f })
            EXPECT_TRUE (touchReaches (screen, *panel, { area.getX() + juce::roundToInt ((float) area.getWidth() * across), area.getY() + 12 }))
                << "the panel's top row at " << across;

        gallery::save (screen, "touch", juce::String ("extin-with-keyboard-") + juce::String (kind.name).replaceCharacter (' ', '-'));

        screen.closeExtInSelector();
        EXPECT_TRUE (open.keyboardPanel->isVisible()) << "the keyboard the player had open comes back";

        // Asked for over the open panel, the keyboard stays as the player last left it.
        ASSERT_TRUE (screen.setExtInSelectorVisible (true));
        click (*open.keyboardButton);
        EXPECT_TRUE (open.keyboardPanel->isVisible());
        click (*open.keyboardButton);
        screen.closeExtInSelector();
        EXPECT_FALSE (open.keyboardPanel->isVisible());

        ASSERT_TRUE (screen.setExtInSelectorVisible (true));
        screen.closeExtInSelector();
        EXPECT_FALSE (open.keyboardPanel->isVisible()) << "a keyboard that was hidden stays hidden";
    }
}

// The panel opens while the program's SoundFont is still being listed: the bank list holds the
// keys for the moment, and the presets take them once they are there, unless the player has
// moved on meanwhile.
TEST (TouchExtInPanel, PresetsStillLoadingTakeTheCursorKeysWhenTheyArrive)
{
    struct Case { const char* what; bool playerMovesToSearch; };
    const Case cases[] = { { "keys left where the panel put them", false }, { "the player went to the search field", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig;
        const auto source = writeFont (rig.root.get().getChildFile ("in"), "Winds.sf2", { "Flute", "Oboe", "Clarinet", "Bassoon" });
        ASSERT_TRUE (importAndChoose (rig.processor, source));

        auto open = rig.show (screenKinds[0]);
        auto& screen = *open.screen;
        ASSERT_TRUE (screen.setExtInSelectorVisible (true));
        auto* selector = dynamic_cast<OrnExtInSelector*> (screen.getExtInSelector());
        ASSERT_NE (selector, nullptr);
        ASSERT_TRUE (selector->getShownPresets().isEmpty()) << "the presets are still being listed";
        EXPECT_TRUE (selector->getBankList()->hasKeyboardFocus (true));

        if (c.playerMovesToSearch)
            selector->getSearchField()->grabKeyboardFocus();

        ASSERT_TRUE (sflib::pumpUntil ([&] { return selector->getShownPresets().size() == 4; }, 20000));
        messageloop::deliverPending();

        if (c.playerMovesToSearch)
        {
            EXPECT_TRUE (selector->getSearchField()->hasKeyboardFocus (true));
            continue;
        }

        ASSERT_TRUE (selector->getPresetList()->hasKeyboardFocus (true));
        EXPECT_EQ (selector->getPresetList()->getSelectedRow(), 0);

        screen.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
        messageloop::deliverPending();
        EXPECT_EQ (selector->getPresetList()->getSelectedRow(), 1) << "the cursor keys move through the presets";
        const auto assignment = rig.processor.getSoundFontLibrary()->getAssignment (rig.processor.getCurrentProgram());
        EXPECT_EQ (assignment.file, "Winds.sf2");
        EXPECT_EQ (assignment.preset, selector->getShownPresets()[1].index);
    }
}

// Rows are as wide as the panel's lists; a name that does not fit shows where it was cut.
TEST (TouchExtInPanel, LongNamesEndInAnEllipsisRightAfterTheirLastLetter)
{
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    const juce::Font font { juce::FontOptions (15.6f) };

    struct Case { const char* text; float width; const char* expected; };
    const Case cases[] = {
        { "073 Flute TB", 88.0f, "073 Flute TB" },
        { "Soft Flute          ", 88.0f, "Soft Flute" },     // padding blanks are not part of the name
        { "048 Orchestra Hit", 88.0f, nullptr },
        { "Roland_SC-55_GS_v2_Soundfont", 120.0f, nullptr },  // one long word
        { "012 Marimba          Long", 150.0f, nullptr },    // the cut falls among blanks
    };

    EXPECT_EQ (OrnExtInSelector::fitToWidth ("Flute", font, 4.0f), ellipsis) << "not even one letter fits";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto shown = OrnExtInSelector::fitToWidth (c.text, font, c.width);

        if (c.expected != nullptr)
        {
            EXPECT_EQ (shown, c.expected);
            continue;
        }

        ASSERT_TRUE (shown.endsWith (ellipsis)) << shown;
        EXPECT_LE (juce::GlyphArrangement::getStringWidth (font, shown), c.width) << shown;
        const auto kept = shown.dropLastCharacters (1);
        EXPECT_TRUE (juce::String (c.text).startsWith (kept)) << shown;
        EXPECT_FALSE (kept.endsWithChar (' ')) << shown;

        // As much as fits: one letter more would not.
        const auto next = juce::String (c.text).substring (0, kept.length() + 1).trimEnd();
        if (next.length() > kept.length())
        {
            EXPECT_GT (juce::GlyphArrangement::getStringWidth (font, next + ellipsis), c.width) << shown;
        }
    }
}

TEST (TouchExtInPanel, LongPresetAndFileNamesArePictured)
{
    Rig rig;
    const auto source = writeFont (rig.root.get().getChildFile ("in"), "Orchestral Winds and Brass Collection.sf2",
                                   { "Concert Flute Legato Expressive", "Oboe d'amore", "Clarinet in B flat                  ",
                                     "Contrabassoon_Long_Single_Word_Name" });
    ASSERT_TRUE (importAndChoose (rig.processor, source));

    auto open = rig.show (screenKinds[0]);
    auto& screen = *open.screen;
    ASSERT_TRUE (screen.setExtInSelectorVisible (true));
    auto* selector = dynamic_cast<OrnExtInSelector*> (screen.getExtInSelector());
    ASSERT_TRUE (sflib::pumpUntil ([&] { selector->syncWithProcessor (false); return selector->getShownPresets().size() == 4; }, 20000));
    messageloop::deliverPending();
    gallery::save (*screen.getExtInSelector(), "touch", "extin-long-names");
}
