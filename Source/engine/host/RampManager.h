#pragma once

/** Eight linear value ramps shared by the engine and its modules, so that parameter changes do
    not click. A ramp moves a float, addressed by pointer, to a target over a number of samples;
    the engine's render loop calls step() once per sample.

    The length of a ramp is counted at the rate the manager was built with, not the rate the
    engine runs at: a 0.1 s ramp is always 4410 samples long.

    Not thread-safe by itself: starts from the message thread are made under the engine's edit
    guard (see OrnEngine), the same guard that keeps the render loop away meanwhile. */
class RampManager
{
public:
    static constexpr int numSlots = 8;

    explicit RampManager (double sampleRate = 44100.0) noexcept;

    /** Starts or restarts a ramp of the float at that address, from its present value. With all
        slots busy, the oldest ramp ends at its target at once and gives up its slot. */
    void setTarget (float* value, float target, float seconds) noexcept;

    /** Stops every ramp of that float; the float keeps its present value. */
    void cancel (float* value) noexcept;

    /** Advances every running ramp by one sample; a ramp ends exactly on its target. */
    void step() noexcept
    {
        // Most samples move nothing or one value: only the running slots are visited, in order.
        for (unsigned pending = runningMask; pending != 0; pending &= pending - 1)
        {
            const int index = lowestSlot (pending);
            auto& s = slots[index];
            *s.value += s.increment;

            if (--s.remaining == 0)
            {
                *s.value = s.target;
                s.value = nullptr;
                runningMask &= ~(1u << index);
            }
        }
    }

    int getNumActive() const noexcept;

    /** True while no ramp runs: step() then changes nothing. */
    bool isIdle() const noexcept { return runningMask == 0; }
    bool isRamping (const float* value) const noexcept;

private:
    struct Slot
    {
        float* value = nullptr;
        float target = 0.0f;
        float increment = 0.0f;
        int remaining = 0;
        int age = 0;
    };

    void countRunning() noexcept;

    static int lowestSlot (unsigned mask) noexcept
    {
       #if defined (__GNUC__) || defined (__clang__)
        return __builtin_ctz (mask);
       #else
        int i = 0;
        while ((mask & 1u) == 0)
        {
            mask >>= 1;
            ++i;
        }
        return i;
       #endif
    }

    double sampleRate;
    Slot slots[numSlots];
    unsigned runningMask = 0; // bit i: slot i has steps left
};
