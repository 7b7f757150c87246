#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "SoundFeatures.h"

// A cheaper form of the voice's arithmetic changes its output bits; it may still land only if
// nobody could hear the difference. Every sound of the set, rendered as built, must keep the
// features that the earlier arithmetic gave it: both levels within 0.1 dB, the pitch within a
// cent, and each third-octave band within 0.5 dB wherever the band is within 40 dB of the loudest;
// each widened by the sound's own spread, how far an inaudibly late breath already moves it.
TEST (VoiceSoundCheck, EverySoundKeepsItsLevelsPitchAndSpectrum)
{
    std::ifstream file (ORK_VOICE_FEATURES_FILE);
    ASSERT_TRUE (file.good()) << ORK_VOICE_FEATURES_FILE;

    std::map<std::string, soundfeatures::Features> expected;
    for (std::string line; std::getline (file, line);)
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::string name;
        soundfeatures::Features f;
        ASSERT_TRUE (soundfeatures::parse (line, name, f)) << "unreadable line: " << line;
        expected[name] = f;
    }

    const auto set = soundfeatures::sounds();
    ASSERT_EQ (expected.size(), 2 * set.size()) << "the file holds another set of sounds than the check renders";

    for (const auto& sound : set)
    {
        SCOPED_TRACE (sound.name);
        const auto found = expected.find (sound.name);
        ASSERT_NE (found, expected.end());
        const auto& want = found->second;
        const auto spreadFound = expected.find (soundfeatures::spreadName (sound.name));
        ASSERT_NE (spreadFound, expected.end());
        const auto& spread = spreadFound->second;
        const auto got = soundfeatures::measure (soundfeatures::render (sound));

        EXPECT_NEAR (got.swellDb, want.swellDb, 0.1 + spread.swellDb) << sound.name << ": level of the breath swell (dB)";
        EXPECT_NEAR (got.heldDb, want.heldDb, 0.1 + spread.heldDb) << sound.name << ": level of the held tone (dB)";

        if (! soundfeatures::isPitched (want.pitchCents))
            EXPECT_EQ (got.pitchCents, soundfeatures::unpitched) << sound.name << ": a pitch where there was none";
        else
            EXPECT_NEAR (got.pitchCents, want.pitchCents, 1.0 + spread.pitchCents) << sound.name << ": pitch (cents against 440 Hz)";

        const double loudest = *std::max_element (want.bandsDb.begin(), want.bandsDb.end());
        for (int b = 0; b < soundfeatures::numBands; ++b)
            if (want.bandsDb[(size_t) b] > loudest - 40.0)
            {
                EXPECT_NEAR (got.bandsDb[(size_t) b], want.bandsDb[(size_t) b], 0.5 + spread.bandsDb[(size_t) b])
                    << sound.name << ": third-octave band at "
                    << std::lround (1000.0 * std::pow (2.0, (soundfeatures::firstBand + b) / 3.0)) << " Hz (dB)";
            }
    }
}
