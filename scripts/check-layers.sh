#!/usr/bin/env bash
# Fails when an include crosses the layer order:
#   platform/                 nothing of core/, capture/ or app/
#   core/foundation           foundation and platform
#   core/api                  + api (and the account records its requests decode)
#   core/language             + language
#   core/writing, library, account   + their own folder, over language
#   capture/                  core and platform, no Qt GUI and no X11
#   app/                      anything
# and core/ never includes capture/ or app/.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 - <<'PY'
import os, re, sys

include = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
base = ["platform/"]
allowed = {
    "core/foundation": base + ["core/foundation/"],
    "core/api": base + ["core/foundation/", "core/api/", "core/account/AccountInfo.h", "core/account/CodeSent.h"],
    "core/language": base + ["core/foundation/", "core/api/", "core/language/"],
}
for upper in ("writing", "library", "account"):
    allowed["core/" + upper] = allowed["core/language"] + ["core/" + upper + "/"]
gui = re.compile(r'^(Qt(Gui|Widgets|Quick|Qml|QuickControls2|WebEngine\w*|Multimedia)/|Q(Gui)?Application$|QWidget$|'
                 r'QWindow$|QScreen$|QImage$|QPixmap$|QPainter$|QColor$|QClipboard$|QQuick\w*$|QQml\w*$|xcb/|X11/)')
project = ("core/", "platform/", "capture/", "app/", "tests/")

def layer(path):
    parts = path.split("/")
    if parts[0] == "core" and len(parts) > 2:
        return "core/" + parts[1]
    return parts[0]

failures = []
for top in ("core", "platform", "capture"):
    for root, _, files in os.walk(top):
        for name in files:
            if not name.endswith((".h", ".cpp", ".h.in")):
                continue
            path = os.path.join(root, name)
            where = layer(path)
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = include.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    bad = None
                    if where == "platform":
                        if target.startswith(("core/", "capture/", "app/")):
                            bad = "platform includes nothing of core/, capture/ or app/"
                    elif where == "capture":
                        if target.startswith(("app/",)):
                            bad = "capture/ never includes app/"
                        elif gui.match(target):
                            bad = "capture/ includes no Qt GUI and no X11"
                    elif where in allowed:
                        if target.startswith(project) and not target.startswith(tuple(allowed[where])):
                            bad = where + " may include only " + ", ".join(allowed[where])
                        elif gui.match(target):
                            bad = "core/ includes no Qt GUI and no X11"
                    elif where.startswith("core"):
                        if target.startswith(("capture/", "app/")):
                            bad = "core/ never includes capture/ or app/"
                    if bad:
                        failures.append(f"{path}:{number}: {target}: {bad}")

for failure in failures:
    print(failure)
if failures:
    print(f"check-layers: {len(failures)} include(s) against the layer order")
    sys.exit(1)
print("check-layers: ok")
PY
