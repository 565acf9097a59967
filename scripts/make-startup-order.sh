#!/usr/bin/env bash
# Writes app/shell/startup-order.txt, one symbol a line, for the linker to place first in their sections
# (CMakeLists.txt):
# - the functions of the `vantrop` executable that a signed-in start runs within its first seconds, side by side at
#   the front of the code. It records two starts under callgrind (a first start and a later one, as StartupBench makes
#   them: signed in at the API stand-in, started as the login item) inside scripts/with-desktop.sh and keeps every
#   function of the executable that ran, in the order callgrind lists them;
# - the bulky read-only blobs (the compiled QML units' data, the resource files' data), packed together at the front of
#   the read-only data, so that the small constants a start reads are no longer spread between them and the kernel's
#   read-around of each of those pages maps no blob.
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

python3 - "$root/app/shell/startup-order.txt" "$build/app/vantrop" "$work"/callgrind.* <<'PY'
import re, subprocess, sys
names = {}
for path in sys.argv[3:]:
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
symbols = subprocess.run(["nm", sys.argv[2]], capture_output=True, text=True, check=True).stdout.splitlines()
blob = re.compile(r"^_ZN21QmlCacheGeneratedCode\w+7qmlDataE$|^_ZL16qt_resource_data$")
blobs = sorted({f[2] for f in (line.split() for line in symbols) if len(f) == 3 and f[1] in "rR" and blob.match(f[2])})
with open(sys.argv[1], "w") as out:
    out.writelines(name + "\n" for name in list(names) + blobs)
print(f"make-startup-order: {len(names)} functions and {len(blobs)} blobs in {sys.argv[1]}")
PY
