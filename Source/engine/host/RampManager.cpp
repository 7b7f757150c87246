/*
 * Hands out the ramp slots and keeps runningMask true to them. A slot is taken while its value
 * pointer is set, and has steps left just as long; step() follows the mask without checking the
 * pointer.
 */
#include "RampManager.h"

#include <limits>

RampManager::RampManager (double rate) noexcept : sampleRate (rate) {}

void RampManager::setTarget (float* value, float target, float seconds) noexcept
{
    if (value == nullptr)
        return;

    int n = (int) (sampleRate * (double) seconds);
    // At least one step keeps the division below defined; a zero-length ramp then lands on the
    // next step().
    if (n < 1)
        n = 1;

    const float increment = (target - *value) / (float) n;

    Slot* chosen = nullptr;

    // A float keeps to one slot, since two ramps on it would add up their increments.
    for (auto& s : slots)
        if (s.value == value)
        {
            chosen = &s;
            break;
        }

    if (chosen == nullptr)
        for (auto& s : slots)
            if (s.value == nullptr)
            {
                chosen = &s;
                break;
            }

    if (chosen == nullptr)
    {
        chosen = &slots[0];
        for (auto& s : slots)
            if (s.age >= chosen->age)
                chosen = &s;

        *chosen->value = chosen->target;
    }

    chosen->value = value;
    chosen->target = target;
    chosen->increment = increment;
    chosen->remaining = n;
    // The loop below makes this 1 and later starts add to it, so the largest age marks the oldest
    // ramp.
    chosen->age = 0;

    // Saturating, so that a session of billions of ramp starts cannot overflow the counters.
    for (auto& s : slots)
        if (s.age < std::numeric_limits<int>::max())
            ++s.age;

    countRunning();
}

void RampManager::cancel (float* value) noexcept
{
    for (auto& s : slots)
        if (value != nullptr && s.value == value)
        {
            // countRunning() goes by this count; left above 0, it would have step() write through
            // a null pointer.
            s.remaining = 0;
            s.value = nullptr;
        }

    countRunning();
}

void RampManager::countRunning() noexcept
{
    runningMask = 0;
    for (int i = 0; i < numSlots; ++i)
        if (slots[i].remaining > 0)
            runningMask |= 1u << i;
}

int RampManager::getNumActive() const noexcept
{
    int n = 0;
    for (auto& s : slots)
        if (s.value != nullptr)
            ++n;
    return n;
}

bool RampManager::isRamping (const float* value) const noexcept
{
    // Free slots hold nullptr, which a null argument would otherwise match.
    for (auto& s : slots)
        if (value != nullptr && s.value == value)
            return true;
    return false;
}
