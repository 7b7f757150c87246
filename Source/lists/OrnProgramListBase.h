#pragma once

#include "ORNAudioProcessor.h"
#include "OrnBxFlowAlerts.h"
#include "keyboard/OrnKeyboardEcho.h"
#include "OrnManagerListener.h"
#include "OrnFileChooser.h"
#include "OrnProgramFileFlows.h"
#include "OrnTapeFlows.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <functional>
#include <memory>

/** The program list that the screens open over themselves: 128 rows, one per program. In browse
    mode a row plays its program, and the buttons reorder the bank, import and export program
    and bank files and start the tape flows; an on-screen keyboard plays while the list is open.
    In write mode the list only marks the slot into which WRITE stores the edit buffer under the
    name typed beside it.

    The core owns no layout: a layout creates the controls, points the role slots at them and
    calls initialiseList last; a role a layout leaves out stays null and is skipped.

    Threads: everything runs on the message thread, except the engine's program notifications,
    which may arrive on the audio or MIDI thread and therefore only raise an atomic flag that
    the 30 ms timer acts on. */
class OrnProgramListBase : public juce::Component,
                           public OrnManagerListener,
                           public juce::ListBoxModel,
                           public juce::MidiKeyboardState::Listener,
                           public juce::Timer
{
public:
    static constexpr int numRows = OrnEngine::numPrograms;
    static constexpr int timerIntervalMs = 30;
    static constexpr int nameLength = 10;

    static constexpr juce::uint32 browseColour = 0xff323e44;
    static constexpr juce::uint32 writeColour = 0xff800000;
    static constexpr juce::uint32 selectedRowColour = 0xff00ffbf;
    static constexpr juce::uint32 bandColour = 0x1000ffbf;
    static constexpr juce::uint32 rowLineColour = 0x4000ffbf;

    static constexpr const char* browseHint = "Select a program to play.";
    static constexpr const char* writeHint = "Select a destination and click WRITE.";
    static constexpr const char* writeTitle = OrnProgramFileFlows::writeTitle;
    static constexpr const char* protectedTitle = OrnFlowAlerts::protectedTitle;
    static constexpr const char* protectedMessage = OrnFlowAlerts::protectedMessage;
    static constexpr const char* movedWhat = "The moved programs";
    static constexpr const char* writtenWhat = "The program";
    static constexpr const char* saveFailedMessage = "Could not save a file, please try again. If the problem persists, please reboot your device.";

    /** With reloadUserBank, picks up a user bank file that another instance saved since this one
        last read it. Registers nothing: initialiseList does. */
    OrnProgramListBase (ORNAudioProcessor& processor, bool writeMode, bool reloadUserBank);
    ~OrnProgramListBase() override;

    /** When set, closeList calls it instead of asking the enclosing screen. */
    std::function<void()> onClose;

    /** Ends the list. The list may be deleted before this returns: call it last. */
    void closeList();

    /** Runs the action of one of the list's buttons; false for any other button. */
    bool handleButtonClick (juce::Button* button);

    /** Asks whether the edit buffer may overwrite a row; a negative row does nothing. */
    void confirmWrite (int row);

    void importTape();
    void exportTape();

    /** The chooser that imports and exports open (the system's file dialog until replaced). A
        chooser still open from an earlier flow is dropped with its flow. */
    void setFileChooser (std::unique_ptr<OrnFileChooser> chooser);

    /** Where exports are written before the user chooses a place, and where save dialogs start;
        an unset folder means the system's temporary folder and the working folder. */
    void setExportFolders (const juce::File& temporaryRoot, const juce::File& workingFolder);

    bool isWriteMode() const noexcept { return writeMode; }
    int getSelectedRow() const;
    juce::ListBox* getListBox() const noexcept { return programListBox; }
    juce::MidiKeyboardComponent* getKeyboard() const noexcept { return keyboard; }
    juce::TextEditor* getNameEditor() const noexcept { return nameEditor; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }

    /** The text of a row: "005: FLUTE". */
    juce::String getRowText (int row) const;

    //==============================================================================
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void parentHierarchyChanged() override;

    void currentProgramChanged() override;
    void programListChanged() override;
    void programChanged (int program) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;

    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;

    void timerCallback() override;

protected:
    /** The layout's last constructor step, once every role slot it has is set. */
    void initialiseList();

    /** The layout's first destructor step: no timer, engine or keyboard callback after it. */
    void releaseListeners();

    juce::MidiKeyboardState keyboardState;

    juce::Button* closeButton = nullptr;
    juce::Button* moveUpButton = nullptr;
    juce::Button* moveDownButton = nullptr;
    juce::Button* writeButton = nullptr;
    juce::Button* importSingleButton = nullptr;
    juce::Button* importAllButton = nullptr;
    juce::Button* exportSingleButton = nullptr;
    juce::Button* exportAllButton = nullptr;
    juce::Button* tapeImportButton = nullptr;
    juce::Button* tapeExportButton = nullptr;
    juce::Label* hintLabel = nullptr;
    juce::Label* reorderLabel = nullptr;
    juce::Label* nameLabel = nullptr;
    juce::Label* importLabel = nullptr;
    juce::Label* exportLabel = nullptr;
    juce::TextEditor* nameEditor = nullptr;
    juce::ListBox* programListBox = nullptr;
    juce::MidiKeyboardComponent* keyboard = nullptr;

private:
    void writeConfirmed (int result, int row);
    void moveSelected (int step);
    bool refusedWhileProtected();
    void selectCurrentRow();
    void createFlows();

    ORNAudioProcessor& processor;
    OrnEngine& engine;
    OrnKeyboardEcho keyEcho { processor, keyboardState, OrnKeyboardEcho::Remote::silent };
    const bool writeMode;
    std::atomic<bool> refreshPending { false };
    bool listInitialised = false;
    bool listening = false;
    bool focusGiven = false;

    std::unique_ptr<OrnFileChooser> fileChooser;
    OrnBxFlowAlerts alerts { *this };
    juce::File exportRoot, saveFolder;
    std::unique_ptr<OrnProgramFileFlows> fileFlows;
    std::unique_ptr<OrnTapeFlows> tapeFlows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnProgramListBase)
};
