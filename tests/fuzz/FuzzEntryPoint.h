#pragma once

#include <cstddef>
#include <cstdint>

/** libFuzzer's entry point, which every fuzz target defines: declared once so that each
    definition has its prototype. */
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);
