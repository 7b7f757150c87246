#include <gtest/gtest.h>

#include "OrnFX.h"
#include "RampManager.h"

#include <cmath>

namespace
{
    /** A one-pole echo that uses the shared silence gate the way the effects do: its own state
        is the tail that keeps the gate open. */
    class GatedEcho : public OrnFX
    {
    public:
        int getNumParameters() const override { return 1; }
        void setParameter (int, int) override {}
        int getParameter (int) const override { return 0; }
        const char* getParameterName (int) const override { return "TEST"; }

        void process (float* left, float* right) override
        {
            if (! gateOpen (*left, *right))
                return;

            ++processed;
            state = state * 0.5f + *left;
            *left = *right = state;
            updateGate (state);
        }

        float state = 0.0f;
        int processed = 0;
    };
}

TEST (ModuleInterface, BaseDefaultsMatchTheInterface)
{
    GatedEcho m;
    EXPECT_EQ (m.getSampleRate(), 44100.0);
    EXPECT_EQ (m.getParameterMin (0), 0);
    EXPECT_EQ (m.getParameterMax (0), 100);
    EXPECT_EQ (m.getParameterDefault (0), 0);

    int count = 7;
    EXPECT_EQ (m.getParameterChoices (0, &count), nullptr);
    EXPECT_EQ (count, 0);

    RampManager ramps;
    m.setRamp (&ramps);
    m.setBypassTarget (1.0f);
    ramps.setTarget (m.getBypassAmountAddress(), m.getBypassTarget(), 0.1f);
    for (int k = 0; k < 4410; ++k)
        ramps.step();
    EXPECT_EQ (m.getBypassAmount(), 1.0f);
}

TEST (ModuleInterface, SilenceGateClosesHalfASecondAfterInputAndTailFade)
{
    struct Case { double rate; int hold; };
    for (auto c : { Case { 44100.0, 22050 }, Case { 48000.0, 24000 }, Case { 22051.0, 11025 } })
    {
        GatedEcho m;
        m.prepare (c.rate);

        float l = 1.0f, r = 1.0f;
        m.process (&l, &r);

        // The tail halves every sample, so it falls below the gate threshold after 20 samples;
        // the gate then holds for the silence hold and closes.
        int last = 0;
        for (int n = 0; n < c.hold * 2; ++n)
        {
            l = r = 0.0f;
            const int before = m.processed;
            m.process (&l, &r);
            if (m.processed != before)
                last = n;
        }

        EXPECT_NEAR (last, c.hold + 20, 2) << c.rate;

        // Closed: the samples pass untouched.
        l = 1.0e-7f;
        r = -1.0e-7f;
        m.process (&l, &r);
        EXPECT_EQ (l, 1.0e-7f);
        EXPECT_EQ (r, -1.0e-7f);
    }
}
