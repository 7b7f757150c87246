/*
 * Runs a program list in which selecting a row loads a program, or, in write mode, only picks a
 * destination. A derived layout fills the control pointers and calls initialiseList, which hides
 * the controls of the other mode and starts the listeners and the timer; releaseListeners undoes
 * that. Engine notifications only set refreshPending, and the timer turns it into a new selection.
 * Moves and writes change the bank in memory first, then save it, and are rolled back when the
 * save fails. File and tape actions are handed to flow objects that createFlows rebuilds whenever
 * the chooser or the folders change.
 */
#include "OrnProgramListBase.h"

#include "OrnBankChange.h"
#include "OrnEmbeddedResources.h"
#include "OrnJuceFileChooser.h"
#include "bxjuce/widgets/BxAlertComponent.h"
#include "screenhost/OrnScreenHost.h"

OrnProgramListBase::OrnProgramListBase (ORNAudioProcessor& p, bool shouldWrite, bool reloadUserBank)
    : processor (p),
      engine (p.getEngine()),
      writeMode (shouldWrite),
      fileChooser (std::make_unique<OrnJuceFileChooser>())
{
    // Comes before the flows are built and before initialiseList fills the rows, so both start
    // from the reloaded bank.
    if (reloadUserBank)
        processor.getUserBank().load (false);

    // Dereferences fileChooser, which the initialiser list has therefore already created.
    createFlows();
}

OrnProgramListBase::~OrnProgramListBase()
{
    // The derived layout is already destroyed at this point, which is why it has to make this call
    // itself first. A second call is harmless: it stops a stopped timer and returns at the
    // listening test.
    releaseListeners();
}

//==============================================================================
void OrnProgramListBase::initialiseList()
{
    if (programListBox != nullptr)
    {
        // The row count must be known before a row can be selected. listInitialised is still
        // false, so selectedRowsChanged ignores the selection made here and loads no program.
        programListBox->updateContent();
        selectCurrentRow();
        programListBox->getViewport()->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    }

    // A layout may leave any role null, so the test sits here once instead of at each control.
    auto hide = [] (juce::Component* c) { if (c != nullptr) c->setVisible (false); };

    if (writeMode)
    {
        // The casts give the braced list a single element type, which the loop needs because the
        // slots have different pointer types.
        for (juce::Component* c : { (juce::Component*) moveUpButton, (juce::Component*) moveDownButton,
                                    (juce::Component*) importSingleButton, (juce::Component*) importAllButton,
                                    (juce::Component*) exportSingleButton, (juce::Component*) exportAllButton,
                                    (juce::Component*) tapeImportButton, (juce::Component*) tapeExportButton,
                                    (juce::Component*) keyboard, (juce::Component*) importLabel,
                                    (juce::Component*) exportLabel, (juce::Component*) reorderLabel })
            hide (c);

        // The hint is a fixed instruction in the product's own wording, as on the hardware.
        if (hintLabel != nullptr)
            hintLabel->setText (writeHint, juce::dontSendNotification);

        if (nameEditor != nullptr)
        {
            int bytes = 0;
            const char* data = getEmbeddedResource ("LCD5x7_Regular_otf", bytes);
            // Static, so the typeface is created by the first write list and shared by later ones.
            // If the resource is missing it stays null and the default font is used at the same
            // height of 12.
            static const auto face = data != nullptr ? juce::Typeface::createSystemTypefaceFor (data, (size_t) bytes) : nullptr;
            nameEditor->setFont (face != nullptr ? juce::Font (juce::FontOptions (face).withHeight (12.0f))
                                                 : juce::Font (juce::FontOptions (12.0f)));

            // What the stored name can hold: printable ASCII and the yen sign, ten characters.
            juce::String allowed;
            for (juce::juce_wchar c = 0x20; c <= 0x7e; ++c)
                allowed += juce::String::charToString (c);
            // The yen sign lies outside the loop's range of 0x20 to 0x7e, so it is added by
            // itself: 95 characters plus one.
            allowed += juce::String::charToString ((juce::juce_wchar) 0xa5);
            nameEditor->setInputRestrictions (nameLength, allowed);

            // Offers the name of the program being edited; choosing another destination row later
            // does not change it.
            nameEditor->setText (engine.getProgramName (engine.getCurrentProgramIndex()), true);
        }

        // A write has exactly one destination, and getSelectedRow reports only the first selected
        // row.
        if (programListBox != nullptr)
            programListBox->setMultipleSelectionEnabled (false);
    }
    else
    {
        for (juce::Component* c : { (juce::Component*) writeButton, (juce::Component*) nameEditor, (juce::Component*) nameLabel })
            hide (c);
    }

    // From here on selectedRowsChanged acts on the user's selections.
    listInitialised = true;

    keyboardState.addListener (this);
    engine.addListener (this);
    // Tells releaseListeners that there are registrations to remove; the destructor also runs for
    // a list that never reached this point.
    listening = true;
    startTimer (timerIntervalMs);
}

void OrnProgramListBase::releaseListeners()
{
    // Stopped before the test, so no timer callback can follow this call, whether or not the
    // listeners were registered.
    stopTimer();

    if (! listening)
        return;

    listening = false;
    engine.removeListener (this);
    keyboardState.removeListener (this);
}

// An onClose callback wins over the enclosing screen; with neither, the call does nothing. The
// list may be gone after either route, so nothing here or in a caller may touch a member
// afterwards.
void OrnProgramListBase::closeList()
{
    if (onClose)
    {
        const auto close = onClose; // keeps the function alive while it deletes this list
        close();
        return;
    }

    // The screen sends the closing event of the mode this list was opened in.
    if (auto* screen = dynamic_cast<OrnScreenHost*> (getParentComponent()))
        screen->showProgramList (false, writeMode);
}

//==============================================================================
void OrnProgramListBase::createFlows()
{
    // May be null. Every callback below that uses it checks and falls back to an empty result or
    // to doing nothing, so the flows need no test of their own.
    auto* library = processor.getSoundFontLibrary();

    // The members left empty here are filled by name below, before the context is handed to the
    // flows.
    OrnFlowContext context { engine, processor.getUserBank(), *fileChooser, alerts, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {} };

    context.getAssignment = [library] (int program)
    {
        const auto a = library != nullptr ? library->getAssignment (program) : SoundFontAssignment();
        return ProgramFile::Assignment { a.file, a.preset };
    };

    context.setAssignment = [library] (int program, const ProgramFile::Assignment& a)
    {
        if (library != nullptr)
            library->setAssignment (program, a.file, a.preset);
    };

    context.missingSoundFonts = [library]
    {
        return library != nullptr ? library->getMissingAssignedFiles() : juce::StringArray();
    };

    // Takes the snapshot that restoreAssignments below puts back; both include the edit buffer's
    // assignment.
    context.assignmentsToJson = [library]
    {
        return library != nullptr ? library->assignmentsWithEditToJson() : juce::String();
    };

    context.restoreAssignments = [library] (const juce::String& text)
    {
        if (library != nullptr)
            library->restoreAssignmentsWithEdit (text);
    };

    // Captures the processor and not this list, so the callback does not depend on the list still
    // existing.
    context.bankSaveFinished = [&p = processor] (bool saved) { p.bankSaveFinished (saved); };
    context.saveStateIfStandalone = [] { ORNAudioProcessor::saveStateIfStandalone(); };

    // A flow may finish after the list has been closed, so the list is reached through a
    // SafePointer that turns null when it is deleted.
    context.refreshList = [safe = juce::Component::SafePointer<OrnProgramListBase> (this)]
    {
        if (safe == nullptr)
            return;

        if (safe->programListBox != nullptr)
        {
            safe->programListBox->updateContent();
            // The number of rows is fixed, so a repaint is asked for explicitly to show changed
            // names.
            safe->programListBox->repaint();
        }

        // Leaves the selection to the next timer tick, the same path that engine notifications
        // take.
        safe->refreshPending = true;
    };

    context.temporaryRoot = exportRoot;
    context.workingFolder = saveFolder;

    // New flows drop the callbacks of the old ones, together with the chooser they opened.
    fileFlows = std::make_unique<OrnProgramFileFlows> (context);
    // Moved because this is the last use; the file flows above must be given the context while it
    // is still intact.
    tapeFlows = std::make_unique<OrnTapeFlows> (std::move (context));
}

void OrnProgramListBase::setFileChooser (std::unique_ptr<OrnFileChooser> chooser)
{
    // A null chooser is ignored, which keeps fileChooser valid for createFlows.
    if (chooser == nullptr)
        return;

    // Holds the old chooser until the end of the function. The old flows still refer to it and are
    // only replaced in createFlows, so destroying it earlier would leave them with a dangling
    // reference.
    auto previous = std::move (fileChooser);
    fileChooser = std::move (chooser);
    createFlows();
}

void OrnProgramListBase::setExportFolders (const juce::File& temporaryRoot, const juce::File& workingFolder)
{
    exportRoot = temporaryRoot;
    saveFolder = workingFolder;
    // The flows received the folders in their context when they were built, so new folders only
    // take effect in new flows.
    createFlows();
}

void OrnProgramListBase::importTape()
{
    tapeFlows->importTape();
}

void OrnProgramListBase::exportTape()
{
    tapeFlows->exportTape();
}

//==============================================================================
int OrnProgramListBase::getSelectedRow() const
{
    // With no list or no selection the result is -1, which moveSelected and confirmWrite both
    // reject.
    if (programListBox == nullptr || programListBox->getNumSelectedRows() == 0)
        return -1;

    return programListBox->getSelectedRow (0);
}

bool OrnProgramListBase::handleButtonClick (juce::Button* button)
{
    // Needed because absent roles are null too: a null argument would otherwise match the first
    // empty slot and run its action.
    if (button == nullptr)
        return false;

    if (button == closeButton)              closeList();
    else if (button == moveUpButton)        moveSelected (-1);
    else if (button == moveDownButton)      moveSelected (1);
    else if (button == writeButton)         confirmWrite (getSelectedRow());
    else if (button == importSingleButton)  fileFlows->importProgram();
    else if (button == importAllButton)     fileFlows->importBank();
    else if (button == tapeImportButton)    importTape();
    else if (button == tapeExportButton)    exportTape();
    else if (button == exportSingleButton)  fileFlows->exportProgram();
    else if (button == exportAllButton)     fileFlows->exportBank();
    else                                    return false;

    // Reached after closeList as well, when this object may already be deleted, so it must not
    // read a member.
    return true;
}

// Returns true when the action must not go on, and has then already told the user why. Callers
// just return.
bool OrnProgramListBase::refusedWhileProtected()
{
    // While a tutorial plays its own program the bank is protected; storing would silently do
    // nothing and a move would change the user's bank behind the tutorial's back.
    if (! engine.isWriteProtected())
        return false;

    bxjuce::showMessageAlert (this, TRANS (protectedTitle), TRANS (protectedMessage));
    return true;
}

void OrnProgramListBase::moveSelected (int step)
{
    const int row = getSelectedRow();
    const int target = row + step;

    // The row is tested apart from the target: with nothing selected, row is -1 and a step of 1
    // gives target 0, which looks valid. Row 0 moved up gives -1 and row 127 moved down gives 128,
    // and both are dropped.
    if (row < 0 || target < 0 || target >= numRows)
        return;

    if (refusedWhileProtected())
        return;

    auto* library = processor.getSoundFontLibrary();
    // The callback is the undo step for the assignments. Swapping the same two slots again
    // restores them, because a swap is its own inverse.
    OrnBankChange change (engine, [library, row, target]
    {
        if (library != nullptr)
            library->swapAssignments (row, target);
    });

    {
        // The inner block keeps the edit lock to the swap alone; the file is saved later without
        // holding it.
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        engine.swapPrograms (row, target);
    }

    // Keeps each SoundFont assignment with the program it belongs to.
    if (library != nullptr)
        library->swapAssignments (row, target);

    // A move that the bank file does not take is put back, so that the list shows the order
    // that the next start will have.
    const bool saved = change.save (processor.getUserBank(), alerts, movedWhat);
    // Reported for failure as well as success; only a saved move goes on to store the standalone
    // state.
    processor.bankSaveFinished (saved);

    if (saved)
        ORNAudioProcessor::saveStateIfStandalone();
}

// Only asks; the write itself happens in writeConfirmed once the answer arrives.
void OrnProgramListBase::confirmWrite (int row)
{
    if (row < 0 || row >= numRows)
        return;

    if (refusedWhileProtected())
        return;

    const auto message = OrnProgramFileFlows::overwriteQuestion (row, engine.getProgramName (row),
                                                                 nameEditor != nullptr ? nameEditor->getText() : juce::String());

    // The row is captured by value, so the slot named in the question is the one written even if
    // the selection moves meanwhile. The list may also be closed before the answer, hence the
    // SafePointer.
    bxjuce::showConfirmAlert (this, TRANS (writeTitle), message,
                              [safe = juce::Component::SafePointer<OrnProgramListBase> (this), row] (int result)
                              {
                                  if (safe != nullptr)
                                      safe->writeConfirmed (result, row);
                              });
}

void OrnProgramListBase::writeConfirmed (int result, int row)
{
    // Only 1 confirms; any other result leaves bank, name and assignments as they were.
    if (result != 1)
        return;

    // A tutorial may have started while the question was open.
    if (refusedWhileProtected())
        return;

    // Everything the rollback needs is copied before the first change: the current program's name,
    // the record about to be overwritten and the assignments.
    const int current = engine.getCurrentProgramIndex();
    const auto oldName = engine.getProgramName (current);
    const auto oldSlot = engine.getProgramRecord (row);
    auto* library = processor.getSoundFontLibrary();
    const auto oldAssignments = library != nullptr ? library->assignmentsWithEditToJson() : juce::String();

    // Renamed before storeProgram, so that the stored program carries the typed name. Without a
    // name editor the old name is kept.
    processor.changeProgramName (current, nameEditor != nullptr ? nameEditor->getText() : oldName);

    {
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        engine.storeProgram (row);
    }

    // A write is done only once the bank file holds it. Otherwise the bank in memory goes back
    // to what the file holds, so that nothing shows the program as stored; the edits stay in
    // the edit buffer and the list stays open for another try.
    const auto saved = processor.getUserBank().save();
    processor.bankSaveFinished (saved.wasOk());

    if (saved.failed())
    {
        {
            const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
            // Puts the old record back under the same lock that the store used.
            engine.setProgramRecord (row, oldSlot);
        }

        processor.changeProgramName (current, oldName);

        if (library != nullptr)
            library->restoreAssignmentsWithEdit (oldAssignments);

        // The rename and its undo told this list that the programs changed; its refresh would
        // move the selection back to the current program, and another WRITE would then store
        // into that slot instead of the one the player chose.
        refreshPending = false;

        // Without a refresh pending, the rows are redrawn here to show the restored names, with
        // the selection left alone.
        if (programListBox != nullptr)
            programListBox->repaint();

        alerts.showError ("Error", OrnBankChange::saveFailure (processor.getUserBank(), saved, writtenWhat, TRANS (saveFailedMessage)));
        return;
    }

    // Reached only after a successful save: the slot just written becomes the current program.
    // closeList comes last because it may delete this object.
    processor.setCurrentProgram (row);
    ORNAudioProcessor::saveStateIfStandalone();
    closeList();
}

//==============================================================================
void OrnProgramListBase::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (writeMode ? writeColour : browseColour));
}

bool OrnProgramListBase::keyPressed (const juce::KeyPress& key)
{
    // Other keys are reported as unhandled so that they can travel on to the parent components.
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;

    closeList();
    return true;
}

void OrnProgramListBase::parentHierarchyChanged()
{
    // Once on screen the rows take the keys, so that the cursor keys browse, Return chooses and
    // Escape closes without a click first.
    if (focusGiven || programListBox == nullptr || ! isShowing())
        return;

    // Set only once the tests above have passed, so an early call without a list box or off screen
    // does not use up the single chance. Later hierarchy changes then cannot take the focus from
    // the control in use.
    focusGiven = true;
    programListBox->grabKeyboardFocus();
}

//==============================================================================
void OrnProgramListBase::currentProgramChanged()  { refreshPending = true; }
// Which program or list entry changed does not matter, since the refresh reads the current index
// afresh.
void OrnProgramListBase::programListChanged()     { refreshPending = true; }
void OrnProgramListBase::programChanged (int)     { refreshPending = true; }

void OrnProgramListBase::timerCallback()
{
    // The exchange reads and clears the flag in one step. Several notifications between two ticks
    // cause one refresh, and one that arrives during the refresh sets the flag again for the next
    // tick.
    if (refreshPending.exchange (false))
        selectCurrentRow();
}

void OrnProgramListBase::selectCurrentRow()
{
    if (programListBox == nullptr)
        return;

    const int current = engine.getCurrentProgramIndex();
    // Deselects the other rows. The resulting selectedRowsChanged finds the row equal to the
    // current program and returns, so following a change does not load it again.
    programListBox->selectRow (current, false, true);
    programListBox->scrollToEnsureRowIsOnscreen (current);
}

//==============================================================================
int OrnProgramListBase::getNumRows()
{
    return numRows;
}

juce::String OrnProgramListBase::getRowText (int row) const
{
    // Rows count from zero and are padded to three digits, so the list runs from "000" to "127".
    return juce::String (row).paddedLeft ('0', 3) + ": " + engine.getProgramName (row);
}

void OrnProgramListBase::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box may ask for rows past the last one when it is taller than its content.
    if (row < 0 || row >= numRows)
        return;

    const auto w = (float) width, h = (float) height;

    if (selected)
    {
        g.fillAll (juce::Colour (selectedRowColour));
    }
    else
    {
        // Even rows get a faint band: the colour's alpha of 0x10 is 16 of 255, about 6 percent,
        // over the background from paint.
        if (row % 2 == 0)
            g.fillAll (juce::Colour (bandColour));

        g.setColour (juce::Colour (rowLineColour));
        g.drawLine (0.0f, h - 1.0f, w, h - 1.0f, 1.0f);
    }

    g.setColour (juce::Colour (rowLineColour));
    g.drawLine (w - 1.0f, 0.0f, w - 1.0f, h, 1.0f);

    g.setColour (selected ? juce::Colours::black : juce::Colour (selectedRowColour));
    // The text height follows the row height, so a row of 40 gives 24. A layout has to keep its
    // rows well above 16.
    g.setFont (g.getCurrentFont().withHeight ((float) (height - 16)));
    g.drawText (getRowText (row), 8, 0, width - 16, height, juce::Justification::centredLeft, true);
}

void OrnProgramListBase::selectedRowsChanged (int lastRowSelected)
{
    // In write mode a selection only marks the destination, so it must not load anything over the
    // edit buffer. A cleared selection arrives as a negative row.
    if (writeMode || ! listInitialised || lastRowSelected < 0 || lastRowSelected >= numRows)
        return;

    // When the selection follows a change made elsewhere, the program is already loaded; loading
    // it again would only throw away edits made since.
    if (lastRowSelected == engine.getCurrentProgramIndex())
        return;

    processor.setCurrentProgram (lastRowSelected);
}

void OrnProgramListBase::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // A double click and Return share one path, so both ask in write mode and both choose and
    // close in browse mode.
    returnKeyPressed (row);
}

void OrnProgramListBase::returnKeyPressed (int row)
{
    // The list stays open here; it closes only after the write has been confirmed and saved.
    if (writeMode)
        return confirmWrite (row);

    if (row < 0 || row >= numRows)
        return;

    processor.setCurrentProgram (row);

    // The row's own mouse or key handler is still running: the list goes once it has returned.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<OrnProgramListBase> (this)]
    {
        // The list may have been closed by other means before this message is delivered.
        if (safe != nullptr)
            safe->closeList();
    });
}

//==============================================================================
void OrnProgramListBase::handleNoteOn (juce::MidiKeyboardState*, int, int note, float velocity)
{
    // Called for keyboardState only between initialiseList and releaseListeners; the channel is
    // ignored and the echo object does the playing.
    keyEcho.keyPressed (note, velocity);
}

void OrnProgramListBase::handleNoteOff (juce::MidiKeyboardState*, int, int note, float velocity)
{
    keyEcho.keyReleased (note, velocity);
}
