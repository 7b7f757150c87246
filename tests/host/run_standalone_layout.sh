#!/usr/bin/env bash
# The standalone program's first layout on a screen of a given size, and the layout and size it
# keeps across a restart:
#   1. a first run (fresh home) shows the expected layout at the expected editor size: the
#      window holds the editor and the framework's input notice above it, and fits the screen;
#      SIGTERM saves that layout and size;
#   2. another layout and size are put into the saved state; the next run shows them, and saves
#      them again on SIGTERM.
# A picture of the screen is kept of each run.
#   run_standalone_layout.sh <program> <ork_xwindow> <work-dir> <picture-dir> <WxH>
#       <first layout> <first width> <first height>
#       <saved layout> <saved width> <saved height> <then layout> <then width> <then height>
# Layouts: 0 desktop, 1 landscape, 2 portrait.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/instance_lock.sh"
ork_private_instance_lock "$0" "$@"
. "$here/standalone_session.sh"

program=$1; xwindow=$2; work=$3; pictures=$4; screen=$5
first=("$6" "$7" "$8"); saved=("$9" "${10}" "${11}"); then_=("${12}" "${13}" "${14}")
screen_w=${screen%x*}; screen_h=${screen#*x}

ork_session_begin "$xwindow" "$work" "$screen"

expect_window() {   # expect_window <run> <width> <height>
    local want_h=$(($3 + ORK_NOTICE_H))
    [ "$ORK_WIN_W" -eq "$2" ] && [ "$ORK_WIN_H" -eq "$want_h" ] \
        || ork_fail "$1: window ${ORK_WIN_W}x$ORK_WIN_H, expected ${2}x$want_h (editor ${2}x$3 and the notice)"
    [ "$ORK_WIN_X" -ge 0 ] && [ "$ORK_WIN_Y" -ge 0 ] && [ $((ORK_WIN_X + ORK_WIN_W)) -le "$screen_w" ] \
        && [ $((ORK_WIN_Y + ORK_WIN_H)) -le "$screen_h" ] \
        || ork_fail "$1: window at $ORK_WIN_X,$ORK_WIN_Y ${ORK_WIN_W}x$ORK_WIN_H runs off the $screen screen"
}

expect_saved() {   # expect_saved <run> <layout> <width> <height>
    local got
    got=$(ork_state show) || ork_fail "$1: no readable state in $ORK_SETTINGS"
    case " $got " in
        *" width=$3 height=$4 layout=$2 "*) ;;
        *) ork_fail "$1: saved $got, expected layout=$2 width=$3 height=$4" ;;
    esac
}

ork_session_start "$program" first
expect_window first "${first[1]}" "${first[2]}"
ork_session_shot "$pictures/standalone-$screen-first.png"
ork_session_terminate first
expect_saved first "${first[@]}"
echo "first run: layout ${first[0]}, editor ${first[1]}x${first[2]}, saved on SIGTERM"

ork_state set layout="${saved[0]}" width="${saved[1]}" height="${saved[2]}"
ork_session_start "$program" restart
expect_window restart "${then_[1]}" "${then_[2]}"
ork_session_shot "$pictures/standalone-$screen-restart.png"
ork_session_terminate restart
expect_saved restart "${then_[@]}"
echo "restart with layout ${saved[0]} at ${saved[1]}x${saved[2]} saved: layout ${then_[0]}, editor ${then_[1]}x${then_[2]}"
