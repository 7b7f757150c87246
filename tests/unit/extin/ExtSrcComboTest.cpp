/*
 * Drives the source combo by calling its popup and menu-result handlers directly and reading back
 * the last menu it built. ComboRig sets up a processor, a library with two small SoundFonts and
 * the combo, and the tests then pump the message loop, because scans, preset lists and imports
 * finish later. Menu ids lead into the combo's current entries, so an id only has meaning for the
 * menu shown last. The tests cover the ticks of the top level, the step into a file's presets and
 * back, the toggling of a screen's selector, and the alert for a failed import.
 */
#include "soundfontlib/LibraryTestSupport.h"

#include "Gallery.h"
#include "ORNAudioProcessor.h"
#include "bxjuce/widgets/BxAlertComponent.h"
#include "extin/OrnExtSrcCombo.h"
#include "screens/OrnMainMobileLSComponent.h"

#include <gtest/gtest.h>

using namespace sflib;

namespace
{
// A plain copy of what a menu item shows. Comparing whole vectors of these checks ids, texts,
// enabled state, ticks and order at once.
struct Item
{
    int id;
    juce::String text;
    bool enabled, ticked;
    bool operator== (const Item& o) const { return id == o.id && text == o.text && enabled == o.enabled && ticked == o.ticked; }
};

// GoogleTest finds this operator by argument type and uses it to print items when a comparison
// fails.
std::ostream& operator<< (std::ostream& os, const Item& i)
{
    return os << i.id << " \"" << i.text << "\"" << (i.enabled ? "" : " disabled") << (i.ticked ? " ticked" : "");
}

/** The menu's items, separators left out. */
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            items.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isEnabled, it.getItem().isTicked });
    return items;
}

// Member order matters: destruction runs backwards, so the combo goes before the processor it
// points to, and the temporary root goes last.
struct ComboRig
{
    ComboRig()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
        const auto bytes = buildSineSoundFont (44100, 100, 0);
        // The inner dot of "Lead.v2.sf2" lets a test tell cutting the extension from cutting at
        // the first dot.
        for (const char* name : { "Lead.v2.sf2", "Pad.sf2" })
            OrnSoundFontLibrary::getSoundFontsFolder().getChildFile (name).replaceWithData (bytes.data(), bytes.size());
        library().rescan();
        pumpUntil ([&] { return library().getSoundFontFiles().size() == 2; });
        combo.processor = &processor;
        combo.setSize (120, 24);
    }

    ~ComboRig()
    {
        // Open menus are dismissed and the loop pumped while the combo and processor still exist,
        // since members are destroyed only after this body.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpFor (20);
    }

    OrnSoundFontLibrary& library() { return *processor.getSoundFontLibrary(); }
    // Menu ids are the entry's index plus one, because a popup menu keeps 0 for "nothing chosen".
    // A file at index 3 gives id 4, and a file not in the current entries gives -1.
    int idOfFile (const juce::String& file) const
    {
        const auto& entries = combo.getEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].kind == OrnExtSrcCombo::file && entries[i].file == file)
                return (int) i + 1;
        return -1;
    }

    TemporaryRoot root;
    ORNAudioProcessor processor;
    OrnExtSrcCombo combo;
};
} // namespace

TEST (ExtSrcCombo, TopLevelMenuTicksTheSourceOrTheAssignedFile)
{
    ComboRig rig;

    struct Case { const char* what; int source; const char* assigned; const char* ticked; };
    // The first case assigns a file while the source is 0, so a tick on INPUT shows that the
    // source decides and not the assignment alone. The last has source 2 without a file, where
    // nothing may be ticked.
    const Case cases[] = {
        { "input", 0, "Pad.sf2", "INPUT" },
        { "noise", 1, "", "NOISE" },
        { "a file", 2, "Pad.sf2", "Pad" },
        { "no assignment", 2, "", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        rig.library().setAssignment (rig.processor.getCurrentProgram(), c.assigned, 0);
        rig.processor.getEngine().setParameter (8, c.source);
        rig.combo.showPopup();
        pumpFor (300);   // past the click guard for the next case

        juce::StringArray texts, ticked;
        for (const auto& item : itemsOf (rig.combo.getLastMenu()))
        {
            texts.add (item.text);
            if (item.ticked) ticked.add (item.text);
        }

        // The first three texts are the fixed entries and the rest are files: five texts leave
        // two. Sorting them keeps the check independent of the order in which the menu lists
        // files.
        juce::StringArray sortedFiles (texts.begin() + 3, texts.size() - 3);
        sortedFiles.sort (false);
        EXPECT_EQ (juce::StringArray (texts.begin(), 3), (juce::StringArray { "INPUT", "NOISE", "Import..." }));
        EXPECT_EQ (sortedFiles, (juce::StringArray { "Lead.v2", "Pad" }));   // only the extension is cut
        // The whole list of ticked texts is compared, so a second tick fails as well as a missing
        // one.
        EXPECT_EQ (ticked, c.ticked != nullptr ? juce::StringArray (c.ticked) : juce::StringArray());
    }
}

TEST (ExtSrcCombo, FileMenuLoadsItsPresetsAndALateListIsIgnored)
{
    ComboRig rig;
    // Starting from INPUT makes the value 2 further down a result of choosing the preset.
    rig.processor.getEngine().setParameter (8, 0);
    rig.combo.showPopup();

    rig.combo.handleMenuResult (rig.idOfFile ("Pad.sf2"));
    EXPECT_EQ (itemsOf (rig.combo.getLastMenu()),
               (std::vector<Item> { { 1, "< Back", true, false }, { OrnExtSrcCombo::loadingItemId, "Loading...", false, false } }));
    // The finished list has two entries, Back and the file's single preset.
    ASSERT_TRUE (pumpUntil ([&] { return rig.combo.getEntries().size() == 2; }));
    EXPECT_EQ (itemsOf (rig.combo.getLastMenu()),
               (std::vector<Item> { { 1, "< Back", true, false }, { 2, "005 Sine Lead", true, false } }));

    // Choosing the preset switches the source from INPUT to the SoundFont.
    rig.combo.handleMenuResult (2);
    EXPECT_EQ (rig.processor.getEngine().getParameter (8), 2);
    // Id 2 is entry 1, the first preset behind Back, and is stored as preset 0 of the file.
    EXPECT_EQ (rig.library().getAssignment (rig.processor.getCurrentProgram()), (SoundFontAssignment { "Pad.sf2", 0 }));

    // Back while the list is loading: the top level stays, the late answer changes nothing.
    rig.combo.showPopup();
    pumpFor (300);
    rig.combo.showPopup();
    rig.combo.handleMenuResult (rig.idOfFile ("Lead.v2.sf2"));
    // Id 1 is "< Back" here, because choosing the file has already replaced the top-level menu.
    rig.combo.handleMenuResult (1);
    // The late list needs time to arrive; without this wait the checks below could pass before it
    // had a chance to do harm.
    pumpFor (500);
    EXPECT_EQ (itemsOf (rig.combo.getLastMenu()).front().text, "INPUT");
    // Five entries are the three fixed ones plus the two files.
    EXPECT_EQ (rig.combo.getEntries().size(), 5u);
}

TEST (ExtSrcCombo, OnAScreenClicksToggleTheSelectorOnceWithinTheGuard)
{
    ComboRig rig;
    OrnMainMobileLSComponent screen (rig.processor);
    messageloop::deliverPending();
    // With a host screen set, showPopup toggles that screen's selector and leaves the combo's own
    // entries empty.
    rig.combo.hostScreen = &screen;

    rig.combo.showPopup();
    EXPECT_TRUE (screen.isExtInSelectorOpen());
    rig.combo.showPopup();   // the same press seen twice
    EXPECT_TRUE (screen.isExtInSelectorOpen());
    pumpFor (300);
    rig.combo.showPopup();
    EXPECT_FALSE (screen.isExtInSelectorOpen());
    EXPECT_TRUE (rig.combo.getEntries().empty());   // its own menu never opened
}

// The combo's own import: a file that the library does not take is said over the window with
// the library's reason; a good one comes into the list without a word.
TEST (ExtSrcCombo, AnImportThatFailsIsSaidWithItsReason)
{
    ComboRig rig;
    juce::Component window;
    window.setSize (600, 400);
    window.addAndMakeVisible (rig.combo);

    // Looks only at the window's direct children and skips an alert that is closing, so one
    // dismissed in an earlier case is not taken for a new one.
    const auto findAlert = [&window]() -> bxjuce::BxAlertComponent*
    {
        for (auto* c : window.getChildren())
            if (auto* a = dynamic_cast<bxjuce::BxAlertComponent*> (c); a != nullptr && ! a->isClosing())
                return a;
        return nullptr;
    };

    struct Case { const char* what; std::string bytes; bool fails; };
    const auto good = buildSineSoundFont (44100, 100, 0);
    // The good file comes last: the failing cases leave the library at two files, so a count of
    // three can only come from the final import.
    const Case cases[] = {
        { "not a SoundFont", "this is no RIFF file at all", true },
        { "empty", "", true },
        { "a SoundFont", std::string (good.begin(), good.end()), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The case's name becomes the file name, for example "not-a-SoundFont.sf2", which the
        // alert's message must then quote.
        const auto source = rig.root.get().getChildFile ("picked").getChildFile (juce::String (c.what).replace (" ", "-") + ".sf2");
        ASSERT_TRUE (source.getParentDirectory().createDirectory());
        ASSERT_TRUE (source.replaceWithData (c.bytes.data(), c.bytes.size()));

        rig.combo.importChosen (juce::URL (source));
        // Either outcome ends the wait, so a wrong one is reported by the checks below and not by
        // a timeout.
        pumpUntil ([&] { return findAlert() != nullptr || rig.library().getSoundFontFiles().size() == 3; }, 5000);
        // An alert that came shortly after the file was listed would still be caught, which gives
        // the null check for the good file its weight.
        pumpFor (100);

        auto* alert = findAlert();
        if (c.fails)
        {
            ASSERT_NE (alert, nullptr) << "a bad file says so";
            EXPECT_EQ (alert->getTitle(), OrnExtSrcCombo::importFailedTitle);
            EXPECT_TRUE (alert->getMessage().startsWith ("\"" + source.getFileName() + "\" could not be imported: ")) << alert->getMessage();
            if (juce::String (c.what) == "not a SoundFont")
                gallery::save (window, "extin", "ext-src-import-failed");
            alert->dismiss (1);
            pumpFor (20);
        }
        else
        {
            EXPECT_EQ (alert, nullptr);
            EXPECT_EQ (rig.library().getSoundFontFiles().size(), 3);
        }
    }
}
