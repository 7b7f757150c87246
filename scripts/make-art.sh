#!/bin/bash
# Remakes every embedded picture and font in Resources/:
#   the text face (renamed from Debian's fonts-quicksand), the three dot-matrix faces (from the
#   character display's own pattern table) and all pictures (painted by tools/art from the
#   screens' layout tables, in the text face).
# Usage: scripts/make-art.sh [build folder]   (default build-art; configured here if needed)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build-art}
DEPS=${ORK_DEPS:-/opt/ork8810-deps}
PYTHON=/usr/bin/python3   # Debian's, which has python3-fonttools

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORK_DEPS="$DEPS" -DORK_BUILD_TESTS=OFF
fi
cmake --build "$BUILD" --target export_lcd_glyphs make_art -j "${ORK_JOBS:-4}"

"$PYTHON" "$ROOT/scripts/make-text-face.py" "$ROOT/Resources"

glyphs=$(mktemp)
trap 'rm -f "$glyphs"' EXIT
"$BUILD/tools/export_lcd_glyphs" > "$glyphs"
"$PYTHON" "$ROOT/scripts/make-dot-faces.py" "$glyphs" "$ROOT/Resources"

"$BUILD/tools/make_art_artefacts/Release/make_art" "$ROOT/Resources"
