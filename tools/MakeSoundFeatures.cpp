// Writes the listening features of the voice's sound set as the engine renders it now:
//   cmake --build build --target make_sound_features && ./build/tools/make_sound_features tests/data/voice-features.txt
// Run it only with the arithmetic that the sound check is to hold later forms to.

#include <cstdio>

#include "SoundFeatures.h"

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: make_sound_features <output file>\n");
        return 2;
    }

    std::FILE* out = std::fopen (argv[1], "w");
    if (out == nullptr)
    {
        std::fprintf (stderr, "cannot write %s\n", argv[1]);
        return 1;
    }

    std::fprintf (out, "# sound | swell dB, held dB, pitch cents against 440 Hz (- unpitched) | third-octave bands 25 Hz .. 16 kHz, dB\n"
                       "# each followed by its spread: how far breath starting 1 to 8 samples late moves the same features\n");
    for (const auto& sound : soundfeatures::sounds())
    {
        const auto exact = soundfeatures::measure (soundfeatures::render (sound));
        std::fprintf (out, "%s\n", soundfeatures::format (sound.name, exact).c_str());
        std::fprintf (out, "%s\n", soundfeatures::format (soundfeatures::spreadName (sound.name), soundfeatures::spread (sound, exact)).c_str());
    }

    return std::fclose (out) == 0 ? 0 : 1;
}
