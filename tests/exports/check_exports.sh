#!/usr/bin/env bash
# Fails when a built binary offers the programs that load it anything but the given symbols:
# what it defines in its dynamic symbol table is compared with the list. A VST3 bundle's folder
# stands for the shared object inside it.
#   check_exports.sh <binary or .vst3 bundle> <symbol>...
set -euo pipefail
binary=$1; shift
if [ -d "$binary" ]; then
    binary=$(find "$binary/Contents" -path '*-linux/*.so' -type f | head -n 1)
fi
if [ ! -f "$binary" ]; then
    echo "no binary at $1" >&2
    exit 2
fi

exported=$(nm -D --defined-only "$binary" | awk 'NF >= 3 { print $NF }' | sort -u)
expected=$(printf '%s\n' "$@" | sort -u)
extra=$(comm -23 <(printf '%s\n' "$exported") <(printf '%s\n' "$expected") | grep . || true)
missing=$(comm -13 <(printf '%s\n' "$exported") <(printf '%s\n' "$expected") | grep . || true)

echo "$binary: $(printf '%s\n' "$exported" | grep -c . || true) symbol(s) exported"
if [ -n "$extra" ]; then
    echo "exported besides $*: $(printf '%s\n' "$extra" | wc -l) symbol(s), for example:"
    printf '%s\n' "$extra" | head -n 40 | c++filt
fi
if [ -n "$missing" ]; then
    echo "not exported: $missing"
fi
[ -z "$extra" ] && [ -z "$missing" ]
