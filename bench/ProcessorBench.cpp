// The whole plug-in as a host runs it: the processor's processBlock with the phrase's MIDI in
// 512-sample blocks (event splitting, the noise loop, effects and their gates, output filters),
// idle and playing, beside FluidSynth playing the same phrase, so that one command prints how
// the two compare. Links the plug-in's shared code; ork_bench keeps to the engine.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "BenchPhrase.h"
#include "FluidSynthBench.h"
#include "ORNAudioProcessor.h"
#include "OrnDataFolder.h"

namespace
{
    using namespace bench;

    constexpr int blockSize = 512;
    constexpr int blocksPerRing = 64;

    /** The host's side: each block's events go into the host's MIDI buffer at their sample
        positions. The buffers of a ring are filled before its timing starts, as a host fills
        them outside the plug-in's call. */
    double playThroughProcessor (ORNAudioProcessor& processor, const std::vector<Event>& events, int total,
                                 float& checksum, OutputHash& hash)
    {
        std::vector<float> left ((size_t) (blockSize * blocksPerRing)), right (left.size());
        std::vector<juce::MidiBuffer> midi ((size_t) blocksPerRing);
        size_t next = 0;
        double used = 0.0;

        for (int ringStart = 0; ringStart < total; ringStart += blockSize * blocksPerRing)
        {
            const int ringLength = std::min (blockSize * blocksPerRing, total - ringStart);
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);

            for (int block = 0, offset = 0; offset < ringLength; ++block, offset += blockSize)
            {
                const int pos = ringStart + offset;
                const int n = std::min (blockSize, ringLength - offset);
                auto& buffer = midi[(size_t) block];
                buffer.clear();
                buffer.ensureSize (4096);

                for (; next < events.size() && events[next].sample < pos + n; ++next)
                {
                    const auto& e = events[next];
                    const auto bytes = (e.status & 0xf0) == 0xc0 ? 2 : 3;
                    const juce::uint8 data[] = { (juce::uint8) e.status, (juce::uint8) e.data1, (juce::uint8) e.data2 };
                    buffer.addEvent (data, bytes, e.sample - pos);
                }
            }

            const double ringBegin = cpuSeconds();

            for (int block = 0, offset = 0; offset < ringLength; ++block, offset += blockSize)
            {
                const int n = std::min (blockSize, ringLength - offset);
                float* channels[] = { left.data() + offset, right.data() + offset };
                juce::AudioBuffer<float> audio (channels, 2, n);
                processor.processBlock (audio, midi[(size_t) block]);
            }

            used += cpuSeconds() - ringBegin;

            for (int i = 0; i < ringLength; ++i)
            {
                checksum += std::abs (left[(size_t) i]) + std::abs (right[(size_t) i]);
                hash.add (left[(size_t) i]);
                hash.add (right[(size_t) i]);
            }
        }

        return used;
    }

    std::unique_ptr<ORNAudioProcessor> makeProcessor (double rate)
    {
        auto processor = std::make_unique<ORNAudioProcessor>();
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
        return processor;
    }

    /** The program as the phrase plays it: the first factory program with glide, every
        effect acting at the mixes of ork_bench's engine case, and the noise loop audible
        (with noise; without it the instrument is silent when nothing plays). */
    void setUpPlaying (OrnEngine& engine, bool noise)
    {
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        engine.setParameter (78, 1);

        const int effectValues[15] = { 90, 30, 40, 30, 70, 20, 30, 25, 70, 30, 100, 20, 3, 2, 0 };
        for (int i = 0; i < 15; ++i)
            engine.setParameter (109 + i, effectValues[i]);

        for (int s : { OrnEngine::bypassExciter, OrnEngine::bypassDoubling, OrnEngine::bypassDelay, OrnEngine::bypassReverb })
            engine.setSystemSetting (s, 0.0f);
        engine.setSystemSetting (OrnEngine::oversampling, 0.0f);
        engine.setSystemSetting (OrnEngine::noise, noise ? 30.0f : 0.0f);
    }

    void report (const char* name, double factor, double target, float checksum, const OutputHash& hash)
    {
        std::printf ("%-20s %10.1fx real time  (target %6.0fx) %s  [checksum %.3f, output %016llx]\n", name, factor, target,
                     factor >= target ? "ok" : "BELOW TARGET", (double) checksum, (unsigned long long) hash.value);
    }
}

int main (int argc, char** argv)
{
    // Optional arguments pick one case (0 idle, 1 playing, 2 FluidSynth, 3 the factory program
    // playing) and the length in seconds, for profiling; a third argument sets how many paired
    // rounds the full run takes.
    const int only = argc > 1 ? std::atoi (argv[1]) : -1;
    const double rate = 44100.0;
    const double seconds = argc > 2 ? std::atof (argv[2]) : 60.0;
    const int rounds = std::max (1, argc > 3 ? std::atoi (argv[3]) : 5);

    const juce::ScopedJuceInitialiser_GUI framework;

    // The processor reads and writes its settings and bank below the data root: a folder of
    // its own, so that the user's files are neither read nor touched.
    const auto root = juce::File::createTempFile ("ork-bench-root");
    root.createDirectory();
    OrnDataFolder::setRootOverride (root);

    const auto phrase = makePhrase (rate, seconds);
    const int total = (int) (rate * seconds);

    std::printf ("ORK8810 processor, %g s of a wind phrase at %g Hz in %d-sample blocks, one thread\n", seconds, rate, blockSize);

    if (only < 0 || only == 0)
    {
        // A player who stopped: one phrase through the playing program (not timed), then
        // the silence in which the tails die away and the instrument waits. The hash covers both.
        auto processor = makeProcessor (rate);
        setUpPlaying (processor->getEngine(), false);
        float checksum = 0.0f;
        OutputHash hash;
        playThroughProcessor (*processor, makePhrase (rate, 4.0), (int) (rate * 4.0), checksum, hash);
        const double factor = seconds / playThroughProcessor (*processor, {}, total, checksum, hash);
        report ("idle processor", factor, 5000.0, checksum, hash);
    }

    // Every effect and the noise loop at work, or the instrument as it starts: the first
    // factory program with the default settings, the case the speed target names.
    auto playProcessor = [&] (bool factory)
    {
        auto processor = makeProcessor (rate);
        if (! factory)
            setUpPlaying (processor->getEngine(), true);
        float checksum = 0.0f;
        OutputHash hash;
        const double factor = seconds / playThroughProcessor (*processor, phrase, total, checksum, hash);
        report (factory ? "factory program" : "processor playing", factor, 150.0, checksum, hash);
        return factor;
    };

    auto playFluidSynth = [&]
    {
        float checksum = 0.0f;
        OutputHash hash;
        const double factor = runFluidSynthBench (phrase, rate, seconds, checksum, hash);
        if (factor > 0.0)
            std::printf ("%-20s %10.1fx real time  (GM flute, reverb and chorus)  [checksum %.3f, output %016llx]\n", "fluidsynth",
                         factor, (double) checksum, (unsigned long long) hash.value);
        return factor;
    };

    if (only == 1 || only == 3)
        playProcessor (only == 3);
    else if (only == 2)
        playFluidSynth();
    else if (only < 0)
    {
        // The three take turns, so that each pair meets the machine in the same state; on a
        // shared machine single runs swing by a third, the median of the pairs' ratios far less.
        std::vector<double> ratios[2];
        for (int round = 0; round < rounds; ++round)
        {
            const double playing = playProcessor (false);
            const double factory = playProcessor (true);
            const double reference = playFluidSynth();
            if (reference <= 0.0)
                break;
            ratios[0].push_back (playing / reference);
            ratios[1].push_back (factory / reference);
            std::printf ("processor playing / fluidsynth: %.2f, factory program / fluidsynth: %.2f (above 1: the processor is the faster)\n",
                         ratios[0].back(), ratios[1].back());
        }

        const char* const names[2] = { "processor playing", "factory program" };
        for (int i = 0; i < 2; ++i)
        {
            auto& r = ratios[i];
            if (r.size() < 2)
                break;
            std::sort (r.begin(), r.end());
            const size_t middle = r.size() / 2;
            const double median = r.size() % 2 != 0 ? r[middle] : (r[middle - 1] + r[middle]) * 0.5;
            std::printf ("%s / fluidsynth, median of %d paired rounds: %.2f (lowest %.2f, highest %.2f; target 1.00)\n", names[i],
                         (int) r.size(), median, r.front(), r.back());
        }
    }

    OrnDataFolder::setRootOverride ({});
    root.deleteRecursively();
    return 0;
}
