# Sourced by the host-test scripts. Programs under test expect a desktop: its window manager
# provides the atoms for close requests and window types. On a bare X server (a private Xvfb, or
# DISPLAY pointing at a server without a window manager) ork_xwindow provides them instead, and
# keeps them for as long as the script runs. On a desktop this changes nothing.
#   ork_start_desktop <ork_xwindow> <work-dir>
#   ork_stop_desktop

ork_start_desktop() {
    local ready="$2/desktop-ready"
    rm -f "$ready"
    "$1" desktop "$ready" &
    ORK_DESKTOP_PID=$!
    for _ in $(seq 100); do
        [ -s "$ready" ] && return 0
        kill -0 "$ORK_DESKTOP_PID" 2>/dev/null || break
        sleep 0.05
    done
    echo "FAIL: no window-manager atoms on display ${DISPLAY:-}" >&2
    return 1
}

ork_stop_desktop() {
    if [ -n "${ORK_DESKTOP_PID:-}" ]; then
        kill "$ORK_DESKTOP_PID" 2>/dev/null || true
        wait "$ORK_DESKTOP_PID" 2>/dev/null || true
        ORK_DESKTOP_PID=""
    fi
}
