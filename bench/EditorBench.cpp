// The message thread's cost of an open, idle editor on the touch layouts: the screen's 30 ms
// drain and meters with the repaints they cause, and one full repaint at scale 2. Runs on an X
// display (DISPLAY), with the screen in a real window, as a host shows it.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "DesktopAtoms.h"
#include "MessageLoop.h"
#include "ORNAudioProcessor.h"
#include "screens/OrnMainMobileLSComponent.h"
#include "screens/OrnMainMobilePTComponent.h"
#include "OrnDataFolder.h"

namespace
{
    using Clock = std::chrono::steady_clock;

    double threadCpuSeconds()
    {
        timespec ts {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
        return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
    }

    double msSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    /** The message thread's share of a core while the message loop runs for a few seconds.
        The loop polls every millisecond, which costs a little of itself (loopBaseline). */
    double loopShare (double& wallMs)
    {
        constexpr int runMs = 3000;
        const double cpuBegin = threadCpuSeconds();
        const auto start = Clock::now();
        messageloop::runUntil ([] { return false; }, runMs);
        wallMs = msSince (start);
        return (threadCpuSeconds() - cpuBegin) * 1000.0 / wallMs;
    }

    double loopBaseline = 0.0;

    /** The window's content: holds the screen and adds up the area that each repaint covers. */
    struct Window final : juce::Component
    {
        explicit Window (juce::Component& screen)
        {
            addAndMakeVisible (screen);
            setSize (screen.getWidth(), screen.getHeight());
        }

        void paintOverChildren (juce::Graphics& g) override { paintedArea += (double) g.getClipBounds().getWidth() * g.getClipBounds().getHeight(); }

        double paintedArea = 0.0;
    };

    template <typename Screen>
    void measure (const char* name, ORNAudioProcessor& processor, int ticks)
    {
        Screen screen (processor);
        Window window (screen);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        auto* peer = window.getPeer();

        // The window is mapped and painted once before anything counts; the first ticks then
        // settle what opening the screen left to do. The screen's own timer is stopped, so that
        // only the ticks below run its drain.
        messageloop::runUntil ([&window] { return window.paintedArea > 0.0; }, 3000);
        screen.stopTimer();

        // A paint waits for the server to take the one before: that is let through between
        // ticks, outside the timing.
        const auto letServerCatchUp = []
        {
            messageloop::deliverPending();
            juce::Thread::sleep (1);
            messageloop::deliverPending();
        };

        for (int i = 0; i < 10; ++i)
        {
            screen.timerCallback();
            peer->performAnyPendingRepaintsNow();
            letServerCatchUp();
        }

        // A full repaint first shows that the window's paints are seen at all.
        window.paintedArea = 0.0;
        window.repaint();
        messageloop::runUntil ([&]
        {
            peer->performAnyPendingRepaintsNow();
            return window.paintedArea > 0.0;
        }, 1000);
        if (window.paintedArea <= 0.0)
            std::printf ("%-10s the window's repaints are not seen: the repainted share below is not measured\n", name);

        window.paintedArea = 0.0;
        double drainMs = 0.0, paintMs = 0.0;

        for (int i = 0; i < ticks; ++i)
        {
            auto start = Clock::now();
            screen.timerCallback();
            drainMs += msSince (start);

            start = Clock::now();
            peer->performAnyPendingRepaintsNow();
            paintMs += msSince (start);
            letServerCatchUp();
        }

        const double tickMs = (drainMs + paintMs) / ticks;
        const double share = tickMs / OrnMobileEditorBase::timerIntervalMs;
        const double screenArea = (double) window.getWidth() * window.getHeight();
        std::printf ("%-10s idle tick %7.4f ms (drain %.4f, paint %.4f) = %5.2f %% of a core (target 2 %%) %s; repainted %.2f %% of the screen a tick\n",
                     name, tickMs, drainMs / ticks, paintMs / ticks, 100.0 * share, share < 0.02 ? "ok" : "ABOVE TARGET",
                     100.0 * window.paintedArea / (screenArea * ticks));

        // The same screen left to its own timers for a few seconds, as a host's message loop
        // runs it: the message thread's processor time and what it painted.
        {
            messageloop::deliverPending();
            screen.startTimer (OrnMobileEditorBase::timerIntervalMs);
            window.paintedArea = 0.0;
            double wallMs = 0.0;
            const double cpuShare = loopShare (wallMs) - loopBaseline;
            std::printf ("%-10s idle in its own loop for %.0f ms: %5.2f %% of a core beyond the polling loop's own (target 2 %%) %s; painted %.2f screens a second\n",
                         name, wallMs, 100.0 * cpuShare, cpuShare < 0.02 ? "ok" : "ABOVE TARGET",
                         window.paintedArea / screenArea * 1000.0 / wallMs);
            screen.stopTimer();
        }

        constexpr int repaints = 5;
        double fullMs = 1.0e9;
        for (int i = 0; i < repaints; ++i)
        {
            const auto start = Clock::now();
            const auto image = screen.createComponentSnapshot (screen.getLocalBounds(), true, 2.0f);
            fullMs = std::min (fullMs, msSince (start));
        }

        std::printf ("%-10s full repaint at scale 2 (%dx%d) %7.2f ms, best of %d (target 30 ms) %s\n", name, screen.getWidth() * 2,
                     screen.getHeight() * 2, fullMs, repaints, fullMs < 30.0 ? "ok" : "ABOVE TARGET");

        window.removeFromDesktop();
    }
}

int main (int argc, char** argv)
{
    const int ticks = argc > 1 ? std::atoi (argv[1]) : 1000;
    provideDesktopAtoms();
    const juce::ScopedJuceInitialiser_GUI framework;

    const auto root = juce::File::createTempFile ("ork-bench-root");
    root.createDirectory();
    OrnDataFolder::setRootOverride (root);

    {
        ORNAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (44100.0, 512);
        processor.prepareToPlay (44100.0, 512);

        // A player who has seen the first-run tour: its overlay is not what an idle editor shows.
        for (const char* id : { "first-run", "first-run_ls", "first-run_pt" })
            processor.addSeenTutorial (id);

        std::printf ("ORK8810 editor, touch layouts, %d idle ticks of %d ms\n", ticks, OrnMobileEditorBase::timerIntervalMs);
        double wallMs = 0.0;
        loopBaseline = loopShare (wallMs);
        std::printf ("polling loop alone: %.2f %% of a core\n", 100.0 * loopBaseline);
        measure<OrnMainMobileLSComponent> ("landscape", processor, ticks);
        measure<OrnMainMobilePTComponent> ("portrait", processor, ticks);
    }

    OrnDataFolder::setRootOverride ({});
    root.deleteRecursively();
    return 0;
}
