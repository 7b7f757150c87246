#!/usr/bin/env bash
# Builds and runs the whole test suite twice: a Release build with GCC, then a build with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, so both compilers keep taking the code; the
# clang build also runs each fuzz target briefly (FUZZ_SECONDS each, default 20). Both suites
# run on one private virtual X display, so tests of windows and editors work on machines without
# a screen. JOBS limits the parallel compile and test jobs (default: all cores). Exits non-zero
# if a suite or a fuzz target fails.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/xvfb.sh
export JOBS="${JOBS:-$(nproc)}"
started=$SECONDS
status=0

stamp() { printf '== %s (%d s)\n' "$*" $((SECONDS - started)); }

CC=gcc CXX=g++ BUILD_DIR=build BUILD_TYPE=Release bash scripts/build.sh
stamp "Release build done"

ork_start_xvfb
trap 'ork_stop_xvfb' EXIT
stamp "tests run on X display $DISPLAY"

(cd build && ctest --output-on-failure -j "$JOBS") || status=1
stamp "Release suite done"

# Programs not built with the sanitizers (the VST3 validator, Ardour) cannot load a
# sanitizer-built bundle; those tests carry the label no-sanitizer.
CC=clang CXX=clang++ BUILD_DIR=build-asan BUILD_TYPE=Release ORK_SANITIZE=1 ORK_FUZZ=1 bash scripts/build.sh
stamp "sanitizer build (clang) done"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j "$JOBS" -LE no-sanitizer) || status=1
stamp "sanitizer suite done"

# Every reader of outside data, from its seeds for a short while; scripts/fuzz.sh runs longer.
# At most five at a time: each may take up to 3 GB before libFuzzer calls it a finding.
BUILD_DIR=build-asan SECONDS_EACH="${FUZZ_SECONDS:-20}" JOBS=$(( JOBS < 5 ? JOBS : 5 )) bash scripts/fuzz.sh || status=1
stamp "fuzz targets done"

[ "$status" -eq 0 ] && echo "All test suites passed." || echo "Some tests FAILED (see above)."
exit "$status"
