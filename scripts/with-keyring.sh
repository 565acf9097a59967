#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with a gnome-keyring unlocked by a throwaway password,
# in a temporary HOME, so tests talk to a real Secret Service and touch no user's keyring.
set -euo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/run"
chmod 0700 "$tmp/run"
export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" XDG_DATA_HOME="$tmp/home/.local/share"
export XDG_CONFIG_HOME="$tmp/home/.config" XDG_STATE_HOME="$tmp/home/.local/state"
exec dbus-run-session -- bash -c '
    set -e
    printf "%s" "throwaway-test-password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    gnome-keyring-daemon --start --components=secrets >/dev/null
    "$@"
' keyring "$@"
