#pragma once

#include <cstdint>

/** Programs saved before release 1.0.27 were voiced for an older engine: other envelope time
    curves, linear sustain and depth values, a pitch envelope whose sustain level was added to the
    oscillator pitch and a filter envelope on another cutoff scale. These functions re-map such
    programs so that they sound as they did. */

/** The first version (major, minor, patch, build as one big-endian number) whose programs need
    no re-mapping. */
constexpr uint32_t currentProgramLayoutVersion = 0x01001B00u;

/** Re-maps, in place, every program of programSize bytes held in totalBytes bytes of data.
    False, with nothing changed, for a version of 1.0.27 or later, a program size below 109 or a
    total that is not a whole number of programs; true otherwise (also for no data at all). The
    caller owns any version field and updates it. */
bool migrateProgramData (uint8_t* data, int totalBytes, int programSize, uint32_t version);

/** Checks an "ORKP" chunk of size bytes carrying a record of length bytes and, when it is valid,
    re-maps its record and stamps it with the current layout version. */
bool isValidProgramChunk (uint8_t* data, int size, int length);
