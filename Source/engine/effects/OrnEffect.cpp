/*
 * Keeps an effect's integer parameters, started from a table of defaults; the getters answer 0 or
 * an empty name for an index out of range.
 */
#include "OrnEffect.h"

#include <algorithm>

// Just the pointer is kept, so the table must outlive the effect.
OrnEffect::OrnEffect (const Parameter* table, int count) noexcept : parameters (table), numParameters (count)
{
    for (int i = 0; i < count; ++i)
        values[i] = table[i].defaultValue;
}

int OrnEffect::getParameter (int index) const            { return isValidIndex (index) ? values[index] : 0; }
int OrnEffect::getParameterMin (int index) const         { return isValidIndex (index) ? parameters[index].minimum : 0; }
int OrnEffect::getParameterMax (int index) const         { return isValidIndex (index) ? parameters[index].maximum : 0; }
int OrnEffect::getParameterDefault (int index) const     { return isValidIndex (index) ? parameters[index].defaultValue : 0; }
const char* OrnEffect::getParameterName (int index) const { return isValidIndex (index) ? parameters[index].name : ""; }

bool OrnEffect::takeValue (int index, int& value) noexcept
{
    if (! isValidIndex (index))
        return false;

    const auto& p = parameters[index];
    // value is a reference, so the caller goes on with the limited number too: 130 in a range of 0
    // to 100 becomes 100 for both.
    value = std::clamp (value, p.minimum, p.maximum);
    values[index] = value;
    return true;
}
