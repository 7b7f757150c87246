# Sourced by the host tests that drive the standalone program on a screen of a given size: a
# private Xvfb of that size (the editor picks its layout and size from the screen, so the test
# never borrows the caller's display), the window-manager atoms, a fresh home folder, and
# helpers to start the program, find its window, take pictures and end it with SIGTERM (which
# saves its state, as a session manager's logout does).
#   . standalone_session.sh    after ork_private_instance_lock "$0" "$@"
#   ork_session_begin <ork_xwindow> <work-dir> <WIDTHxHEIGHT> [window manager]
#       no window manager: only its atoms; "openbox": openbox, which frames windows with a title
#       bar; "tiling:WxH": ork_xwindow's tiling manager, which gives every new window W x H
#   ork_session_start <program> <log name>      sets ORK_PID, ORK_WID and the geometry below
#   ork_session_geometry <log name>             reads the geometry again
#   ork_session_terminate <log name>
#   ork_session_shot <file.png>
#   ork_click <x> <y>                           at a point of the editor (its own coordinates)
#   ork_state show|set|get|put ...              the saved state (standalone_state.py)
# The geometry of the program's window: ORK_WIN_X, ORK_WIN_Y, ORK_WIN_W, ORK_WIN_H; the editor
# lies below the framework's notice that the audio input is muted, ORK_NOTICE_H pixels high.
# The frame the window manager drew around it (its _NET_FRAME_EXTENTS, 0 without one):
# ORK_FRAME_L, ORK_FRAME_R, ORK_FRAME_T, ORK_FRAME_B.

ork_session_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$ork_session_here/../../scripts/xvfb.sh"
. "$ork_session_here/desktop.sh"
. "$ork_session_here/update_check.sh"

ORK_TITLE=ORK8810
ORK_NOTICE_H=30
ORK_PID=""

ork_fail() {
    for f in "$ORK_WORK"/*.log; do [ -f "$f" ] && { echo "== $f"; cat "$f"; }; done
    echo "FAIL: $*"
    [ -n "$ORK_PID" ] && kill -KILL "$ORK_PID" 2>/dev/null
    exit 1
}

ork_session_end() {
    [ -n "$ORK_PID" ] && kill -KILL "$ORK_PID" 2>/dev/null
    if [ -n "${ORK_WM_PID:-}" ]; then
        kill "$ORK_WM_PID" 2>/dev/null || true
        wait "$ORK_WM_PID" 2>/dev/null || true
    fi
    ork_stop_desktop
    ork_stop_xvfb
}

ork_session_begin() {
    ORK_XWINDOW=$1; ORK_WORK=$2
    rm -rf "$ORK_WORK"; mkdir -p "$ORK_WORK/home"
    ork_bind_private_var_tmp "$ORK_WORK/var-tmp"
    trap ork_session_end EXIT
    ork_start_xvfb "$3" || ork_fail "no X display of $3"
    export HOME="$ORK_WORK/home" XDG_CONFIG_HOME="$ORK_WORK/home/.config" XDG_DATA_HOME="$ORK_WORK/home/.local/share"
    case "${4:-}" in
        "") ork_start_desktop "$ORK_XWINDOW" "$ORK_WORK" || ork_fail "no desktop atoms" ;;
        openbox) ork_start_window_manager openbox openbox --sm-disable ;;
        tiling:*) ork_start_window_manager tiling "$ORK_XWINDOW" tiling "$ORK_WORK/tiling-ready" "${4#tiling:}" ;;
        *) ork_fail "no such window manager: $4" ;;
    esac
    ork_local_update_service "$XDG_CONFIG_HOME/BELMORAX/ORK8810"
    ORK_SETTINGS="$HOME/.ORK8810/ORK8810.settings"
    ORK_BANK="$XDG_CONFIG_HOME/BELMORAX/ORK8810/UserPresets.ork8kbank"
}

ork_start_window_manager() {   # <log name> <command...>
    local name=$1; shift
    "$@" >"$ORK_WORK/$name.log" 2>&1 &
    ORK_WM_PID=$!
    # A window manager that has taken the display says so on the root window.
    for _ in $(seq 100); do
        case "$name" in
            tiling) [ -s "$ORK_WORK/tiling-ready" ] && return 0 ;;
            *) xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0 ;;
        esac
        kill -0 "$ORK_WM_PID" 2>/dev/null || break
        sleep 0.1
    done
    ork_fail "$name did not take the display"
}

ork_session_start() {
    "$1" >"$ORK_WORK/$2.log" 2>&1 &
    ORK_PID=$!
    local found
    found=$("$ORK_XWINDOW" wait "$ORK_PID" "$ORK_TITLE" 30) || ork_fail "$2: no window appeared"
    sleep 1   # the first layout and the first paint
    kill -0 "$ORK_PID" 2>/dev/null || ork_fail "$2: the program died after opening its window"
    # "window 0x<id> ...": the window that stayed, not one the framework made while setting up.
    found=${found#window }
    ORK_WID=$((${found%% *}))
    ork_session_geometry "$2"
}

ork_session_geometry() {   # <log name>: reads the window's geometry and frame again
    # The X server's own root-relative place (xdotool's is off by the frame once one is drawn).
    local info
    info=$(xwininfo -id "$ORK_WID" 2>/dev/null) || ork_fail "$1: the program's window $ORK_WID went away"
    ORK_WIN_X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    ORK_WIN_Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    ORK_WIN_W=$(sed -n 's/^ *Width: *//p' <<<"$info")
    ORK_WIN_H=$(sed -n 's/^ *Height: *//p' <<<"$info")
    local extents
    extents=$(xprop -id "$ORK_WID" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
    IFS=, read -r ORK_FRAME_L ORK_FRAME_R ORK_FRAME_T ORK_FRAME_B <<<"${extents:-0,0,0,0}"
}

ork_session_terminate() {
    kill -TERM "$ORK_PID"
    for _ in $(seq 150); do kill -0 "$ORK_PID" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$ORK_PID" 2>/dev/null && ork_fail "$1: still running 15 s after SIGTERM"
    local status=0; wait "$ORK_PID" || status=$?
    ORK_PID=""
    [ "$status" -eq 0 ] || ork_fail "$1: exited with status $status after SIGTERM"
    [ -f "$ORK_SETTINGS" ] || ork_fail "$1: no settings file at $ORK_SETTINGS"
}

ork_session_shot() {
    mkdir -p "$(dirname "$1")"
    import -display "$DISPLAY" -window root "$1" || ork_fail "no screenshot $1"
    echo "screenshot: $1"
}

# A quick click: press and release back to back, quicker than the program repaints. No --sync:
# xdotool would wait for a motion event that never comes when the pointer is there already.
ork_click() {
    xdotool mousemove $((ORK_WIN_X + $1)) $((ORK_WIN_Y + ORK_NOTICE_H + $2)) sleep 0.1 click 1
}

ork_state() {
    local mode=$1; shift
    python3 "$ork_session_here/standalone_state.py" "$mode" "$ORK_SETTINGS" "$@"
}
