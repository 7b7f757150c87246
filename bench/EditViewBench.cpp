// The desktop edit view's cost on the message thread: one idle tick of its 30 ms timer (the
// change drain, the meters and the LED displays, nothing changed) and one full repaint of
// the panel at scale 2, as a 2048 x 1536 editor draws it. Run under a virtual X display.

#include "OrnDataFolder.h"
#include "editview/OrnMainLargeComponent.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace
{
template <typename Fn>
double bestOfMilliseconds (int runs, Fn&& fn)
{
    double best = 1.0e30;

    for (int i = 0; i < runs; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        fn();
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min (best, elapsed.count());
    }

    return best;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;

    // A scratch data folder, so that the player's own files play no part.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ork-editview-bench");
    root.deleteRecursively();
    root.createDirectory();
    OrnDataFolder::setRootOverride (root);

    {
        ORNAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (44100.0, 256);
        processor.prepareToPlay (44100.0, 256);

        OrnMainLargeComponent view (processor);
        view.stopTimer();

        constexpr int ticks = 1000;
        const double tickMs = bestOfMilliseconds (5, [&]
        {
            for (int i = 0; i < ticks; ++i)
                view.timerCallback();
        }) / ticks;

        const double repaintMs = bestOfMilliseconds (10, [&]
        {
            juce::ignoreUnused (view.createComponentSnapshot (view.getLocalBounds(), true, 2.0f));
        });

        // The four signal displays repaint themselves on their own 33 ms timers.
        const double scopesMs = bestOfMilliseconds (10, [&]
        {
            for (int i = 0; i < 4; ++i)
                if (auto* scope = view.findBound (OrnMainLargeComponent::Kind::scope, i))
                    juce::ignoreUnused (scope->createComponentSnapshot (scope->getLocalBounds(), true, 2.0f));
        });

        std::printf ("four signal displays at x2:   %8.3f ms  (%.2f %% of the message thread at 33 ms)\n",
                     scopesMs, scopesMs / 33.0 * 100.0);
        std::printf ("edit view idle tick:          %8.4f ms  (%.3f %% of the message thread at 30 ms)\n",
                     tickMs, tickMs / 30.0 * 100.0);
        std::printf ("edit view full repaint at x2: %8.2f ms\n", repaintMs);
    }

    root.deleteRecursively();
    return 0;
}
