#!/usr/bin/env bash
# Instruction counts of the benchmark's playing cases, which unlike its timings do not move with
# the machine's load: the whole processor (processBlock with the bench phrase, with every effect
# and the noise loop, and with the factory program as it starts) beside FluidSynth
# (its renderer, the same phrase), each under callgrind, counted only inside the per-block
# calls a host makes. Prints millions of instructions per second of audio and the ratio.
#   bash scripts/bench-instructions.sh [seconds of audio, default 60]
# BUILD_DIR (default build) names the Release build that holds bench/ork_bench_processor.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
SECONDS_OF_AUDIO="${1:-60}"
BENCH="$BUILD_DIR/bench/ork_bench_processor"

[ -x "$BENCH" ] || { echo "bench-instructions: $BENCH is not built (bash scripts/build.sh)"; exit 1; }
command -v valgrind > /dev/null || { echo "bench-instructions: valgrind is missing (run scripts/setup-deps.sh)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# count <case> <function>: instructions executed inside <function> and what it calls (0 when
# the case is skipped). It runs in a command substitution, so whatever it reports goes to stderr.
count() {
    valgrind --tool=callgrind --callgrind-out-file="$work/out" --toggle-collect="$2" \
        "$BENCH" "$1" "$SECONDS_OF_AUDIO" > "$work/bench.log" 2> "$work/valgrind.log" \
        || { echo "bench-instructions: case $1 failed under callgrind:" >&2; tail -n 20 "$work/valgrind.log" >&2; exit 1; }
    if grep -q "skipped" "$work/bench.log"; then
        cat "$work/bench.log" >&2
        echo 0
        return
    fi
    sed -n 's/^summary: *//p' "$work/out"
}

processor=$(count 1 'ORNAudioProcessor::processBlock*')
factory=$(count 3 'ORNAudioProcessor::processBlock*')
fluidsynth=$(count 2 'fluid_synth_write_float*')

awk -v p="$processor" -v q="$factory" -v f="$fluidsynth" -v s="$SECONDS_OF_AUDIO" 'BEGIN {
    printf "instructions per second of audio (%g s of the bench phrase, 44100 Hz, 512-sample blocks)\n", s
    printf "processor playing   %8.2f M  (every effect, the noise loop)\n", p / s / 1e6
    printf "factory program     %8.2f M  (the instrument as it starts)\n", q / s / 1e6
    if (f > 0) {
        printf "fluidsynth          %8.2f M  (GM flute, reverb and chorus)\n", f / s / 1e6
        printf "fluidsynth / processor playing: %.3f, fluidsynth / factory program: %.3f (above 1: the processor does less work)\n", f / p, f / q
    }
}'
