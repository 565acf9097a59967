#!/usr/bin/env bash
# Writes app/shell/startup-order.txt: the functions of the `vantrop` executable that a signed-in start runs within its
# first seconds, one symbol a line, for the linker to place side by side at the front of the code (CMakeLists.txt).
# It records two starts under callgrind (a first start and a later one, as StartupBench makes them: signed in at the
# API stand-in, started as the login item) inside scripts/with-desktop.sh and keeps every function of the executable
# that ran, in the order callgrind lists them.
#
#   scripts/make-startup-order.sh [BUILD_DIR]      (default build/; needs valgrind and a built StartupBench)
#
# Run it again when start-up changes much; a stale list is still correct (names no longer linked are skipped and new
# functions stay where the linker puts them), it only maps more pages.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/under-callgrind.sh" <<WRAP
#!/bin/sh
exec valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.%p" --dump-instr=no --dump-line=no \
    --compress-strings=no --demangle=no "$build/app/vantrop" "\$@"
WRAP
chmod +x "$work/under-callgrind.sh"
"$root/scripts/with-desktop.sh" "$build/bench/StartupBench" --runs 2 --idle 2 --signed-in "$work/under-callgrind.sh" \
    >"$work/bench.log" 2>&1 || { cat "$work/bench.log" >&2; exit 1; }

python3 - "$root/app/shell/startup-order.txt" "$work"/callgrind.* <<'PY'
import re, sys
names = {}
for path in sys.argv[2:]:
    obj = None
    with open(path, errors="replace") as profile:
        for line in profile:
            if line.startswith("ob="):
                obj = line[3:].strip()
            elif line.startswith("fn=") and obj and obj.endswith("/app/vantrop"):
                name = re.sub(r"'\d+$", "", line[3:].strip())  # callgrind's recursion depth suffix
                if not name.startswith("0x"):
                    names.setdefault(name, None)
if not names:
    sys.exit("make-startup-order: the profiles name no function of vantrop")
with open(sys.argv[1], "w") as out:
    out.writelines(name + "\n" for name in names)
print(f"make-startup-order: {len(names)} functions in {sys.argv[1]}")
PY
