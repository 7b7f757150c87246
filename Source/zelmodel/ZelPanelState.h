#pragma once

#include "PanelBackend.h"
#include "ZelEditItemTable.h"
#include "ZelPanelProgram.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <mutex>

enum class ZelPanelMode { play = 0, edit = 1, write = 2, tape = 3, transpose = 4, midi = 5 };

/** The panel's buttons; the value is the index the model keeps their state under. */
namespace ZelPanelButton
{
enum : int
{
    bank1 = 0, number1 = 8, edit = 16, backward = 17, down = 18, up = 19, write = 20,
    autoTune = 21, midi = 22, tape = 23, transpose = 24
};
constexpr int count = 25;
}

/** The emulated front panel: its modes, its button state machine, its edit pages and its
    16-character display line. It lives in the processor rather than in the editor, so that
    the mode, the chord table and the transpose outlive closing and reopening the editor, and
    its settings travel with the plug-in state as a 72-byte block.

    Every operation takes `lock` (a recursive mutex: operations call one another) and is handed
    the back-end it reads and changes the instrument through; the record keeps no pointer to
    one. Display lines hold display codes (one character per cell); the user glyphs are written
    as codes 8 to 15, which show the same pictures as 0 to 7 and survive in a text. */
class ZelPanelState
{
public:
    static constexpr int blockSize = 72;
    static constexpr int numChords = 16;
    static constexpr int notesPerChord = 4;
    static constexpr int lineLength = 16;
    static constexpr int numButtons = ZelPanelButton::count;

    using SettingsBlock = std::array<uint8_t, blockSize>;
    using Backend = ork::zel::PanelBackend;

    ZelPanelState();

    /** The settings as the block that the plug-in state carries. */
    void writeSettingsBlock (uint8_t* out) const;
    SettingsBlock getSettingsBlock() const;

    /** The block that a newly made record writes. */
    static SettingsBlock getDefaultSettingsBlock();

    /** Takes the settings from a block. Refuses, changing nothing, a block of any other size, one
        whose version byte is not 1, or one with a value outside its range. A block taken makes
        the next sync reload, releases every button and ends any message. */
    bool readSettingsBlock (const void* bytes, int size);

    //==============================================================================
    void sync (Backend&);
    void reload (Backend&);
    void setButton (int button, bool down, Backend&);
    /** A step (position -1) or an absolute VALUE position 0..255 (delta 0). */
    void adjustValue (int delta, int position, Backend&);
    void selectRow (int row, bool bothKeys, Backend&);
    juce::String renderLine (Backend&);
    void showMessage (const juce::String& text, int blinks, int periodMs);
    bool isMessageShowing() const;

    /** Advances the clocks by a timer tick: the auto-tune line, the message (and what it held
        back) or the auto-repeat of a held Down or Up. */
    void advance (int elapsedMs, Backend&);

    /** The cell of the display cursor, or -1 for none. */
    int getCursorColumn() const;

    const ork::zel::ZelEditItem& currentItem() const;
    int currentSubItem() const;

    /** The text of a signed value, right-aligned in the cells ("00" for 0, "+5", "-50"). */
    static juce::String signedText (int value, int cells);

    //==============================================================================
    mutable std::recursive_mutex lock;

    int64_t reloadCounter = 0;
    bool synced = false;
    bool edited = false;
    bool transposeOn = false;
    bool editCopyHeld = false;
    ZelPanelMode mode = ZelPanelMode::play;
    ZelPanelMode returnMode = ZelPanelMode::play;
    int program = 0;
    int editRow = 0;
    int writeBank = -1, writeNumber = -1;
    int writeHalf = 0;
    int transposeStep = 9;
    int chordNumber = 0;
    int valuePosition = 0;
    int valueDeadBand = 0;
    int repeatElapsedMs = 0;
    int repeatNextMs = 300;
    std::array<int, ork::zel::ZelEditItemTable::numRows> subItem {};
    std::array<bool, numButtons> buttonDown {};
    int midiChannel = 0, threshold = 0, controlMode = 0, programChangeOn = 0, cptValue = 0;
    std::array<std::array<int, notesPerChord>, numChords> chordTable;
    ZelPanelProgram editCopy;
    int autoTuneRemainingMs = 0;
    juce::String message;
    int messageBlinks = 0;
    int messagePeriodMs = 0;
    int messageElapsedMs = 0;
    int pendingRow = -1;
    std::array<bool, numButtons> pendingButtons {};

private:
    void endMessage();
    void pressButton (int button, Backend&);
    void adjustItem (int delta, int position, Backend&);
    void renderItem (juce::String& line, Backend&);

    JUCE_DECLARE_NON_COPYABLE (ZelPanelState)
};
