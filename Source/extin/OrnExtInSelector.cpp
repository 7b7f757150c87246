/*
 * Lets the player pick a SoundFont bank and one of its presets, and keeps lists, source lamps and
 * knobs in step with the processor. A chosen bank becomes selectedBank, its presets are fetched
 * asynchronously into listedPresets, and the search text and favourites narrow these down to
 * shownPresets, the rows on screen. syncWithProcessor is the way back: it reads program, source,
 * assignment and knob values and updates the widgets, with flags raised so that its own changes
 * are not taken for the player's. initialiseSelector needs the lists to exist, and detachModels
 * has to run before they go. Delayed callbacks first check that the panel still exists.
 */
#include "OrnExtInSelector.h"

#include "ORNAudioProcessor.h"
#include "OrnChooserFolders.h"
#include "widgets/BxAlertComponent.h"
#include "widgets/BxLed.h"

namespace
{
namespace param = ork::param;
constexpr const char* soundFontPatterns = "*.sf2;*.dls";
// The parameters that may have a knob on the panel; a panel may leave some out, so each lookup
// checks for nullptr.
constexpr int knobIds[] = { param::soundFontTranspose, param::sampleStart, param::legatoStart, param::legatoCrossfade };
constexpr int longPressMs = 600;
constexpr int longPressSlop = 8;

const juce::Colour cyan { 0xff00ffff };
} // namespace

// Both names are row texts and also values of selectedBank, where they stand beside plain file
// names. They stay untranslated so that comparisons hold.
const juce::String OrnExtInSelector::allBank ("[All]");
const juce::String OrnExtInSelector::favouriteBank ("[Favorite]");

//==============================================================================
/** The favourite star over the right end of a preset row. Only its square takes clicks, so a
    click elsewhere still chooses the row below. */
class OrnExtInSelector::StarCell : public juce::Component
{
public:
    explicit StarCell (OrnExtInSelector& o) : owner (o) {}

    bool hitTest (int x, int y) override
    {
        // The clickable square is as wide as the row is high. In a cell of 200 by 20, x from 180
        // to 199 hits the star, while 179 falls through to the row.
        const int s = juce::jmin (getWidth(), getHeight());
        return x >= getWidth() - s && x < getWidth() && y >= 0 && y < getHeight();
    }

    void mouseUp (const juce::MouseEvent& e) override;

    void paint (juce::Graphics& g) override
    {
        const float s = (float) juce::jmin (getWidth(), getHeight());
        // Centre of the same square: 190, 10 in a cell of 200 by 20.
        const float cx = (float) getWidth() - s + s / 2.0f, cy = (float) getHeight() / 2.0f;
        const float outer = owner.getStarSize() / 2.0f, inner = owner.getStarSize() * 0.19f;

        juce::Path star;
        for (int i = 0; i < 5; ++i)
        {
            // Each tip is a fifth of a turn (72 degrees) after the last, and the inner corner
            // follows half a step (36 degrees) later. At i = 0 the sine is 0 and the cosine 1, so
            // the first tip points straight up.
            const float t = (float) i * 1.2566371f;
            const juce::Point<float> tip (cx + outer * std::sin (t), cy - outer * std::cos (t));
            if (i == 0) star.startNewSubPath (tip); else star.lineTo (tip);
            star.lineTo (cx + inner * std::sin (t + 0.62831855f), cy - inner * std::cos (t + 0.62831855f));
        }
        star.closeSubPath();

        g.setColour (rowSelected ? juce::Colours::black : cyan);

        if (isFavourite)
        {
            g.fillPath (star);
            return;
        }

        // A stroke spreads to both sides of its line, so the outline is scaled back into the
        // star's own bounds. Otherwise an empty star would look larger than a filled one.
        juce::Path outline;
        juce::PathStrokeType (juce::jmax (1.0f, 0.05f * (float) getHeight())).createStrokedPath (outline, star);
        outline.applyTransform (outline.getTransformToScaleToFit (star.getBounds(), true));
        g.fillPath (outline);
    }

    OrnExtInSelector& owner;
    // The star remembers the preset itself and not its row, since filtering can move the preset to
    // another row.
    juce::String fileName;
    int presetIndex = 0;
    bool isFavourite = false;
    bool rowSelected = false;
};

/** Toggling waits for the click to finish: the toggle rebuilds the rows, and with them the
    star that is still handling the click. */
class OrnExtInSelector::FavouriteToggleMessage : public juce::MessageManager::MessageBase
{
public:
    FavouriteToggleMessage (OrnExtInSelector& o, const juce::String& file, int preset)
        : panel (&o.getComponent()), owner (o), fileName (file), presetIndex (preset) {}

    void messageCallback() override
    {
        // The panel may have been closed before the message arrives. The owner is a plain
        // reference, so it may be used only once the safe pointer shows that the panel is still
        // there.
        if (panel != nullptr)
            owner.toggleFavourite (fileName, presetIndex);
    }

    juce::Component::SafePointer<juce::Component> panel;
    OrnExtInSelector& owner;
    juce::String fileName;
    int presetIndex;
};

void OrnExtInSelector::StarCell::mouseUp (const juce::MouseEvent& e)
{
    // A press that turns into a drag does not toggle. The message is reference counted and the
    // queue releases it after delivery, so nothing here deletes it.
    if (! e.mouseWasDraggedSinceMouseDown())
        (new FavouriteToggleMessage (owner, fileName, presetIndex))->post();
}

//==============================================================================
OrnExtInSelector::OrnExtInSelector (ORNAudioProcessor& p) : processor (p) {}

OrnExtInSelector::~OrnExtInSelector()
{
    // Destroys a chooser that is still open while the selector's other members exist.
    fileChooser.reset();
}

OrnSoundFontLibrary* OrnExtInSelector::library() const
{
    return processor.getSoundFontLibrary();
}

juce::String OrnExtInSelector::fileNameOf (const juce::String& path)
{
    // Takes the path as it is, so a text that is not a full path raises no assertion.
    return juce::File::createFileWithoutCheckingPath (path).getFileName();
}

juce::String OrnExtInSelector::baseNameOf (const juce::String& path)
{
    const auto name = fileNameOf (path);
    // Only the last extension goes: "Grand.v2.sf2" becomes "Grand.v2".
    return name.containsChar ('.') ? name.upToLastOccurrenceOf (".", false, false) : name;
}

void OrnExtInSelector::detachModels()
{
    for (auto* list : { getBankList(), getPresetList() })
    {
        if (list != nullptr)
        {
            // The model goes first, so that the update below finds no rows and no longer asks the
            // models for anything.
            list->setModel (nullptr);
            list->repaint();
            list->updateContent();
        }
    }
}

// Run once, after the panel's children exist. Both lists are required; knobs and search field may
// be missing.
void OrnExtInSelector::initialiseSelector()
{
    const int h = getRowHeight();
    auto* bankList = getBankList();
    auto* presetList = getPresetList();

    if (bankList->getListBoxModel() != &bankModel) bankList->setModel (&bankModel);
    if (presetList->getListBoxModel() != &presetModel) presetList->setModel (&presetModel);

    for (auto* list : { bankList, presetList })
    {
        // A row height of at least 1 keeps the list valid should the layout give 0.
        list->setRowHeight (juce::jmax (1, h));
        list->updateContent();
        list->setRowSelectedOnMouseDown (true);
        list->setWantsKeyboardFocus (true);
        list->setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff000000));
        list->setOutlineThickness (0);
        auto* viewport = list->getViewport();
        // Halves the present thickness but keeps at least 2, so 18 becomes 9 and 3 becomes 2. A
        // second run would halve it again.
        viewport->setScrollBarThickness (juce::jmax (2, viewport->getScrollBarThickness() / 2));
        viewport->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff004040));
        viewport->getHorizontalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff004040));
    }

    // The true asks for the events of nested components as well: clicks land on the row
    // components, not on the list itself.
    bankList->addMouseListener (&bankGestures, true);

    auto& panel = getComponent();
    panel.setWantsKeyboardFocus (true);
    panel.setMouseClickGrabsKeyboardFocus (true);

    for (int id : knobIds)
    {
        if (auto* knob = getControlForParameter (id))
        {
            // A double click returns the knob to its default, and so does a single click with Alt
            // held.
            knob->setDoubleClickReturnValue (true, processor.getEngine().getParameterDefault (id), juce::ModifierKeys::altModifier);
            knob->setWantsKeyboardFocus (true);
            knob->setMouseClickGrabsKeyboardFocus (true);
        }
    }

    if (auto* search = getSearchField())
    {
        search->setTextToShowWhenEmpty (juce::translate ("Search"), juce::Colour (0xff008080));
        // Filtering can move or hide the loaded preset's row, so the sync that follows looks for
        // it again.
        search->onTextChange = [this] { applyPresetFilter(); syncWithProcessor (false); };
    }

    syncWithProcessor (true);
}

//==============================================================================
int OrnExtInSelector::currentExtSource() const
{
    return processor.getEngine().getParameter (param::extSource);
}

void OrnExtInSelector::reloadBankList()
{
    if (auto* lib = library())
    {
        bankFiles = lib->getSoundFontFiles();
        // Remembers which state of the library this list shows; syncWithProcessor compares the
        // serial to notice added or removed files. Without a library the old list stays.
        libraryListVersion = lib->getFileListSerial();
    }

    getBankList()->updateContent();
}

void OrnExtInSelector::reloadPresetList()
{
    // Every call takes a new number, even one that ends up requesting nothing, so that answers to
    // earlier requests are recognised as stale.
    const int generation = ++presetRequestGeneration;
    const auto bank = selectedBank;

    listedPresets.clear();
    // Set before the answer arrives. A sync during loading then sees the bank as listed already
    // and does not request it again.
    listedBank = bank;
    applyPresetFilter();

    juce::StringArray paths;

    if (bank == allBank)
    {
        paths = bankFiles;
    }
    else if (bank == favouriteBank)
    {
        // Collects the files that hold at least one favourite, each once. Their presets are all
        // fetched, and applyPresetFilter then drops those that are not favourites.
        if (auto* lib = library())
            for (const auto& favourite : lib->getFavourites())
                for (const auto& path : bankFiles)
                    if (fileNameOf (path) == favourite.file)
                        paths.addIfNotAlreadyThere (path);
    }
    else if (const auto path = pathForSelectedBank(); path.isNotEmpty())
    {
        paths.add (path);
    }

    auto* lib = library();

    // Nothing to ask for: the list, emptied above, stays empty.
    if (paths.isEmpty() || lib == nullptr)
        return;

    juce::Component::SafePointer<juce::Component> panel (&getComponent());
    lib->listPresetsAsync (paths, [panel, this, generation, bank] (juce::Array<PresetInfo> presets)
    {
        // The panel is tested first, since the members cannot be read once it is gone. If bank A
        // was requested as number 5 and bank B as number 6, a late answer for A still carries 5
        // and is dropped. The bank test catches a change of bank that has not started a request
        // yet.
        if (panel == nullptr || presetRequestGeneration != generation || selectedBank != bank)
            return;

        listedPresets = std::move (presets);
        // The order matters: the filter makes the rows, the sync finds the loaded preset among
        // them, and only then can the focus move there.
        applyPresetFilter();
        syncWithProcessor (false);
        passFocusToLoadedPresets();
    });
}

// Rebuilds shownPresets from listedPresets without asking the library for the presets again, so it
// can run on each keystroke.
void OrnExtInSelector::applyPresetFilter()
{
    const auto* search = getSearchField();
    const auto filter = search != nullptr ? search->getText().trim() : juce::String();
    const bool favouritesOnly = selectedBank == favouriteBank;
    auto* lib = library();

    shownPresets.clearQuick();

    for (const auto& info : listedPresets)
    {
        // Without a library no preset counts as a favourite, so the favourites list is empty.
        if (favouritesOnly && (lib == nullptr || ! lib->isFavourite (info.fileName, info.index)))
            continue;

        // Matches any part of the name, whatever its case: the search text " pia " is trimmed and
        // finds "Grand Piano".
        if (filter.isEmpty() || info.displayName.indexOfIgnoreCase (filter) >= 0)
            shownPresets.add (info);
    }

    // When rows disappear the list may drop its selection and report that. The flag keeps the
    // report from being taken for a choice.
    suppressListCallbacks = true;
    getPresetList()->updateContent();
    suppressListCallbacks = false;
}

// Compares file names only and gives the first match, or an empty string when the bank is not in
// bankFiles.
juce::String OrnExtInSelector::pathForSelectedBank() const
{
    for (const auto& path : bankFiles)
        if (fileNameOf (path) == selectedBank)
            return path;

    return {};
}

// The two fixed banks take rows 0 and 1, so file i stands in row i + 2: the third file, i = 2, is
// in row 4. The result -1 makes selectRow clear the selection.
int OrnExtInSelector::rowForBankName (const juce::String& name) const
{
    if (name.isEmpty()) return -1;
    if (name == allBank) return 0;
    if (name == favouriteBank) return 1;

    for (int i = 0; i < bankFiles.size(); ++i)
        if (fileNameOf (bankFiles[i]) == name)
            return 2 + i;

    return -1;
}

// Safe to call repeatedly with nothing changed; force only makes it read the file list again. The
// steps build on each other: bank list, selected bank, preset list, then the selected rows.
void OrnExtInSelector::syncWithProcessor (bool force)
{
    const int program = processor.getCurrentProgram();
    const bool programChanged = program != lastProgram;

    // A bank the player was browsing belongs to the old program, so a new program shows its own
    // bank again.
    if (programChanged)
        bankChosenByUser = false;

    lastProgram = program;
    const int extSrc = currentExtSource();

    for (const auto& source : sourceButtons)
        if (auto* led = dynamic_cast<bxjuce::BxLed*> (source.indicator))
            led->setValue (extSrc == source.extSrcValue ? 1.0f : 0.0f);

    auto* lib = library();
    // Kept in a local because reloadBankList stores the new serial. Asking again further down
    // would no longer show that the preset list is out of date too.
    const bool listChanged = lib != nullptr && lib->getFileListSerial() != libraryListVersion;

    if (programChanged || force || bankFiles.isEmpty() || listChanged)
        reloadBankList();

    const auto assignment = lib != nullptr ? lib->getAssignment (program) : SoundFontAssignment();

    // Unless the player is browsing, the list follows the program: its assigned file when the
    // source is 2, otherwise no bank at all.
    if (! bankChosenByUser)
        selectedBank = extSrc == 2 ? assignment.file : juce::String();

    const bool namesFile = selectedBank.isNotEmpty() && selectedBank != allBank && selectedBank != favouriteBank;

    // The last condition covers a file that is named but not in bankFiles; it is looked up again
    // at each sync until it appears there.
    if (selectedBank != listedBank || listChanged || (namesFile && pathForSelectedBank().isEmpty()))
        reloadPresetList();

    auto* bankList = getBankList();
    auto* presetList = getPresetList();

    // Selecting a row calls selectedRowsChanged, which for the preset list would load a preset.
    // The flag limits that to the player's own choices.
    suppressListCallbacks = true;

    if (const int bankRow = rowForBankName (selectedBank); bankList->getSelectedRow() != bankRow)
        bankList->selectRow (bankRow);

    // Stays -1, meaning no selected row, when the filter hides the loaded preset or another source
    // is active.
    int presetRow = -1;

    if (extSrc == 2)
    {
        for (int i = 0; i < shownPresets.size(); ++i)
        {
            // The index alone is not enough: under [All] presets of several files stand together
            // and their indices can repeat.
            if (shownPresets.getReference (i).index == assignment.preset && shownPresets.getReference (i).fileName == assignment.file)
            {
                presetRow = i;
                break;
            }
        }
    }

    if (presetList->getSelectedRow() != presetRow)
        presetList->selectRow (presetRow);

    suppressListCallbacks = false;

    // The tint of the assigned bank depends on program and source, which the list does not watch,
    // so it is repainted even when no row changed.
    bankList->repaint();
    presetList->repaint();

    suppressKnobCallbacks = true;

    // A knob under the player's finger keeps what the player chose: the engine meanwhile
    // reports the late echoes of the drag's earlier steps.
    for (int id : knobIds)
        if (auto* knob = getControlForParameter (id); knob != nullptr && ! knob->isMouseButtonDown())
            knob->setValue (processor.getEngine().getParameter (id), juce::dontSendNotification);

    suppressKnobCallbacks = false;
}

//==============================================================================
juce::Component* OrnExtInSelector::getFocusTarget()
{
    // With no preset shown there is nothing the cursor keys could move through, so the caller
    // falls back to the bank list.
    return shownPresets.isEmpty() ? nullptr : getPresetList();
}

juce::Component* OrnExtInSelector::getFocusTargetWhenEmpty()
{
    return getBankList();
}

void OrnExtInSelector::focusDefaultList()
{
    auto* target = getFocusTarget();

    // The presets may still be loading: the cursor keys go to them once they are there.
    presetsAwaitFocus = target == nullptr;

    if (target == nullptr)
        target = getFocusTargetWhenEmpty();

    // JUCE expects a component to be on screen before it grabs the keyboard focus.
    if (target != nullptr && target->isShowing())
        target->grabKeyboardFocus();
}

void OrnExtInSelector::passFocusToLoadedPresets()
{
    if (! presetsAwaitFocus || shownPresets.isEmpty())
        return;

    // Cleared whether or not the focus moves below, so one opening passes the focus on at most
    // once.
    presetsAwaitFocus = false;

    // Only from where the opening put it: a player who has moved on keeps the focus.
    if (auto* bankList = getBankList(); bankList != nullptr && bankList->hasKeyboardFocus (true))
        if (auto* presetList = getPresetList(); presetList != nullptr && presetList->isShowing())
            presetList->grabKeyboardFocus();
}

void OrnExtInSelector::updateKnobStyles()
{
    // Read afresh on each call, so this has to run again after the setting changes. 0 means
    // turning in a circle, any other value dragging sideways or up and down.
    const auto style = (int) processor.getEngine().getSystemSetting (OrnEngine::knobMode) != 0
                           ? juce::Slider::RotaryHorizontalVerticalDrag
                           : juce::Slider::Rotary;

    for (int id : knobIds)
        if (auto* knob = getControlForParameter (id); knob != nullptr && knob->getSliderStyle() != style)
            knob->setSliderStyle (style);
}

//==============================================================================
void OrnExtInSelector::addSourceButton (juce::Component* indicator, juce::Component* clickTarget, int extSrcValue)
{
    // Both components are borrowed and have to outlive their use here; either may be nullptr.
    sourceButtons.push_back ({ indicator, clickTarget, extSrcValue });

    // A lamp reports its press through its own callback, while a name is reached through the
    // panel's mouse listener and handleSourceClick.
    if (auto* led = dynamic_cast<bxjuce::BxLed*> (indicator))
        led->onMouseDown = [this, extSrcValue] (const juce::MouseEvent&) { selectSource (extSrcValue); };

    if (clickTarget != nullptr)
    {
        // Removed before it is added, so the panel is registered just once with a target and one
        // click counts once.
        clickTarget->removeMouseListener (&getComponent());
        clickTarget->addMouseListener (&getComponent(), false);
    }
}

void OrnExtInSelector::handleSourceClick (juce::Component* component)
{
    if (component == nullptr)
        return;

    for (const auto& source : sourceButtons)
    {
        if (source.clickTarget == component)
        {
            selectSource (source.extSrcValue);
            return;
        }
    }
}

void OrnExtInSelector::setHostParameter (int id, double value)
{
    // The parameter id serves as the index into the processor's parameter list, so the two must
    // keep the same order. An id without a ranged parameter is ignored.
    if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[id]))
    {
        const auto& range = parameter->getNormalisableRange();
        // Hosts deal in 0..1, so the value is first snapped to a legal step and then scaled. In an
        // unskewed range of -24 to 24 with step 1, for example, 11.6 snaps to 12 and goes out as
        // 36 / 48 = 0.75.
        parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue ((float) value)));
    }
}

void OrnExtInSelector::selectSource (int value)
{
    // Choosing a source ends browsing, so the sync at the end shows the bank that belongs to the
    // program.
    bankChosenByUser = false;
    setHostParameter (param::extSource, value);
    processor.sendProgramParameter (param::extSource);
    syncWithProcessor (false);
}

// Gives -1 for a slider that is none of the panel's knobs, which the drag handlers take as a sign
// to do nothing.
int OrnExtInSelector::parameterForSlider (juce::Slider& slider)
{
    for (int id : knobIds)
        if (getControlForParameter (id) == &slider)
            return id;

    return -1;
}

void OrnExtInSelector::handleKnobValueChange (int parameterId, juce::Slider& slider)
{
    // The flag is up while syncWithProcessor writes the engine's values into the knobs; these must
    // not be sent back as the player's changes.
    if (suppressKnobCallbacks)
        return;

    setHostParameter (parameterId, slider.getValue());
    processor.sendProgramParameter (parameterId);
    processor.getEngine().setSelectedParameter (parameterId);
}

void OrnExtInSelector::handleKnobDragStart (juce::Slider& slider)
{
    if (const int id = parameterForSlider (slider); id >= 0)
    {
        // Opens the gesture that handleKnobDragEnd closes. Hosts take what comes in between as one
        // movement of the control, so neither call may go without the other.
        if (auto* parameter = processor.getParameters()[id])
            parameter->beginChangeGesture();

        // Selects the parameter at the first touch, even if its value never changes.
        processor.getEngine().setSelectedParameter (id);
    }
}

void OrnExtInSelector::handleKnobDragEnd (juce::Slider& slider)
{
    // Uses the same lookup as the start of the drag, so the gesture ends on the parameter it began
    // on.
    if (const int id = parameterForSlider (slider); id >= 0)
        if (auto* parameter = processor.getParameters()[id])
            parameter->endChangeGesture();
}

void OrnExtInSelector::toggleFavourite (const juce::String& fileName, int presetIndex)
{
    if (fileName.isNotEmpty())
        if (auto* lib = library())
            lib->toggleFavourite (fileName, presetIndex);

    // Run again because a preset that has just lost its star has to leave the [Favorite] list. The
    // update also refreshes the stars of the visible rows.
    applyPresetFilter();
    syncWithProcessor (false);
}

//==============================================================================
void OrnExtInSelector::drawRow (juce::Graphics& g, int width, int height, bool selected, const juce::String& text,
                                int rightInset, float alpha) const
{
    if (selected)
        g.fillAll (cyan);

    // Black on the cyan bar of a selected row, cyan otherwise. The opacity is turned into a byte,
    // so 0.4 gives 102.
    const auto colour = juce::Colour (selected ? 0x000000u : 0x00ffffu)
                            .withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (255.0f * alpha)));
    const juce::Font font { juce::FontOptions (getRowFontHeight()) };
    // Leaves 8 pixels at each end and rightInset more on the right. With a width of 200 and an
    // inset of 20 the text runs from 8 to 172, clear of the square that starts at 180.
    const juce::Rectangle<int> area (8, 0, width - rightInset - 16, height);
    g.setColour (colour);
    g.setFont (font);
    g.drawText (fitToWidth (text, font, (float) area.getWidth()), area, juce::Justification::centredLeft, false);
}

juce::String OrnExtInSelector::fitToWidth (const juce::String& text, const juce::Font& font, float width)
{
    // SoundFonts pad their names with blanks; what is cut must read as cut, right after its
    // last visible letter.
    const auto whole = text.trimEnd();

    if (juce::GlyphArrangement::getStringWidth (font, whole) <= width)
        return whole;

    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

    // Drops one letter at a time from the end and trims before adding the ellipsis: "Grand Piano"
    // cut to six letters is "Grand " and shows as "Grand" with the ellipsis right after the d.
    for (int keep = whole.length() - 1; keep > 0; --keep)
    {
        const auto shortened = whole.substring (0, keep).trimEnd() + ellipsis;

        if (juce::GlyphArrangement::getStringWidth (font, shortened) <= width)
            return shortened;
    }

    // Reached when not even one letter fits beside the ellipsis; the ellipsis is then returned
    // without being measured.
    return ellipsis;
}

void OrnExtInSelector::drawBusySpinner (juce::Graphics& g, float x, float y, float w, float h, juce::Colour colour)
{
    const float s = juce::jmin (w, h);
    // The clock alone gives the angle, one turn in 900 ms, so 225 ms into a turn it is a quarter
    // turn. Nothing is stored, but the arc moves only when the row is painted again.
    const float a = (float) (juce::Time::getMillisecondCounter() % 900) * juce::MathConstants<float>::twoPi / 900.0f;
    juce::Path arc;
    // In a row of 200 by 20 this is a box of 8 by 8 at 186, 6, inside the square at the right end.
    // The last argument cuts out the middle and leaves a ring segment 2.2 radians long. The lower
    // limits of 0 matter when the row is narrower than it is high.
    arc.addPieSegment (x + w - s + 0.3f * h, y + 0.3f * h, juce::jmax (0.0f, s - 0.6f * h), juce::jmax (0.0f, 0.4f * h),
                       a, a + 2.2f, 0.6f);
    g.setColour (colour);
    g.fillPath (arc);
}

int OrnExtInSelector::BankModel::getNumRows()
{
    // The two extra rows are [All] and [Favorite], which exist even without any file.
    return owner.bankFiles.size() + 2;
}

void OrnExtInSelector::BankModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row == 0 || row == 1)
    {
        owner.drawRow (g, width, height, selected, row == 0 ? allBank : favouriteBank, 0, 1.0f);
        return;
    }

    // The list may ask for a row that bankFiles does not reach.
    if (! juce::isPositiveAndBelow (row - 2, owner.bankFiles.size()))
        return;

    const auto& path = owner.bankFiles[row - 2];
    const auto name = fileNameOf (path);
    auto* lib = owner.library();

    // A faint cyan marks the bank the current program plays from while the player has another one
    // selected.
    if (! selected && lib != nullptr && owner.currentExtSource() == 2
        && lib->getAssignment (owner.processor.getCurrentProgram()).file == name)
        g.fillAll (juce::Colour (0x4000ffff));

    // Without a library there is nothing to ask, so the file counts as available and is drawn
    // normally.
    const bool available = lib == nullptr || lib->isFileAvailable (name);
    // An unavailable file is drawn faintly, and its text stops one row height short of the right
    // end, where the spinner goes during a download.
    owner.drawRow (g, width, height, selected, baseNameOf (path), available ? 0 : height, available ? 1.0f : 0.4f);

    if (! available && lib != nullptr && lib->getDownloadingNames().contains (name))
        drawBusySpinner (g, 0.0f, 0.0f, (float) width, (float) height, selected ? juce::Colours::black : cyan);
}

void OrnExtInSelector::BankModel::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    // The first press has already selected the bank, because rows are selected on mouse down;
    // closing is all that is left to do.
    if (owner.onClose) owner.onClose();
}

void OrnExtInSelector::BankModel::returnKeyPressed (int)
{
    if (owner.onClose) owner.onClose();
}

void OrnExtInSelector::BankModel::selectedRowsChanged (int)
{
    if (owner.suppressListCallbacks)
        return;

    // Asks the list itself; after a deselection this is -1, name stays empty and the chosen bank
    // is kept.
    const int row = owner.getBankList()->getSelectedRow();
    juce::String name;

    if (row == 0) name = allBank;
    else if (row == 1) name = favouriteBank;
    else if (juce::isPositiveAndBelow (row - 2, owner.bankFiles.size())) name = fileNameOf (owner.bankFiles[row - 2]);

    if (name.isEmpty())
        return;

    // From here on syncWithProcessor leaves the bank alone, until another program or source is
    // chosen.
    owner.bankChosenByUser = true;
    // The player is moving through the banks, so presets that arrive later must not pull the focus
    // away.
    owner.presetsAwaitFocus = false;
    owner.selectedBank = name;

    // Only rows from 2 on stand for files, and only these have something to download.
    if (row >= 2)
        if (auto* lib = owner.library())
            lib->requestDownload (juce::File::createFileWithoutCheckingPath (owner.bankFiles[row - 2]));

    if (owner.selectedBank != owner.listedBank)
        owner.reloadPresetList();

    // Choosing a bank does not load a preset. The old row is deselected silently, and once the
    // presets have arrived the sync marks the loaded one if it is among them.
    owner.suppressListCallbacks = true;
    owner.getPresetList()->deselectAllRows();
    owner.suppressListCallbacks = false;
}

int OrnExtInSelector::PresetModel::getNumRows()
{
    return owner.shownPresets.size();
}

void OrnExtInSelector::PresetModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (juce::isPositiveAndBelow (row, owner.shownPresets.size()))
        owner.drawRow (g, width, height, selected, owner.shownPresets.getReference (row).displayName, height, 1.0f);
}

// The list gives up existing with this call: it has to be returned for further use or deleted
// here. Reusing the star avoids making a new one whenever a row is refreshed.
juce::Component* OrnExtInSelector::PresetModel::refreshComponentForRow (int row, bool selected, juce::Component* existing)
{
    auto* cell = dynamic_cast<StarCell*> (existing);

    if (! juce::isPositiveAndBelow (row, owner.shownPresets.size()))
    {
        delete existing;
        return nullptr;
    }

    if (cell == nullptr)
    {
        // Here existing is either nullptr or not a star, and deleting nullptr does nothing.
        delete existing;
        cell = new StarCell (owner);
    }

    const auto& info = owner.shownPresets.getReference (row);
    auto* lib = owner.library();
    const bool favourite = lib != nullptr && lib->isFavourite (info.fileName, info.index);

    // Rows are refreshed often, so the star is repainted only when something it shows or stands
    // for has changed.
    if (cell->fileName != info.fileName || cell->presetIndex != info.index || cell->isFavourite != favourite || cell->rowSelected != selected)
    {
        cell->fileName = info.fileName;
        cell->presetIndex = info.index;
        cell->isFavourite = favourite;
        cell->rowSelected = selected;
        cell->repaint();
    }

    return cell;
}

void OrnExtInSelector::PresetModel::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    // The first press has already loaded the preset through selectedRowsChanged, so only the
    // closing remains.
    if (owner.onClose) owner.onClose();
}

void OrnExtInSelector::PresetModel::returnKeyPressed (int)
{
    if (owner.onClose) owner.onClose();
}

void OrnExtInSelector::PresetModel::selectedRowsChanged (int)
{
    if (owner.suppressListCallbacks)
        return;

    const int row = owner.getPresetList()->getSelectedRow();

    if (! juce::isPositiveAndBelow (row, owner.shownPresets.size()))
        return;

    // A copy, so that it stays valid even if shownPresets is filled again while the preset loads.
    const auto info = owner.shownPresets[row];

    if (info.fileName.isEmpty())
        return;

    owner.processor.selectSoundFontPreset (info.fileName, info.index);
    // bankChosenByUser is left as it is, so a player who picked the preset under [All] stays in
    // [All].
    owner.syncWithProcessor (false);
}

//==============================================================================
void OrnExtInSelector::BankGestures::mouseDown (const juce::MouseEvent& e)
{
    auto* list = owner.getBankList();
    // The event usually comes from a row component, so its position is converted to the list's
    // coordinates first.
    const auto position = e.getEventRelativeTo (list).getPosition();
    downPosition = position;

    int row = -1;
    if (position.x >= 0 && position.x < list->getWidth())
        row = list->getRowContainingPosition (position.x, position.y);

    pressedRow = row;

    // Rows 0 and 1 give -2 and -1 here, so the two fixed banks never offer deletion.
    if (! juce::isPositiveAndBelow (row - 2, owner.bankFiles.size()))
    {
        pressedRow = -1;
        return;
    }

    // The right button opens the menu at once; any other press has to be held for longPressMs.
    if (e.mods.isRightButtonDown())
        owner.showDeleteMenu (row);
    else
        startTimer (longPressMs);
}

void OrnExtInSelector::BankGestures::mouseDrag (const juce::MouseEvent& e)
{
    const auto position = e.getEventRelativeTo (owner.getBankList()).getPosition();

    // The distance is rounded before the test: 8.4 pixels still count as holding still, 8.6 end
    // the long press. This keeps a scrolling finger from opening the menu.
    if (juce::roundToInt (position.getDistanceFrom (downPosition)) > longPressSlop)
        stopTimer();
}

void OrnExtInSelector::BankGestures::mouseUp (const juce::MouseEvent&)
{
    // Released before the time is up, so this was an ordinary click.
    stopTimer();
}

void OrnExtInSelector::BankGestures::timerCallback()
{
    // A JUCE timer repeats until it is stopped; stopping it here gives one menu per press.
    stopTimer();
    owner.showDeleteMenu (pressedRow);
}

void OrnExtInSelector::showDeleteMenu (int bankRow)
{
    // Tested again because the files may have changed while the button was held.
    if (! juce::isPositiveAndBelow (bankRow - 2, bankFiles.size()))
        return;

    // Copied by value for the callbacks below: by the time the player answers, the row number may
    // stand for another file.
    const auto path = bankFiles[bankRow - 2];
    auto* list = getBankList();
    auto* viewport = list->getViewport();

    juce::PopupMenu menu;
    menu.addItem (1, juce::translate ("Delete") + " \"" + baseNameOf (path) + "\"");

    // Turns the row into the part of the list it covers on screen. With rows of 20 and the list
    // scrolled by 30, row 5 starts at 100 - 30 = 70 below the viewport's top.
    const juce::Rectangle<int> rowArea (viewport->getX(),
                                        viewport->getY() + bankRow * list->getRowHeight() - viewport->getViewPositionY(),
                                        viewport->getViewWidth(), list->getRowHeight());

    juce::Component::SafePointer<juce::Component> panel (&getComponent());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (list)
                            .withTargetScreenArea (list->localAreaToGlobal (rowArea)),
                        [panel, this, path] (int result)
                        {
                            // A menu closed without a choice returns 0, so only the Delete item
                            // gets past this test.
                            if (panel != nullptr && result == 1)
                                confirmDelete (path);
                        });
}

void OrnExtInSelector::confirmDelete (const juce::String& path)
{
    juce::Component::SafePointer<juce::Component> panel (&getComponent());
    bxjuce::showConfirmAlert (&getComponent(), juce::translate ("Confirmation"),
                              juce::translate ("Are you ok to delete this SoundFont?") + "\n" + baseNameOf (path),
                              [panel, this, path] (int answer)
                              {
                                  if (panel != nullptr && answer == 1)
                                      deleteBankFile (path);
                              });
}

void OrnExtInSelector::deleteBankFile (const juce::String& path)
{
    auto* lib = library();

    if (lib == nullptr)
        return;

    // The file goes first; bankFiles and the lists are touched only once that has succeeded, so a
    // failed deletion leaves the panel as it was.
    const auto result = lib->deleteSoundFont (juce::File::createFileWithoutCheckingPath (path));

    if (result.failed())
    {
        bxjuce::showMessageAlert (&getComponent(), juce::translate ("Delete failed"), result.getErrorMessage());
        return;
    }

    // Runs backwards, so that removing an entry does not shift those still to be visited.
    for (int i = bankFiles.size(); --i >= 0;)
        if (bankFiles[i] == path)
            bankFiles.remove (i);

    getBankList()->updateContent();

    // The bank on show no longer exists. Clearing it empties the preset list and makes pending
    // answers stale, and the sync below then falls back to the program's own bank.
    if (selectedBank == fileNameOf (path))
    {
        bankChosenByUser = false;
        selectedBank = {};
        reloadPresetList();
    }

    syncWithProcessor (false);
}

juce::String OrnExtInSelector::importTargetPath (const juce::String& sourcePath)
{
    const auto folder = OrnSoundFontLibrary::getSoundFontsFolder();
    folder.createDirectory();
    const auto source = juce::File::createFileWithoutCheckingPath (sourcePath);
    auto target = folder.getChildFile (source.getFileName());

    // A file that already lies in the folder is its own target and keeps its name. Any other clash
    // counts up from 2: if "Piano.sf2" and "Piano 2.sf2" exist, the result is "Piano 3.sf2".
    if (target.existsAsFile() && target != source)
    {
        const auto stem = source.getFileNameWithoutExtension();
        const auto extension = source.getFileExtension();

        for (int n = 2; target.existsAsFile(); ++n)
            target = folder.getChildFile (stem + " " + juce::String (n) + extension);
    }

    return target.getFullPathName();
}

void OrnExtInSelector::importSoundFont()
{
    // Held in a member because launchAsync returns at once and the chooser has to live as long as
    // its dialog.
    fileChooser = std::make_unique<juce::FileChooser> ("Import SoundFont", OrnChooserFolders::forProcess().getStartFolder (soundFontPatterns),
                                                       soundFontPatterns, true);

    juce::Component::SafePointer<juce::Component> panel (&getComponent());
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [panel, this] (const juce::FileChooser& chooser)
    {
        if (panel == nullptr)
            return;

        const auto results = chooser.getURLResults();
        const auto url = results.isEmpty() ? juce::URL() : results.getFirst();
        // Stays empty when the dialog was cancelled or the choice is not a local file; the test
        // further down then ends the import.
        const auto source = url.isLocalFile() ? url.getLocalFile().getFullPathName() : juce::String();
        // The chooser passed in is the object destroyed here, so its results are copied out before
        // and it is not used afterwards.
        fileChooser.reset();

        if (url.isLocalFile())
            OrnChooserFolders::forProcess().remember (soundFontPatterns, url.getLocalFile());

        auto* lib = library();

        if (source.isEmpty() || lib == nullptr)
            return;

        // Worked out before the import, since afterwards the new file itself would count as a
        // clash and give the next number. importAsync is not told this path; it only names the
        // bank to select, so the library has to store the file under the same name.
        const auto target = importTargetPath (source);

        lib->importAsync (url, [panel, this, target] (juce::Result result)
        {
            if (panel == nullptr)
                return;

            if (result.failed())
            {
                bxjuce::showMessageAlert (&getComponent(), "Import failed", result.getErrorMessage());
                return;
            }

            if (auto* l = library())
                l->rescan();

            // Marks the imported bank as the player's choice; otherwise the sync would go straight
            // back to the program's bank.
            bankChosenByUser = true;
            selectedBank = fileNameOf (target);
            // Has to come before reloadPresetList, which looks up the new bank's path in
            // bankFiles.
            reloadBankList();
            reloadPresetList();
            syncWithProcessor (false);
        });
    });
}
