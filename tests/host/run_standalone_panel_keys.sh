#!/usr/bin/env bash
# The ZEL4400 panel's computer keys in the standalone program, on a 1920x1080 screen in the play
# view, typed with xdotool into the program's own window. The program shows its results only on
# the panel's display, so each case reads them from what SIGTERM saves: the state's program and
# edit buffer, and the user bank.
#   run_standalone_panel_keys.sh <program> <ork_xwindow> <work-dir> programs <case>...
#       a case is <program at start>:<keys, "+" between>:<program expected>, e.g. 0:2+s:9
#   run_standalone_panel_keys.sh <program> <ork_xwindow> <work-dir> section-copy
#       EDIT, then "A" typed while "1" is held, copies OSC-1 (parameters 0-4) into OSC-2 (31-35)
#   run_standalone_panel_keys.sh <program> <ork_xwindow> <work-dir> focus-releases-write
#       "W" held down enters WRITE; the focus goes to another window, where "W" comes up; back
#       in the program, WRITE, BANK 2 and NUMBER 5 clicked with the mouse store the edit buffer
#       into P25 (index 12), which only a released WRITE button allows.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/instance_lock.sh"
ork_private_instance_lock "$0" "$@"
. "$here/standalone_session.sh"

program=$1; xwindow=$2; work=$3; what=$4; shift 4

# Panel points (the panel fills the play view's top half at scale 1 on this screen): an empty
# spot of the panel's face, and the centres of BANK 2, NUMBER 5 and WRITE.
face=(700 350); bank2=(461 233); number5=(596 290); write=(506 166)

ork_session_begin "$xwindow" "$work" 1920x1080

# A first run leaves a state and the user bank to start the cases from.
ork_session_start "$program" first
ork_session_terminate first
ork_state get "$work/first.bin"

record() {   # record <program index>: the bank's record of that program, as hex
    python3 - "$ORK_BANK" "$1" <<'PY'
import sys
bank = open(sys.argv[1], "rb").read()
i = int(sys.argv[2])
print(bank[16 + i * 135 : 16 + i * 135 + 135].hex())
PY
}

with_edit_buffer() {   # with_edit_buffer <record hex>: puts the record's parameters into the edit buffer
    python3 - "$work/first.bin" "$1" "$work/start.bin" <<'PY'
import sys
state = bytearray(open(sys.argv[1], "rb").read())
state[10 : 10 + 124] = bytes.fromhex(sys.argv[2])[:124]
open(sys.argv[3], "wb").write(state)
PY
    ork_state put "$work/start.bin"
}

parameters() {   # parameters <first> <count>: the saved edit buffer's parameters, signed
    ork_state get "$work/saved.bin"
    python3 - "$work/saved.bin" "$1" "$2" <<'PY'
import sys
state = open(sys.argv[1], "rb").read()
first, count = int(sys.argv[2]), int(sys.argv[3])
print(" ".join(str(b - 256 if b > 127 else b) for b in state[10 + first : 10 + first + count]))
PY
}

bank_parameters() {   # bank_parameters <program> <first> <count>
    python3 - "$ORK_BANK" "$1" "$2" "$3" <<'PY'
import sys
bank = open(sys.argv[1], "rb").read()
at = 16 + int(sys.argv[2]) * 135 + int(sys.argv[3])
print(" ".join(str(b - 256 if b > 127 else b) for b in bank[at : at + int(sys.argv[4])]))
PY
}

# The program sees the X events in their order, but SIGTERM comes by another way: give the last
# ones time to arrive before the state is saved.
settle() { sleep 1; }

play_view() {   # play_view <log name>: starts in the play view with the panel holding the focus
    ork_state set editview=0
    ork_session_start "$program" "$1"
    ork_click "${face[@]}"
    sleep 0.3
}

case "$what" in
programs)
    for c in "$@"; do
        IFS=: read -r start keys want <<<"$c"
        ork_state put "$work/first.bin"
        ork_state set program="$start"
        play_view "keys-$start-$keys"
        for k in ${keys//+/ }; do xdotool key --delay 100 "$k"; sleep 0.2; done
        settle
        ork_session_terminate "keys-$start-$keys"
        got=$(ork_state show)
        case " $got " in
            *" program=$want "*) echo "from $start, keys $keys: program $want" ;;
            *) ork_fail "from program $start the keys $keys left $got, expected program=$want" ;;
        esac
    done
    ;;
section-copy)
    # A factory program whose two sources differ, unedited.
    chosen=""
    for p in $(seq 0 30); do
        [ "$(bank_parameters "$p" 0 5)" != "$(bank_parameters "$p" 31 5)" ] && { chosen=$p; break; }
    done
    [ -n "$chosen" ] || ork_fail "no factory program with different OSC-1 and OSC-2 sections"
    with_edit_buffer "$(record "$chosen")"
    ork_state set program="$chosen"
    osc1=$(bank_parameters "$chosen" 0 5)
    play_view section-copy
    xdotool key e; sleep 0.3
    xdotool keydown 1; sleep 0.2
    xdotool key a; sleep 0.2
    xdotool keyup 1
    sleep 1.5   # the copy's message shows twice before the row is selected
    ork_session_terminate section-copy
    [ "$(parameters 31 5)" = "$osc1" ] || ork_fail "parameters 31-35 are $(parameters 31 5), expected OSC-1's $osc1"
    [ "$(parameters 0 5)" = "$osc1" ] || ork_fail "the copy changed OSC-1: $(parameters 0 5), was $osc1"
    echo "program $chosen: EDIT, 1 held + A copied OSC-1 ($osc1) into parameters 31-35"
    ;;
focus-releases-write)
    # The edit buffer holds program 9's sound over program 0, so a store into index 12 shows.
    with_edit_buffer "$(record 9)"
    ork_state set program=0
    [ "$(bank_parameters 9 0 124)" != "$(bank_parameters 12 0 124)" ] || ork_fail "programs 9 and 12 are the same"
    play_view focus-write
    xdotool keydown w; sleep 0.3
    # xmessage names no process on its window; its title is its own.
    xmessage -geometry +0+0 -title ork-other-window "another window" >"$work/xmessage.log" 2>&1 &
    other=$!
    other_wid=""
    for _ in $(seq 50); do
        other_wid=$(xdotool search --onlyvisible --name '^ork-other-window$' 2>/dev/null | head -n1) && [ -n "$other_wid" ] && break
        sleep 0.1
    done
    [ -n "$other_wid" ] || ork_fail "the other window did not appear"
    xdotool windowfocus --sync "$other_wid"; sleep 0.3
    xdotool keyup w; sleep 0.2
    xdotool windowfocus --sync "$ORK_WID"; sleep 0.3
    ork_click "${bank2[@]}"; sleep 0.2
    ork_click "${number5[@]}"; sleep 0.2
    ork_click "${write[@]}"; settle
    kill "$other" 2>/dev/null || true
    ork_session_terminate focus-write
    got=$(ork_state show)
    case " $got " in
        *" program=12 "*) ;;
        *) ork_fail "WRITE clicked after the focus came back stored nothing ($got): the key stayed held" ;;
    esac
    [ "$(bank_parameters 12 0 124)" = "$(bank_parameters 9 0 124)" ] || ork_fail "P25 does not hold the stored sound"
    echo "the focus loss released WRITE: the next click stored the edit buffer into P25"
    ;;
*) ork_fail "unknown case $what" ;;
esac
