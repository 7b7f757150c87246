#!/usr/bin/env bash
# Runs the fuzz targets of a clang sanitizer build (ORK_FUZZ=ON, as scripts/test.sh makes in
# build-asan) for SECONDS each, JOBS at a time (default: half the cores). Each target starts
# from its committed seeds (tests/fuzz/seeds/<target>) and keeps what it finds in
# BUILD_DIR/fuzz-corpus/<target>; a crash, hang or leak leaves its input in
# BUILD_DIR/fuzz-findings/<target>/ and makes the script fail. Arguments name targets
# (default: all of them), e.g.
#   SECONDS_EACH=600 scripts/fuzz.sh fuzz_sf2 fuzz_dls
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build-asan}"
SECONDS_EACH="${SECONDS_EACH:-300}"
JOBS="${JOBS:-$(( ($(nproc) + 1) / 2 ))}"
SEEDS=tests/fuzz/seeds

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for seeds in "$SEEDS"/*/; do targets+=("$(basename "$seeds")"); done
fi

run_one() {
    local target=$1 exe="$BUILD_DIR/tests/fuzz/$1"
    local corpus="$BUILD_DIR/fuzz-corpus/$target" findings="$BUILD_DIR/fuzz-findings/$target"
    [ -x "$exe" ] || { echo "== $target: not built (configure with CC=clang CXX=clang++ -DORK_SANITIZE=ON -DORK_FUZZ=ON)"; return 1; }
    mkdir -p "$corpus" "$findings"
    # A hang is any input that takes longer than the timeout; the framework's leak check of
    # its own singletons at exit is not ours to answer.
    if ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" UBSAN_OPTIONS=print_stacktrace=1 \
        LSAN_OPTIONS="suppressions=$PWD/tests/lsan-suppressions.txt" \
        "$exe" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=3072 -max_len=262144 \
               -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$SEEDS/$target" \
               > "$BUILD_DIR/fuzz-$target.log" 2>&1; then
        echo "== $target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD_DIR/fuzz-$target.log" | grep -o '[0-9]*$') runs, no finding"
    else
        echo "== $target: FINDING (see $BUILD_DIR/fuzz-$target.log and $findings/)"
        tail -n 40 "$BUILD_DIR/fuzz-$target.log"
        return 1
    fi
}
export -f run_one
export BUILD_DIR SECONDS_EACH SEEDS

printf '%s\n' "${targets[@]}" | xargs -P "$JOBS" -I{} bash -c 'run_one {}'
