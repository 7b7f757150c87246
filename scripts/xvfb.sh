# Sourced by the test scripts: starts a private virtual X display for the programs under test
# and stops it again. Xvfb picks a free display number itself, so runs may overlap. The screen
# is 1600x1000 unless a size is given (the editor chooses its layout by the screen's size).
#   ork_start_xvfb [WIDTHxHEIGHT]
ork_start_xvfb() {
    local numfile size=${1:-1600x1000}
    numfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$numfile" >/dev/null 2>&1 &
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
}

ork_stop_xvfb() {
    if [ -n "${ORK_XVFB_PID:-}" ]; then
        kill "$ORK_XVFB_PID" 2>/dev/null || true
        wait "$ORK_XVFB_PID" 2>/dev/null || true
        ORK_XVFB_PID=""
    fi
}
