/*
 * Re-fits the envelope, pitch and cutoff bytes of old programs so that the newer curves land as
 * near as they can to what the old ones gave. migrateProgramData hands each record to
 * migrateSource once per source, and most new bytes come from nearestIndex, which tries every
 * setting against the old value. Order matters there: envelopes first, then the pitch fold with
 * their new sustain, then the filter depth against the resulting cutoff. Nothing in a record shows
 * that it was converted, so only the version number prevents a second pass from shifting it again.
 */
#include "OrnProgramMigration.h"

#include "ProgramChunk.h"
#include "VoiceTables.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    constexpr int numVoiceBytes = 109;
    constexpr int numSteps = VoiceTables::numKnobSteps;

    // The voice's own envelope and cutoff tables, under the names the formulas below use.
    const auto& incTable = VoiceTables::envelopeIncrements;
    const auto& mulTable = VoiceTables::envelopeMultipliers;
    const auto& vcfFreqTable = VoiceTables::vcfFrequencies;

    constexpr double stepSeconds = 0.003;
    constexpr double ln2 = 0.6931471805599453;

    /** Where one source's parameters sit in a record. */
    struct SourceLayout
    {
        int freq, fine, oscEgDepth, vcfFreq, keyTrack, vcfEnvelope, vcaEnvelope;
    };

    constexpr SourceLayout sources[2] =
    {
        { 0, 1, 4, 10, 13, 15, 20 },
        { 31, 32, 35, 36, 39, 41, 46 }
    };

    // Offsets inside an envelope's five bytes.
    enum { attack = 0, decay, sustain, release, depth };

    /** The converter's 8-bit step of a 0..100 value. */
    int level (int n) noexcept
    {
        // The division drops the remainder: 50 gives 32750 / 256 = 127, and 100 gives 255, the
        // top.
        return (655 * std::clamp (n, 0, 100)) / 256;
    }

    bool improves (double d, double best) noexcept
    {
        return d < best - 1.0e-12 * std::max (1.0, best);
    }

    /** Index 0..100 whose value lies nearest; equal distances keep the lower index. */
    template <typename Distance>
    int nearestIndex (Distance&& distanceOf)
    {
        int best = 0;
        double bestDistance = distanceOf (0);

        for (int k = 1; k < numSteps; ++k)
        {
            const double d = distanceOf (k);

            if (improves (d, bestDistance))
            {
                best = k;
                bestDistance = d;
            }
        }

        return best;
    }

    double oldAttackSeconds (int a)
    {
        return 0.0028117914 * std::pow (3625.919333205159, std::clamp (a, 0, 100) / 101.0);
    }

    double oldFallSeconds (int x)
    {
        // No upper clamp is needed, because both callers deal with 100 and above before they ask.
        return 0.0017953386103857633 * std::pow (874.4072205725955, std::max (x, 0) / 101.0);
    }

    double newAttackSeconds (int k)
    {
        // Counts the increments that carry a level from 0 past 65535. Index 0 never gets here,
        // since the caller gives it a flat 0.006 s.
        return stepSeconds * (double) (65535 / incTable[k] + 1);
    }

    double stepsToSeconds (double steps)
    {
        return stepSeconds * std::ceil (steps);
    }

    struct Record
    {
        uint8_t* bytes;

        int get (int i) const noexcept { return (int) (int8_t) bytes[i]; }
        void set (int i, int v) const noexcept { bytes[i] = (uint8_t) (int8_t) v; }
    };

    void migrateEnvelope (Record r, int base, bool isAmplifier)
    {
        const int a = r.get (base + attack);
        const int d = r.get (base + decay);
        const int s = r.get (base + sustain);
        const int rel = r.get (base + release);
        const int sc = std::clamp (s, 0, 100);
        const double g = sc / 100.0;

        const double attackTarget = oldAttackSeconds (a);
        r.set (base + attack, nearestIndex ([&] (int k)
        {
            return k == 0 ? std::abs (0.006 - attackTarget) : std::abs (newAttackSeconds (k) - attackTarget);
        }));

        if (d >= 100)
        {
            r.set (base + decay, 100);
        }
        else if (g >= 1.0)
        {
            // At full sustain there is nothing to fall through: the formulas below would give each
            // index above 0 the same zero time.
            r.set (base + decay, 0);
        }
        else
        {
            const double target = oldFallSeconds (d);

            r.set (base + decay, nearestIndex ([&] (int k)
            {
                if (isAmplifier)
                {
                    if (k == 0)
                        return std::abs (stepsToSeconds (0.5047754756219671 - sc * 0.005047754756219672) - target);

                    // Time is measured to the midpoint between full level and sustain, here along
                    // a straight line: at sustain 40 that is 19660.5 of 65535.
                    return std::abs (stepsToSeconds ((32767.5 - sc * 327.675) / incTable[k]) - target);
                }

                if (k == 0)
                    return std::abs (stepSeconds - target);

                // The same midpoint on a curve that multiplies at each step: sustain 40 means
                // falling to 0.5 + 0.2 = 0.7 of full level.
                return std::abs (stepsToSeconds (std::log (0.5 + sc * 0.005) / std::log (mulTable[k] / 65536.0)) - target);
            }));
        }

        if (rel >= 100)
        {
            r.set (base + release, 100);
        }
        else
        {
            const double target = oldFallSeconds (rel);

            r.set (base + release, nearestIndex ([&] (int k)
            {
                if (k == 0)
                    return std::abs (stepSeconds - target);

                // Release is timed to half level, along a straight line for the amplifier and by
                // repeated multiplication for the filter.
                const double steps = isAmplifier ? 32767.5 / incTable[k]
                                                 : -ln2 / std::log (mulTable[k] / 65536.0);
                return std::abs (stepsToSeconds (steps) - target);
            }));
        }

        // The factor 257 spreads 0..255 over 0..65535, so 100 gives exactly 1. An old 50 stays 50,
        // whose 127 / 255 = 0.498 is nearest.
        r.set (base + sustain, nearestIndex ([&] (int k)
        {
            return std::abs (level (k) * 257 / 65535.0 - g);
        }));

        if (isAmplifier)
        {
            const double target = std::clamp (r.get (base + depth), 0, 100) / 100.0;

            // An old 50 becomes 53, which gives about 0.4946, slightly nearer to 0.5 than 54 with
            // 0.5056.
            r.set (base + depth, nearestIndex ([&] (int k)
            {
                return std::abs ((double) ((level (k) * 65535) / 2048) * 0.00011451248827392119 - target);
            }));
        }
    }

    /** Cutoff of the old engine for a control value b and an envelope amount a, in the single
        precision it computed with. */
    float legacyCutoff (int b, int a)
    {
        // The sum saturates: from b = 8192, an amount of 33 adds 5375 and already reaches 13567,
        // so larger amounts change nothing.
        const int w = std::clamp (b + (a == 0 ? 0 : (level (a) * 65535) / 1024), 0, 13567);
        const float y = (float) (5.0 - w * 0.0006103515625);

        if (y > 1.5f)
            return 87.79554f - (27.733335f * y - 12.800001f);

        return 87.79554f - 19.2f * y;
    }

    void migrateSource (Record r, const SourceLayout& src)
    {
        // The pitch fold below reads the new sustain index, so the envelopes must be converted
        // first.
        migrateEnvelope (r, src.vcfEnvelope, false);
        migrateEnvelope (r, src.vcaEnvelope, true);

        const double pitchDepth = std::clamp (r.get (src.oscEgDepth), 0, 100) * 0.12;
        // An old depth of 100 asks for 12 and becomes 90, whose 1226 steps give about 11.97.
        r.set (src.oscEgDepth, nearestIndex ([&] (int k)
        {
            return std::abs ((double) (((level (k) * 65535) / 256) / 48) * 0.009765625 - pitchDepth);
        }));

        // The old engine added the pitch envelope's sustain level to the pitch: fold it into
        // FREQ and FINE, and move the cutoff back so that the key-tracked filter stays put.
        const int sustainProduct = level (r.get (src.oscEgDepth)) * level (r.get (src.vcfEnvelope + sustain));
        const int offsetSteps = sustainProduct / 48;
        const double offset = (double) offsetSteps * 0.009765625;
        const int keyTrack = std::clamp (r.get (src.keyTrack), 0, 100);

        if (offsetSteps != 0)
        {
            const double oldPitch = r.get (src.freq) + r.get (src.fine) * 0.01;
            // The limits are what FREQ and FINE reach together. With 3 and 20 and an offset of
            // 2.5, the sum 5.7 is stored as 6 and -30.
            const double q = std::clamp (oldPitch + offset, -13.0, 25.0);

            const int freq = std::clamp ((int) std::round (q), -12, 24);
            const int fine = std::clamp ((int) std::round ((q - freq) * 100.0), -100, 100);
            r.set (src.freq, freq);
            r.set (src.fine, fine);

            // Taken from the pitch as stored, so that rounding and clamping are compensated too;
            // at key tracking 90, a shift of 2.5 lowers the cutoff target by 2.5.
            const double shift = (freq + fine * 0.01) - oldPitch;
            const double target = vcfFreqTable[std::clamp (r.get (src.vcfFreq), 0, 100)] - shift * keyTrack / 90.0;

            r.set (src.vcfFreq, nearestIndex ([&] (int k)
            {
                return std::abs ((double) vcfFreqTable[k] - target);
            }));
        }

        const float cutoff = (float) (vcfFreqTable[std::clamp (r.get (src.vcfFreq), 0, 100)]
                                      + (r.get (src.freq) + r.get (src.fine) * 0.01) * keyTrack / 90.0);
        const float x = cutoff - 87.79554f;
        // Inverts the two pieces of legacyCutoff: they join at x = -28.8 (its y = 1.5), and x = 0
        // gives a control of 8192.
        const int control = x * -0.03125f > 0.90000004f
                              ? (int) std::lround (8192.0f - (x * -59.076923f + 756.1847f))
                              : (int) std::lround (8192.0f - x * -85.333336f);

        const int oldDepth = std::clamp (r.get (src.vcfEnvelope + depth), 0, 100);
        const float base = legacyCutoff (control, 0);
        const auto distanceOf = [&] (int k)
        {
            return std::abs ((double) legacyCutoff (control, k) - (double) base - 2.0 * oldDepth);
        };

        // Where several depths move the cutoff equally far (the converter saturates), keep the
        // end that the old depth pointed to: the top for any depth, the bottom for none.
        int best = 0;
        double bestDistance = distanceOf (0);

        for (int k = 1; k < numSteps; ++k)
        {
            const double d = distanceOf (k);
            const bool tie = std::abs (d - bestDistance) <= 1.0e-12 * std::max (1.0, std::max (d, bestDistance));

            // Ties are followed to the last index: from control 8192 an old depth of 50 asks for
            // 100, indices 33 to 100 all move about 63, and 100 wins.
            if (improves (d, bestDistance) || (oldDepth > 0 && tie))
            {
                best = k;
                bestDistance = d;
            }
        }

        r.set (src.vcfEnvelope + depth, best);
    }
}

bool migrateProgramData (uint8_t* data, int totalBytes, int programSize, uint32_t version)
{
    // The program size is tested before the remainder is taken, which would otherwise divide by
    // zero for a size of 0.
    if (version >= currentProgramLayoutVersion || programSize < numVoiceBytes
        || totalBytes < 0 || totalBytes % programSize != 0)
        return false;

    for (int offset = 0; offset < totalBytes; offset += programSize)
        for (auto& src : sources)
            migrateSource (Record { data + offset }, src);

    return true;
}

bool isValidProgramChunk (uint8_t* data, int size, int length)
{
    if (data == nullptr || size < 10 || size != length + 10 || std::memcmp (data, "ORKP", 4) != 0
        || (((int) data[8] << 8) | (int) data[9]) != length)
        return false;

    // The chunk holds one record, so its length is both total and program size. A current version
    // or a record under 109 bytes is left as it is, stamp included, and the chunk still counts as
    // valid.
    if (migrateProgramData (data + 10, length, length, juce::ByteOrder::bigEndianInt (data + 4)))
        ProgramChunk::stampCurrentLayout (data);

    return true;
}
