#!/usr/bin/env bash
# Steinberg's VST3 validator on the built bundle: every test must pass, and it must have run some.
#   run_validator.sh <validator> <bundle.vst3> [validator options...]
set -uo pipefail
validator=$1; bundle=$2; shift 2
out=$("$validator" "$@" "$bundle" 2>&1); status=$?
printf '%s\n' "$out"
summary=$(grep -E '^Result: [0-9]+ tests passed, [0-9]+ tests failed' <<<"$out" | tail -n1)
[ "$status" -eq 0 ] || { echo "FAIL: the validator exited with $status"; exit 1; }
[ -n "$summary" ] || { echo "FAIL: the validator printed no result"; exit 1; }
grep -qE '^Result: [1-9][0-9]* tests passed, 0 tests failed' <<<"$summary" || { echo "FAIL: $summary"; exit 1; }
