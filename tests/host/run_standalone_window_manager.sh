#!/usr/bin/env bash
# The standalone program's window under a real window manager, on a screen of a given size:
#   openbox   frames the window with a title bar, whose size the program learns only once the
#             window is shown. A first run (fresh home) and a later one (the place and size the
#             first saved) each show the whole window, frame and title bar included, on the
#             screen, the editor scaled down to the room left; each saves an editor size that
#             fits the screen. A third run starts from a saved place off the screen's corner.
#   tiling:WxH  a tiling manager gives the window W x H whatever it asked for: the whole editor
#             fits inside that window, the window stays on the screen, and the size saved fits
#             the screen.
# Pictures of the screen are kept of each run.
#   run_standalone_window_manager.sh <program> <ork_xwindow> <work-dir> <picture-dir> <WxH> <wm>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/instance_lock.sh"
ork_private_instance_lock "$0" "$@"
. "$here/standalone_session.sh"

program=$1; xwindow=$2; work=$3; pictures=$4; screen=$5; wm=$6
screen_w=${screen%x*}; screen_h=${screen#*x}
name="standalone-$screen-${wm/:/-}"

ork_session_begin "$xwindow" "$work" "$screen" "$wm"

# The fit follows the window manager's answer: the window is looked at once it keeps still.
settle() {   # settle <run>
    local last="" now
    for _ in $(seq 30); do
        ork_session_geometry "$1"
        now="$ORK_WIN_X $ORK_WIN_Y $ORK_WIN_W $ORK_WIN_H $ORK_FRAME_L $ORK_FRAME_R $ORK_FRAME_T $ORK_FRAME_B"
        [ "$now" = "$last" ] && return 0
        last=$now
        sleep 0.5
    done
    ork_fail "$1: the window kept moving: $now"
}

expect_framed_on_screen() {   # <run>
    local left=$((ORK_WIN_X - ORK_FRAME_L)) top=$((ORK_WIN_Y - ORK_FRAME_T))
    local right=$((ORK_WIN_X + ORK_WIN_W + ORK_FRAME_R)) bottom=$((ORK_WIN_Y + ORK_WIN_H + ORK_FRAME_B))
    [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ "$right" -le "$screen_w" ] && [ "$bottom" -le "$screen_h" ] \
        || ork_fail "$1: framed window $left,$top to $right,$bottom runs off the $screen screen" \
                    "(window $ORK_WIN_X,$ORK_WIN_Y ${ORK_WIN_W}x$ORK_WIN_H, frame l$ORK_FRAME_L r$ORK_FRAME_R t$ORK_FRAME_T b$ORK_FRAME_B)"
    echo "$1: window $ORK_WIN_X,$ORK_WIN_Y ${ORK_WIN_W}x$ORK_WIN_H in a frame of l$ORK_FRAME_L r$ORK_FRAME_R t$ORK_FRAME_T b$ORK_FRAME_B"
}

# The editor's size as the run saved it: it fits the window it was shown in (below the notice)
# and the screen with the frame.
expect_saved_fits() {   # <run> <window width> <window height>
    local got width height
    got=$(ork_state show) || ork_fail "$1: no readable state in $ORK_SETTINGS"
    width=$(sed -n 's/.* width=\([0-9]*\) .*/\1/p' <<<"$got"); height=$(sed -n 's/.* height=\([0-9]*\) .*/\1/p' <<<"$got")
    [ "$width" -gt 0 ] && [ "$width" -le "$2" ] && [ $((height + ORK_NOTICE_H)) -le "$3" ] \
        || ork_fail "$1: saved $got does not fit its ${2}x$3 window"
    [ $((width + ORK_FRAME_L + ORK_FRAME_R)) -le "$screen_w" ] \
        && [ $((height + ORK_NOTICE_H + ORK_FRAME_T + ORK_FRAME_B)) -le "$screen_h" ] \
        || ork_fail "$1: saved $got, larger than the $screen screen holds"
    echo "$1: saved $got"
}

run() {   # run <name> [a size the window manager forces, WxH]
    ork_session_start "$program" "$1"
    settle "$1"
    if [ -n "${2:-}" ]; then
        xdotool windowsize "$ORK_WID" "${2%x*}" "${2#*x}"
        settle "$1"
    fi
    expect_framed_on_screen "$1"
    ork_session_shot "$pictures/$name-$1.png"
    local w=$ORK_WIN_W h=$ORK_WIN_H
    ork_session_terminate "$1"
    expect_saved_fits "$1" "$w" "$h"
}

case "$wm" in
    openbox)
        run first
        run later
        # A place saved on a larger screen, or by a run that put the title bar off the top.
        python3 - "$ORK_SETTINGS" "$screen_w" "$screen_h" <<'PY'
import sys, xml.etree.ElementTree as ET
path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
tree = ET.parse(path)
for v in tree.getroot().iter("VALUE"):
    if v.get("name") == "windowX": v.set("val", str(w - 10))
    if v.get("name") == "windowY": v.set("val", str(h - 10))
tree.write(path, encoding="UTF-8", xml_declaration=True)
PY
        run off-corner
        ;;
    tiling:*)
        # The manager's tile at the window's first mapping, and again once the program has
        # laid out its window (a tiling manager retiles whenever its layout changes).
        run tiled "${wm#tiling:}"
        ;;
    *) ork_fail "no such window manager: $wm" ;;
esac
