#include "ZelPanelState.h"

#include "OrnEngine.h"

namespace
{
using ork::zel::ZelEditItemTable;
using ork::zel::ZelItemKind;

constexpr uint8_t blockVersion = 1;
constexpr int chordsOffset = 6;
constexpr int transposeStepOffset = 70;
constexpr int transposeOnOffset = 71;

// Largest accepted MIDI-page value (block bytes 1 to 5).
constexpr uint8_t midiPageMaxima[5] = { 15, 100, 3, 1, 10 };
constexpr uint8_t chordNoteMax = 25;
constexpr uint8_t transposeStepMax = 12;

constexpr int defaultChord[ZelPanelState::notesPerChord] = { 13, 17, 20, 18 };

// A display code that shows user glyph g: glyphs are kept twice, and the upper copy can live
// in a text.
constexpr juce::juce_wchar glyph (int g) noexcept { return (juce::juce_wchar) (8 + g); }

constexpr int chordPlayValue = 57;
constexpr int protectBlinks = 6, protectPeriodMs = 312;
constexpr int copyBlinks = 4, copyPeriodMs = 156;
constexpr int autoTuneMs = 1000;
constexpr int repeatDelayMs = 300, repeatPeriodMs = 30;

/** A display line under construction: one display code per cell. */
struct Line
{
    explicit Line (const juce::String& text) { set (text); }

    void set (const juce::String& text)
    {
        cells.fill (' ');
        auto p = text.getCharPointer();

        for (int i = 0; i < ZelPanelState::lineLength && ! p.isEmpty(); ++i)
            cells[(size_t) i] = p.getAndAdvance();
    }

    void put (int column, const juce::String& text)
    {
        auto p = text.getCharPointer();

        for (int i = column; i < ZelPanelState::lineLength && ! p.isEmpty(); ++i)
            cells[(size_t) i] = p.getAndAdvance();
    }

    void put (int column, juce::juce_wchar code)
    {
        if (column >= 0 && column < ZelPanelState::lineLength)
            cells[(size_t) column] = code;
    }

    juce::String toString() const
    {
        juce::juce_wchar text[ZelPanelState::lineLength + 1] {};
        std::copy (cells.begin(), cells.end(), text);
        return juce::String (juce::CharPointer_UTF32 (text));
    }

    std::array<juce::juce_wchar, ZelPanelState::lineLength> cells;
};

juce::String twoDigits (int value) { return juce::String::formatted ("%02d", value); }

bool isBankOrNumber (int button) noexcept { return button >= 0 && button < ZelPanelButton::edit; }

/** The absolute value that a VALUE position gives a kind, d = 0..100. */
int kindAbsolute (ZelItemKind kind, int d, int position) noexcept
{
    switch (kind)
    {
        case ZelItemKind::freq:        return d * 10 / 27;
        case ZelItemKind::signed100:   return 2 * d - 100;
        case ZelItemKind::wave:        return d / 26;
        case ZelItemKind::onOff:       return d / 51;
        case ZelItemKind::bendWidth:   return d / 14;
        case ZelItemKind::trigger:     return d / 51;
        case ZelItemKind::filter:      return d / 26;
        case ZelItemKind::chordNumber: return position / 16;
        case ZelItemKind::level:
        case ZelItemKind::nameChar:
        case ZelItemKind::chordTable:
        default:                       return d;
    }
}

/** A chord note 0..25 in two cells: 12 is no note; else an offset of -12..+12, the magnitudes
    10 to 12 as the glyphs that print two digits in one cell. */
juce::String chordNoteText (int n)
{
    if (n == 12)
        return "  ";

    const int offset = n < 12 ? n - 12 : n - 13;

    if (offset == 0)
        return "00";

    const int magnitude = std::abs (offset);
    const auto digit = magnitude < 10 ? (juce::juce_wchar) ('0' + magnitude) : glyph (magnitude - 5);
    return juce::String::charToString (offset < 0 ? '-' : '+') + juce::String::charToString (digit);
}
} // namespace

ZelPanelState::ZelPanelState()
{
    for (auto& chord : chordTable)
        for (int k = 0; k < notesPerChord; ++k)
            chord[(size_t) k] = defaultChord[k];
}

//==============================================================================
void ZelPanelState::writeSettingsBlock (uint8_t* out) const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);

    std::fill (out, out + blockSize, uint8_t (0));
    out[0] = blockVersion;

    const int midiPage[5] = { midiChannel, threshold, controlMode, programChangeOn, cptValue };

    for (int i = 0; i < 5; ++i)
        out[1 + i] = (uint8_t) midiPage[i];

    for (size_t c = 0; c < chordTable.size(); ++c)
        for (size_t k = 0; k < (size_t) notesPerChord; ++k)
            out[(size_t) chordsOffset + c * notesPerChord + k] = (uint8_t) chordTable[c][k];

    out[transposeStepOffset] = (uint8_t) transposeStep;
    out[transposeOnOffset] = transposeOn ? 1 : 0;
}

ZelPanelState::SettingsBlock ZelPanelState::getSettingsBlock() const
{
    SettingsBlock block;
    writeSettingsBlock (block.data());
    return block;
}

ZelPanelState::SettingsBlock ZelPanelState::getDefaultSettingsBlock()
{
    const ZelPanelState fresh;
    return fresh.getSettingsBlock();
}

bool ZelPanelState::readSettingsBlock (const void* bytes, int size)
{
    if (bytes == nullptr || size != blockSize)
        return false;

    const auto* in = static_cast<const uint8_t*> (bytes);

    if (in[0] != blockVersion)
        return false;

    for (int i = 0; i < 5; ++i)
        if (in[1 + i] > midiPageMaxima[i])
            return false;

    for (int i = chordsOffset; i < transposeStepOffset; ++i)
        if (in[i] > chordNoteMax)
            return false;

    if (in[transposeStepOffset] > transposeStepMax || in[transposeOnOffset] > 1)
        return false;

    const std::lock_guard<std::recursive_mutex> guard (lock);

    midiChannel = in[1];
    threshold = in[2];
    controlMode = in[3];
    programChangeOn = in[4];
    cptValue = in[5];

    for (size_t c = 0; c < chordTable.size(); ++c)
        for (size_t k = 0; k < (size_t) notesPerChord; ++k)
            chordTable[c][k] = in[(size_t) chordsOffset + c * notesPerChord + k];

    transposeStep = in[transposeStepOffset];
    transposeOn = in[transposeOnOffset] != 0;

    // A restored panel starts again from the engine.
    synced = false;
    buttonDown.fill (false);
    endMessage();
    return true;
}

//==============================================================================
void ZelPanelState::sync (Backend& backend)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);

    transposeOn = juce::jlimit (-24, 24, backend.getTranspose()) != 0;

    if (! synced || backend.getCurrentProgram() != program || backend.getReloadCounter() != reloadCounter)
    {
        reload (backend);
        return;
    }

    if (mode != ZelPanelMode::play)
        return;

    const auto editProgram = backend.getEditProgram();
    const bool differs = editProgram != backend.getStoredProgram();

    // A parked edit stays parked while the edit buffer still plays the stored program.
    if (differs || ! editCopyHeld)
    {
        editCopy = editProgram;

        if (differs)
        {
            edited = true;
            editCopyHeld = false;
        }
    }
}

void ZelPanelState::reload (Backend& backend)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);

    if (isMessageShowing())
        buttonDown = pendingButtons;

    endMessage();

    program = backend.getCurrentProgram();
    reloadCounter = backend.getReloadCounter();
    editCopy = backend.getEditProgram();

    subItem.fill (0);
    editRow = 0;
    mode = ZelPanelMode::play;
    returnMode = ZelPanelMode::play;
    editCopyHeld = false;
    synced = true;
    edited = false;
}

void ZelPanelState::setButton (int button, bool down, Backend& backend)
{
    if (button < 0 || button >= numButtons)
        return;

    const std::lock_guard<std::recursive_mutex> guard (lock);
    sync (backend);

    // Auto-tune works even through a message.
    if (button == ZelPanelButton::autoTune)
    {
        const bool wasDown = buttonDown[(size_t) button];
        pendingButtons[(size_t) button] = down;
        buttonDown[(size_t) button] = down;

        if (down && ! wasDown)
        {
            autoTuneRemainingMs = autoTuneMs;
            backend.restartAnalogWarmUp();
        }

        return;
    }

    if (isMessageShowing())
    {
        pendingButtons[(size_t) button] = down;
        return;
    }

    if (buttonDown[(size_t) button] == down)
        return;

    buttonDown[(size_t) button] = down;

    if (down)
        pressButton (button, backend);
}

void ZelPanelState::pressButton (int button, Backend& backend)
{
    const bool playOrEdit = mode == ZelPanelMode::play || mode == ZelPanelMode::edit;

    if (button == ZelPanelButton::write)
    {
        if (playOrEdit)
        {
            if (backend.isMemoryProtected())
            {
                showMessage ("MEMORY PROTECT !", protectBlinks, protectPeriodMs);
            }
            else
            {
                returnMode = mode;
                mode = ZelPanelMode::write;
                writeHalf = program & 64;
                writeBank = writeNumber = -1;
            }
        }
        else if (mode == ZelPanelMode::write)
        {
            mode = returnMode;

            if (writeBank >= 0 && writeNumber >= 0 && ! backend.isMemoryProtected())
            {
                const int target = writeHalf + 8 * writeBank + writeNumber;

                // A refused store leaves the panel where it was: nothing was written.
                if (backend.storeProgram (target))
                {
                    program = target;
                    reloadCounter = backend.getReloadCounter();
                    edited = false;
                }
            }
        }

        return;
    }

    if (button == ZelPanelButton::transpose || button == ZelPanelButton::midi)
    {
        const auto own = button == ZelPanelButton::transpose ? ZelPanelMode::transpose : ZelPanelMode::midi;

        if (mode == own)
        {
            mode = returnMode;
        }
        else if (playOrEdit)
        {
            returnMode = mode;
            mode = own;
        }

        return;
    }

    if (mode == ZelPanelMode::tape)
    {
        if (button == ZelPanelButton::tape || button == ZelPanelButton::edit || button == ZelPanelButton::backward)
        {
            mode = returnMode;
        }
        else if (button == ZelPanelButton::number1 + 5)
        {
            mode = returnMode;
            backend.startTapeExport();
        }
        else if (button == ZelPanelButton::number1 + 7)
        {
            mode = returnMode;
            backend.startTapeImport();
        }

        return;
    }

    if (button == ZelPanelButton::tape && mode == ZelPanelMode::play)
    {
        returnMode = ZelPanelMode::play;
        mode = ZelPanelMode::tape;
        return;
    }

    if ((button == ZelPanelButton::edit || button == ZelPanelButton::backward) && mode == ZelPanelMode::write)
    {
        mode = returnMode;
        writeBank = writeNumber = -1;
        return;
    }

    if (button == ZelPanelButton::down || button == ZelPanelButton::up)
    {
        const int other = button == ZelPanelButton::down ? ZelPanelButton::up : ZelPanelButton::down;

        if (! buttonDown[(size_t) other])
        {
            repeatElapsedMs = 0;
            repeatNextMs = repeatDelayMs;
        }

        adjustValue (button == ZelPanelButton::down ? -1 : 1, -1, backend);
        return;
    }

    if (isBankOrNumber (button))
    {
        const int column = button % 8;
        const bool isBank = button < ZelPanelButton::number1;

        if (mode == ZelPanelMode::play)
        {
            int half = program & 64, bank = (program >> 3) & 7, number = program & 7;

            if (isBank && column == bank)
                half ^= 64;
            else if (isBank)
                bank = column;
            else
                number = column;

            backend.selectProgram (half + 8 * bank + number);
            reload (backend);
        }
        else if (mode == ZelPanelMode::write)
        {
            if (isBank)
            {
                if (column == writeBank)
                    writeHalf ^= 64;

                writeBank = column;
            }
            else
            {
                writeNumber = column;
            }
        }
        else if (mode == ZelPanelMode::edit)
        {
            const int partner = isBank ? button + 8 : button - 8;
            selectRow (button, buttonDown[(size_t) partner], backend);
        }

        return;
    }

    if (button == ZelPanelButton::edit && mode == ZelPanelMode::play)
    {
        mode = ZelPanelMode::edit;
        editCopyHeld = false;
        backend.applyPanelProgram (editCopy);
        valueDeadBand = 8;
        return;
    }

    if (button == ZelPanelButton::edit && mode == ZelPanelMode::edit)
    {
        // The edits are parked and the stored sound returns until Edit is pressed again.
        editCopy = backend.getEditProgram();
        backend.applyPanelProgram (backend.getStoredProgram());
        mode = ZelPanelMode::play;
        editCopyHeld = true;
        return;
    }

    if (button == ZelPanelButton::backward && mode == ZelPanelMode::edit)
    {
        const int count = ZelEditItemTable::rows[editRow].count;
        subItem[(size_t) editRow] = (subItem[(size_t) editRow] + count - 1) % count;
        return;
    }

    if (button == ZelPanelButton::tape && mode == ZelPanelMode::edit)
        selectRow (ZelEditItemTable::chordTableRow, false, backend);
}

void ZelPanelState::selectRow (int row, bool bothKeys, Backend& backend)
{
    if (row < 0 || row >= ZelEditItemTable::numRows)
        return;

    const std::lock_guard<std::recursive_mutex> guard (lock);

    const bool copyable = row != 5 && row != 7 && row != ZelEditItemTable::chordRow
                          && row != ZelEditItemTable::nameRow && row != ZelEditItemTable::chordTableRow;

    if (bothKeys && copyable)
    {
        // The same section of the other source, value for value.
        auto edit = backend.getEditProgram();
        const int source = row ^ 8;
        const int count = (row == 4 || row == 12) ? 1 : 5;

        for (int k = 0; k < count; ++k)
            edit.values[(size_t) ZelEditItemTable::item (row, k).valueIndex]
                = edit.values[(size_t) ZelEditItemTable::item (source, k).valueIndex];

        backend.applyPanelProgram (edit);
        edited = true;
        showMessage (renderLine (backend), copyBlinks, copyPeriodMs);
        pendingRow = row;
        return;
    }

    if (row == editRow)
        subItem[(size_t) row] = (subItem[(size_t) row] + 1) % ZelEditItemTable::rows[row].count;

    editRow = row;

    if (row == ZelEditItemTable::chordRow && backend.getEditProgram().values[chordPlayValue] == 0)
        subItem[(size_t) row] = 0;

    valueDeadBand = 8;
}

void ZelPanelState::adjustValue (int delta, int position, Backend& backend)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    const bool absolute = position >= 0;

    switch (mode)
    {
        case ZelPanelMode::play:
            if (absolute)
                return;

            backend.selectProgram ((program + delta) & 127);
            reload (backend);
            return;

        case ZelPanelMode::transpose:
        {
            const int semitones = juce::jlimit (-24, 24, absolute ? (position * 48 + 127) / 255 - 24
                                                                  : delta + backend.getTranspose());
            transposeOn = semitones != 0;
            backend.setTranspose (semitones != 0, semitones);
            return;
        }

        case ZelPanelMode::midi:
            backend.setProgramChangeEnabled (absolute ? position > 127 : delta > 0);
            return;

        case ZelPanelMode::edit:
            edited = true;
            adjustItem (delta, position, backend);
            return;

        case ZelPanelMode::write:
        case ZelPanelMode::tape:
        default:
            return;
    }
}

void ZelPanelState::adjustItem (int delta, int position, Backend& backend)
{
    const bool absolute = position >= 0;
    const int d = absolute ? position * 100 / 255 : 0;
    const int sub = subItem[(size_t) editRow];

    if (editRow == ZelEditItemTable::chordTableRow)
    {
        if (sub == 0)
        {
            chordNumber = juce::jlimit (0, numChords - 1, absolute ? position / 16 : chordNumber + delta);
        }
        else
        {
            auto& note = chordTable[(size_t) chordNumber][(size_t) sub - 1];
            note = juce::jlimit (0, (int) chordNoteMax, absolute ? d / 4 : note + delta);
        }

        return;
    }

    auto edit = backend.getEditProgram();

    if (editRow == ZelEditItemTable::nameRow)
    {
        edit.name.resize ((size_t) ZelPanelProgram::nameLength, ' ');
        const int current = (uint8_t) edit.name[(size_t) sub];
        edit.name[(size_t) sub] = (char) juce::jlimit (32, 95, absolute ? position / 4 + 32 : current + delta);
        backend.applyPanelProgram (edit);
        return;
    }

    const auto& item = currentItem();
    int minimum = 0, maximum = 0;
    ZelEditItemTable::kindRange (item.kind, minimum, maximum);
    int absoluteValue = kindAbsolute (item.kind, d, position);

    int parameterMin = minimum, parameterMax = maximum;
    backend.getParameterRange (item.valueIndex, parameterMin, parameterMax);

    if (parameterMin != minimum || parameterMax != maximum)
    {
        minimum = parameterMin;
        maximum = parameterMax;
        absoluteValue = minimum + d * (maximum - minimum) / 100;
    }

    auto& value = edit.values[(size_t) item.valueIndex];
    value = juce::jlimit (minimum, maximum, absolute ? absoluteValue : value + delta);
    backend.applyPanelProgram (edit);
}

//==============================================================================
juce::String ZelPanelState::renderLine (Backend& backend)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);

    if (autoTuneRemainingMs > 0)
        return "-<<AUTO  TUNE>>-";

    if (isMessageShowing())
    {
        const bool blank = messagePeriodMs > 0 && ((messageElapsedMs / messagePeriodMs) & 1) != 0;
        return Line (blank ? juce::String() : message).toString();
    }

    switch (mode)
    {
        case ZelPanelMode::play:
        {
            Line line ((program & 64) != 0 ? "E" : "P");
            line.put (1, (juce::juce_wchar) ('1' + ((program >> 3) & 7)));
            line.put (2, (juce::juce_wchar) ('1' + (program & 7)));
            line.put (3, edited ? "~ " : ": ");

            const auto name = backend.getEditProgram().name;
            for (int i = 0; i < ZelPanelProgram::nameLength && i < (int) name.size(); ++i)
                line.put (5 + i, (juce::juce_wchar) (uint8_t) name[(size_t) i]);

            return line.toString();
        }

        case ZelPanelMode::write:
        {
            Line line ("PROGRAM NO.  :--");
            line.put (13, writeHalf == 64 ? 'E' : 'P');
            if (writeBank >= 0)
                line.put (14, (juce::juce_wchar) ('1' + writeBank));
            if (writeNumber >= 0)
                line.put (15, (juce::juce_wchar) ('1' + writeNumber));
            return line.toString();
        }

        case ZelPanelMode::tape:
            return Line ("TAPE: SAVE/LOAD").toString();

        case ZelPanelMode::transpose:
            return Line ("TRANSPOSE " + noteNameText (backend.getTranspose())).toString();

        case ZelPanelMode::midi:
            return Line (backend.isProgramChangeEnabled() ? "P.CHANG ENABLE" : "P.CHANG DISABLE").toString();

        case ZelPanelMode::edit:
        default:
        {
            Line line (currentItem().label);
            juce::String text = line.toString();
            renderItem (text, backend);
            return text;
        }
    }
}

void ZelPanelState::renderItem (juce::String& text, Backend& backend)
{
    Line line (text);
    const auto& item = currentItem();
    const auto edit = backend.getEditProgram();

    if (editRow == ZelEditItemTable::nameRow)
    {
        for (int i = 0; i < ZelPanelProgram::nameLength && i < (int) edit.name.size(); ++i)
            line.put (6 + i, (juce::juce_wchar) (uint8_t) edit.name[(size_t) i]);

        text = line.toString();
        return;
    }

    if (editRow == ZelEditItemTable::chordTableRow)
    {
        line.put (2, twoDigits (chordNumber));

        for (int k = 0; k < notesPerChord; ++k)
            line.put (5 + 3 * k, chordNoteText (chordTable[(size_t) chordNumber][(size_t) k]));

        text = line.toString();
        return;
    }

    const int value = edit.values[(size_t) item.valueIndex];
    int minimum = 0, maximum = 0;
    backend.getParameterRange (item.valueIndex, minimum, maximum);

    if (minimum < 0)
    {
        if (std::abs (value) < 100)
            line.put (13, signedText (value, 3));
        else
            line.put (12, signedText (value, 4));

        text = line.toString();
        return;
    }

    switch (item.kind)
    {
        case ZelItemKind::freq:
            line.put (13, signedText (value - 12, 3));
            break;

        case ZelItemKind::signed100:
            line.put (13, signedText (value, 3));
            break;

        case ZelItemKind::wave:
        {
            static constexpr int shapes[4][4] = { { 0, 0, 0, 0 }, { 1, 2, 1, 2 }, { 3, 3, 3, 3 }, { 0, -1, 1, 2 } };
            const auto& shape = shapes[juce::jlimit (0, 3, value)];

            for (int k = 0; k < 4; ++k)
                line.put (12 + k, shape[k] < 0 ? (juce::juce_wchar) '+' : glyph (shape[k]));
            break;
        }

        case ZelItemKind::onOff:
            line.put (13, value == 1 ? "ON " : "OFF");
            break;

        case ZelItemKind::bendWidth:
            line.put (14, (value < 10 ? " " : "") + juce::String (value));
            break;

        case ZelItemKind::trigger:
            if (value == 1)
                line.set ("TRIGGER  :MULTI ");
            break;

        case ZelItemKind::filter:
            line.set (value == 0 ? juce::String ("FILTER    OFF   ") : "FILTER     " + juce::String (value) + "    ");
            break;

        case ZelItemKind::chordNumber:
            line.put (12, twoDigits (value));
            break;

        case ZelItemKind::level:
        case ZelItemKind::nameChar:
        case ZelItemKind::chordTable:
        default:
            line.put (13, twoDigits (value).paddedLeft (' ', 3));
            break;
    }

    text = line.toString();
}

juce::String ZelPanelState::signedText (int value, int cells)
{
    const auto text = value == 0 ? juce::String ("00")
                                 : juce::String (value < 0 ? "-" : "+") + juce::String (std::abs (value));
    return text.paddedLeft (' ', cells);
}

//==============================================================================
void ZelPanelState::showMessage (const juce::String& text, int blinks, int periodMs)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);

    message = text;
    messageBlinks = blinks;
    messagePeriodMs = periodMs;
    messageElapsedMs = 0;
    pendingRow = -1;
    pendingButtons = buttonDown;
}

bool ZelPanelState::isMessageShowing() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return messageBlinks > 0;
}

void ZelPanelState::endMessage()
{
    message.clear();
    messageBlinks = 0;
}

void ZelPanelState::advance (int elapsedMs, Backend& backend)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);

    autoTuneRemainingMs = juce::jmax (0, autoTuneRemainingMs - elapsedMs);

    if (isMessageShowing())
    {
        messageElapsedMs += elapsedMs;

        if (messageElapsedMs < messageBlinks * messagePeriodMs)
            return;

        const int row = pendingRow;
        const auto heldBack = pendingButtons;
        endMessage();
        pendingRow = -1;

        if (row >= 0)
            selectRow (row, false, backend);

        // Replayed in order; a replayed press may start another message, which then holds
        // back the rest again.
        for (int i = 0; i < numButtons; ++i)
            if (heldBack[(size_t) i] != buttonDown[(size_t) i])
                setButton (i, heldBack[(size_t) i], backend);

        return;
    }

    const bool downHeld = buttonDown[(size_t) ZelPanelButton::down];
    const bool upHeld = buttonDown[(size_t) ZelPanelButton::up];

    if (! downHeld && ! upHeld)
        return;

    repeatElapsedMs += elapsedMs;

    while (repeatNextMs <= repeatElapsedMs)
    {
        if (downHeld)
            adjustValue (-1, -1, backend);
        if (upHeld)
            adjustValue (1, -1, backend);

        repeatNextMs += repeatPeriodMs;
    }
}

int ZelPanelState::getCursorColumn() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);

    if (mode != ZelPanelMode::edit || isMessageShowing() || autoTuneRemainingMs > 0)
        return -1;

    const int sub = subItem[(size_t) editRow];

    if (editRow == ZelEditItemTable::nameRow)
        return sub + 6;

    if (editRow == ZelEditItemTable::chordTableRow)
        return 3 * sub + 3;

    return -1;
}

const ork::zel::ZelEditItem& ZelPanelState::currentItem() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return ZelEditItemTable::item (editRow, subItem[(size_t) editRow]);
}

int ZelPanelState::currentSubItem() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return subItem[(size_t) editRow];
}
