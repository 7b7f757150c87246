#!/usr/bin/env bash
# The standalone program as a user meets it across runs, on an X display:
#   1. it starts, and a second start while it runs ends by itself without a window;
#   2. closing it writes its state into its settings file;
#   3. a state with another program and edited values is put into that file, and the next run
#      restores it: the state it writes on closing holds the same program and values;
#   4. a run ended by SIGTERM writes that state too.
#   run_standalone_state.sh <program> <ork_xwindow> <work-dir>
# Without DISPLAY a private Xvfb is started. Everything lives in a fresh home folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/instance_lock.sh"
ork_private_instance_lock "$0" "$@"

program=$1; xwindow=$2; work=$3
title=ORK8810

rm -rf "$work"; mkdir -p "$work/home"
ork_bind_private_var_tmp "$work/var-tmp"

. "$here/../../scripts/xvfb.sh"
. "$here/desktop.sh"
trap 'ork_stop_desktop; ork_stop_xvfb' EXIT
[ -n "${DISPLAY:-}" ] || ork_start_xvfb
ork_start_desktop "$xwindow" "$work"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
. "$here/update_check.sh"
ork_local_update_service "$XDG_CONFIG_HOME/BELMORAX/ORK8810"
settings="$HOME/.ORK8810/ORK8810.settings"
bank="$XDG_CONFIG_HOME/BELMORAX/ORK8810/UserPresets.ork8kbank"

pid=""
fail() { for f in "$work"/*.log; do echo "== $f"; cat "$f"; done; echo "FAIL: $*"; [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; exit 1; }

start() {   # start <log name>: runs the program and waits for its window
    "$program" >"$work/$1.log" 2>&1 &
    pid=$!
    "$xwindow" wait "$pid" "$title" 30 || fail "$1: no window appeared"
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "$1: the program died after opening its window"
}

expect_exit() {   # expect_exit <log name> <request>: waits for a clean exit after the request
    for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "$1: still running 15 s after the $2 request"
    local status=0; wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "$1: exited with status $status after the $2 request"
}

close() {   # close <log name>: asks the window to close and expects a clean exit
    "$xwindow" close "$pid" "$title" || fail "$1: could not ask the window to close"
    expect_exit "$1" close
}

terminate() {   # terminate <log name>: sends SIGTERM and expects a clean exit
    kill -TERM "$pid"
    expect_exit "$1" SIGTERM
}

# The state inside the settings file, in the framework's Base64 form, and back.
state() {   # state get <file> <out.bin> | state put <file> <in.bin>
    python3 "$here/standalone_state.py" "$@"
}

# 1. One instance at a time.
start first
"$program" >"$work/second.log" 2>&1 &
second=$!
for _ in $(seq 100); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$second" 2>/dev/null; then kill -KILL "$second"; fail "a second start kept running beside the first"; fi
status=0; wait "$second" || status=$?
[ "$status" -eq 0 ] || fail "the second start exited with status $status"
kill -0 "$pid" 2>/dev/null || fail "the first instance ended when the second started"
echo "a second start ended by itself"

# 2. Closing saves the state.
close first
[ -f "$settings" ] || fail "no settings file at $settings"
[ -f "$bank" ] || fail "no user bank at $bank"
state get "$settings" "$work/saved.bin"
[ "$(stat -c %s "$work/saved.bin")" -ge 313 ] || fail "the saved state is too short"
echo "closing saved a state of $(stat -c %s "$work/saved.bin") bytes"

# 3. Program 5 with the parameters of program 9 laid over it, and TRANSPOSE +3.
python3 - "$work/saved.bin" "$bank" "$work/edited.bin" <<'PY'
import sys
state = bytearray(open(sys.argv[1], "rb").read())
bank = open(sys.argv[2], "rb").read()
program9 = bank[16 + 9 * 135 : 16 + 9 * 135 + 124]
program5 = bank[16 + 5 * 135 : 16 + 5 * 135 + 124]
assert program9 != program5, "programs 5 and 9 are the same"
state[10 : 10 + 124] = program9
state[217] = 5
state[155 + 2 * 16 : 155 + 2 * 16 + 2] = bytes([0, 3])
open(sys.argv[3], "wb").write(state)
PY
cp "$work/edited.bin" "$work/expected.bin"
state put "$settings" "$work/edited.bin"

same_state() {   # same_state <expected.bin> <got.bin>: program, parameters and TRANSPOSE agree
    python3 - "$1" "$2" <<'PY'
import sys
want = open(sys.argv[1], "rb").read()
got = open(sys.argv[2], "rb").read()
problems = []
if got[217] != want[217]:
    problems.append("program %d instead of %d" % (got[217], want[217]))
for i in range(124):
    if got[10 + i] != want[10 + i]:
        problems.append("parameter %d is %d instead of %d" % (i, got[10 + i], want[10 + i]))
if got[187:189] != want[187:189]:
    problems.append("TRANSPOSE bytes %s instead of %s" % (got[187:189].hex(), want[187:189].hex()))
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY
}

start restart
close restart
state get "$settings" "$work/restored.bin"
same_state "$work/expected.bin" "$work/restored.bin" || fail "the restart did not restore the state"
echo "the restart restored program 5, its edited parameters and the settings"

# 4. SIGTERM saves as closing does. The file gets a display contrast of 150, which the program
#    reads as its default 50, so only a run that saves on SIGTERM can change the file.
python3 - "$work/expected.bin" "$work/contrast150.bin" <<'PY'
import sys
state = bytearray(open(sys.argv[1], "rb").read())
assert state[-90:-86] == b"ORLC", "no contrast block where the state keeps it"
state[-86] = 150
open(sys.argv[2], "wb").write(state)
PY
state put "$settings" "$work/contrast150.bin"
start terminated
terminate terminated
state get "$settings" "$work/terminated.bin"
same_state "$work/expected.bin" "$work/terminated.bin" || fail "the state written on SIGTERM differs"
python3 - "$work/terminated.bin" <<'PY' || fail "SIGTERM ended the program without saving its state"
import sys
state = open(sys.argv[1], "rb").read()
sys.exit(0 if state[-90:-86] == b"ORLC" and state[-86] == 50 else 1)
PY
echo "SIGTERM saved the state"
