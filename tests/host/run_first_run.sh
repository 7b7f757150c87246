#!/usr/bin/env bash
# The first-run tour in the framework's VST3 host, on a data folder where the tour is due: a
# fresh one for each run, whose update check asks a port on this machine that nothing listens on.
#   run_first_run.sh <ork_xwindow> <work-dir> <ork_vst3_host> <bundle>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
xwindow=$1; work=$2; host=$3; bundle=$4

. "$here/update_check.sh"
rm -rf "$work/data"
ork_local_update_service "$work/data/BELMORAX/ORK8810"
export ORK_DATA_ROOT="$work/data"
exec bash "$here/run_with_desktop.sh" "$xwindow" "$work" "$host" "$bundle" --first-run
