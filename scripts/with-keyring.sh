#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with a gnome-keyring unlocked by a throwaway password, in a temporary
# HOME, so tests talk to a real Secret Service and touch no user's keyring. The bus starts no service on demand: a
# keyring that was stopped stays absent until it is started again.
#
#   scripts/with-keyring.sh COMMAND...   runs COMMAND in such a session
#   scripts/with-keyring.sh --pid        inside the session: prints the process id of its gnome-keyring-daemon
#   scripts/with-keyring.sh --stop       inside the session: ends that daemon and waits until it is gone
#   scripts/with-keyring.sh --start      inside the session: starts the daemon, the login keyring unlocked
#   scripts/with-keyring.sh --start-bare inside the session: starts the daemon over an empty keyrings folder, so
#                                        there is no collection and no default alias
#
# Inside the session VANTROP_KEYRING_SCRIPT names this script, for tests that stop, start or pause the keyring, and
# VANTROP_KEYRING_PASSWORD holds the throwaway login password, for tests that unlock it again.
set -euo pipefail
password=throwaway-test-password

keyring_pid() {
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
        awk '{print $NF}' || true
}

start_keyring() {
    printf "%s" "$password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    gnome-keyring-daemon --start --components=secrets >/dev/null
    for _ in $(seq 200); do
        [ -n "$(keyring_pid)" ] && return 0
        sleep 0.05
    done
    echo "with-keyring: gnome-keyring-daemon did not come up" >&2
    return 1
}

start_bare_keyring() {
    mkdir -p "$XDG_RUNTIME_DIR/bare-data"
    XDG_DATA_HOME="$XDG_RUNTIME_DIR/bare-data" gnome-keyring-daemon --start --components=secrets >/dev/null
    for _ in $(seq 200); do
        [ -n "$(keyring_pid)" ] && return 0
        sleep 0.05
    done
    echo "with-keyring: gnome-keyring-daemon did not come up" >&2
    return 1
}

stop_keyring() {
    local pid
    pid=$(keyring_pid)
    [ -n "$pid" ] || return 0
    kill -CONT "$pid" 2>/dev/null || true
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 200); do
        if [ -z "$(keyring_pid)" ] && ! kill -0 "$pid" 2>/dev/null; then
            return 0
        fi
        sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null || true
}

case "${1:-}" in
--pid)
    keyring_pid
    exit 0
    ;;
--start)
    start_keyring
    exit 0
    ;;
--start-bare)
    start_bare_keyring
    exit 0
    ;;
--stop)
    stop_keyring
    exit 0
    ;;
esac

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/run" "$tmp/bus"
chmod 0700 "$tmp/run"
export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" XDG_DATA_HOME="$tmp/home/.local/share"
export XDG_CONFIG_HOME="$tmp/home/.config" XDG_STATE_HOME="$tmp/home/.local/state" XDG_CACHE_HOME="$tmp/home/.cache"
export VANTROP_KEYRING_SCRIPT VANTROP_KEYRING_PASSWORD="$password"
VANTROP_KEYRING_SCRIPT=$(realpath "$0")
# A session bus like the standard one, without service directories, so nothing is activated behind the tests' back.
cat >"$tmp/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$tmp/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
# The daemon is ended (and let go on first, if a test left it stopped) before the bus goes away.
dbus-run-session --config-file="$tmp/bus.conf" -- bash -c '
    bash "$VANTROP_KEYRING_SCRIPT" --start || exit 1
    status=0
    "$@" || status=$?
    bash "$VANTROP_KEYRING_SCRIPT" --stop
    exit "$status"
' keyring "$@"
