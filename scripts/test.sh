#!/usr/bin/env bash
# Builds and runs the whole test suite twice: a Release build with GCC, then a build with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, so both compilers keep taking the code; the
# clang build also runs each fuzz target briefly (FUZZ_SECONDS each, default 20). Between the
# two, a one-lane build of the engine and benchmark, and an ARM64 build run under qemu-user, must
# sound as the vector build. Both suites run on one private virtual X display, so tests of
# windows and editors work on machines without a screen. JOBS limits the parallel compile and
# test jobs (default: all cores). Warnings in our own sources are errors in every build. Exits
# non-zero if any check fails.
#
# "bash scripts/test.sh quick" is the day-to-day run: the Release build and its tests that need
# no host program (every unit test, the layer checks), and nothing else.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
    "") mode=full ;;
    quick) mode=quick ;;
    *) echo "usage: $0 [quick]" >&2; exit 2 ;;
esac
. scripts/xvfb.sh
export JOBS="${JOBS:-$(nproc)}"
started=$SECONDS
status=0

stamp() { printf '== %s (%d s)\n' "$*" $((SECONDS - started)); }

CC=gcc CXX=g++ BUILD_DIR=build BUILD_TYPE=Release ORK_WERROR=1 bash scripts/build.sh
stamp "Release build done"

ork_start_xvfb
trap 'ork_stop_xvfb' EXIT
stamp "tests run on X display $DISPLAY"

if [ "$mode" = quick ]; then
    (cd build && ctest --output-on-failure -j "$JOBS" -LE host) || status=1
    stamp "Release suite without the host tests done"
    [ "$status" -eq 0 ] && echo "The quick suite passed." || echo "Some tests FAILED (see above)."
    exit "$status"
fi

(cd build && ctest --output-on-failure -j "$JOBS") || status=1
stamp "Release suite done"

# The engine's one-lane build must give every sound the very samples of the vector build: the
# benchmark's list of output hashes of the two must be equal.
# A build step that fails shows the end of its log and fails the run, and the run goes on.
built() {   # built <log> <command...>
    local log=$1; shift
    mkdir -p "$(dirname "$log")"
    if "$@" >"$log" 2>&1; then return 0; fi
    tail -n 40 "$log"; echo "FAILED: $*"; return 1
}

BUILD_DIR=build-scalar
if built "$BUILD_DIR/configure.log" cmake --preset scalar -DORK_DEPS="${ORK_DEPS:-/opt/ork8810-deps}" \
   && built "$BUILD_DIR/build.log" cmake --build --preset scalar -j "$JOBS"; then
    build/bench/ork_bench sounds >"$BUILD_DIR/sounds-vector.txt" &
    vector=$!
    "$BUILD_DIR/bench/ork_bench" sounds >"$BUILD_DIR/sounds-scalar.txt"
    wait "$vector"
else
    status=1
fi
if [ -s "$BUILD_DIR/sounds-scalar.txt" ] && diff "$BUILD_DIR/sounds-vector.txt" "$BUILD_DIR/sounds-scalar.txt"; then
    echo "the one-lane engine sounds as the vector engine"
else
    echo "FAILED: the one-lane engine's sounds differ from the vector engine's (lines above)"; status=1
fi
stamp "scalar engine check done"

# The product's target processor runs the engine's NEON code: the engine and benchmark built for
# ARM64 and run under qemu-user must give the same list. Emulated, a second of sound costs some
# twenty minutes, so the list is made of each sound's first tenth of a second, which every
# stage of the voice and the effects (and so every lane path) already runs through.
BUILD_DIR=build-aarch64
# A folder configured from bench/cross itself (the way before the preset) is configured afresh.
if [ -f "$BUILD_DIR/CMakeCache.txt" ] && ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$PWD" "$BUILD_DIR/CMakeCache.txt"; then
    rm -rf "$BUILD_DIR/CMakeCache.txt" "$BUILD_DIR/CMakeFiles"
fi
if built "$BUILD_DIR/configure.log" cmake --preset aarch64 -DORK_DEPS="${ORK_DEPS:-/opt/ork8810-deps}" \
   && built "$BUILD_DIR/build.log" cmake --build --preset aarch64 -j "$JOBS"; then
    build/bench/ork_bench sounds 0.1 >"$BUILD_DIR/sounds-x86-64.txt"
    qemu-aarch64 -L /usr/aarch64-linux-gnu "$BUILD_DIR/ork_bench" sounds 0.1 >"$BUILD_DIR/sounds-aarch64.txt"
else
    status=1
fi
if [ -s "$BUILD_DIR/sounds-aarch64.txt" ] && diff "$BUILD_DIR/sounds-x86-64.txt" "$BUILD_DIR/sounds-aarch64.txt"; then
    echo "the ARM64 engine sounds as the x86-64 engine"
else
    echo "FAILED: the ARM64 engine's sounds differ from the x86-64 engine's (lines above)"; status=1
fi
stamp "ARM64 engine check done"

# Programs not built with the sanitizers (the VST3 validator, Ardour) cannot load a
# sanitizer-built bundle; those tests carry the label no-sanitizer.
CC=clang CXX=clang++ BUILD_DIR=build-asan BUILD_TYPE=Release ORK_SANITIZE=1 ORK_FUZZ=1 ORK_WERROR=1 bash scripts/build.sh
stamp "sanitizer build (clang) done"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$PWD/../tests/lsan-suppressions.txt" \
    ctest --output-on-failure -j "$JOBS" -LE no-sanitizer) || status=1
stamp "sanitizer suite done"

# Every reader of outside data, from its seeds for a short while; scripts/fuzz.sh runs longer.
# At most five at a time: each may take up to 3 GB before libFuzzer calls it a finding.
BUILD_DIR=build-asan SECONDS_EACH="${FUZZ_SECONDS:-20}" JOBS=$(( JOBS < 5 ? JOBS : 5 )) bash scripts/fuzz.sh || status=1
stamp "fuzz targets done"

[ "$status" -eq 0 ] && echo "All test suites passed." || echo "Some tests FAILED (see above)."
exit "$status"
