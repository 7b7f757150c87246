#!/usr/bin/env bash
# The standalone program started over a damaged or foreign file where it keeps its own: it keeps
# running with its window, sets the damaged file aside, and loses no program it could read.
#   1. a first run (fresh home) writes the user bank and the settings; SIGTERM saves them;
#   2. the case damages a file (or plants what it needs), and the program starts again: its
#      window appears and it keeps running; a picture of the screen is kept;
#   3. SIGTERM ends it with status 0, and the case's checks follow.
#   run_standalone_damaged.sh <program> <ork_xwindow> <work-dir> <picture-dir> <case>
# Cases: bank-cut, bank-fifo, system-settings-fifo, favourites-fifo, system-settings-huge,
# standalone-settings-deep, standalone-settings-huge, update-settings-deep, interrupted-saves,
# other-users-lock.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/instance_lock.sh"
ork_private_instance_lock "$0" "$@"
. "$here/standalone_session.sh"

program=$1; xwindow=$2; work=$3; pictures=$4; case_=$5
ork_session_begin "$xwindow" "$work" 1280x800
data="$XDG_CONFIG_HOME/BELMORAX/ORK8810"
# A damaged update-check file gives way to the defaults, whose service no test may reach.
export https_proxy=http://127.0.0.1:9 HTTPS_PROXY=http://127.0.0.1:9

ork_session_start "$program" first
ork_session_terminate first
[ -f "$ORK_BANK" ] || ork_fail "the first run wrote no user bank"
cp "$ORK_BANK" "$work/bank-before"

nested() {   # nested <file> <text before> : the text, then 40000 open tags
    python3 - "$1" "$2" <<'PY'
import sys
open(sys.argv[1], "w").write(sys.argv[2] + "<a>" * 40000)
PY
}

sparse() { python3 -c 'import sys; f = open(sys.argv[1], "wb"); f.seek(3 << 30); f.write(b"x")' "$1"; }

# Programs 0 to n-1 of the bank on disk are those of the first run.
same_programs() {   # same_programs <count>
    local lost
    lost=$(python3 - "$work/bank-before" "$ORK_BANK" "$1" <<'PY'
import sys
before = open(sys.argv[1], "rb").read()
after = open(sys.argv[2], "rb").read()
n = int(sys.argv[3])
print(" ".join(str(p) for p in range(n) if before[16 + p * 135 : 16 + (p + 1) * 135] != after[16 + p * 135 : 16 + (p + 1) * 135]))
PY
)
    [ -z "$lost" ] || ork_fail "$case_: programs lost: $lost"
}

aside() {   # aside <file>: the damaged file was set aside beside itself
    ls "$1".damaged* >/dev/null 2>&1 || ork_fail "$(basename "$1") was not set aside"
}

lock_holder=""
case "$case_" in
    bank-cut)
        # Distinct programs first, so that keeping and losing them can be told apart.
        python3 - "$ORK_BANK" <<'PY'
import sys
bank = bytearray(open(sys.argv[1], "rb").read())
for p in range(128):
    bank[16 + p * 135] = p % 100
open(sys.argv[1], "wb").write(bank[: 16 + 64 * 135])
PY
        cp "$ORK_BANK" "$work/bank-before"
        ;;
    bank-fifo) rm "$ORK_BANK"; mkfifo "$ORK_BANK" ;;
    system-settings-fifo) rm -f "$data/SystemSettings.xml"; mkfifo "$data/SystemSettings.xml" ;;
    favourites-fifo) rm -f "$data/SoundFontFavorites.json"; mkfifo "$data/SoundFontFavorites.json" ;;
    system-settings-huge) sparse "$data/SystemSettings.xml" ;;
    standalone-settings-deep) nested "$ORK_SETTINGS" '<?xml version="1.0" encoding="UTF-8"?><PROPERTIES>' ;;
    standalone-settings-huge) sparse "$ORK_SETTINGS" ;;
    update-settings-deep) nested "$data/ORK8810UpdateCheck.settings" '<?xml version="1.0" encoding="UTF-8"?><PROPERTIES>' ;;
    interrupted-saves)
        for name in UserPresets_temp3fa2c1.ork8kbank SystemSettings_tempffffffff.xml .SoundFontFavorites_temp12ab.json \
                    ORK8810UpdateCheck_temp9.settings UserPresets_template.ork8kbank MyBank_temp12.ork8kbank; do
            echo left >"$data/$name"
        done
        echo left >"$(dirname "$ORK_SETTINGS")/ORK8810_temp77aa.settings"
        find "$data" "$(dirname "$ORK_SETTINGS")" -name '*temp*' -exec touch -d '10 minutes ago' {} +
        ;;
    other-users-lock)
        # Another user's instance holds the framework's machine-wide lock.
        python3 -c 'import fcntl, sys, time; f = open("/var/tmp/juceAppLock_ORK8810", "w"); fcntl.lockf(f, fcntl.LOCK_EX); print("held", flush=True); time.sleep(120)' >"$work/lock.log" &
        lock_holder=$!
        trap 'kill "$lock_holder" 2>/dev/null || true; ork_session_end' EXIT
        for _ in $(seq 50); do grep -q held "$work/lock.log" 2>/dev/null && break; sleep 0.1; done
        ;;
    *) ork_fail "no case $case_" ;;
esac

ork_session_start "$program" damaged
sleep 1
kill -0 "$ORK_PID" 2>/dev/null || ork_fail "$case_: the program ended after showing its window"
ork_session_shot "$pictures/standalone-damaged-$case_.png"
ork_session_terminate damaged
[ -f "$ORK_BANK" ] || ork_fail "$case_: no user bank after the run"

case "$case_" in
    bank-cut)
        aside "$ORK_BANK"
        same_programs 64 ;;
    bank-fifo) aside "$ORK_BANK" ;;
    system-settings-fifo|system-settings-huge) aside "$data/SystemSettings.xml"; same_programs 128 ;;
    favourites-fifo) aside "$data/SoundFontFavorites.json"; same_programs 128 ;;
    standalone-settings-deep|standalone-settings-huge)
        aside "$ORK_SETTINGS"; same_programs 128
        [ "$(stat -c %s "$ORK_SETTINGS")" -lt 1000000 ] || ork_fail "$case_: no settings of their own written" ;;
    update-settings-deep) aside "$data/ORK8810UpdateCheck.settings"; same_programs 128 ;;
    interrupted-saves)
        for gone in UserPresets_temp3fa2c1.ork8kbank SystemSettings_tempffffffff.xml .SoundFontFavorites_temp12ab.json \
                    ORK8810UpdateCheck_temp9.settings; do
            [ ! -e "$data/$gone" ] || ork_fail "the leftover $gone is still there"
        done
        [ ! -e "$(dirname "$ORK_SETTINGS")/ORK8810_temp77aa.settings" ] || ork_fail "the settings' leftover is still there"
        for kept in UserPresets_template.ork8kbank MyBank_temp12.ork8kbank; do
            [ -e "$data/$kept" ] || ork_fail "the user's $kept was removed"
        done
        same_programs 128 ;;
    other-users-lock) same_programs 128 ;;
esac
echo "$case_: the program kept running with its window and lost no program"
