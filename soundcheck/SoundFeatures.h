#pragma once

// What a listener would notice of a sound, measured so that two forms of the voice's arithmetic
// can be compared by ear-sized tolerances rather than by bits: the level of the breath swell and
// of the held tone, the fundamental's pitch, and the third-octave band levels of the held tone.
// The set of sounds is every factory program plus the first program with the voice's rarer paths
// switched on, each as one held note swelling in on breath, at oversampling 4 and 16.
// tools/MakeSoundFeatures.cpp writes the set's features to a file; the voice's sound check
// renders the set again and compares.

#include <string>
#include <utility>
#include <vector>

namespace soundfeatures
{
    constexpr double rate = 44100.0;
    constexpr int length = 44100;          // one second: a quarter of swell, the rest held
    constexpr int swellLength = 11025;
    constexpr int windowLength = 32768;    // the held tone's analysis window, the render's end
    constexpr int note = 57;
    constexpr int firstBand = -16, lastBand = 12;   // third octaves 25 Hz .. 16 kHz around 1 kHz
    constexpr int numBands = lastBand - firstBand + 1;
    constexpr double unpitched = 1.0e9;
    /** Whether a pitch was found: no real pitch comes near the mark of none. */
    constexpr bool isPitched (double cents) noexcept { return cents < unpitched; }

    struct Sound
    {
        std::string name;
        int program = 0;
        std::vector<std::pair<int, int>> edits;   // parameter index, value
        int oversamplingType = 0;                 // 0: x4, 1: x16
    };

    struct Features
    {
        double swellDb = 0.0, heldDb = 0.0;
        double pitchCents = unpitched;            // against 440 Hz; unpitched when no clear period
        std::vector<double> bandsDb;
    };

    /** Every factory program, then the first program with each of the voice's rarer paths. */
    std::vector<Sound> sounds();

    /** One note held through a breath swell over the first quarter second, with the effects
        bypassed so that the voice is what is heard. A lead of a few samples lets the breath
        start that much after the note: a shift no player could hear, which shows how far a
        sound's features move for no audible reason. */
    std::vector<float> render (const Sound& s, int lead = 0);

    /** The features of a render's output. */
    Features measure (const std::vector<float>& x);

    /** Some sounds beat or ring chaotically, and an inaudible change moves their measured
        features: the largest move that the leads of one to eight samples make, per feature,
        widens the sound's tolerances. */
    Features spread (const Sound& s, const Features& exact);

    /** One line of the features file. */
    std::string format (const std::string& name, const Features& f);

    /** Reads a line that format wrote; false for one that does not parse. */
    bool parse (const std::string& line, std::string& name, Features& f);

    /** The name under which a sound's spread follows its features. */
    std::string spreadName (const std::string& name);
}
