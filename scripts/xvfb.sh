# Sourced by the test scripts: starts a private virtual X display for the programs under test
# and stops it again. Xvfb picks a free display number itself, so runs may overlap.
ork_start_xvfb() {
    local numfile
    numfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$numfile" >/dev/null 2>&1 &
    ORK_XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$numfile" ] && break
        kill -0 "$ORK_XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -s "$numfile" ]; then
        rm -f "$numfile"; echo "Xvfb did not start" >&2; return 1
    fi
    export DISPLAY=":$(tr -d '[:space:]' <"$numfile")"
    rm -f "$numfile"
    ork_intern_wm_atoms
}

# A desktop's window manager creates the window-manager atoms; a bare X server has none, and
# programs then cannot register for close requests (the framework only looks the atoms up).
# Creating them makes the display behave like a desktop for the programs under test.
ork_intern_wm_atoms() {
    local atom
    for atom in WM_PROTOCOLS WM_DELETE_WINDOW WM_TAKE_FOCUS WM_STATE WM_CHANGE_STATE \
                _NET_WM_PING _NET_WM_STATE _NET_WM_STATE_HIDDEN _NET_WM_STATE_FULLSCREEN \
                _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_COMBO \
                _NET_WM_ALLOWED_ACTIONS _NET_WM_ACTION_RESIZE _NET_WM_ACTION_FULLSCREEN \
                _NET_WM_ACTION_MINIMIZE _NET_WM_ACTION_CLOSE _NET_FRAME_EXTENTS _NET_WM_MOVERESIZE \
                _NET_WORKAREA _MOTIF_WM_HINTS; do
        xprop -root -f _ORK_ATOM 32a -set _ORK_ATOM "$atom" || return 1
    done
    xprop -root -remove _ORK_ATOM
}

ork_stop_xvfb() {
    if [ -n "${ORK_XVFB_PID:-}" ]; then
        kill "$ORK_XVFB_PID" 2>/dev/null || true
        wait "$ORK_XVFB_PID" 2>/dev/null || true
        ORK_XVFB_PID=""
    fi
}
