#!/usr/bin/env bash
# The standalone program's two desktop views on a 1920x1080 screen, reached as a user reaches
# them, with a picture of each:
#   1. the first run opens on the edit view (with the first-run tutorial);
#   2. the next run's edit view: its view switch brings the play view at the same window size,
#      and SIGTERM saves the play view;
#   3. a restart comes back on the play view; the panel's logo brings the edit view back, which
#      SIGTERM saves.
# A restart's picture must match the picture of the view it restores.
#   run_standalone_views.sh <program> <ork_xwindow> <work-dir> <picture-dir>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/instance_lock.sh"
ork_private_instance_lock "$0" "$@"
. "$here/standalone_session.sh"

program=$1; xwindow=$2; work=$3; pictures=$4
# In editor coordinates: the edit view's view switch, the play view's logo.
view_switch=(144 17); logo=(124 44)
window="1024x$((768 + ORK_NOTICE_H))"

ork_session_begin "$xwindow" "$work" 1920x1080

expect() {   # expect <run> <editview flag>: the window's size and the saved view
    [ "${ORK_WIN_W}x$ORK_WIN_H" = "$window" ] || ork_fail "$1: window ${ORK_WIN_W}x$ORK_WIN_H, expected $window"
}

saved_view() {   # saved_view <run> <flag>
    local got
    got=$(ork_state show)
    case " $got " in
        *" width=1024 height=768 layout=0 editview=$2 "*) ;;
        *) ork_fail "$1: saved $got, expected the desktop layout at 1024x768 with editview=$2" ;;
    esac
}

refresh_geometry() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$ORK_WID")"
    ORK_WIN_X=$X; ORK_WIN_Y=$Y; ORK_WIN_W=$WIDTH; ORK_WIN_H=$HEIGHT
}

same_picture() {   # same_picture <a.png> <b.png>: the program's window shows the same view
    local crop="${ORK_WIN_W}x$ORK_WIN_H+$ORK_WIN_X+$ORK_WIN_Y" differing
    # Meters, the scope and the display's cursor move; a view differs in most of its pixels.
    convert "$1" -crop "$crop" "$ORK_WORK/a.png" && convert "$2" -crop "$crop" "$ORK_WORK/b.png" \
        || ork_fail "could not crop the pictures"
    differing=$(compare -metric AE -fuzz 8% "$ORK_WORK/a.png" "$ORK_WORK/b.png" null: 2>&1 || true)
    [ "${differing%%.*}" -lt $((ORK_WIN_W * ORK_WIN_H / 50)) ] 2>/dev/null \
        || ork_fail "$(basename "$2") differs from $(basename "$1") in $differing pixels"
}

ork_session_start "$program" first-run
expect first-run
ork_session_shot "$pictures/standalone-edit-view-first-run.png"
ork_session_terminate first-run
saved_view first-run 1

ork_session_start "$program" switch
expect switch
ork_session_shot "$pictures/standalone-edit-view.png"
ork_click "${view_switch[@]}"
sleep 1
refresh_geometry
expect "the view switch"
ork_session_shot "$pictures/standalone-play-view.png"
ork_session_terminate switch
saved_view "the view switch" 0
echo "the edit view's view switch brought the play view at 1024x768, saved on SIGTERM"

ork_session_start "$program" restart
expect restart
ork_session_shot "$pictures/standalone-play-view-restart.png"
same_picture "$pictures/standalone-play-view.png" "$pictures/standalone-play-view-restart.png"
ork_click "${logo[@]}"
sleep 1
refresh_geometry
expect "the logo"
ork_session_shot "$pictures/standalone-edit-view-by-logo.png"
same_picture "$pictures/standalone-edit-view.png" "$pictures/standalone-edit-view-by-logo.png"
ork_session_terminate restart
saved_view "the logo" 1
echo "the restart came back on the play view; the panel's logo brought the edit view back"
