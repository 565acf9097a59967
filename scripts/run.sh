#!/usr/bin/env bash
# Starts Vantrop from this checkout: installs and builds what is missing (scripts/setup.sh --app), then runs
# build/app/vantrop with the arguments given. A build that names no production server talks to the API stand-in
# of tests/support in demo mode on the loopback interface, with its own data folder, and the stand-in stops when
# Vantrop quits. VANTROP_API_URL, when set, names the server instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh --app

production=$(sed -n 's/^VANTROP_PRODUCTION_URL:STRING=//p' build/CMakeCache.txt)
host=${production#*://}
host=${host%%[:/]*}
if [ -n "${VANTROP_API_URL:-}" ] || [[ "$host" != *.invalid ]]; then
    exec build/app/vantrop "$@"
fi

standin="$root/build/tests/support/standin/vantrop-api-stand-in"
tmp=$(mktemp -d)
standin_pid=
cleanup() {
    if [ -n "$standin_pid" ]; then
        kill "$standin_pid" 2>/dev/null || true
        wait "$standin_pid" 2>/dev/null || true
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT
# The demo keeps its settings, saves and logs apart from a real installation's; the stand-in keeps the demo
# library's entries beside them, so they survive a restart.
export XDG_DATA_HOME="${XDG_DATA_HOME:-$HOME/.local/share}/vantrop-demo"
export XDG_STATE_HOME="${XDG_STATE_HOME:-$HOME/.local/state}/vantrop-demo"
"$standin" --demo --data "$XDG_DATA_HOME/api-stand-in" >"$tmp/out" 2>"$tmp/standin.log" &
standin_pid=$!
first=
for _ in $(seq 100); do
    first=$(head -n 1 "$tmp/out" 2>/dev/null || true)
    [[ "$first" == port\ * ]] && break
    sleep 0.1
done
port=${first#port }
if ! [[ "$port" =~ ^[0-9]+$ ]]; then
    echo "run: the API stand-in did not start" >&2
    cat "$tmp/standin.log" >&2 || true
    exit 1
fi
echo "run: no production server in this build; the API stand-in answers in demo mode on 127.0.0.1:$port"

status=0
VANTROP_API_URL="http://127.0.0.1:$port" build/app/vantrop "$@" || status=$?
exit "$status"
