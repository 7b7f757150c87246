/*
 * Times four jobs on one installed sound bank and compares each median with a target in
 * milliseconds. Five rounds list the presets, parse a new model and load one preset's samples,
 * each timed on its own. A further model, parsed and loaded outside the timing, is then published
 * to a player, which renders one second of audio per round. The result is true when all four
 * medians meet their targets, and also when the bank is not installed.
 */
#include "SoundFontBench.h"

#include "JuceSoundFontSource.h"
#include "SoundFont.h"
#include "SoundFontPlayerState.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
    constexpr const char* benchFile = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    // Also the limit for parsing the whole model, not just for listing.
    constexpr double listingTargetMs = 300.0;
    constexpr double presetTargetMs = 100.0;
    // The player runs on the audio thread: a second of four cross-fading notes should cost
    // no more than two hundredths of a second.
    constexpr double playerTargetMs = 20.0;
    constexpr int playerRate = 48000;
    // Odd, so the median is a time that was really measured: the third smallest of five.
    constexpr int runs = 5;

    template <typename Work>
    double timeMs (Work&& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }

    // Takes a copy, so the caller's list keeps its run order and front() still gives the first
    // run, printed beside the median. The list must not be empty.
    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }
}

bool runSoundFontBench()
{
    // A missing bank counts as a pass, so machines without it do not fail.
    if (! juce::File (benchFile).existsAsFile())
    {
        std::printf ("soundfont: %s is not installed, skipped\n", benchFile);
        return true;
    }

    const ork::JuceSoundFontSource source (benchFile);
    std::vector<double> listing, parsing, loading;
    size_t presets = 0, zones = 0, frames = 0;

    for (int run = 0; run < runs; ++run)
    {
        std::string message;
        listing.push_back (timeMs ([&] { presets = ork::SoundFont::listPresets (source, message).size(); }));

        // A fresh parse each run, so that no sample data is already loaded.
        std::shared_ptr<ork::SoundFont> model;
        parsing.push_back (timeMs ([&] { model = ork::SoundFont::parse (source, message); }));

        if (model == nullptr)
        {
            std::printf ("soundfont: %s did not parse: %s\n", benchFile, message.c_str());
            return false;
        }

        // Bank 0 program 0, the grand piano, holds the most sample data of the melodic presets.
        const auto& all = model->getPresets();
        const auto piano = std::find_if (all.begin(), all.end(), [] (const auto& p) { return p.bank == 0 && p.program == 0; });
        // Falls back to the first preset when the bank has no bank 0 program 0.
        const auto index = (int) (piano != all.end() ? piano - all.begin() : 0);

        loading.push_back (timeMs ([&] { model->loadPresetSamples (index, message); }));

        // Starts again each round; otherwise the printed count would be five times too high.
        zones = 0;
        for (const auto& p : all)
            zones += p.zones.size();

        frames = 0;
        for (const auto& zone : all[(size_t) index].zones)
            frames = std::max (frames, (size_t) model->getSamples()[(size_t) zone.sampleIndex].dataCount);
    }

    const auto listMs = median (listing), parseMs = median (parsing), loadMs = median (loading);
    std::printf ("soundfont: %s, %zu presets, %zu zones\n", benchFile, presets, zones);
    std::printf ("soundfont: list presets    %8.2f ms median (first %.2f ms, target <= %.0f ms)\n", listMs, listing.front(), listingTargetMs);
    std::printf ("soundfont: parse model     %8.2f ms median (first %.2f ms, target <= %.0f ms)\n", parseMs, parsing.front(), listingTargetMs);
    std::printf ("soundfont: load one preset %8.2f ms median (first %.2f ms, target <= %.0f ms; longest sample %zu frames)\n",
                 loadMs, loading.front(), presetTargetMs, frames);

    // The player on the piano: legato notes every 100 ms, so that four blocks are usually busy.
    std::string message;
    // The timed models went out of scope with their rounds, so the player needs one of its own.
    const auto model = ork::SoundFont::parse (source, message);
    const auto& all = model->getPresets();
    const auto piano = std::find_if (all.begin(), all.end(), [] (const auto& p) { return p.bank == 0 && p.program == 0; });
    const auto index = (int) (piano != all.end() ? piano - all.begin() : 0);
    model->loadPresetSamples (index, message);

    SoundFontPlayerState player;
    player.setSampleRate ((float) playerRate);
    player.setStartTimes (0.0f, 0.0f, 100.0f);
    player.publish (model, index);
    std::vector<double> playing;
    // Summing the output keeps the rendering from being optimised away, and one infinite or NaN
    // sample leaves the sum not finite to the end.
    float sink = 0.0f;

    for (int run = 0; run < runs; ++run)
    {
        playing.push_back (timeMs ([&]
        {
            // The player is not reset between rounds, so later ones begin with whatever still
            // sounds.
            for (int i = 0; i < playerRate; ++i)
            {
                // A note every 4800 samples, ten per round. Pitches climb by 5 from 48 and wrap
                // within 36 semitones: the eighth is 48 + 35 = 83, the ninth 48 + 40 % 36 = 52.
                // The flag is false only for a round's first note.
                if (i % (playerRate / 10) == 0)
                    player.noteOn ((float) (48 + (i / (playerRate / 10)) * 5 % 36), i > 0);
                sink += player.render();
            }
        }));
    }

    const auto playMs = median (playing);
    std::printf ("soundfont: player, 1 s of audio %6.2f ms median (target <= %.0f ms; %s)\n", playMs, playerTargetMs,
                 std::isfinite (sink) ? "finite" : "not finite");

    return listMs <= listingTargetMs && parseMs <= listingTargetMs && loadMs <= presetTargetMs && playMs <= playerTargetMs;
}
