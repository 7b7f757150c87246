#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <vector>

#include "VoiceRig.h"

// A change of oversampling factor re-prepares the voice mid-note. Nothing the oversampled
// stages held at the old factor (oscillator residuals, four-pole filters, the decimators'
// cascade) may leak into the new one: from the re-prepare on, the voice must render exactly the
// samples of a voice that ran at the new factor all along and was re-prepared at the same moment.
TEST (VoiceOversampling, ChangingTheFactorRestartsTheOversampledStagesCleanly)
{
    struct Case { int from, to; };
    const Case cases[] = { { 1, 0 }, { 2, 0 }, { 0, 1 }, { 2, 1 }, { 0, 2 }, { 1, 2 } };
    const double rate = 44100.0;

    for (auto& c : cases)
    {
        VoiceRig switched (rate, c.from), steady (rate, c.to);

        for (auto* rig : { &switched, &steady })
        {
            rig->voice.setParameter (11, 80);  // resonance, so that the filters ring
            rig->voice.setParameter (37, 80);
            rig->noteOn (64);
            rig->breath (127);
        }

        const auto before = switched.render ((int) (rate * 0.2));
        steady.render ((int) (rate * 0.2));
        ASSERT_GT (rmsDb (before), -40.0) << "the stages carry signal at the switch";

        switched.voice.setOversampling (c.to);
        switched.voice.prepare (rate);
        steady.voice.prepare (rate);
        EXPECT_EQ (switched.voice.getOversamplingFactor(), steady.voice.getOversamplingFactor());

        const auto a = switched.render ((int) (rate * 0.1));
        const auto b = steady.render ((int) (rate * 0.1));
        ASSERT_EQ (a.size(), b.size());

        size_t firstDifference = a.size();
        for (size_t i = 0; i < a.size() && firstDifference == a.size(); ++i)
            if (! juce::exactlyEqual (a[i], b[i]))
                firstDifference = i;

        EXPECT_EQ (firstDifference, a.size()) << "oversampling type " << c.from << " -> " << c.to
                                               << ": first differing sample after the switch";
        EXPECT_GT (rmsDb (a), -40.0) << c.from << " -> " << c.to;
    }
}
