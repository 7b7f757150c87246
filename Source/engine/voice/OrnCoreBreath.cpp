/*
 * Chooses how incoming breath is smoothed and keeps the coefficients ready. A system-wide setting
 * and the program's own stand side by side; parameter 83 picks one at each query, 0 for the
 * system's and 1 to 3 for the program's types 0 to 2.
 */
#include "OrnCore.h"

#include <algorithm>
#include <cmath>

#include "FastMath.h"
#include "VoiceMath.h"

using namespace orkvoice;

//==============================================================================
void OrnCore::setBreathSmoothingType (int type)
{
    breathSmoothType.store (std::clamp (type, 0, 2), std::memory_order_release);
}

void OrnCore::setBreathSmoothingTime (float seconds)
{
    systemSmoothTime = clampf (seconds, 0.0001f, 0.2f);
    updateSystemSmoothing();
}

void OrnCore::setBreathCurve (float value)
{
    breathCurve = clampf (value, -100.0f, 100.0f);
    breathCurveAmount = std::abs (breathCurve) / 100.0f;
    markDirty();
}

void OrnCore::updateSystemSmoothing()
{
    // The coefficient's product over the smoothing time is 2^-15: at 44100 Hz and 0.1 s that is
    // 2205 control steps of about 0.9953 each.
    systemSmoothCoef = (float) fastExp2 (-15.0 / (controlRate() * (double) systemSmoothTime));
}

void OrnCore::updateProgramSmoothing()
{
    programSmoothTime = clampf (0.002f * (float) values[82], 0.0001f, 1.0f);
    programSmoothCoef = (float) fastExp2 (-15.0 / (controlRate() * (double) programSmoothTime));
}

//==============================================================================
int OrnCore::currentBreathMode() const noexcept
{
    return values[83] > 0 ? values[83] - 1 : breathSmoothType.load (std::memory_order_acquire);
}

float OrnCore::currentSmoothingTime() const noexcept
{
    return values[83] > 0 ? programSmoothTime : systemSmoothTime;
}

float OrnCore::currentSmoothingCoefficient() const noexcept
{
    return values[83] > 0 ? programSmoothCoef : systemSmoothCoef;
}

void OrnCore::takeBreath (float value, float rampFraction)
{
    breathRaw = value;
    liveBreath.store (value, std::memory_order_relaxed);

    if (currentBreathMode() == 1)
    {
        rampTo (breathSmoothed, breathRaw, currentSmoothingTime() * rampFraction);
        // With the mode marked as entered, runControlBlock() does not cancel this ramp and start
        // its own.
        previousBreathMode = 1;
    }
}
