#!/usr/bin/env bash
# Builds and runs the whole test suite twice: a Release build, then a build with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
BUILD_DIR=build BUILD_TYPE=Release bash scripts/build.sh
(cd build && ctest --output-on-failure -j "$jobs")
BUILD_DIR=build-asan BUILD_TYPE=RelWithDebInfo ORK_SANITIZE=1 bash scripts/build.sh
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j "$jobs" -LE no-sanitizer)
