#pragma once

#include "OrnLifetimeGuard.h"
#include "OrnSoundFontLibrary.h"

#include <functional>
#include <memory>

/** Moves the SoundFonts with the save location: copies them, with the assignments, to the
    storage the player chose (0 local storage, 1 iCloud) and makes that storage the save location
    once they are there. One copy at a time; message thread only.

    The presenter's handlers are called even when the flow is gone by then, so that an alert it
    opened for the copy can close (they guard what they touch); the save location only changes
    while the flow lives. */
class OrnSoundFontCopyFlow
{
public:
    enum class Outcome { copied, cancelled, failed };

    struct Result
    {
        Outcome outcome = Outcome::failed;
        juce::String message;   // why it failed
    };

    using Copier = std::function<void (int direction, const juce::String& assignmentsText,
                                       OrnSoundFontLibrary::CancelFlag& cancelFlag,
                                       std::function<void (double)> progress,
                                       OrnSoundFontLibrary::ResultCallback completion)>;

    struct Context
    {
        /** Copies the SoundFonts one way (0 from local storage, 1 to it) and reports on the
            message thread. */
        Copier copy;

        /** The assignments that travel with the SoundFonts. */
        std::function<juce::String()> assignmentsText;

        /** Makes the destination the save location, once the copy succeeded. */
        std::function<void (int destination)> adopt;

        /** Runs work on the message thread later; the framework's asynchronous call when empty. */
        std::function<void (std::function<void()>)> post;

        /** The library's storage copy and its assignments. */
        static Context of (OrnSoundFontLibrary& library, std::function<void (int destination)> adopt);
    };

    using ProgressHandler = std::function<void (double fraction)>;
    using FinishHandler = std::function<void (const Result&)>;

    explicit OrnSoundFontCopyFlow (Context context);

    /** Stops a running copy at its next check. */
    ~OrnSoundFontCopyFlow();

    /** Starts the copy to the destination; false, and nothing starts, while one runs. */
    bool start (int destination, ProgressHandler onProgress, FinishHandler onFinished);

    /** Asks the running copy to stop; false when no copy is left to stop. */
    bool cancel();

    bool isRunning() const noexcept { return running != nullptr; }

private:
    Context context;
    OrnSoundFontLibrary::CancelFlag running;   // the running copy's cancel flag
    OrnLifetimeGuard lifetime;

    JUCE_DECLARE_NON_COPYABLE (OrnSoundFontCopyFlow)
};
