/*
 * Runs one storage copy at a time through the functions in its context, with a shared atomic flag
 * standing for the running copy. start hands the flag to the copier, cancel only raises it, and
 * the flow counts as running until the completion arrives. The outcome is settled in the flow
 * first and then passed to the finish handler.
 */
#include "OrnSoundFontCopyFlow.h"

OrnSoundFontCopyFlow::Context OrnSoundFontCopyFlow::Context::of (OrnSoundFontLibrary& library,
                                                                 std::function<void (int destination)> adopt)
{
    Context c;
    c.copy = [&library] (int direction, const juce::String& text, OrnSoundFontLibrary::CancelFlag& flag,
                         std::function<void (double)> progress, OrnSoundFontLibrary::ResultCallback completion)
    {
        library.copyStorage (direction, text, flag, std::move (progress), std::move (completion));
    };
    c.assignmentsText = [&library] { return library.assignmentsToJson(); };
    c.adopt = std::move (adopt);
    return c;
}

OrnSoundFontCopyFlow::OrnSoundFontCopyFlow (Context c) : context (std::move (c))
{
    if (! context.post)
        context.post = [] (std::function<void()> work) { juce::MessageManager::callAsync (std::move (work)); };
}

OrnSoundFontCopyFlow::~OrnSoundFontCopyFlow()
{
    cancel();
}

bool OrnSoundFontCopyFlow::start (int destination, ProgressHandler onProgress, FinishHandler onFinished)
{
    if (running != nullptr || ! context.copy)
        return false;

    auto run = std::make_shared<std::atomic<bool>> (false);
    // Set before the copier runs, so a completion that comes at once still finds its own flag here
    // and clears it.
    running = run;

    // Holds copies of post and the handler instead of the flow, so progress can still arrive after
    // the flow is gone.
    auto progress = [post = context.post, onProgress] (double fraction)
    {
        post ([onProgress, fraction]
        {
            if (onProgress)
                onProgress (fraction);
        });
    };

    auto settle = lifetime.wrap ([this, run, destination] (bool copied)
    {
        if (running == run)
            running.reset();

        if (copied && context.adopt)
            context.adopt (destination);
    });

    auto completion = [run, settle, onFinished] (juce::Result result)
    {
        // A cancel outweighs the copy's own result: a copy that ended just after the player
        // cancelled must not move the save location.
        Result r;
        if (run->load())
            r.outcome = Outcome::cancelled;
        else if (result.failed())
            r = { Outcome::failed, result.getErrorMessage() };
        else
            r.outcome = Outcome::copied;

        // Clears running before the finish handler is called, so the handler can already start
        // another copy.
        settle (r.outcome == Outcome::copied);

        if (onFinished)
            onFinished (r);
    };

    const auto text = context.assignmentsText ? context.assignmentsText() : juce::String();
    // The direction names the source: destination 1 gives direction 0, destination 0 gives
    // direction 1.
    context.copy (destination == 1 ? 0 : 1, text, run, std::move (progress), std::move (completion));
    return true;
}

bool OrnSoundFontCopyFlow::cancel()
{
    if (running == nullptr)
        return false;

    running->store (true);
    return true;
}
