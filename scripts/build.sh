#!/usr/bin/env bash
# Installs the dependencies (first run only) and builds the VST3 plug-in, the standalone
# program, the tests and the benchmark. BUILD_DIR, BUILD_TYPE and JOBS (parallel compile jobs)
# may be set; ORK_SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# ORK_FUZZ=1 (clang only) adds the fuzz targets, ORK_WERROR=1 makes warnings in our own sources
# errors, and CC/CXX choose the compilers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
BUILD_DIR="${BUILD_DIR:-build}"
BUILD_TYPE="${BUILD_TYPE:-Release}"
SAN=OFF; [ "${ORK_SANITIZE:-0}" = 1 ] && SAN=ON
FUZZ=OFF; [ "${ORK_FUZZ:-0}" = 1 ] && FUZZ=ON
WERROR=OFF; [ "${ORK_WERROR:-0}" = 1 ] && WERROR=ON
# A build folder made with other compilers is configured afresh rather than mixed.
COMPILERS=()
[ -n "${CC:-}" ] && COMPILERS+=(-DCMAKE_C_COMPILER="$(command -v "$CC")")
[ -n "${CXX:-}" ] && COMPILERS+=(-DCMAKE_CXX_COMPILER="$(command -v "$CXX")")
if [ -f "$BUILD_DIR/CMakeCache.txt" ] && [ -n "${CXX:-}" ] \
   && ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$(command -v "$CXX")" "$BUILD_DIR/CMakeCache.txt"; then
    rm -rf "$BUILD_DIR/CMakeCache.txt" "$BUILD_DIR/CMakeFiles"
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DORK_SANITIZE="$SAN" -DORK_FUZZ="$FUZZ" -DORK_WERROR="$WERROR" \
      "${COMPILERS[@]}" -DORK_DEPS="${ORK_DEPS:-/opt/ork8810-deps}" >/dev/null
# The framework's build step that writes the bundle's module description loads the plug-in into
# a helper program; in the sanitizer build that helper is instrumented too, and what the
# system's font and X libraries keep until its exit is not a leak of ours.
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" cmake --build "$BUILD_DIR" ${JOBS:+-j "$JOBS"}
echo "VST3 bundle: $BUILD_DIR/ORK8810_artefacts/$BUILD_TYPE/VST3/ORK8810.vst3"
echo "Standalone:  $BUILD_DIR/ORK8810_artefacts/$BUILD_TYPE/Standalone/ORK8810"
