#!/usr/bin/env bash
# Runs a command inside a throwaway desktop: an Xorg server on the dummy video driver with two 1920x1080 monitors
# side by side (3840x1080), openbox as the window manager, and one private D-Bus session (scripts/with-keyring.sh:
# temporary HOME, an unlocked gnome-keyring Secret Service) that carries dconf, the accessibility bus, a tray and dunst
# as the notification daemon. The command sees DISPLAY, DBUS_SESSION_BUS_ADDRESS and QT_QPA_PLATFORM=xcb.
#
# VANTROP_TRAY picks the tray:
#   xembed (default)  trayer, an XEmbed system tray (_NET_SYSTEM_TRAY_S0): icons are X windows docked in it
#   sni               tests/support/sni's StatusNotifierItem watcher and host (build/tests/vantrop-sni-host, or
#                     VANTROP_SNI_HOST), which Qt's tray icons then register with
#   none              no tray
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

wait_for_name() {
    for _ in $(seq 100); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q "boolean true" && return 0
        sleep 0.1
    done
    echo "with-desktop: $1 did not come up" >&2
    return 1
}

# Inside the display and the bus: starts the session's services, runs the command, ends the services.
if [ "${1:-}" = "--inside" ]; then
    shift
    logs="$XDG_RUNTIME_DIR/desktop-logs"
    mkdir -p "$logs"
    # The bus activates nothing: GSettings writes (the accessibility bus keeps IsEnabled there) need dconf running.
    /usr/libexec/dconf-service >"$logs/dconf.log" 2>&1 &
    wait_for_name ca.desrt.dconf
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$logs/at-spi.log" 2>&1 &
    openbox --sm-disable >"$logs/openbox.log" 2>&1 &
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
    wait_for_name org.a11y.Bus
    case "${VANTROP_TRAY:-xembed}" in
    xembed)
        trayer --edge top --align right --widthtype request --height 32 --SetDockType true --transparent false \
            --monitor 0 >"$logs/trayer.log" 2>&1 &
        # trayer may keep its panel unmapped while it docks no icon: wait for the panel window, not its mapping.
        for _ in $(seq 100); do
            xdotool search --classname panel >/dev/null 2>&1 && break
            sleep 0.1
        done
        if ! xdotool search --classname panel >/dev/null 2>&1; then
            echo "with-desktop: the tray did not come up" >&2
            exit 1
        fi
        ;;
    sni)
        host="${VANTROP_SNI_HOST:-$root/build/tests/vantrop-sni-host}"
        if [ ! -x "$host" ]; then
            echo "with-desktop: $host is not built" >&2
            exit 1
        fi
        "$host" >"$logs/sni-host.log" 2>&1 &
        wait_for_name org.kde.StatusNotifierWatcher
        ;;
    none) ;;
    *)
        echo "with-desktop: VANTROP_TRAY is xembed, sni or none, not '$VANTROP_TRAY'" >&2
        exit 2
        ;;
    esac
    dunst -config "$root/tests/support/desktop/dunstrc" >"$logs/dunst.log" 2>&1 &
    wait_for_name org.freedesktop.Notifications
    status=0
    "$@" || status=$?
    kill $(jobs -p) 2>/dev/null || true
    wait 2>/dev/null || true
    exit "$status"
fi

tmp=$(mktemp -d)
xorg_pid=
cleanup() {
    [ -n "$xorg_pid" ] && kill "$xorg_pid" 2>/dev/null && wait "$xorg_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
mkdir -p "$tmp/xorg.conf.d"

# Free display number: several sessions may run at once, so try numbers until a server starts. No abstract socket
# (-nolisten local): its namespace is shared with chroots, whose sessions would otherwise reach this server.
started=
for n in $(seq 60 599); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xorg ":$n" -config "$root/tests/support/desktop/xorg.conf" -configdir "$tmp/xorg.conf.d" -noreset -nolisten tcp \
        -nolisten local -logfile "$tmp/xorg.log" >"$tmp/xorg.out" 2>&1 &
    xorg_pid=$!
    for _ in $(seq 100); do
        # Our server must still run: another session's server may have taken the number a moment earlier, and its
        # socket answers as well.
        if [ -S "/tmp/.X11-unix/X$n" ] && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && sleep 0.2 &&
            kill -0 "$xorg_pid" 2>/dev/null; then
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
# Two outputs side by side: the pointer can reach the right monitor too (the server keeps it on the outputs).
xrandr --fb 3840x1080 --output DUMMY0 --mode 1920x1080 --pos 0x0
xrandr --addmode DUMMY1 1920x1080
xrandr --output DUMMY1 --mode 1920x1080 --pos 1920x0

export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
# Not exec: the EXIT trap must still stop the X server.
status=0
bash "$root/scripts/with-keyring.sh" bash "$root/scripts/with-desktop.sh" --inside "$@" || status=$?
exit "$status"
