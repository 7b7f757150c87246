#!/usr/bin/env bash
# Starts the standalone program on an X display, waits for its window, then asks it to quit and
# expects a clean exit (status 0) within a few seconds, with the state written to its settings
# file.
#   run_standalone.sh <program> <ork_xwindow> <work-dir> close|interrupt|terminate [screenshot.png]
# "close" sends the window's close request (what the title bar's close button does); "interrupt"
# is Ctrl+C in the terminal that started it; "terminate" is SIGTERM, as a session manager or
# `kill` sends it. Without DISPLAY a private Xvfb is started.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/instance_lock.sh"
ork_private_instance_lock "$0" "$@"
program=$1; xwindow=$2; work=$3; how=$4; shot=${5:-}
title=ORK8810

. "$here/../../scripts/xvfb.sh"
. "$here/desktop.sh"
trap 'ork_stop_desktop; ork_stop_xvfb' EXIT
[ -n "${DISPLAY:-}" ] || ork_start_xvfb

# Its settings and data folder go to a fresh home, never the user's.
rm -rf "$work"; mkdir -p "$work/home"
ork_start_desktop "$xwindow" "$work"
ork_bind_private_var_tmp "$work/var-tmp"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
. "$here/update_check.sh"
ork_local_update_service "$XDG_CONFIG_HOME/BELMORAX/ORK8810"

"$program" >"$work/program.log" 2>&1 &
pid=$!
finish() { cat "$work/program.log"; echo "FAIL: $*"; kill -KILL "$pid" 2>/dev/null || true; exit 1; }

"$xwindow" wait "$pid" "$title" 30 || finish "no window appeared"
sleep 1   # let it settle: a program that dies while starting up must not pass
kill -0 "$pid" 2>/dev/null || finish "the program died after opening its window"

if [ -n "$shot" ]; then
    import -display "$DISPLAY" -window root "$shot" && echo "screenshot: $shot"
fi

case "$how" in
    close) "$xwindow" close "$pid" "$title" || finish "could not ask the window to close" ;;
    interrupt) kill -INT "$pid" ;;
    terminate) kill -TERM "$pid" ;;
    *) finish "unknown request $how" ;;
esac

for _ in $(seq 150); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && finish "still running 15 s after the request"
status=0; wait "$pid" || status=$?
cat "$work/program.log"
[ "$status" -eq 0 ] || { echo "FAIL: exited with status $status"; exit 1; }
settings="$HOME/.ORK8810/ORK8810.settings"
grep -q 'name="filterState"' "$settings" 2>/dev/null || { echo "FAIL: no state saved in $settings"; exit 1; }
echo "exited cleanly after the $how request, with its state saved"
