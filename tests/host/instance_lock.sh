# Sourced by the scripts that start the standalone program. The program runs as a single
# instance, and its lock file lies in /var/tmp, which everything on the machine shares. Where the
# system allows it, the calling script runs again inside a mount namespace of its own and binds
# a private folder over /var/tmp, so that tests (and other builds) running side by side never
# meet each other's instance. Where it does not, ctest's resource lock keeps the standalone
# tests of one suite apart.
#   ork_private_instance_lock "$0" "$@"     first thing in the script; may run it again
#   ork_bind_private_var_tmp <folder>       once the test's work folder exists

ork_private_instance_lock() {
    if [ -z "${ORK_PRIVATE_VAR_TMP:-}" ] && unshare -rm true 2>/dev/null; then
        export ORK_PRIVATE_VAR_TMP=1
        exec unshare -rm bash "$@"
    fi
}

ork_bind_private_var_tmp() {
    [ "${ORK_PRIVATE_VAR_TMP:-}" = 1 ] || return 0
    mkdir -p "$1"
    mount --bind "$1" /var/tmp 2>/dev/null || echo "note: /var/tmp stays shared (no bind mount allowed)"
}
