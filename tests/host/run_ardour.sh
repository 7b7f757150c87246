#!/usr/bin/env bash
# Runs ardour_session.lua in a headless Ardour against the built bundle, in a fresh home folder
# so that no user configuration or plug-in cache takes part and nothing of the user's is touched.
#   run_ardour.sh <bundle.vst3> <work-dir> <mode> [lua arguments after the session folder...]
set -euo pipefail
bundle=$(realpath "$1"); work=$2; mode=$3; shift 3
here=$(cd "$(dirname "$0")" && pwd)
libdir=${ARDOUR_LIBDIR:-/usr/lib/ardour7}
lua=${ARDOUR_LUA:-ardour7-lua}

rm -rf "$work"
mkdir -p "$work/home/.config/ardour7"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
       XDG_DATA_HOME="$work/home/.local/share"
. "$here/update_check.sh"
ork_local_update_service "$XDG_CONFIG_HOME/BELMORAX/ORK8810"

cat > "$XDG_CONFIG_HOME/ardour7/config" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="plugin-path-vst3" value="$(dirname "$bundle")"/>
  </Config>
</Ardour>
XML

scan=$(LD_LIBRARY_PATH="$libdir" "$libdir/ardour-vst3-scanner" -f "$bundle" 2>&1) || {
    printf '%s\n' "$scan"; echo "FAIL: the VST3 scanner rejected the bundle"; exit 1; }
grep -q "Found Plugin:" <<<"$scan" || { printf '%s\n' "$scan"; echo "FAIL: the scanner found no plug-in"; exit 1; }

# Ardour treats its cache as stale unless it is a whole second newer than every file of the
# bundle; a bundle linked a moment ago would be skipped without a word.
newest=$(find "$bundle" -printf '%T@\n' | sort -n | tail -n1)
find "$XDG_CACHE_HOME" -name '*.v3i' -exec touch -d "@$(( ${newest%.*} + 2 ))" {} +

log="$work/ardour.log"
status=0
timeout 180 "$lua" "$here/ardour_session.lua" "$mode" "$work/session" "$@" </dev/null >"$log" 2>&1 || status=$?
cat "$log"
if [ "$status" -ne 0 ]; then echo "FAIL: ardour7-lua exited with $status"; exit 1; fi
if grep -q '^\[ERROR\]' "$log"; then echo "FAIL: Ardour reported errors"; exit 1; fi
grep -q '^ardour check passed$' "$log" || { echo "FAIL: the session script did not finish"; exit 1; }
