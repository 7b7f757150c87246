/*
 * Joins six sound modules into one instrument and keeps its programs, system settings and
 * listeners. A flat parameter number is split into a module and a local number, and a change goes
 * to the edit buffer and the owning module together, while the bank keeps the stored programs
 * until storeProgram copies the edit buffer back. Audio runs from the voice, module 0, through the
 * effects to the master equaliser, then noise is added and the output shelves follow. For each
 * span render picks a shortcut for silence, a block path or a per-sample path, depending on what
 * is idle or ramping. MIDI and the saved chunks end in the same setters as direct edits, whereas a
 * bank file replaces the bank alone.
 */
#include "OrnEngine.h"

#include "OrnCore.h"
#include "OrnDelay.h"
#include "OrnDoubling.h"
#include "OrnExciter.h"
#include "FastMath.h"
#include "OrnMasterEQ.h"
#include "OrnProgramMigration.h"
#include "ProgramChunk.h"
#include "OrnVerb.h"
#include "OrnUtf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
    // The columns are minimum, maximum, default, scale and label. A row's index is the setting's
    // number, which also fixes its place in the settings chunk and its NRPN number, so reordering
    // rows would change the meaning of saved data. The scale turns a value into the integer that
    // is stored or sent: a tuning of 440.0 times 10 is 4400.
    const SystemSettingSpec settingSpecs[OrnEngine::numSystemSettings] =
    {
        { 0.0f,    100.0f,  100.0f,  1.0f,    "OUTPUT LEVEL" },
        { 435.0f,  445.0f,  440.0f,  10.0f,   "TUNING" },
        { 0.0f,    96.0f,   2.0f,    1.0f,    "BREATH CC" },
        { 0.0f,    96.0f,   5.0f,    1.0f,    "GLIDE CC" },
        { 0.0f,    96.0f,   1.0f,    1.0f,    "VIB CC" },
        { 0.0f,    1.0f,    1.0f,    1.0f,    "RCV PROG CHG" },
        { 0.0f,    1.0f,    0.0f,    1.0f,    "KNOB MODE" },
        { 0.0f,    2.0f,    0.0f,    1.0f,    "BR SMT TYPE" },
        { 0.0f,    100.0f,  55.0f,   1.0f,    "BR SMT VAL" },
        { 0.0f,    1.0f,    0.675f,  1000.0f, "APF FREQ" },
        { 0.0f,    1.0f,    0.5f,    1000.0f, "APF RESO" },
        { -30.0f,  30.0f,   0.0f,    10.0f,   "APF GAIN" },
        { 100.0f,  1000.0f, 500.0f,  1.0f,    "BPF FREQ" },
        { 0.1f,    30.0f,   0.5f,    10.0f,   "BPF BAND" },
        { -30.0f,  30.0f,   0.0f,    10.0f,   "BPF GAIN" },
        { 100.0f,  400.0f,  200.0f,  1.0f,    "BR VCF AMT" },
        { -24.0f,  24.0f,   0.0f,    1.0f,    "TRANSPOSE" },
        { 0.0f,    1.0f,    0.0f,    1.0f,    "BYPASS EXT" },
        { 0.0f,    1.0f,    0.0f,    1.0f,    "BYPASS DOB" },
        { 0.0f,    1.0f,    0.0f,    1.0f,    "BYPASS DLY" },
        { 0.0f,    1.0f,    0.0f,    1.0f,    "BYPASS REV" },
        { 0.1f,    10.0f,   1.4f,    10.0f,   "VIB RETURN" },
        { 1.0f,    200.0f,  110.0f,  1.0f,    "VIB SMOOTH" },
        { 0.0f,    1.0f,    1.0f,    1.0f,    "PBEND AS VIB" },
        { 0.0f,    100.0f,  50.0f,   1.0f,    "VIB DEPTH" },
        { 0.0f,    100.0f,  50.0f,   1.0f,    "GLIDE DEPTH" },
        { 0.0f,    100.0f,  0.0f,    1.0f,    "AUX IN LEVEL" },
        { 0.0f,    2.0f,    0.0f,    1.0f,    "OVERSAMPLING" },
        { 0.0f,    100.0f,  10.0f,   1.0f,    "ANALOG" },
        { 0.0f,    100.0f,  0.0f,    1.0f,    "NOISE" },
        { -100.0f, 100.0f,  0.0f,    1.0f,    "BREATH CURVE" },
    };

    // Indexed directly by the controller setting's value, 0 to 96. The last entry is not a
    // controller number: 96 stands for aftertouch, which lets one setting choose between the two
    // kinds of source.
    const char* const controllerLabels[97] =
    {
        "00:BANK", "01:MODULATION", "02:BREATH", "03", "04:FOOT CTRL", "05:PORTA TIME",
        "06:DATA ENTRY", "07:VOLUME", "08:BAL CTRL", "09", "10:PAN", "11:EXPRESSION",
        "12", "13", "14", "15", "16:GENERAL 1", "17:GENERAL 2", "18:GENERAL 3", "19:GENERAL 4",
        "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31",
        "32:BANK LSB", "33:MOD LSB", "34:BREATH LSB", "35", "36:FOOT LSB", "37:PORTA T LSB",
        "38:DATA LSB", "39:VOLUME LSB", "40:BAL LSB", "41", "42:PAN LSB", "43:EXP LSB",
        "44", "45", "46", "47", "48:GEN 1 LSB", "49:GEN 2 LSB", "50:GEN 3 LSB", "51:GEN 4 LSB",
        "52", "53", "54", "55", "56", "57", "58", "59", "60", "61", "62", "63",
        "64:HOLD 1", "65:PORTA SW", "66:SOSTENUTO", "67:SOFT", "68", "69:HOLD 2", "70:PATCH SEL",
        "71:RESONANCE", "72:REL TIME", "73:ATK TIME", "74:FC", "75:DECAY TIME", "76:VIB RATE",
        "77:VIB DEPTH", "78:VIB DELAY", "79", "80:GEN 5", "81:GEN 6", "82:GEN 7", "83:GEN 8",
        "84", "85", "86", "87", "88", "89", "90", "91:REVERB", "92:TREMOLO", "93:CHORUS",
        "94:CELESTE", "95:PHASER", "AFT TOUCH"
    };

    constexpr int programChangeSetting = OrnEngine::receiveProgramChange;

    // Read as a big-endian number these bytes are 0x01002300, equal to breathCurveVersion, so a
    // chunk written here passes the version test in readSystemSettingsChunk and keeps its breath
    // curve.
    constexpr uint8_t settingsChunkVersion[4] { 0x01, 0x00, 0x23, 0x00 };
    constexpr uint32_t breathCurveVersion = 0x01002300u;
    constexpr uint32_t glideDefaultsVersion = 0x2100u;

    // The buffer holds nine characters and the NUL, and snprintf cuts off anything longer. The
    // longest regular text, such as "440.0Hz", takes seven.
    juce::String formatted (const char* format, double value)
    {
        char text[10];
        std::snprintf (text, sizeof (text), format, value);
        return text;
    }

    juce::String formattedInt (int value)
    {
        char text[10];
        std::snprintf (text, sizeof (text), "%3d", value);
        return text;
    }

    /** A name field as a NUL-terminated string, also when the stored field lacks its NUL. */
    struct NameText
    {
        // Copies the whole field without looking for its end; the extra byte then guarantees a
        // terminator even when all nameSize bytes are in use.
        explicit NameText (const uint8_t* field) noexcept
        {
            std::memcpy (text, field, (size_t) ProgramRecord::nameSize);
            text[ProgramRecord::nameSize] = 0;
        }

        char text[ProgramRecord::nameSize + 1];
    };
}

//==============================================================================
juce::String noteNameText (int semitone)
{
    static const char* const names[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // The remainder of a negative number is negative in C++, so 12 is added and the remainder
    // taken again, which rounds the octave downwards. For -1, k is 11 and the octave (-1 - 11) /
    // 12 = -1, giving "B-1"; 14 gives k = 2 and "D+1".
    const int k = ((semitone % 12) + 12) % 12;
    const int octave = (semitone - k) / 12;

    juce::String text (names[k]);
    if (octave > 0)
        text << "+";
    return text << octave;
}

//==============================================================================
OrnEngine::OrnEngine()
{
    shelfLeft.design (44100.0);
    shelfRight.design (44100.0);

    for (auto& f : pendingFlags)
        f.store (0, std::memory_order_relaxed);

    initFactoryBank();
    editBuffer = bank[0];

    // The order is the signal path and is relied on by index: the voice must be 0, the four
    // effects 1 to 4 in the order of their bypass settings, and the master equaliser 5, because
    // getMasterEQ and the voice pointer are unchecked casts.
    modules.push_back (std::make_unique<OrnCore>());
    modules.push_back (std::make_unique<OrnExciter>());
    modules.push_back (std::make_unique<OrnDoubling>());
    modules.push_back (std::make_unique<OrnDelay>());
    modules.push_back (std::make_unique<OrnVerb>());
    modules.push_back (std::make_unique<OrnMasterEQ>());
    voice = static_cast<OrnCore*> (modules[0].get());

    numEntries = 0;
    for (auto& m : modules)
        numEntries += m->getNumParameters();

    jassert (numEntries == numParameters);
    parameterMap.reserve ((size_t) numEntries);

    // Walking the modules in order makes this map the inverse of moduleBase: entry moduleBase[m] +
    // k holds the pair (m, k). If module 0 had 10 parameters, flat number 12 would be parameter 2
    // of module 1.
    for (int m = 0; m < numModules; ++m)
        for (int k = 0; k < modules[(size_t) m]->getNumParameters(); ++k)
            parameterMap.push_back ({ (uint8_t) m, (uint8_t) k });

    int base = 0;
    // The rate the voice was constructed with serves as the starting rate for every module, until
    // the host's rate arrives through prepare.
    const double rate = voice->getSampleRate();

    for (int m = 0; m < numModules; ++m)
    {
        auto& module = *modules[(size_t) m];
        module.setRamp (&ramp);
        moduleBase[m] = base;
        base += module.getNumParameters();
        module.prepare (rate);

        for (int k = 0; k < module.getNumParameters(); ++k)
            module.setParameter (k, module.getParameterDefault (k));
    }

    // Settings come last because applying them reaches into the voice, the effects and the
    // equaliser, which must exist and hold the shared ramp by then.
    for (int i = 0; i < numSystemSettings; ++i)
        setSystemSetting (i, settingSpecs[i].defaultValue);
}

OrnEngine::~OrnEngine()
{
    // The modules are destroyed here, in the destructor's body, because they hold a pointer to the
    // ramp and no member has been destroyed yet at this point.
    for (auto& m : modules)
        m.reset();

    clearNoiseLoop();
}

OrnMasterEQ& OrnEngine::getMasterEQ() const noexcept
{
    return *static_cast<OrnMasterEQ*> (modules[5].get());
}

double OrnEngine::getSampleRate() const
{
    return voice->getSampleRate();
}

//==============================================================================
void OrnEngine::loadParameters (const ProgramRecord& record)
{
    // Moves the parameter values only. The name stays as it was, so selectProgram, loadEditBuffer
    // and readProgramChunk each bring it over afterwards.
    for (int i = 0; i < numEntries; ++i)
    {
        const int v = record.getValue (i);
        const auto entry = parameterMap[(size_t) i];
        editBuffer.setValue (i, v);
        modules[entry.module]->setParameter (entry.local, v);
        markParameterChanged (i);
    }
}

// n must be a valid bank index; handleMidi tests it before calling. The current index is set first
// because setProgramName compares against it: with the old index still in place, the name would be
// written into the bank entry instead of the edit buffer.
void OrnEngine::selectProgram (int n)
{
    currentProgram = n;
    loadParameters (bank[n]);

    const NameText name (bank[n].name());
    setProgramName (n, name.text);

    broadcast ([] (OrnManagerListener& l) { l.currentProgramChanged(); });
}

// Moves the index alone and leaves the edit buffer and the modules as they are, so
// isEditBufferModified then compares the present sound with a different stored program.
void OrnEngine::setCurrentProgramIndex (int n)
{
    currentProgram = n;
    broadcast ([] (OrnManagerListener& l) { l.currentProgramChanged(); });
}

void OrnEngine::loadEditBuffer (const ProgramRecord& record)
{
    // The caller may pass the edit buffer itself, which both calls below write to; the copy keeps
    // the source steady meanwhile.
    const ProgramRecord copy = record;
    loadParameters (copy);

    const NameText name (copy.name());
    setProgramName (currentProgram, name.text);
}

bool OrnEngine::storeProgram (int n)
{
    // As an unsigned number a negative n becomes very large, so the one comparison rejects both
    // ends of the range.
    if (writeProtected != 0 || (unsigned int) n >= (unsigned int) numPrograms)
        return false;

    bank[n] = editBuffer;
    broadcast ([n] (OrnManagerListener& l) { l.programStored (n); });
    return true;
}

void OrnEngine::setProgramRecord (int n, const ProgramRecord& record)
{
    if (writeProtected == 0)
        bank[n] = record;
}

void OrnEngine::setBank (const void* bytes)
{
    // The bank is treated as one unbroken run of bankSize bytes, and the caller must supply that
    // many. memmove also allows a source that overlaps the bank itself.
    std::memmove (bank[0].bytes, bytes, (size_t) bankSize);
}

void OrnEngine::swapPrograms (int a, int b)
{
    // The edit buffer serves as the temporary for the swap, so unsaved edits are lost. Selecting b
    // afterwards refills it with the program that used to be at a, and the current program thus
    // follows that sound to its new place.
    editBuffer = bank[b];
    bank[b] = bank[a];
    bank[a] = editBuffer;

    selectProgram (b);

    broadcast ([a, b] (OrnManagerListener& l)
    {
        l.programChanged (a);
        l.programChanged (b);
    });
}

bool OrnEngine::isEditBufferModified() const noexcept
{
    return ! editBuffer.parametersEqual (bank[currentProgram]);
}

juce::String OrnEngine::getProgramName (int n) const
{
    // The current program takes its name from the edit buffer, so a rename shows at once, before
    // storeProgram has put it in the bank.
    return nameOf (n == currentProgram ? editBuffer : bank[n]);
}

juce::String OrnEngine::nameOf (const ProgramRecord& record)
{
    const uint8_t* field = record.name();

    int length = 0;
    while (length < ProgramRecord::nameSize && field[length] != 0)
        ++length;

    // A lone 0xA5 byte grows to two bytes, so a field filled with them needs twice nameSize; no
    // other branch writes more than it reads, apart from the same two bytes.
    char text[ProgramRecord::nameSize * 2 + 1];
    int out = 0;

    for (int k = 0; k < length;)
    {
        const uint8_t b = field[k];

        // The yen sign occurs in three spellings: the single byte A5, its UTF-8 form C2 A5, and C2
        // C2 A5. All of them leave as C2 A5. The longest is tested first, since otherwise its
        // leading C2 would be copied on its own and the rest read as a second character, leaving a
        // stray byte before the sign.
        if (b == 0xC2 && k + 2 < length && field[k + 1] == 0xC2 && field[k + 2] == 0xA5)
        {
            text[out++] = (char) 0xC2; text[out++] = (char) 0xA5;
            k += 3;
        }
        else if (b == 0xC2 && k + 1 < length && field[k + 1] == 0xA5)
        {
            text[out++] = (char) 0xC2; text[out++] = (char) 0xA5;
            k += 2;
        }
        else if (b == 0xA5)
        {
            text[out++] = (char) 0xC2; text[out++] = (char) 0xA5;
            ++k;
        }
        else
        {
            text[out++] = (char) b;
            ++k;
        }
    }

    // The bytes come from banks, files, tape and SysEx: whatever is not UTF-8 shows as U+FFFD.
    return OrnUtf8::decodeLossy (text, (size_t) out);
}

// Gives the stored bytes up to the first NUL or the end of the field, without the yen conversion
// and the lossy UTF-8 decoding that nameOf applies.
std::string OrnEngine::getRawProgramName (int n) const
{
    const uint8_t* field = (n == currentProgram ? editBuffer : bank[n]).name();

    int length = 0;
    while (length < ProgramRecord::nameSize && field[length] != 0)
        ++length;

    return std::string (reinterpret_cast<const char*> (field), (size_t) length);
}

// Writes to the edit buffer when n is the current program and to the bank otherwise. A null name
// counts as empty and clears the field. The text is gathered in a local array first, so the source
// may be the destination field itself.
void OrnEngine::setProgramName (int n, const char* utf8Name)
{
    uint8_t* destination = (n == currentProgram ? editBuffer : bank[n]).name();
    const auto* text = reinterpret_cast<const uint8_t*> (utf8Name != nullptr ? utf8Name : "");

    uint8_t collected[ProgramRecord::maxNameLength];
    int count = 0;
    int pos = 0;

    while (count < ProgramRecord::maxNameLength && text[pos] != 0)
    {
        const uint8_t c = text[pos];

        // A yen sign is stored as the single byte A5, which nameOf widens again. The longer
        // spelling has to be tried first here too. Looking ahead stays inside the string, because
        // && stops at the first byte that fails to match and a NUL matches neither value.
        if (c == 0xC2 && text[pos + 1] == 0xC2 && text[pos + 2] == 0xA5)
        {
            collected[count++] = 0xA5;
            pos += 3;
            continue;
        }

        if (c == 0xC2 && text[pos + 1] == 0xA5)
        {
            collected[count++] = 0xA5;
            pos += 2;
            continue;
        }

        // The lead byte's high bits give the length of a UTF-8 sequence: 110 means two bytes, 1110
        // three and 11110 four. ASCII and stray continuation bytes count as one and are copied
        // singly.
        const int length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;

        bool complete = true;
        for (int k = 1; k < length && complete; ++k)
            complete = text[pos + k] != 0;

        // The name ends before a character that is cut short or does not fit whole, so it never
        // closes on half a sequence. With two bytes of room left, a three-byte character is
        // dropped, and so is whatever follows it.
        if (! complete || count + length > ProgramRecord::maxNameLength)
            break;

        for (int k = 0; k < length; ++k)
            collected[count++] = text[pos + k];

        pos += length;
    }

    std::memcpy (destination, collected, (size_t) count);
    // Clearing the rest of the field keeps the tail of a longer earlier name from remaining in the
    // record, and ends the new name with a NUL.
    std::memset (destination + count, 0, (size_t) (ProgramRecord::nameSize - count));

    if (n == currentProgram)
        broadcast ([] (OrnManagerListener& l) { l.programListChanged(); });
}

//==============================================================================
void OrnEngine::setParameter (int i, int value)
{
    // i must be a valid flat number, and the value is not clamped here. The edit buffer and the
    // module are written together, as storeProgram saves the first while the sound comes from the
    // second.
    const auto entry = parameterMap[(size_t) i];
    editBuffer.setValue (i, value);
    modules[entry.module]->setParameter (entry.local, value);
    markParameterChanged (i);
}

void OrnEngine::setModuleParameter (int module, int local, int value)
{
    // local must lie within the module's own count: the sum is a plain offset, and a larger number
    // would reach the next module's parameters.
    setParameter (moduleBase[module] + local, value);
}

// Asks the module rather than the edit buffer, so the answer is the value the sound is working
// with.
int OrnEngine::getParameter (int i) const
{
    const auto entry = parameterMap[(size_t) i];
    return modules[entry.module]->getParameter (entry.local);
}

int OrnEngine::getModuleParameter (int module, int local) const
{
    return modules[(size_t) module]->getParameter (local);
}

const char* OrnEngine::getParameterName (int i) const
{
    const auto entry = parameterMap[(size_t) i];
    return modules[entry.module]->getParameterName (entry.local);
}

int OrnEngine::getParameterMin (int i) const
{
    const auto entry = parameterMap[(size_t) i];
    return modules[entry.module]->getParameterMin (entry.local);
}

int OrnEngine::getParameterMax (int i) const
{
    const auto entry = parameterMap[(size_t) i];
    return modules[entry.module]->getParameterMax (entry.local);
}

int OrnEngine::getParameterDefault (int i) const
{
    const auto entry = parameterMap[(size_t) i];
    return modules[entry.module]->getParameterDefault (entry.local);
}

const char* const* OrnEngine::getParameterChoices (int i, int* count) const
{
    const auto entry = parameterMap[(size_t) i];
    return modules[entry.module]->getParameterChoices (entry.local, count);
}

juce::String OrnEngine::getParameterText (int i) const
{
    const int value = getParameter (i);
    // Starting from zero means that a list returned without a count falls through to the plain
    // number.
    int count = 0;
    const char* const* labels = getParameterChoices (i, &count);

    // A value outside the list (from a damaged program) shows as a number rather than reading
    // past the labels.
    if (labels != nullptr && value >= 0 && value < count)
        return labels[value];

    return juce::String (value);
}

//==============================================================================
const SystemSettingSpec& OrnEngine::getSystemSettingSpec (int i) noexcept
{
    return settingSpecs[i];
}

juce::String OrnEngine::getControllerName (int controller)
{
    if (controller < 0 || controller > 96)
        return juce::String (controller).paddedLeft ('0', 2);

    return controllerLabels[controller];
}

juce::String OrnEngine::getSystemSettingText (int i) const
{
    const float v = settings[i];

    switch (i)
    {
        case tuning:             return formatted ("%5.1fHz", v);
        case breathController:
        case glideController:
        case vibratoController:  return getControllerName ((int) v);
        case receiveProgramChange: return juce::exactlyEqual (v, 0.0f) ? "OFF" : "ON";
        case knobMode:           return juce::exactlyEqual (v, 0.0f) ? "ROTARY" : "LINEAR";
        case breathSmoothingType:
        {
            static const char* const types[3] = { "LPF", "LIN", "ZEL" };
            // The clamp keeps the index inside the three labels whatever number is stored.
            return types[juce::jlimit (0, 2, (int) v)];
        }
        case allPassFrequency:
        case allPassResonance:   return formatted ("%5.3f", v);
        case allPassGain:
        case bandPassGain:       return formatted ("%5.1f", v);
        case bandPassBandwidth:  return formatted ("%5.2f", v);
        case transpose:          return noteNameText ((int) v);
        default:                 return formattedInt ((int) v);
    }
}

// A value outside the range becomes the default, not the nearest limit: a tuning of 450 turns into
// 440. Callers that want the limit must clamp first, as handleMidi does. The value is stored and
// applied before the listeners are called, so they find the new state in place.
void OrnEngine::setSystemSetting (int i, float value)
{
    const auto& spec = settingSpecs[i];

    // NaN fails every range test, so it is caught explicitly: it would otherwise be stored and
    // later converted to a controller number or an oversampling factor.
    if (std::isnan (value) || value < spec.minimum || value > spec.maximum)
        value = spec.defaultValue;

    settings[i] = value;
    voice->markDirty();
    applySystemSetting (i, value);

    broadcast ([i, value] (OrnManagerListener& l) { l.systemSettingChanged (i, value); });
}

// Converts a setting from its displayed units to those of the part it controls. It neither checks
// the range nor stores or announces the value; that is left to the caller. Settings without a case
// take effect where they are read, as receiveProgramChange is in handleMidi.
void OrnEngine::applySystemSetting (int i, float v)
{
    auto& core = *voice;

    switch (i)
    {
        case outputLevel:          getMasterEQ().setOutputLevel (v * 0.01f); break;
        case tuning:               core.setTuning (v); break;
        case breathController:     core.setBreathController ((uint8_t) (int) v); break;
        case glideController:      core.setGlideController ((uint8_t) (int) v); break;
        case vibratoController:    core.setVibratoController ((uint8_t) (int) v); break;
        case breathSmoothingType:  core.setBreathSmoothingType ((int) v); break;
        case breathSmoothingValue: core.setBreathSmoothingTime (v * 0.002f); break;
        case allPassFrequency:     core.setAllPassFrequency (v); break;
        case allPassResonance:     core.setAllPassResonance (v); break;
        // Decibels to a linear factor, 10 to the power of v / 20: 0 dB gives 1, and +6 dB gives
        // about 2.
        case allPassGain:          core.setAllPassGain ((float) fastPow (10.0, v * 0.05)); break;
        // Frequency and bandwidth both shape the filter's design, so a change to either computes
        // it again. The gain below does not need this.
        case bandPassFrequency:    core.setBandPassFrequency (v); core.designBandPass(); break;
        case bandPassBandwidth:    core.setBandPassBandwidth (v); core.designBandPass(); break;
        case bandPassGain:         core.setBandPassGain ((float) fastPow (10.0, v * 0.05)); break;
        case breathVcfAmount:      core.setBreathVcfAmount (v); break;
        case transpose:            core.setTranspose ((int) v); break;

        case bypassExciter:
        case bypassDoubling:
        case bypassDelay:
        case bypassReverb:
        {
            // Relies on the four bypass settings being consecutive and in module order:
            // bypassDelay lies two after bypassExciter, so 1 + 2 picks module 3, the delay.
            auto& effect = *modules[(size_t) (1 + i - bypassExciter)];
            const float target = juce::exactlyEqual (v, 0.0f) ? 0.0f : 1.0f;
            effect.setBypassTarget (target);
            // The bypass amount glides to its target rather than jumping, and moves only as the
            // render loops step the shared ramp.
            ramp.setTarget (effect.getBypassAmountAddress(), target, 0.1f);
            break;
        }

        case vibratoReturn:        core.setVibratoReturn (v); break;
        case vibratoSmoothing:     core.setVibratoSmoothing (v * 0.001f); break;
        case bendAsVibrato:        core.setBendToVibrato (juce::exactlyEqual (v, 0.0f) ? 1.0f : 0.0f); break;
        case vibratoDepth:         core.setVibratoDepth (v * 0.03f); break;
        case glideDepth:           core.setGlideDepth (v * 0.01f); break;
        case oversampling:         core.setOversampling ((int) v); break;
        case analog:               warmUp.setSetting (v); break;

        case noise:
        {
            // The square gives finer steps at the quiet end: 50 yields 0.25 and 100 yields 1.
            const float n = juce::jlimit (0.0f, 100.0f, v);
            noiseGain = n * n * 0.0001f;
            break;
        }

        case breathCurve:
            core.setBreathCurve (v);
            core.markDirty();
            break;

        default:
            break;
    }
}

void OrnEngine::resetControllerAssignments()
{
    static const int indices[] = { breathController, glideController, vibratoController, receiveProgramChange };
    // These are the same values as the defaults in settingSpecs and should be kept in step with
    // them. They are known to be in range, so the loop repeats the steps of setSystemSetting
    // without its range check.
    static const float values[] = { 2.0f, 5.0f, 1.0f, 1.0f };

    for (int k = 0; k < 4; ++k)
    {
        const int i = indices[k];
        const float v = values[k];
        settings[i] = v;
        voice->markDirty();
        applySystemSetting (i, v);
        broadcast ([i, v] (OrnManagerListener& l) { l.systemSettingChanged (i, v); });
    }
}

// A parameter and a system setting are never both selected through these two setters: choosing one
// sets the other to -1. A negative i clears only its own kind and leaves the other as it was.
void OrnEngine::setSelectedParameter (int i)
{
    shownParameter = i;
    if (i >= 0)
        shownSetting = -1;

    // The listeners are given copies, so they hear the same pair even if one of them changes the
    // selection during the broadcast.
    const int p = shownParameter, s = shownSetting;
    broadcast ([p, s] (OrnManagerListener& l)
    {
        l.parameterShown (p);
        l.systemSettingShown (s);
    });
}

void OrnEngine::setSelectedSystemSetting (int i)
{
    shownSetting = i;
    if (i >= 0)
        shownParameter = -1;

    const int p = shownParameter, s = shownSetting;
    broadcast ([p, s] (OrnManagerListener& l)
    {
        l.systemSettingShown (s);
        l.parameterShown (p);
    });
}

//==============================================================================
void OrnEngine::handleMidi (int status, int data1, int data2)
{
    // Masking off the low four bits drops the channel, so the engine's own handling responds on
    // all channels. The modules further down still receive the full status byte.
    const int kind = status & 0xF0;
    const int d1 = data1 & 0xFF;
    const int d2 = data2 & 0xFF;

    if (kind == 0xC0)
    {
        // Program numbers are 7-bit; a malformed byte must not index past the bank.
        if (settings[programChangeSetting] > 0.0f && d1 < numPrograms)
            selectProgram (d1);
    }
    else if (kind == 0xB0)
    {
        // An NRPN edit arrives in pieces: 99 and 98 choose the target, 38 brings the low data
        // byte, and 6 brings the high one and carries out the change. So 38 has to come before 6.
        // The halves are kept between messages, and a sender that leaves out 38 gets the low byte
        // sent last.
        switch (d1)
        {
            case 99: nrpnParameterMsb = (uint8_t) d2; break;
            case 98: nrpnParameterLsb = (uint8_t) d2; break;
            case 38: nrpnDataLsb = (uint8_t) d2; break;

            case 6:
            {
                nrpnDataMsb = (uint8_t) d2;

                // 0xFF marks a half that has not been chosen. A regular 7-bit data byte cannot
                // reach it, so it does not clash with a real number.
                if (nrpnParameterMsb == 0xFF || nrpnParameterLsb == 0xFF)
                    break;

                // The 14-bit value is centred on 8192 so that negative settings can be sent: 64
                // and 100 give 64 * 128 + 100 - 8192 = 100.
                const int v = (nrpnDataMsb * 128 + nrpnDataLsb) - 8192;
                const int msb = nrpnParameterMsb, lsb = nrpnParameterLsb;

                // Number 126 addresses the system settings, with the low byte as the row. For
                // tuning, data bytes 98 and 68 give 12612 - 8192 = 4420, and dividing by the scale
                // of 10 gives 442.0 Hz. Clamping here makes an excess stop at the limit, where
                // setSystemSetting would fall back to the default.
                if (msb == 126)
                {
                    if (lsb < numSystemSettings)
                    {
                        const auto& spec = settingSpecs[lsb];
                        float value = (float) v / spec.scale;
                        if (value < spec.minimum) value = spec.minimum;
                        if (value > spec.maximum) value = spec.maximum;
                        setSystemSetting (lsb, value);
                    }
                    break;
                }

                // Number 127 takes the low byte as a flat parameter number, while 0 to 5 name a
                // module and take it as a local one. Other numbers leave global at -1 and change
                // nothing.
                int global = -1;
                if (msb == 127)
                    global = lsb;
                else if (msb <= 5)
                    global = moduleBase[msb] + lsb;

                if (global >= 0 && global < numEntries)
                {
                    int value = v;
                    if (value < getParameterMin (global)) value = getParameterMin (global);
                    if (value > getParameterMax (global)) value = getParameterMax (global);
                    setParameter (global, value);
                }
                break;
            }

            default:
                break;
        }
    }

    // The modules see the message last and whether or not it was used above, so on a program
    // change they already hold the new program's values.
    for (auto& m : modules)
        m->handleMidi (status, d1, d2);
}

//==============================================================================
void OrnEngine::prepare (double rate)
{
    // An unsupported rate is remembered in the flag and replaced by the nearest supported one, so
    // the filters and modules are still set up consistently, all for the same rate.
    sampleRateSupported = rate >= minSampleRate && rate <= maxSampleRate;
    const double r = juce::jlimit (minSampleRate, maxSampleRate, rate);

    shelfLeft.design (r);
    shelfRight.design (r);

    for (auto& m : modules)
        m->prepare (r);
}

// Works in place. A null right pointer means mono: the left input then feeds both sides, and their
// average is written back.
void OrnEngine::render (float* left, float* right, int n)
{
    if (left == nullptr || n <= 0)
        return;

    const bool idle = voice->skip (n);

    if (idle && isAtRest())
    {
        renderRest (left, right, n);
        return;
    }

    // The voice starts and ends only ramps of its own while it renders, so when no effect has a
    // ramp running now, none will during this span and each effect can take whole blocks.
    bool effectsSteady = true;
    // Counting starts at 1 because the voice's own ramps do not matter here: both paths run the
    // voice and the ramps sample by sample.
    if (! ramp.isIdle())
        for (size_t m = 1; m < modules.size(); ++m)
            effectsSteady = effectsSteady && ! modules[m]->isRamping (ramp);

    if (effectsSteady)
        renderBlocks (left, right, n, idle);
    else
        renderSamples (left, right, n, idle);

    if (! idle)
        voice->checkIdle (n);
}

// The ramp has to be idle and the warm-up settled because renderRest steps no ramp and ticks only
// once for the whole span; a glide or a rise would otherwise stand still or fall behind.
bool OrnEngine::isAtRest() const noexcept
{
    // With the voice idle every stage below it is fed +0, which a closed gate passes on and
    // a silent noise adds to as +0; a settled shelf turns it into +0 again.
    if (! (ramp.isIdle() && warmUp.isSettled() && juce::exactlyEqual (noiseGain, 0.0f) && shelfLeft.isAtRest() && shelfRight.isAtRest()))
        return false;

    for (size_t m = 1; m < modules.size(); ++m)
        if (! modules[m]->isGateClosed())
            return false;

    return true;
}

void OrnEngine::renderRest (float* left, float* right, int n)
{
    // The very samples and state that the full path would leave: silence, the noise loop moved
    // on, and the amount a settled warm-up hands the voice.
    std::fill (left, left + n, 0.0f);
    if (right != nullptr)
        std::fill (right, right + n, 0.0f);

    // The loop moves on although its gain is zero, so noise turned up later enters where it would
    // have been. With length 1000 and position 900, a span of 256 leads to 156. The length test
    // also prevents a division by zero.
    if (const auto noiseLength = (int64_t) noiseLeft.size(); noiseLength > 0)
        noisePosition = (noisePosition + n) % noiseLength;

    warmUp.tick (1.0 / voice->getSampleRate());
    voice->setAnalogAmount (warmUp.getCurrent() * 0.001f);
}

// The path for spans in which an effect is ramping: each sample passes through the whole chain
// before the ramp takes its next step, so that the modules all see the same ramp values for it.
void OrnEngine::renderSamples (float* left, float* right, int n, bool idle)
{
    // An idle voice is left out, and zeros are written in its place as input to the first effect.
    const size_t first = idle ? 1 : 0;
    const double dt = 1.0 / voice->getSampleRate();
    const auto noiseLength = (int64_t) noiseLeft.size();
    const auto& eq = getMasterEQ();

    for (int i = 0; i < n; ++i)
    {
        const bool mute = warmUp.tick (dt);
        voice->setAnalogAmount (warmUp.getCurrent() * 0.001f);

        float l, r;

        if (right == nullptr)
        {
            l = r = idle ? 0.0f : left[i];
            for (size_t m = first; m < modules.size(); ++m)
                modules[m]->process (&l, &r);
        }
        else
        {
            if (idle)
                left[i] = right[i] = 0.0f;

            for (size_t m = first; m < modules.size(); ++m)
                modules[m]->process (left + i, right + i);

            l = left[i];
            r = right[i];
        }

        if (noiseLength > 0)
        {
            // Noise is added after the equaliser, so its output gain is applied by hand for the
            // noise to follow the output level. It is read anew for each sample, whereas
            // renderBlocks, which runs only while no effect is ramping, reads it once.
            const float g = eq.getOutputGain();
            l += g * noiseLeft[(size_t) noisePosition] * noiseGain;
            r += g * noiseRight[(size_t) noisePosition] * noiseGain;

            if (++noisePosition >= noiseLength)
                noisePosition = 0;
        }

        // The shelves also run on muted samples, so their state follows the signal throughout; the
        // mute only replaces what is written out.
        const float yl = shelfLeft.processSample (l);
        const float yr = shelfRight.processSample (r);

        if (right == nullptr)
        {
            left[i] = mute ? 0.0f : (yl + yr) * 0.5f;
        }
        else
        {
            left[i] = mute ? 0.0f : yl;
            right[i] = mute ? 0.0f : yr;
        }

        ramp.step();
    }
}

void OrnEngine::renderBlocks (float* left, float* right, int n, bool idle)
{
    // Per sample only the voice, the warm-up and the ramps; the effects then run block by
    // block on what the voice left, which gives the same samples as running them in turn.
    constexpr int chunk = 512;
    const double dt = 1.0 / voice->getSampleRate();
    const auto noiseLength = (int64_t) noiseLeft.size();
    const float noiseScale = getMasterEQ().getOutputGain();
    float monoLeft[chunk], monoRight[chunk];
    // Filled only in chunks where the warm-up is unsettled. In the others it stays uninitialised,
    // so it must not be read unless anyMute is true.
    bool mute[chunk];

    for (int begin = 0; begin < n; begin += chunk)
    {
        const int count = std::min (chunk, n - begin);
        // In stereo the chunk is worked on directly in the caller's buffers. Mono has no second
        // buffer to use, so both sides go to local arrays and are mixed down at the end.
        float* const l = right == nullptr ? monoLeft : left + begin;
        float* const r = right == nullptr ? monoRight : right + begin;

        if (right == nullptr)
            for (int i = 0; i < count; ++i)
                l[i] = r[i] = idle ? 0.0f : left[begin + i];
        else if (idle)
            for (int i = 0; i < count; ++i)
                l[i] = r[i] = 0.0f;

        // A settled warm-up hands the voice the same amount every sample until a request comes,
        // and requests come from setters that the render shuts out (the edit guard, or MIDI
        // between spans): one tick then stands for the chunk's.
        bool anyMute = false;
        if (warmUp.isSettled())
        {
            warmUp.tick (dt);
            voice->setAnalogAmount (warmUp.getCurrent() * 0.001f);

            // The voice is called through a local: the call could change any member as far as
            // the compiler knows, and the pointer would be read again every sample. Two samples
            // a pass halve the loop's own counting around the calls.
            OrnCore& v = *voice;
            if (idle)
            {
                // The ramps keep stepping without the voice, so a ramp still running does not
                // freeze while it is idle.
                for (int i = 0; i < count; ++i)
                    ramp.step();
            }
            else
            {
                int i = 0;
                for (; i + 2 <= count; i += 2)
                {
                    v.process (l + i, r + i);
                    ramp.step();
                    v.process (l + i + 1, r + i + 1);
                    ramp.step();
                }
                // An odd count leaves one sample over: with 5, the pairs start at 0 and 2, and
                // sample 4 is handled here.
                if (i < count)
                {
                    v.process (l + i, r + i);
                    ramp.step();
                }
            }
        }
        else
        {
            // During a mute or a rise the amount can change with each tick, so it is handed to the
            // voice before every sample. The mute is only noted for now and applied after the
            // effects, which keep running on the real signal.
            for (int i = 0; i < count; ++i)
            {
                mute[i] = warmUp.tick (dt);
                anyMute = anyMute || mute[i];
                voice->setAnalogAmount (warmUp.getCurrent() * 0.001f);

                if (! idle)
                    voice->process (l + i, r + i);

                ramp.step();
            }
        }

        // The master equaliser is the last module. Without noise to add after it, the output
        // shelves follow it directly and take its samples on the way out.
        for (size_t m = 1; m + 1 < modules.size(); ++m)
            modules[m]->processBlock (l, r, count);

        if (noiseLength == 0)
        {
            getMasterEQ().processBlockThroughShelves (l, r, count, shelfLeft, shelfRight);
        }
        else
        {
            getMasterEQ().processBlock (l, r, count);

            // The loop is read in runs up to its end, so that each run adds as one vector loop.
            for (int i = 0; i < count;)
            {
                // With length 1000, position 900 and a count of 512, the first run takes 100
                // samples up to the end of the loop and the second 412 from its start. A loop
                // shorter than the chunk simply wraps more often.
                const int run = (int) std::min<int64_t> (count - i, noiseLength - noisePosition);
                const float* const fromLeft = noiseLeft.data() + noisePosition;
                const float* const fromRight = noiseRight.data() + noisePosition;
                float* const toLeft = l + i;
                float* const toRight = r + i;

                for (int k = 0; k < run; ++k)
                {
                    toLeft[k] += noiseScale * fromLeft[k] * noiseGain;
                    toRight[k] += noiseScale * fromRight[k] * noiseGain;
                }

                i += run;
                noisePosition += run;
                if (noisePosition >= noiseLength)
                    noisePosition = 0;
            }

            // The shelves come after the noise so that they filter it together with the signal, in
            // the same order as in renderSamples.
            OutputShelf::processPair (shelfLeft, shelfRight, l, r, count);
        }

        if (right == nullptr)
        {
            // Testing anyMute first keeps the unfilled mute array from being read. Halving the sum
            // leaves the level unchanged when both sides are equal.
            for (int i = 0; i < count; ++i)
                left[begin + i] = anyMute && mute[i] ? 0.0f : (l[i] + r[i]) * 0.5f;
        }
        else if (anyMute)
        {
            for (int i = 0; i < count; ++i)
            {
                l[i] = mute[i] ? 0.0f : l[i];
                r[i] = mute[i] ? 0.0f : r[i];
            }
        }
    }
}

// Both sides are cut to the shorter length, because a single position indexes the two. Resetting
// that position keeps it inside a loop that may be shorter than the last. An empty side means no
// loop, which the render paths recognise by the zero length.
void OrnEngine::setNoiseLoop (std::vector<float> left, std::vector<float> right, double rate)
{
    const size_t length = std::min (left.size(), right.size());
    left.resize (length);
    right.resize (length);

    noiseLeft = std::move (left);
    noiseRight = std::move (right);
    noisePosition = 0;
    noiseRate = length > 0 ? rate : 0.0;
}

void OrnEngine::clearNoiseLoop()
{
    // Swapping with an empty temporary gives the memory back, which clear() alone would not have
    // to do.
    std::vector<float>().swap (noiseLeft);
    std::vector<float>().swap (noiseRight);
    noisePosition = 0;
    noiseRate = 0.0;
}

//==============================================================================
void OrnEngine::addListener (OrnManagerListener* listener)
{
    const EditLock::ScopedLockType guard (editLock);
    // Duplicates are not filtered out: a listener added twice is stored twice, and a single
    // removeListener takes out both entries.
    listeners.push_back (listener);
}

void OrnEngine::removeListener (OrnManagerListener* listener)
{
    const EditLock::ScopedLockType guard (editLock);
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

// Repeated changes to a parameter between two calls are reported once, as its flag is merely
// raised again. The flags are copied out under flagLock and the listeners called after its
// release, so none of them runs while that lock is held.
void OrnEngine::dispatchPendingChanges()
{
    uint8_t changed[numParameters];

    {
        const juce::SpinLock::ScopedLockType guard (flagLock);

        // Taking each flag with an exchange means a writer racing with the drain either lands
        // before (and is reported now) or after (and stays raised for the next drain).
        for (int i = 0; i < numParameters; ++i)
            changed[i] = pendingFlags[i].exchange (0, std::memory_order_acq_rel);
    }

    for (int i = 0; i < numEntries; ++i)
    {
        if (changed[i] == 0)
            continue;

        // Taken anew for each parameter rather than once for the loop, so other users of the lock
        // can get in between two reports.
        const juce::SpinLock::ScopedLockType guard (iterationLock);
        broadcast ([i] (OrnManagerListener& l) { l.parameterChanged (i); });
    }

    // Sent even when no flag was raised, so a listener can use it as a regular end-of-round
    // signal.
    broadcast ([] (OrnManagerListener& l) { l.pendingChangesFlushed(); });
}

void OrnEngine::notifyMidiDevicesChanged()   { broadcast ([] (OrnManagerListener& l) { l.midiDevicesChanged(); }); }
void OrnEngine::notifyRemoteConnected()      { broadcast ([] (OrnManagerListener& l) { l.remoteConnected(); }); }
void OrnEngine::notifyRemoteDisconnected()   { broadcast ([] (OrnManagerListener& l) { l.remoteDisconnected(); }); }
void OrnEngine::notifyRemoteDeviceRejected() { broadcast ([] (OrnManagerListener& l) { l.remoteDeviceRejected(); }); }

//==============================================================================
int OrnEngine::writeProgramChunk (void* buffer, int capacity) const
{
    if (buffer == nullptr || capacity < programChunkSize)
        return 0;

    // The engine's own chunks never carry what a longer name left behind in the name field.
    ProgramRecord record = editBuffer;
    // The padding is done on a copy, so saving leaves the edit buffer untouched. What is saved is
    // the edited sound, not the program stored in the bank.
    record.padName();
    ProgramChunk::write (static_cast<uint8_t*> (buffer), record);
    return programChunkSize;
}

// The chunk holds the tag "ORKP", a big-endian version at byte 4, the record size at byte 8 and
// the record from byte 10. The size must match exactly, and all checks come before the first
// change, so a refused chunk leaves the present sound alone.
bool OrnEngine::readProgramChunk (const void* data, int size)
{
    if (data == nullptr || size != programChunkSize)
        return false;

    const auto* in = static_cast<const uint8_t*> (data);

    if (std::memcmp (in, "ORKP", 4) != 0 || (int) juce::ByteOrder::bigEndianShort (in + 8) != ProgramRecord::size)
        return false;

    ProgramRecord record;
    std::memcpy (record.bytes, in + 10, (size_t) ProgramRecord::size);
    // Data from an older version is converted in the local record first, because loadParameters
    // passes the values straight on to the modules.
    migrateProgramData (record.bytes, ProgramRecord::size, ProgramRecord::size, juce::ByteOrder::bigEndianInt (in + 4));

    loadParameters (record);

    // The name bytes are taken as stored, without the conversion in setProgramName, and the NUL
    // after them limits the name to maxNameLength. Only the edit buffer receives them; the bank
    // entry keeps its name until the program is stored.
    std::memcpy (editBuffer.name(), record.name(), (size_t) ProgramRecord::maxNameLength);
    editBuffer.name()[ProgramRecord::maxNameLength] = 0;

    broadcast ([] (OrnManagerListener& l) { l.programListChanged(); });
    return true;
}

int OrnEngine::writeSystemSettingsChunk (void* buffer, int capacity) const
{
    if (buffer == nullptr || capacity < systemSettingsChunkSize)
        return 0;

    auto* out = static_cast<uint8_t*> (buffer);
    std::memcpy (out, "ORKG", 4);
    std::memcpy (out + 4, settingsChunkVersion, 4);
    out[8] = 0x00;
    out[9] = (uint8_t) (numSystemSettings * 2);

    for (int i = 0; i < numSystemSettings; ++i)
    {
        // Single precision on purpose: 1.4 x 10 must give 14, as the reader divides it back.
        const float product = settings[i] * settingSpecs[i].scale;
        // The step through int and int16_t keeps the sign: a gain of -30.0 times 10 is -300,
        // stored as the bytes FE D4. The reader casts back to int16_t and divides, giving -30.0
        // again.
        const auto value = (uint16_t) (int16_t) (int) product;
        out[10 + 2 * i] = (uint8_t) (value >> 8);
        out[11 + 2 * i] = (uint8_t) (value & 0xFF);
    }

    return systemSettingsChunkSize;
}

// Only a minimum size is required, so a longer chunk is accepted and its extra bytes are ignored.
bool OrnEngine::readSystemSettingsChunk (const void* data, int size)
{
    if (data == nullptr || size < systemSettingsChunkSize)
        return false;

    const auto* in = static_cast<const uint8_t*> (data);

    if (std::memcmp (in, "ORKG", 4) != 0)
        return false;

    const uint32_t version = juce::ByteOrder::bigEndianInt (in + 4);

    for (int i = 0; i < numSystemSettings; ++i)
    {
        const auto& spec = settingSpecs[i];
        const auto stored = (int16_t) juce::ByteOrder::bigEndianShort (in + 10 + 2 * i);
        float x = (float) stored / spec.scale;

        // Chunks older than the breath curve have no meaningful value in this place, so the
        // default is used whatever the bytes say.
        if (i == breathCurve && version < breathCurveVersion)
            x = spec.defaultValue;

        if (x < spec.minimum || x > spec.maximum)
            x = spec.defaultValue;

        setSystemSetting (i, x);
    }

    return true;
}

// Replaces the bank only. The edit buffer and the modules keep the old sound and no listener is
// told, so the caller has to select a program for the new bank to be heard.
bool OrnEngine::readBankFile (const juce::File& file)
{
    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return false;

    uint8_t header[12];
    // The twelve bytes are the tag "ORK2", the version, the number of programs and the size of a
    // record, all big-endian. Both counts must equal this engine's, since the data is copied as
    // one block.
    if (stream.read (header, 12) != 12
        || std::memcmp (header, "ORK2", 4) != 0
        || (int) juce::ByteOrder::bigEndianShort (header + 8) != numPrograms
        || (int) juce::ByteOrder::bigEndianShort (header + 10) != ProgramRecord::size)
        return false;

    // The programs are read and converted in a separate block, so a file that ends early leaves
    // the existing bank whole.
    juce::HeapBlock<uint8_t> programs ((size_t) bankSize);
    if (stream.read (programs.get(), bankSize) != bankSize)
        return false;

    const uint32_t version = juce::ByteOrder::bigEndianInt (header + 4);
    migrateProgramData (programs.get(), bankSize, ProgramRecord::size, version);
    std::memcpy (bank[0].bytes, programs.get(), (size_t) bankSize);

    if (version < glideDefaultsVersion)
    {
        // Banks this old predate the glide controls; give them the glide the sound was made with.
        for (auto& record : bank)
        {
            // These are flat parameter numbers, so they depend on the order of the modules and on
            // how many parameters each has.
            record.setValue (78, 1);
            record.setValue (79, 100);
            record.setValue (80, 2);
        }
    }

    return true;
}
