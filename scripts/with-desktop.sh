#!/usr/bin/env bash
# Runs a command inside a throwaway desktop: an Xorg server on the dummy video driver with two 1920x1080 monitors
# side by side (3840x1080), openbox as the window manager, and a private D-Bus session with the accessibility bus,
# in a temporary HOME. The command sees DISPLAY, DBUS_SESSION_BUS_ADDRESS and QT_QPA_PLATFORM=xcb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
xorg_pid=
cleanup() {
    [ -n "$xorg_pid" ] && kill "$xorg_pid" 2>/dev/null && wait "$xorg_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
mkdir -p "$tmp/home" "$tmp/run" "$tmp/xorg.conf.d"
chmod 0700 "$tmp/run"
export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" XDG_DATA_HOME="$tmp/home/.local/share"
export XDG_CONFIG_HOME="$tmp/home/.config" XDG_STATE_HOME="$tmp/home/.local/state" XDG_CACHE_HOME="$tmp/home/.cache"

# Free display number: several sessions may run at once, so try numbers until a server starts.
started=
for n in $(seq 60 599); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xorg ":$n" -config "$root/tests/support/desktop/xorg.conf" -configdir "$tmp/xorg.conf.d" -noreset -nolisten tcp \
        -logfile "$tmp/xorg.log" >"$tmp/xorg.out" 2>&1 &
    xorg_pid=$!
    for _ in $(seq 100); do
        if [ -S "/tmp/.X11-unix/X$n" ] && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
            started=$n
            break
        fi
        kill -0 "$xorg_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$started" ] && break
    kill "$xorg_pid" 2>/dev/null && wait "$xorg_pid" 2>/dev/null
    xorg_pid=
done
if [ -z "$started" ]; then
    echo "with-desktop: the X server did not start" >&2
    tail -20 "$tmp/xorg.log" "$tmp/xorg.out" >&2 2>/dev/null || true
    exit 1
fi
export DISPLAY=":$started"
xrandr --fb 3840x1080 --output DUMMY0 --mode 1920x1080 --pos 0x0
xrandr --setmonitor vantrop-right 1920/508x1080/286+1920+0 none

export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
# Not exec: the EXIT trap must still stop the X server.
status=0
dbus-run-session -- bash -c '
    set -e
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    openbox --sm-disable >/dev/null 2>&1 &
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
    for _ in $(seq 100); do
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
            >/dev/null 2>&1 && break
        sleep 0.1
    done
    status=0
    "$@" || status=$?
    kill $(jobs -p) 2>/dev/null || true
    exit $status
' desktop "$@" || status=$?
exit "$status"
