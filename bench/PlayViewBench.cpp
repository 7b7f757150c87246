// Message-thread cost of the desktop play view: an open view left idle (its runtime re-reads
// the fifteen effect parameters every tick), the same with host automation turning one knob
// every tick, and one full repaint of the view at twice its design size. Run on an X display
// (a private Xvfb will do); prints CPU milliseconds of the message thread.

#include <cstdio>
#include <ctime>

#include "DesktopAtoms.h"
#include "ORNAudioProcessor.h"
#include "playview/PlayComponent.h"
#include "OrnDataFolder.h"

namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
double threadCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

/** Runs the message loop for the given wall time; returns the message thread's CPU time. */
double runLoopFor (int ms, const std::function<void()>& eachPass = {})
{
    const double start = threadCpuMs();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

    while (juce::Time::getMillisecondCounter() < end)
    {
        if (eachPass)
            eachPass();

        // Blocks until the next message, as the program's own loop does; the view's timer wakes
        // it every tick.
        juce::detail::dispatchNextMessageOnSystemQueue (false);
    }

    return threadCpuMs() - start;
}
} // namespace

int main()
{
    provideDesktopAtoms();
    juce::ScopedJuceInitialiser_GUI juceInit;

    // A data folder of its own: the bench must not read or write the user's.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ork-bench-" + juce::Uuid().toString());
    root.createDirectory();
    OrnDataFolder::setRootOverride (root);
    {
        ORNAudioProcessor processor;

        // What the loop costs with nothing but a timer of the same period.
        struct Tick final : juce::Timer { void timerCallback() override {} } tick;
        tick.startTimer (33);
        const double baseline = runLoopFor (2000) / 2.0;
        tick.stopTimer();

        PlayComponent view;
        view.attachProcessor (processor, createPlayPanel (processor));
        view.addToDesktop (0);
        view.setVisible (true);
        runLoopFor (500); // first paint and image decoding

        constexpr int seconds = 5;
        const double idle = runLoopFor (seconds * 1000);

        auto* reverbTime = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[117]);
        int step = 0;
        auto lastMove = juce::Time::getMillisecondCounter();
        const double automated = runLoopFor (seconds * 1000, [&]
        {
            if (const auto now = juce::Time::getMillisecondCounter(); now - lastMove >= 33)
            {
                lastMove = now;
                reverbTime->setValueNotifyingHost (reverbTime->convertTo0to1 ((float) (step++ % 101)));
            }
        });

        constexpr int repaints = 20;
        const double repaintStart = threadCpuMs();
        for (int i = 0; i < repaints; ++i)
            view.createComponentSnapshot (view.getLocalBounds(), true, 2.0f);
        const double repaint = (threadCpuMs() - repaintStart) / repaints;

        std::printf ("message loop with a 33 ms timer:     %.2f ms CPU per second\n", baseline);
        std::printf ("play view, idle:                     %.2f ms CPU per second (%.1f%% of a core)\n",
                     idle / seconds, idle / seconds / 10.0);
        std::printf ("play view, one knob automated:       %.2f ms CPU per second (%.1f%% of a core)\n",
                     automated / seconds, automated / seconds / 10.0);
        std::printf ("play view, full repaint at scale 2:  %.2f ms (2048 x 1536)\n", repaint);
    }
    OrnDataFolder::setRootOverride ({});
    root.deleteRecursively();
    return 0;
}
