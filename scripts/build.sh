#!/usr/bin/env bash
# Installs the dependencies (first run only) and builds the VST3 plug-in, the standalone
# program, the tests and the benchmark. BUILD_DIR, BUILD_TYPE and JOBS (parallel compile jobs)
# may be set; ORK_SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
BUILD_DIR="${BUILD_DIR:-build}"
BUILD_TYPE="${BUILD_TYPE:-Release}"
SAN=OFF; [ "${ORK_SANITIZE:-0}" = 1 ] && SAN=ON
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DORK_SANITIZE="$SAN" \
      -DORK_DEPS="${ORK_DEPS:-/opt/ork8810-deps}" >/dev/null
cmake --build "$BUILD_DIR" ${JOBS:+-j "$JOBS"}
echo "VST3 bundle: $BUILD_DIR/ORK8810_artefacts/$BUILD_TYPE/VST3/ORK8810.vst3"
echo "Standalone:  $BUILD_DIR/ORK8810_artefacts/$BUILD_TYPE/Standalone/ORK8810"
