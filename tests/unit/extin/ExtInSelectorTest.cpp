/*
 * Drives the mobile and desktop panels that choose the external sound source, against a whole
 * processor and its SoundFont library on a fresh data folder. The tests create an ExtInRig before
 * any panel, so the panel is destroyed while its processor still exists. Files enter by import or
 * by being written straight into the library's folder, and a rescan finds them. Panels take up
 * library and engine changes in syncWithProcessor, which settle repeats while messages are pumped.
 * Choices made in a panel travel the other way and are read back from engine parameters,
 * assignments, favourites or queued MIDI.
 */
#include "FrameworkFileDialog.h"
#include "Gallery.h"
#include "soundfontlib/LibraryTestSupport.h"

#include "ORNAudioProcessor.h"
#include "OrnChooserFolders.h"
#include "SectionArtLayout.h"
#include "extin/OrnExtInSelectorDesktop.h"
#include "extin/OrnMobileExtInSelectorComponent.h"
#include "screens/OrnMainMobileLSComponent.h"
#include "widgets/BxAlertComponent.h"

#include <gtest/gtest.h>

using namespace sflib;

namespace
{
using Selectors = std::vector<std::unique_ptr<OrnExtInSelector>>;

/** A processor on a fresh data folder, with the library's folder already looked at. */
struct ExtInRig
{
    // The block size set here must match the 256-sample buffer that run() passes in. The pump at
    // the end delivers messages posted during construction before the test begins.
    ExtInRig()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
        pumpFor (30);
    }

    OrnSoundFontLibrary& library() { return *processor.getSoundFontLibrary(); }

    /** Imports through the library, as the panels' IMPORT does once the chooser answers. */
    juce::Result import (const juce::File& source)
    {
        // The answer arrives while messages are pumped. The optional tells "not answered yet" from
        // a failed import, and running out of time is returned as a failure reading "no answer".
        std::optional<juce::Result> result;
        library().importAsync (juce::URL (source), [&] (juce::Result r) { result = r; });
        pumpUntil ([&] { return result.has_value(); }, 60000);
        library().rescan();
        return result.value_or (juce::Result::fail ("no answer"));
    }

    // Waits for exactly n files. Tests that write a file into the folder themselves also depend on
    // the rescan here, since no import has told the library about it.
    bool waitForFileCount (int n)
    {
        library().rescan();
        return pumpUntil ([&] { return library().getSoundFontFiles().size() == n; }, 10000);
    }

    // Renders one block with silent input, so whatever sounds comes from the engine. The caller
    // must clear the MIDI buffer between blocks if its events are to happen once.
    juce::AudioBuffer<float> run (juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        processor.processBlock (buffer, midi);
        return buffer;
    }

    // Declared before the processor, so the folder is in place when the processor is constructed
    // and is removed only after the processor is gone.
    TemporaryRoot root;
    ORNAudioProcessor processor;
};

/** Brings the panel in step and waits until its preset list holds what the condition asks. */
bool settle (OrnExtInSelector& selector, const std::function<bool()>& condition, int timeoutMs = 20000)
{
    // The sync comes before the condition on each round because the conditions read lists that
    // only the sync refreshes. Returns false when the time runs out.
    return pumpUntil ([&] { selector.syncWithProcessor (false); return condition(); }, timeoutMs);
}

// Rows 0 and 1 are "[All]" and "[Favorite]", so the file at index 0 sits in row 2. Callers
// subtract 2 to get back to an index in getBankFiles. Returns -1 for a file that is not listed.
int bankRowNamed (OrnExtInSelector& s, const juce::String& fileName)
{
    const auto& files = s.getBankFiles();
    for (int i = 0; i < files.size(); ++i)
        if (OrnExtInSelector::fileNameOf (files[i]) == fileName)
            return i + 2;
    return -1;
}

bool allFrom (const juce::Array<OrnExtInSelector::PresetInfo>& presets, const juce::String& fileName)
{
    for (const auto& p : presets)
        if (p.fileName != fileName)
            return false;
    // An empty list does not count as a match, so a wait on this condition cannot end while the
    // presets are still loading.
    return ! presets.isEmpty();
}

/** A small file whose first preset reads "Grand PIANO", so a search has something to find. */
juce::File writePianoFont (const juce::File& folder)
{
    // At 44100 Hz a period of 100 frames is 441 Hz, close to the A of key 69. Forty whole periods
    // let the end join the start without a jump, and the 46 extra entries stay zero, the gap
    // SoundFont 2 asks for after a sample.
    const int period = 100, frames = 40 * period;
    std::vector<int16_t> data ((size_t) frames + 46);
    for (int i = 0; i < frames; ++i)
        data[(size_t) i] = (int16_t) std::lround (12000.0 * std::sin (juce::MathConstants<double>::twoPi * i / period));

    const orktest::TestSample sample { "Sine", 0, (uint32_t) frames, 0, (uint32_t) frames, 44100, 69, 0, 1 };
    // The names carry the test cases: the spaces around "Soft Flute" must be trimmed for display,
    // and "PIANO" and "piano" differ only in case. Programs 0 to 2 become the prefixes "000" to
    // "002".
    const auto bytes = orktest::buildSoundFont2 ({ { "Grand PIANO", 0, 0, { { { 41, 0 } } } },
                                                   { "  Soft Flute  ", 1, 0, { { { 41, 0 } } } },
                                                   { "Upright piano", 2, 0, { { { 41, 0 } } } } },
                                                 { { "Sine", { { { 54, 1 }, { 53, 0 } } } } }, { sample }, data);
    // A file already there under this name is overwritten. Written into the library's own folder
    // it bypasses the import, so the caller must have the library rescan.
    auto file = folder.getChildFile ("Keys.sf2");
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}

// Searches depth first, because an alert may sit at any level below the given component. The root
// itself is not tested, and null means that no alert is up.
bxjuce::BxAlertComponent* findAlert (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* alert = dynamic_cast<bxjuce::BxAlertComponent*> (child))
            return alert;
        if (auto* inner = findAlert (*child))
            return inner;
    }
    return nullptr;
}

void saveToGallery (juce::Component& c, const juce::String& name)
{
    gallery::save (c, "extin", name);
}

// Both panels share one processor, so a choice made in the first is already in force when the
// second is tested. The order, mobile then desktop, is what the picture names further down rely
// on.
Selectors makeBoth (ORNAudioProcessor& p)
{
    Selectors s;
    s.push_back (std::make_unique<OrnMobileExtInSelectorComponent> (p));
    s.push_back (std::make_unique<OrnExtInSelectorDesktop> (p));
    return s;
}

// Sends the release straight to the row's star cell. A failed ASSERT leaves only this helper, not
// the calling test, and requires it to return void.
void clickStar (juce::ListBox& list, int row)
{
    auto* star = list.getComponentForRowNumber (row);   // the row's own cell: the star
    ASSERT_NE (star, nullptr);

    const auto now = juce::Time::getCurrentTime();
    // Four pixels in from the right edge is on the star, while x = 2 on the left must fall through
    // to the row.
    const juce::Point<float> at ((float) star->getWidth() - 4.0f, (float) star->getHeight() / 2.0f);
    ASSERT_TRUE (star->hitTest ((int) at.x, (int) at.y));
    EXPECT_FALSE (star->hitTest (2, (int) at.y));   // the rest of the row still chooses the row

    const juce::MouseEvent up (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                               star, star, now, at, now, 1, false);
    star->mouseUp (up);
    messageloop::deliverPending();
}
} // namespace

TEST (ExtInSelector, ImportNamesTheRowAndAClashGetsANumber)
{
    ExtInRig rig;
    OrnMobileExtInSelectorComponent selector (rig.processor);

    // Asked before anything is imported, so the name is free and the prediction keeps it
    // unnumbered.
    const auto predicted = OrnExtInSelector::importTargetPath (timidityFont);
    EXPECT_EQ (juce::File (predicted).getFileName(), "TimGM6mb.sf2");
    ASSERT_TRUE (rig.import (juce::File (timidityFont)).wasOk());
    ASSERT_TRUE (rig.waitForFileCount (1));

    const auto copy = OrnSoundFontLibrary::getSoundFontsFolder().getChildFile ("TimGM6mb.sf2");
    EXPECT_EQ (copy.getSize(), juce::File (timidityFont).getSize());
    EXPECT_TRUE (juce::File (timidityFont).existsAsFile());   // copied, not moved

    selector.syncWithProcessor (false);
    ASSERT_EQ (selector.getBankFiles().size(), 1);
    EXPECT_EQ (OrnExtInSelector::baseNameOf (selector.getBankFiles()[0]), "TimGM6mb");
    // The two fixed rows plus the one imported file.
    EXPECT_EQ (selector.getBankList()->getListBoxModel()->getNumRows(), 3);

    // The same name again: the prediction and the library agree on the numbered name, and an
    // import of the library's own file predicts that file.
    EXPECT_EQ (juce::File (OrnExtInSelector::importTargetPath (timidityFont)).getFileName(), "TimGM6mb 2.sf2");
    EXPECT_EQ (OrnExtInSelector::importTargetPath (copy.getFullPathName()), copy.getFullPathName());
    ASSERT_TRUE (rig.import (juce::File (timidityFont)).wasOk());
    ASSERT_TRUE (rig.waitForFileCount (2));
    selector.syncWithProcessor (false);

    juce::StringArray names;
    for (const auto& path : selector.getBankFiles())
        names.add (OrnExtInSelector::baseNameOf (path));
    // Sorted so that the comparison does not depend on the order in which the library lists its
    // files.
    names.sort (false);
    EXPECT_EQ (names, (juce::StringArray { "TimGM6mb", "TimGM6mb 2" }));
}

TEST (ExtInSelector, TheImportDialogStartsWhereTheLastSoundFontWasChosen)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "zenity or kdialog is installed: the system's dialog, which a test cannot drive, would open";

    ExtInRig rig;
    OrnMobileExtInSelectorComponent selector (rig.processor);
    const auto chosen = juce::File (timidityFont);

    // The first import of the process: where SoundFonts start, not the working folder.
    selector.importSoundFont();
    ASSERT_TRUE (pumpUntil ([] { return findFrameworkFileDialog() != nullptr; }, 5000));
    EXPECT_EQ (frameworkFileDialogFolder(), OrnChooserFolders::forProcess().getStartFolder ("*.sf2;*.dls"));
    // If the default start folder were already the chosen file's folder, the check after the
    // second import would prove nothing.
    EXPECT_NE (frameworkFileDialogFolder(), chosen.getParentDirectory());
    ASSERT_TRUE (pickInFrameworkFileDialog (chosen));
    ASSERT_TRUE (rig.waitForFileCount (1)) << "the picked SoundFont was imported";

    // The next one starts in that SoundFont's folder.
    ASSERT_TRUE (pumpUntil ([] { return findFrameworkFileDialog() == nullptr; }, 5000));
    // The first dialog has to be gone by now, or the search for the second would find the old one
    // and read its folder.
    selector.importSoundFont();
    ASSERT_TRUE (pumpUntil ([] { return findFrameworkFileDialog() != nullptr; }, 5000));
    EXPECT_EQ (frameworkFileDialogFolder(), chosen.getParentDirectory());
    // Dismisses the dialog without a choice, and the pump lets that finish before the panel is
    // destroyed.
    findFrameworkFileDialog()->exitModalState (0);
    pumpFor (30);
}

TEST (ExtInSelector, AllListsEveryPresetInFileOrderAndChoosingOnePlaysIt)
{
    ExtInRig rig;
    ASSERT_TRUE (rig.import (juce::File (timidityFont)).wasOk());
    ASSERT_TRUE (rig.waitForFileCount (1));

    std::string message;
    // The file is parsed here independently of the panel, which gives the reference for the order,
    // names and program numbers it should show.
    const auto model = ork::SoundFont::parse (ork::JuceSoundFontSource (timidityFont), message);
    ASSERT_NE (model, nullptr) << message;
    const auto& presets = model->getPresets();

    for (auto& selector : makeBoth (rig.processor))
    {
        const auto& panel = *selector;
        SCOPED_TRACE (typeid (panel).name());
        // The previous panel's choice left the source at 2. Without this reset the check for 2
        // below would pass even if selecting a row did nothing.
        rig.processor.setExtSource (0);
        selector->getBankList()->selectRow (0);
        EXPECT_EQ (selector->getSelectedBank(), "[All]");
        ASSERT_TRUE (settle (*selector, [&] { return selector->getShownPresets().size() == (int) presets.size(); }));

        // The expected label is the program in three digits and the trimmed name: program 5 named
        // " Flute " reads "005 Flute". A preset with a blank name is called "Preset" with its
        // position in the file.
        for (int i = 0; i < (int) presets.size(); ++i)
        {
            const auto& shown = selector->getShownPresets().getReference (i);
            const auto name = juce::String (presets[(size_t) i].name).trim();
            EXPECT_EQ (shown.index, i);
            EXPECT_EQ (shown.displayName, juce::String::formatted ("%03d ", presets[(size_t) i].program)
                                              + (name.isEmpty() ? "Preset " + juce::String (i) : name));
        }

        // Choosing a row switches the source and assigns the preset to the program.
        selector->getPresetList()->selectRow (0);
        EXPECT_EQ (rig.processor.getEngine().getParameter (8), 2);
        EXPECT_EQ (rig.library().getEditSelection().assignment, (SoundFontAssignment { "TimGM6mb.sf2", 0 }));
        EXPECT_EQ (rig.library().getAssignment (rig.processor.getCurrentProgram()), (SoundFontAssignment { "TimGM6mb.sf2", 0 }));
    }

    // Selecting a preset only starts the load. A note played before it has finished would not
    // measure the SoundFont.
    ASSERT_TRUE (pumpUntil ([&] { return rig.library().getLoadStatus() == OrnSoundFontLibrary::statusLoaded; }, 20000));

    // Only the external source reaches the output, with breath alone on the amplifier.
    for (const auto& [index, value] : std::vector<std::pair<int, int>> { { 0, 0 }, { 1, 0 }, { 7, -100 }, { 51, 0 }, { 24, 0 }, { 50, 0 } })
        rig.processor.getEngine().setParameter (index, value);

    // Returns the loudest block's RMS over 80 blocks, about 0.43 s at 48 kHz. It then releases the
    // note and runs another 80 blocks, so that the tail does not leak into the next measurement.
    auto levelOfANote = [&]
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
        // Breath is controller 2. It is raised along with the note because it alone opens the
        // amplifier after the settings above.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 2, 127), 0);
        float level = 0.0f;
        for (int block = 0; block < 80; ++block)
        {
            auto buffer = rig.run (midi);
            // Emptied after the first block, or the note would be started again in every later
            // one.
            midi.clear();
            level = juce::jmax (level, buffer.getRMSLevel (0, 0, buffer.getNumSamples()));
        }
        midi.addEvent (juce::MidiMessage::noteOff (1, 69), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 2, 0), 0);
        for (int block = 0; block < 80; ++block, midi.clear())
            rig.run (midi);
        return level;
    };

    const float withPreset = levelOfANote();
    // The same note with the external input as source gives the baseline, since run() feeds
    // silence.
    rig.processor.setExtSource (0);
    const float withInput = levelOfANote();
    EXPECT_GT (withPreset, 0.01f);
    EXPECT_GT (withPreset, 2.0f * withInput);   // the preset, not whatever the voice makes of no input
}

TEST (ExtInSelector, FavouritesSearchAndBankSwitching)
{
    ExtInRig rig;
    writePianoFont (OrnSoundFontLibrary::getSoundFontsFolder());
    ASSERT_TRUE (rig.import (juce::File (timidityFont)).wasOk());
    ASSERT_TRUE (rig.import (juce::File (fluidFont)).wasOk());
    ASSERT_TRUE (rig.waitForFileCount (3));

    OrnExtInSelectorDesktop selector (rig.processor);
    auto& presets = *selector.getPresetList();
    selector.getBankList()->selectRow (bankRowNamed (selector, "Keys.sf2"));
    ASSERT_TRUE (settle (selector, [&] { return selector.getShownPresets().size() == 3; }));
    EXPECT_EQ (selector.getShownPresets()[1].displayName, "001 Soft Flute");

    // Star, then the favourites file and the "[Favorite]" bank know it at once.
    clickStar (presets, 2);
    EXPECT_TRUE (rig.library().isFavourite ("Keys.sf2", 2));
    EXPECT_TRUE (OrnSoundFontLibrary::getFavouritesFile().loadFileAsString().contains ("Keys.sf2"));
    selector.getBankList()->selectRow (1);
    // The favourites bank now holds one entry, at row 0, though it is preset 2 of its file.
    // Clicking row 0 must therefore clear the favourite for index 2, not index 0.
    ASSERT_TRUE (settle (selector, [&] { return selector.getShownPresets().size() == 1; }));
    EXPECT_EQ (selector.getShownPresets()[0].displayName, "002 Upright piano");
    clickStar (presets, 0);
    EXPECT_FALSE (rig.library().isFavourite ("Keys.sf2", 2));
    // Checked without another settle: removing the star has to update the visible favourites list
    // at once.
    EXPECT_TRUE (selector.getShownPresets().isEmpty());
    EXPECT_FALSE (OrnSoundFontLibrary::getFavouritesFile().loadFileAsString().contains ("Keys.sf2"));

    // The search ignores the spaces around it and the letters' case, and covers the number.
    struct Case { const char* text; juce::StringArray expected; };
    // "001" occurs in no preset name, so finding the flute shows that the number prefix is
    // searched too. The empty text must bring back the full list.
    const Case cases[] = {
        { "  piano  ", { "000 Grand PIANO", "002 Upright piano" } },
        { "001", { "001 Soft Flute" } },
        { "oboe", {} },
        { "", { "000 Grand PIANO", "001 Soft Flute", "002 Upright piano" } },
    };
    // The favourites bank is empty by now, so the searches need the three-preset file selected
    // again and fully listed.
    selector.getBankList()->selectRow (bankRowNamed (selector, "Keys.sf2"));
    ASSERT_TRUE (settle (selector, [&] { return selector.getShownPresets().size() == 3; }));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        selector.getSearchField()->setText (c.text, true);
        messageloop::deliverPending();   // the editor tells of its change by message
        juce::StringArray shown;
        for (const auto& p : selector.getShownPresets())
            shown.add (p.displayName);
        EXPECT_EQ (shown, c.expected);
        EXPECT_EQ (presets.getListBoxModel()->getNumRows(), c.expected.size());
    }

    // Two banks chosen in a row: only the last one's presets arrive, however late the first is.
    selector.getBankList()->selectRow (bankRowNamed (selector, "FluidR3_GM.sf2"));
    selector.getBankList()->selectRow (bankRowNamed (selector, "TimGM6mb.sf2"));
    ASSERT_TRUE (settle (selector, [&] { return allFrom (selector.getShownPresets(), "TimGM6mb.sf2"); }));
    // Leaves time for the first bank's presets to arrive late. The repeated check then fails if
    // they have replaced or joined the list.
    pumpFor (1500);
    selector.syncWithProcessor (false);
    EXPECT_TRUE (allFrom (selector.getShownPresets(), "TimGM6mb.sf2"));
}

TEST (ExtInSelector, DeleteRemovesTheFileAndItsFavouritesAndReportsAMissingFile)
{
    ExtInRig rig;
    ASSERT_TRUE (rig.import (juce::File (timidityFont)).wasOk());
    writePianoFont (OrnSoundFontLibrary::getSoundFontsFolder());
    ASSERT_TRUE (rig.waitForFileCount (2));

    OrnMobileExtInSelectorComponent selector (rig.processor);
    // One favourite in each file, so the test can tell removing the deleted file's entries from
    // clearing the whole list.
    rig.library().toggleFavourite ("TimGM6mb.sf2", 4);
    rig.library().toggleFavourite ("Keys.sf2", 1);
    selector.getBankList()->selectRow (bankRowNamed (selector, "TimGM6mb.sf2"));
    ASSERT_TRUE (settle (selector, [&] { return ! selector.getShownPresets().isEmpty(); }));

    // The path is copied before the delete, because the panel's file list changes with it.
    const auto tim = selector.getBankFiles()[bankRowNamed (selector, "TimGM6mb.sf2") - 2];
    selector.deleteBankFile (tim);
    EXPECT_FALSE (juce::File (tim).exists());
    EXPECT_EQ (bankRowNamed (selector, "TimGM6mb.sf2"), -1);
    // The deleted file was the selected bank, so the selection and the presets shown must go with
    // it.
    EXPECT_TRUE (selector.getSelectedBank().isEmpty());
    EXPECT_TRUE (selector.getShownPresets().isEmpty());
    EXPECT_EQ (rig.library().getFavourites(), (juce::Array<SoundFontAssignment> { { "Keys.sf2", 1 } }));
    EXPECT_FALSE (OrnSoundFontLibrary::getFavouritesFile().loadFileAsString().contains ("TimGM6mb"));
    EXPECT_EQ (findAlert (selector), nullptr);

    // Removed by someone else while the panel still lists it.
    const auto keys = selector.getBankFiles()[bankRowNamed (selector, "Keys.sf2") - 2];
    // Deleted on disk with no rescan or sync afterwards, so the panel still has the row when it is
    // asked to delete the file.
    ASSERT_TRUE (juce::File (keys).deleteFile());
    selector.deleteBankFile (keys);
    messageloop::deliverPending();
    auto* alert = findAlert (selector);
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitle(), "Delete failed");
    EXPECT_EQ (alert->getMessage(), "SoundFont not found");
    EXPECT_NE (bankRowNamed (selector, "Keys.sf2"), -1);   // the panel is left as it was
}

TEST (ExtInSelector, SourcesKnobsAndTheScreenThatHostsThePanel)
{
    ExtInRig rig;
    OrnMainMobileLSComponent screen (rig.processor);
    messageloop::deliverPending();
    // The screen creates and owns the panel here, so the test holds only a plain pointer to it.
    ASSERT_TRUE (screen.setExtInSelectorVisible (true));
    auto* mobile = dynamic_cast<OrnMobileExtInSelectorComponent*> (screen.getExtInSelector());
    ASSERT_NE (mobile, nullptr);
    EXPECT_EQ (mobile->getBounds().getWidth(), 288);

    // A press on a source's caption chooses it; the lamps follow.
    for (const auto& [caption, value] : { std::pair { "NOISE", 1 }, std::pair { "PCM", 2 }, std::pair { "AUDIO", 0 } })
    {
        // Parameter 8 holds the source. The values run 1, 2, 0, so a press that did nothing would
        // leave the previous caption's value behind and fail.
        SCOPED_TRACE (caption);
        auto* label = mobile->findCaption (caption);
        ASSERT_NE (label, nullptr);
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent down (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f, label, label, now, {}, now, 1, false);
        mobile->mouseDown (down);
        EXPECT_EQ (rig.processor.getEngine().getParameter (8), value);
    }

    // Knob ranges; the engine's values reach the knobs without changing the program.
    struct KnobCase { int id; double min, max; };
    for (const auto& k : { KnobCase { 84, 0, 100 }, KnobCase { 85, 0, 100 }, KnobCase { 86, 0, 100 }, KnobCase { 87, -24, 24 } })
    {
        auto* knob = mobile->getControlForParameter (k.id);
        ASSERT_NE (knob, nullptr);
        EXPECT_EQ (knob->getMinimum(), k.min);
        EXPECT_EQ (knob->getMaximum(), k.max);
        // First direction, knob to engine: the synchronous notification means the parameter can be
        // read on the next line.
        knob->setValue (k.max, juce::sendNotificationSync);
        EXPECT_EQ (rig.processor.getEngine().getParameter (k.id), (int) k.max);
        // Second direction, engine to knob: one above the minimum, for example -23 for the -24 to
        // 24 knob, differs from the maximum just set, so a knob that was not updated is noticed.
        rig.processor.getEngine().setParameter (k.id, (int) k.min + 1);
        mobile->syncWithProcessor (false);
        EXPECT_EQ (knob->getValue(), k.min + 1);
        // The parameter must still hold its value after the sync. A knob that notified while being
        // updated could have written it back.
        EXPECT_EQ (rig.processor.getEngine().getParameter (k.id), (int) k.min + 1);
    }

    // The click is carried out by message, hence the delivery below. The pointer to the panel must
    // not be used after that, since the screen has let go of it.
    mobile->getCloseButton().triggerClick();
    messageloop::deliverPending();
    EXPECT_EQ (screen.getExtInSelector(), nullptr);
}

TEST (ExtInSelector, DesktopKeyboardQueuesNotesWithBreathUntilTheLastKeyIsUp)
{
    ExtInRig rig;
    OrnExtInSelectorDesktop selector (rig.processor);
    EXPECT_EQ (selector.getWidth(), 831);
    // Throws away whatever was queued earlier, so the comparison sees only the keys pressed below.
    rig.processor.takeQueuedMidi();

    auto& keys = selector.getKeyboardState();
    // Velocities are fractions here and become 0 to 127 in MIDI: 1.0 gives 127 and 0.5 gives 63.
    keys.noteOn (1, 60, 1.0f);
    keys.noteOn (1, 64, 0.5f);
    keys.noteOff (1, 60, 0.0f);
    keys.noteOff (1, 64, 0.0f);

    std::vector<std::array<int, 3>> messages;
    for (const auto m : rig.processor.takeQueuedMidi())
        messages.push_back ({ m.data[0], m.data[1], m.data[2] });

    // Each note-on is followed by breath at 100. Lifting key 60 sends no breath message because 64
    // is still down, and only the last release is followed by breath 0.
    const std::vector<std::array<int, 3>> expected = {
        { 0x90, 60, 127 }, { 0xB0, 2, 100 }, { 0x90, 64, 63 }, { 0xB0, 2, 100 },
        { 0x80, 60, 0 }, { 0x80, 64, 0 }, { 0xB0, 2, 0 },
    };
    EXPECT_EQ (messages, expected);
}

TEST (ExtInSelector, BothPanelsWithASoundFontArePictured)
{
    ExtInRig rig;
    ASSERT_TRUE (rig.import (juce::File (timidityFont)).wasOk());
    ASSERT_TRUE (rig.waitForFileCount (1));
    // The preset is chosen on the processor, not in a panel, so both panels have to pick up the
    // bank and the row from the program's assignment.
    rig.processor.selectSoundFontPreset ("TimGM6mb.sf2", 2);
    rig.library().toggleFavourite ("TimGM6mb.sf2", 2);

    // In the order in which makeBoth creates the panels.
    const char* names[] = { "mobile", "desktop" };
    int n = 0;
    for (auto& selector : makeBoth (rig.processor))
    {
        auto& panel = selector->getComponent();
        ASSERT_TRUE (settle (*selector, [&] { return selector->getPresetList()->getSelectedRow() == 2; }));
        EXPECT_EQ (selector->getSelectedBank(), "TimGM6mb.sf2");
        // Row 2 is the first file after the two fixed rows. It matches the preset's row only by
        // coincidence.
        EXPECT_EQ (selector->getBankList()->getSelectedRow(), 2);
        saveToGallery (panel, names[n++]);
    }
}

TEST (ExtInSelector, RightClickOrLongPressOnAFileRowOffersDeleteAndNothingElseDoes)
{
    ExtInRig rig;
    writePianoFont (OrnSoundFontLibrary::getSoundFontsFolder());
    ASSERT_TRUE (rig.waitForFileCount (1));

    OrnMobileExtInSelectorComponent selector (rig.processor);
    // Beside the display's real pointer, never under it: a pointer inside the window would add
    // its own crossing events to the gestures the test sends.
    selector.setTopLeftPosition (juce::Desktop::getMousePosition() + juce::Point<int> (40, 40));
    // A desktop window gives the panel a peer, and without one there is nothing to send mouse
    // events through.
    selector.addToDesktop (0);
    selector.setVisible (true);
    pumpFor (50);
    auto* peer = selector.getPeer();
    ASSERT_NE (peer, nullptr);
    // The selector takes up the library's file list on its own timer: it is to be filled before
    // the first press, not under a press that is being held.
    ASSERT_TRUE (settle (selector, [&] { return selector.getBankFiles().size() == 1; }));
    pumpFor (300);

    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier), right (juce::ModifierKeys::rightButtonModifier);
    auto send = [&] (juce::Point<float> at, juce::ModifierKeys mods)
    {
        // Sent through the peer rather than to a component, so that finding the target, dragging
        // and the long-press timer work as they do for a user.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, 0.0f, 0.0f, juce::Time::currentTimeMillis());
    };
    // The points lie 64 pixels apart for two rows, so a change to the row height or to the list's
    // position must be followed here.
    const juce::Point<float> allRow (40.0f, 72.0f), fileRow (40.0f, 136.0f);   // rows 0 and 2 of the bank list

    // A long press is held well past its 600 ms, so that a busy machine's late timer has fired.
    constexpr int heldLong = 1500;
    // The 7 and 9 pixel drags lie on either side of the movement a long press tolerates, and the
    // 300 ms hold ends before its 600 ms are up.
    struct Case { const char* what; juce::Point<float> at; juce::ModifierKeys mods; int holdMs; float dragBy; bool menu; };
    const Case cases[] = {
        { "right click on a file", fileRow, right, 0, 0.0f, true },
        { "right click on [All]", allRow, right, 0, 0.0f, false },
        { "long press on a file", fileRow, left, heldLong, 0.0f, true },
        { "long press on [All]", allRow, left, heldLong, 0.0f, false },
        { "released early", fileRow, left, 300, 0.0f, false },
        { "moved 9 pixels", fileRow, left, heldLong, 9.0f, false },
        { "moved 7 pixels", fileRow, left, heldLong, 7.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A move without buttons puts the pointer on the row first, so that the press which
        // follows starts there.
        send (c.at, {});
        send (c.at, c.mods);
        if (c.dragBy > 0.0f)
            send (c.at.translated (c.dragBy, 0.0f), c.mods);
        pumpFor (c.holdMs);

        // A long press's menu is looked for while the button is still down: how a menu takes
        // the release that follows is the framework's business, not this gesture's.
        const bool longPress = c.holdMs >= heldLong;
        // Dismissing returns true if a menu was open, so this call is both the check and the
        // clean-up.
        bool shown = longPress && juce::PopupMenu::dismissAllActiveMenus();
        send (c.at, {});
        // When no menu is expected the wait is longer. After the 300 ms press it passes the 600 ms
        // mark, so a timer that kept running after the release would show its menu and be caught.
        pumpFor (c.menu ? 50 : 500);
        if (! longPress)
            shown = juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_EQ (shown, c.menu);
        // A dismissed menu takes its window down on later messages: the next press must not meet it.
        pumpFor (300);
    }
}

TEST (ExtInSelector, ThePlayersBankHoldsUntilTheProgramChanges)
{
    ExtInRig rig;
    writePianoFont (OrnSoundFontLibrary::getSoundFontsFolder());
    ASSERT_TRUE (rig.waitForFileCount (1));
    // A preset selection is stored for the current program, so the program is changed before the
    // preset is chosen.
    rig.processor.setCurrentProgram (3);
    pumpFor (30);
    rig.processor.selectSoundFontPreset ("Keys.sf2", 1);

    OrnMobileExtInSelectorComponent selector (rig.processor);
    ASSERT_TRUE (settle (selector, [&] { return selector.getPresetList()->getSelectedRow() == 1; }));
    EXPECT_EQ (selector.getSelectedBank(), "Keys.sf2");
    EXPECT_EQ (selector.getBankList()->getSelectedRow(), 2);

    selector.getBankList()->selectRow (0);
    // Program 3 is still assigned to "Keys.sf2". If a sync followed the assignment and not just a
    // change of program, the bank would jump back from "[All]" to that file.
    for (int tick = 0; tick < 5; ++tick)
        selector.syncWithProcessor (false);
    EXPECT_EQ (selector.getSelectedBank(), "[All]");
    EXPECT_EQ (rig.library().getAssignment (3), (SoundFontAssignment { "Keys.sf2", 1 }));   // choosing a bank assigns nothing

    // Another program without a SoundFont: the list follows it, with nothing selected.
    rig.processor.setCurrentProgram (4);
    pumpFor (30);
    // With source 0 and no SoundFont on program 4 there is no bank to show, so the name is empty
    // and both lists report row -1.
    rig.processor.setExtSource (0);
    selector.syncWithProcessor (false);
    EXPECT_TRUE (selector.getSelectedBank().isEmpty());
    EXPECT_EQ (selector.getBankList()->getSelectedRow(), -1);
    EXPECT_EQ (selector.getPresetList()->getSelectedRow(), -1);
}

TEST (ExtInSelector, LampsListsAndKeyboardSitInTheRimsAndWellsTheirPicturePrints)
{
    using ork::sections::FrameKind;
    ExtInRig rig;

    // Each panel with its entry in the section art: every lamp fills its bezel but the rim,
    // and every list and keyboard lies inside a dark well.
    for (auto& selector : makeBoth (rig.processor))
    {
        auto& panel = selector->getComponent();
        const bool desktop = dynamic_cast<OrnExtInSelectorDesktop*> (&panel) != nullptr;
        SCOPED_TRACE (desktop ? "desktop" : "mobile");
        // Entries 8 and 9 of the background table belong to the mobile and desktop panels, so
        // reordering that table breaks this lookup.
        const auto& art = ork::sections::SectionArtLayout::backgrounds[desktop ? 9 : 8];
        EXPECT_EQ (panel.getWidth(), art.designWidth);
        EXPECT_EQ (panel.getHeight(), art.designHeight);

        std::vector<juce::Rectangle<int>> bezels, wells;
        for (int i = 0; i < art.numFrames; ++i)
        {
            const auto& b = art.frames[i].bounds;
            const juce::Rectangle<int> r (b.x, b.y, b.w, b.h);
            // Takes the 2-pixel rim off all four sides: a bezel of 20 by 20 at (10, 10) leaves 16
            // by 16 at (12, 12) for the lamp.
            if (art.frames[i].kind == FrameKind::lampBezel) bezels.push_back (r.reduced (2));
            if (art.frames[i].kind == FrameKind::darkWell) wells.push_back (r);
        }

        std::vector<juce::Rectangle<int>> lamps, wellContents;
        // Only direct children are looked at, whose bounds are in the panel's coordinates like the
        // frames in the art. A lamp or list moved into a nested component would no longer be
        // found.
        for (auto* child : panel.getChildren())
        {
            if (dynamic_cast<bxjuce::BxLed*> (child) != nullptr)
                lamps.push_back (child->getBounds());
            if (dynamic_cast<juce::ListBox*> (child) != nullptr || dynamic_cast<juce::MidiKeyboardComponent*> (child) != nullptr)
                wellContents.push_back (child->getBounds());
        }

        // Compared element by element, so the lamps must be added to the panel in the order in
        // which the art lists their bezels.
        EXPECT_EQ (lamps, bezels);
        // Two lists in both panels, plus the keyboard on the desktop. The count keeps the loop
        // below from passing because nothing was found.
        EXPECT_EQ (wellContents.size(), desktop ? 3u : 2u);
        for (const auto& r : wellContents)
        {
            SCOPED_TRACE (r.toString());
            // One well must hold the whole rectangle. Overlapping it, or being spread over two
            // wells, is not enough.
            EXPECT_TRUE (std::any_of (wells.begin(), wells.end(), [&] (const auto& w) { return w.contains (r); }));
        }
    }
}
