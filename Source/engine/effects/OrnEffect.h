#pragma once

#include "OrnFX.h"

#include <cstddef>

/** What the five effects share: their parameters as a table of names, ranges and defaults, the
    values kept inside those ranges, and the glide every value change makes. */
class OrnEffect : public OrnFX
{
public:
    /** One parameter: its name on the screens, its range and the value of a fresh effect. */
    struct Parameter
    {
        const char* name;
        int minimum, maximum, defaultValue;
    };

    int getNumParameters() const override { return numParameters; }
    int getParameter (int index) const override;
    int getParameterMin (int index) const override;
    int getParameterMax (int index) const override;
    int getParameterDefault (int index) const override;
    const char* getParameterName (int index) const override;

protected:
    static constexpr int maxParameters = 4;
    static constexpr float rampSeconds = 0.1f;

    /** The table is a constant of the effect's own source; every value starts at its default. */
    template <size_t count>
    explicit OrnEffect (const Parameter (&table)[count]) noexcept : OrnEffect (table, (int) count)
    {
        static_assert (count <= maxParameters, "an effect with more parameters needs a larger maxParameters");
    }

    bool isValidIndex (int index) const noexcept { return index >= 0 && index < numParameters; }

    /** Program bytes reach the effects unchecked from files and dumps: limits value to its
        parameter's range and keeps it. False, and nothing kept, for an index out of range. */
    bool takeValue (int index, int& value) noexcept;

    /** Moves value to target over the effects' ramp time (at once without a ramp manager). */
    void rampTo (float& value, float target) noexcept { OrnFX::rampTo (value, target, rampSeconds); }

    int values[maxParameters] {};

private:
    OrnEffect (const Parameter* table, int count) noexcept;

    const Parameter* parameters;
    int numParameters;
};
