/*
 * Carries 64 programs at a time between the engine and audio recordings. Export asks for a half,
 * copies its programs into a dump under the edit lock, has a job encode the dump, then writes the
 * WAV to a temporary folder and moves it where the user says. Import reads and decodes a recording
 * first, asks twice, and only then changes the engine and saves the user bank. The dump and the
 * temporary file travel from stage to stage inside the callbacks, not in members.
 */
#include "OrnTapeFlows.h"

#include "OrnEngine.h"
#include "OrnExportFiles.h"
#include "OrnRegularFile.h"
#include "OrnUserBank.h"
#include "TapeDecoder.h"
#include "TapeDump.h"
#include "TapeEncoder.h"

#include <juce_events/juce_events.h>

namespace
{
    // Lets the tape conversion ask for parameter ranges without knowing the engine. It keeps a
    // reference, so it must not outlive the engine; applyTapeDump makes one on the stack for a
    // single import.
    class EngineLimits : public TapeParameterLimits
    {
    public:
        explicit EngineLimits (const OrnEngine& e) : engine (e) {}

        int getParameterMin (int i) const override { return engine.getParameterMin (i); }
        int getParameterMax (int i) const override { return engine.getParameterMax (i); }
        int getParameterDefault (int i) const override { return engine.getParameterDefault (i); }

    private:
        const OrnEngine& engine;
    };

    // Serves both the file name and the confirmation text. Every base but 0 reads as the upper
    // half, so a negative one must be sorted out before.
    const char* bankLabel (int base) { return base == 0 ? "0-63" : "64-127"; }

    /** 1 gives programs 0-63, 2 programs 64-127; anything else ends the flow. */
    int baseForAnswer (int result) { return result == 1 ? 0 : result == 2 ? TapeBankDump::numPrograms : -1; }
}

OrnTapeFlows::OrnTapeFlows (OrnFlowContext c)
    : context (std::move (c))
{
}

juce::String OrnTapeFlows::exportFileName (const juce::String& label, juce::Time time)
{
    return "ZEL4400 " + label + " " + OrnExportFiles::dateTimeForFileName (time) + ".wav";
}

//==============================================================================
void OrnTapeFlows::exportTape()
{
    context.alerts.ask (exportTitle, exportQuestion, { "0-63", "64-127", "Cancel" },
                        lifetime.wrap ([this] (int result) { exportTapeBank (result); }));
}

void OrnTapeFlows::exportTapeBank (int result)
{
    // The answer is checked before the folder is made, so a cancelled question leaves nothing on
    // disk.
    const int base = baseForAnswer (result);
    if (base < 0)
        return;

    const auto folder = OrnExportFiles::createTemporaryFolder (context.getTemporaryRoot(), "ZEL4400Tape");
    if (! folder.isDirectory())
    {
        context.alerts.showError ("Error", folderFailedMessage);
        return;
    }

    const auto temporary = folder.getChildFile (exportFileName (bankLabel (base), context.getNow()));
    temporary.deleteFile();

    // The programs as the player hears them: the edit buffer stands for the current program.
    auto dump = std::make_shared<juce::MemoryBlock> ((size_t) TapeBankDump::size, true);
    bool built;
    {
        // Held for the whole build, so that the edit buffer and the stored records come from one
        // moment. Encoding starts after the release and works on the copy in the dump.
        const OrnEngine::EditLock::ScopedLockType guard (context.engine.getEditLock());
        auto& engine = context.engine;
        // The pointers lead into the engine's own memory and hold good only under the lock. With
        // program 70 current, asking for 70 gives the edit buffer, unsaved edits included, while
        // 71 gives the stored record.
        const auto lookup = [&engine] (int n) -> const uint8_t*
        {
            if (n < 0 || n >= OrnEngine::numPrograms)
                return nullptr;
            return n == engine.getCurrentProgramIndex() ? engine.getEditBuffer().bytes : engine.getProgramRecord (n).bytes;
        };
        built = buildTapeDump (lookup, static_cast<uint8_t*> (dump->getData()), base);
    }

    if (! built)
    {
        OrnExportFiles::removeTemporaryFolder (folder);
        context.alerts.showError ("Error", dumpFailedMessage);
        return;
    }

    auto cancelFlag = std::make_shared<std::atomic<bool>> (false);
    // The cancel callback captures the flag alone, not the job. The job holds the progress alert
    // through onFinished, so capturing the job here could make the two keep each other alive.
    auto progress = context.alerts.showProgress (exportTitle, encodingMessage, [cancelFlag] { cancelFlag->store (true); });

    // The job is filled in completely before start, since the encoding thread works from it
    // afterwards.
    auto job = std::make_shared<TapeJobState>();
    job->dump = dump;
    job->cancelFlag = cancelFlag;
    job->temporaryFile = temporary;
    job->suffix = ".wav";
    // The encoder may outlive this object: its deliveries must not go through it.
    job->post = [poster = context.post] (std::function<void()> work)
    {
        if (poster)
            poster (std::move (work));
        else
            juce::MessageManager::callAsync (std::move (work));
    };

    // Held weakly, so that an update arriving after the alert is gone does nothing. onFinished
    // holds it strongly, as it has to close it.
    std::weak_ptr<OrnFlowAlerts::Progress> weakProgress = progress;
    job->onProgress = [weakProgress] (double value)
    {
        if (auto p = weakProgress.lock())
            p->setProgress (value);
    };
    job->onFinished = lifetime.wrap ([this, progress] (const TapeEncodeResult& r) { onTapeEncodeFinished (r, progress); });

    // A thread that does not start posts a failed result, which ends up in the error alert.
    TapeEncodeJob::start (job);
}

void OrnTapeFlows::onTapeEncodeFinished (const TapeEncodeResult& result, const std::shared_ptr<OrnFlowAlerts::Progress>& progress)
{
    if (progress != nullptr)
        progress->close();

    const auto folder = result.temporaryFile.getParentDirectory();

    // Tested before the result's success, so that a cancelled encoding ends quietly and not in the
    // error alert.
    if (result.cancelled)
    {
        OrnExportFiles::removeTemporaryFolder (folder);
        return;
    }

    juce::String error;
    // The null test has to precede getSize, and the file is written last, once there is something
    // to write. The detailed error text is not shown; each of these failures gives the same alert.
    if (! result.ok || result.wav == nullptr || result.wav->getSize() == 0
        || ! writeTapeWavFile (*result.wav, result.temporaryFile, error))
    {
        OrnExportFiles::removeTemporaryFolder (folder);
        context.alerts.showError ("Error", encodeFailedMessage);
        return;
    }

    // A copy, because the result is a reference that need not live until the chooser answers.
    const auto temporary = result.temporaryFile;
    context.chooser.browse (context.saveRequest (temporary.getFileName(), "*" + result.suffix),
                            lifetime.wrap ([this, temporary] (const juce::File& chosen) { onTapeSaveChosen (temporary, chosen); }));
}

// The folder is removed on every path. After a failed move the recording is therefore gone and has
// to be exported again.
void OrnTapeFlows::onTapeSaveChosen (const juce::File& temporary, const juce::File& chosen)
{
    if (chosen == juce::File())
        temporary.deleteFile();
    else if (OrnExportFiles::moveOntoTarget (temporary, chosen).failed())
        context.alerts.showError (saveFailedTitle, saveFailedMessage);

    OrnExportFiles::removeTemporaryFolder (temporary.getParentDirectory());
}

//==============================================================================
void OrnTapeFlows::importTape()
{
    context.chooser.browse ({ "Select an ZEL4400 tape audio file...", {}, "*.wav;*.mp3;*.m4a;*.aac;*.aif;*.aiff", false },
                            lifetime.wrap ([this] (const juce::File& chosen) { importTapeFile (chosen); }));
}

void OrnTapeFlows::importTapeFile (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    juce::MemoryBlock content;
    const auto read = OrnRegularFile::readWhole (chosen, content, maxRecordingBytes);

    // An empty file counts as unreadable even though reading it succeeded.
    if (read != OrnRegularFile::Read::read || content.getSize() == 0)
    {
        context.alerts.showError (importFailedTitle, read == OrnRegularFile::Read::tooLarge ? tooLargeMessage : unreadableMessage);
        return;
    }

    // Sized in advance, because the decoder receives a bare pointer to fill. Shared, because it
    // must last through both questions.
    auto dump = std::make_shared<std::vector<uint8_t>> ((size_t) TapeBankDump::size, (uint8_t) 0);
    juce::String reason;

    // The decoder's reason is compared word for word below, so a change to its "unsupported audio
    // format" text has to be made here too.
    if (! decodeTapeRecording (content.getData(), content.getSize(), dump->data(), reason, { 750.0f, 1, 0 }))
    {
        // The framework decodes no AAC here; say so rather than blame the recording.
        if (chosen.hasFileExtension ("m4a;aac") && reason == "unsupported audio format")
            reason = noDecoderReason;

        context.alerts.showError (importFailedTitle,
                                  TRANS (undecodableMessage) + (reason.isNotEmpty() ? "\n(" + reason + ")" : juce::String()));
        return;
    }

    context.alerts.ask (importTitle, importQuestion, { "0-63", "64-127", "Cancel" },
                        lifetime.wrap ([this, dump] (int result) { confirmTapeImport (result, dump); }));
}

void OrnTapeFlows::confirmTapeImport (int result, const std::shared_ptr<std::vector<uint8_t>>& dump)
{
    const int base = baseForAnswer (result);
    if (base < 0)
        return;

    // The placeholder is filled after translation, so a translated text must keep its %s.
    const auto message = TRANS (confirmFormat).replace ("%s", bankLabel (base));
    context.alerts.ask (confirmTitle, message, { "OK", "Cancel" },
                        lifetime.wrap ([this, dump, base] (int answer)
                        {
                            if (answer == 1)
                                applyTapeDump (*dump, base);
                        }));
}

void OrnTapeFlows::applyTapeDump (const std::vector<uint8_t>& dump, int base)
{
    const EngineLimits limits (context.engine);
    {
        const OrnEngine::EditLock::ScopedLockType guard (context.engine.getEditLock());

        for (int i = 0; i < TapeBankDump::numPrograms; ++i)
        {
            // A fresh, zeroed record on each pass, so that bytes the conversion leaves alone
            // cannot carry over from the program before.
            ProgramRecord record {};
            tapeRecordToProgram (limits, dump.data() + TapeBankDump::recordOffset (i),
                                 dump.data() + TapeBankDump::nameOffset (i), record.bytes);
            // Tape position i lands at base + i: with base 64, the sixth program (i = 5) replaces
            // program 69.
            context.engine.setProgramRecord (base + i, record);
        }

        // Selected again even when the current program lies in the other half, and under the same
        // lock as the replacement.
        context.engine.selectProgram (context.engine.getCurrentProgramIndex());
    }

    // A failed save is reported but undoes nothing: the engine keeps the imported programs, and
    // the steps below still run.
    if (const auto saved = context.userBank.save(); saved.failed())
        context.alerts.showError ("Error", saved.getErrorMessage());

    if (context.saveStateIfStandalone)
        context.saveStateIfStandalone();

    if (context.refreshList)
        context.refreshList();
}
