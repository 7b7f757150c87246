#pragma once

#include "PluginState.h"

/** Reads what a host hands back. States of every earlier version restore what they carry: the
    fixed part may end after the program number (then without editor values), settings chunks
    older than the trailing blocks give those their defaults, and each trailing block counts
    only where it stands whole and in range. A program of an older layout comes back up to date. */
class PluginStateReader
{
public:
    enum class Verdict
    {
        foreign,            // not this instrument's state: too short, or other chunk headers
        programOutOfRange,  // this instrument's, for a program the bank does not have
        usable
    };

    /** Decodes the state into the given value; it holds the state only when usable. */
    static Verdict read (const void* data, int size, PluginState& state);
};
