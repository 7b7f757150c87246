#!/usr/bin/env bash
# Runs a program that opens windows (a plug-in host showing the editor) on the X display as a
# desktop would have it, with the window-manager atoms in place (desktop.sh). Without DISPLAY a
# private Xvfb is started; with ORK_SCREEN=WIDTHxHEIGHT a private Xvfb of that size is started
# in any case (the editor chooses its layout by the screen). Exits with the program's status.
#   run_with_desktop.sh <ork_xwindow> <work-dir> <program> [arguments...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
xwindow=$1; work=$2; shift 2

. "$here/../../scripts/xvfb.sh"
. "$here/desktop.sh"
trap 'ork_stop_desktop; ork_stop_xvfb' EXIT
if [ -n "${ORK_SCREEN:-}" ]; then
    ork_start_xvfb "$ORK_SCREEN"
elif [ -z "${DISPLAY:-}" ]; then
    ork_start_xvfb
fi
mkdir -p "$work"
ork_start_desktop "$xwindow" "$work"

status=0
"$@" || status=$?
exit "$status"
