#!/usr/bin/env bash
# Fails when an include or a QML import crosses the layer order (ARCHITECTURE.md §2), or a text may be read as markup:
#   platform/                 nothing of core/, capture/, app/ or tests/
#   core/foundation           foundation and platform
#   core/api                  + api (and the account records its requests decode)
#   core/language             + language
#   core/writing, library, account   + their own folder, over language
#   core/bridge               + bridge, library and writing
#   capture/                  core and platform
#   core/ and capture/        platform's interfaces, never an implementation of one: nothing of platform/x11/
#   core/ and capture/        no Qt GUI header, neither directly nor through a project header (the build refuses the
#                             unprefixed ones too: platform links Qt GUI, Multimedia and xcb PRIVATE)
#   app/<folder>/             only the folders of app/ that its README.md's `app/:` line names (the shell's says
#                             all), core, capture and platform; the same for its QML imports. Every folder of app/
#                             has that README.
#   system library headers    (xcb, X11, Tesseract, gcrypt, ...) only in platform's .cpp files, tests/support
#                             and bench/
#   everywhere                no relative ("../", "./") includes; no lambda or QtConcurrent::run made inside a
#                             co_await operand (g++ 12 destroys such temporaries twice)
#   QML                       the kit imported as `import Vantrop.Ui as Ui`; no two folders of app/ define a QML
#                             type under one name (one component, used from the module that owns it)
#   QML metrics               a folder's *Metrics.qml writes its spacings, radii and type sizes in the kit's scale
#                             (Ui.Metrics.unit, radius, fontSize) where they are on it, never as the bare number;
#                             the kit's Metrics.qml holds the numbers of app/ui/Scale.h, which the C++ metrics
#                             include
#   QML colours               a singleton of app/ names no colour of the kit under another name (Ui.Palette's names
#                             are the one set)
#   QML text                  in app/, a Text, Label, TextEdit or TextArea sets textFormat to PlainText (the
#                             kit's Ui.PlainLabel does), and no textFormat is AutoText, StyledText, RichText,
#                             MarkdownText or a choice, unless its line says why that is safe (`// markup: why`);
#                             TextField and TextInput never read markup
#   the web panel's page      (resources/panel) writes no markup from text: no innerHTML, outerHTML,
#                             insertAdjacentHTML, document.write, DOMParser or createContextualFragment
#   the build graph           libraries point one way: no cycle among the targets the CMake files define and link
#                             (target_link_libraries, a QML module's plugin linking its library)
# Usage: scripts/check-layers.sh [project root]   (default: this script's project)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
exec python3 - <<'PY'
import glob, os, re, sys

include = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
qml_import = re.compile(r'\bimport\s+(Vantrop(?:\.\w+)+)\b([^\n";]*)')
base = ["platform/"]
allowed = {
    "core/foundation": base + ["core/foundation/"],
    "core/api": base + ["core/foundation/", "core/api/", "core/account/AccountInfo.h", "core/account/CodeSent.h"],
    "core/language": base + ["core/foundation/", "core/api/", "core/language/"],
}
for upper in ("writing", "library", "account"):
    allowed["core/" + upper] = allowed["core/language"] + ["core/" + upper + "/"]
allowed["core/bridge"] = allowed["core/language"] + ["core/library/", "core/writing/", "core/bridge/"]
project = ("core/", "platform/", "capture/", "app/", "tests/", "support/", "bench/", "fuzz/")
app_top = "app"
system_libraries = ("xcb/", "X11/", "tesseract/", "leptonica/", "gcrypt", "hunspell/", "espeak-ng/", "atspi/",
                    "systemd/", "unicode/", "glib", "gio/", "dbus/", "cld2/", "libxml")
# Headers internal to their folder: included only by that folder's .cpp files.
internal = {"platform/x11/XcbXkb.h", "platform/x11/X11EventRouter.h", "platform/x11/X11Atoms.h",
            "core/library/LibraryWire.h"}

# Qt's GUI modules: every header name they install (QFont, qimage.h, QtGui, QtGui/QImage, ...).
gui_modules = ("QtGui", "QtWidgets", "QtQuick", "QtQml", "QtQuickControls2", "QtQuickTemplates2", "QtQuickLayouts",
               "QtMultimedia", "QtMultimediaWidgets", "QtMultimediaQuick", "QtOpenGL", "QtOpenGLWidgets",
               "QtPrintSupport", "QtSvg", "QtWebEngineCore", "QtWebEngineQuick", "QtWebEngineWidgets",
               "QtWebChannel", "QtQuickWidgets", "QtQmlModels", "QtQmlCore")
gui_headers = set()
for qt in glob.glob("/usr/include/*/qt6") + glob.glob("/usr/include/qt6"):
    for module in gui_modules:
        folder = os.path.join(qt, module)
        if os.path.isdir(folder):
            gui_headers.update(os.listdir(folder))
gui_pattern = re.compile(r'^(Qt(Gui|Widgets|Quick\w*|Qml\w*|Multimedia\w*|OpenGL\w*|PrintSupport|Svg|WebEngine\w*|'
                         r'WebChannel)(/|$)|Q(Gui)?Application$|QWidget$|QWindow$|QScreen$|QImage$|QPixmap$|'
                         r'QPainter$|QColor$|QFont\w*$|QClipboard$|QQuick\w*$|QQml\w*$|q(image|pixmap|painter|'
                         r'color|font|window|screen|guiapplication|clipboard)\.h$)')


def is_gui(target):
    return gui_pattern.match(target) is not None or ("/" not in target and target in gui_headers and
                                                    target not in core_headers)


core_headers = set()
for qt in glob.glob("/usr/include/*/qt6") + glob.glob("/usr/include/qt6"):
    for module in ("QtCore", "QtNetwork", "QtConcurrent", "QtDBus", "QtTest"):
        folder = os.path.join(qt, module)
        if os.path.isdir(folder):
            core_headers.update(os.listdir(folder))


def layer(path):
    parts = path.split("/")
    if parts[0] == "core" and len(parts) > 2:
        return "core/" + parts[1]
    if parts[0] == "app" and len(parts) > 2:
        return "app/" + parts[1]
    return parts[0]


def uses_only(folder, verb="use"):
    uses = sorted(app_uses.get(folder, ()))
    return "app/" + folder + " may " + verb + " " + (", ".join("app/" + u for u in uses) if uses else "nothing") + \
        " of app/ (its README.md)"


def app_folder(target):
    parts = target.split("/")
    return parts[1].lower() if parts[0] == "app" and len(parts) > 2 else None


# What each folder of app/ may use of app/: its README.md's line "-   app/: a, b" ("none", or "all" for the shell).
app_folders = sorted(d for d in os.listdir(app_top) if os.path.isdir(os.path.join(app_top, d))) \
    if os.path.isdir(app_top) else []
app_uses = {}
for folder in app_folders:
    readme = os.path.join(app_top, folder, "README.md")
    if os.path.isfile(readme):
        with open(readme, encoding="utf-8", errors="replace") as f:
            m = re.search(r'^-\s+app/:\s*(.+)$', f.read(), re.M)
        if m:
            names = {n.strip().rstrip("/") for n in m.group(1).split(",")}
            app_uses[folder] = set(app_folders) if names == {"all"} else set() if names == {"none"} else names

sources = {}
for top in ("core", "platform", "capture", "app", "tests", "bench", "fuzz"):
    for root, dirs, files in os.walk(top):
        dirs[:] = [d for d in dirs if not d.startswith("build")]
        for name in files:
            if name.endswith((".h", ".cpp", ".h.in", ".hpp", ".qml")):
                path = os.path.join(root, name).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as f:
                    sources[path] = f.read().splitlines()

# Project headers that bring in a Qt GUI header, directly or through other project headers.
direct = {}
for path, lines in sources.items():
    direct[path] = [m.group(2) for m in map(include.match, lines) if m]
gui_through = {}


def reaches_gui(path, seen=()):
    if path in gui_through:
        return gui_through[path]
    gui_through[path] = None
    found = None
    for target in direct.get(path, []):
        if is_gui(target):
            found = target
        elif target.startswith(project) and target in sources and target not in seen:
            via = reaches_gui(target, seen + (path,))
            if via:
                found = target + " -> " + via
        if found:
            break
    gui_through[path] = found
    return found


failures = []
for path, lines in sorted(sources.items()):
    where = layer(path)
    top = path.split("/")[0]
    is_cpp = path.endswith(".cpp")
    for number, line in enumerate(lines, 1):
        for m in qml_import.finditer(line) if ("import" in line and (path.endswith(".qml") or "Vantrop." in line)) else ():
            module, rest = m.group(1), m.group(2)
            bad = None
            if module == "Vantrop.Ui" and not re.match(r'^\s*(\d+(\.\d+)?\s+)?as\s+Ui\b', rest):
                bad = "the kit is imported as `import Vantrop.Ui as Ui`"
            elif top == "app" and module != "Vantrop.Ui":
                other = module.split(".")[1].lower()
                mine = app_folder(path)
                if mine and other != mine and other not in app_uses.get(mine, set()):
                    bad = uses_only(mine, "import the modules of")
            if bad:
                failures.append(f"{path}:{number}: {module}: {bad}")
        m = include.match(line)
        if not m:
            continue
        target = m.group(2)
        bad = None
        if target.startswith(("../", "./")) or "/../" in target:
            bad = "no relative includes: name the file from the project's root"
        elif target.startswith(system_libraries) and not (
                (top == "platform" and (is_cpp or path in internal)) or path.startswith(("tests/support/", "bench/"))):
            bad = "system library headers only in platform's .cpp files, tests/support and bench/"
        elif target in internal and not (is_cpp and os.path.dirname(path) == os.path.dirname(target)):
            bad = "internal to " + os.path.dirname(target) + " (its .cpp files only)"
        elif where == "platform":
            if target.startswith(("core/", "capture/", "app/", "tests/", "support/")):
                bad = "platform includes nothing of core/, capture/, app/ or tests/"
        elif top in ("core", "capture") and target.startswith("platform/x11/"):
            bad = top + "/ uses platform's interfaces, never the X11 implementations (platform/x11/)"
        elif where == "capture":
            if target.startswith(("app/", "tests/", "support/")):
                bad = "capture/ includes only core and platform"
        elif where.startswith("core"):
            if target.startswith(("capture/", "app/", "tests/", "support/")):
                bad = "core/ never includes capture/, app/ or tests/"
            elif where in allowed and target.startswith(project) and not target.startswith(tuple(allowed[where])):
                bad = where + " may include only " + ", ".join(allowed[where])
        elif top == "app":
            mine = app_folder(path)
            other = app_folder(target)
            if target.startswith(("tests/", "support/")):
                bad = "app/ never includes tests/"
            elif mine and other and other != mine and other not in app_uses.get(mine, set()):
                bad = uses_only(mine)
        if not bad and top in ("core", "capture"):
            if is_gui(target):
                bad = top + "/ includes no Qt GUI header"
            elif target in sources:
                via = reaches_gui(target)
                if via:
                    bad = top + "/ includes no Qt GUI header (through " + via + ")"
        if bad:
            failures.append(f"{path}:{number}: {target}: {bad}")

# g++ 12 destroys a temporary made inside a co_await operand twice (a lambda and its captures, the future of a
# QtConcurrent::run): such an operand is built as a named local first.
co_await_operand = re.compile(r"\bco_await\b([^;]*)", re.S)
lambda_or_run = re.compile(r"\[[^\[\]]*\]\s*(?:\(|\{|mutable\b)|QtConcurrent::run\s*\(")
def code_only(text):
    # Comments and string literals blanked, line breaks kept.
    blank = lambda m: re.sub(r"[^\n]", " ", m.group(0))
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', blank, text, flags=re.S)


for path, lines in sorted(sources.items()):
    if not path.endswith((".cpp", ".h", ".hpp")):
        continue
    text = code_only("\n".join(lines))
    for m in co_await_operand.finditer(text):
        if lambda_or_run.search(m.group(1)):
            number = text.count("\n", 0, m.start()) + 1
            failures.append(f"{path}:{number}: co_await: a lambda or a QtConcurrent::run future is made inside the "
                            "operand (g++ 12 destroys such temporaries twice): make it a named local first")

# Text that may hold outside words is never read as markup: a text item's format is set to plain, or its line says
# why markup is safe there (our own markup around escaped runs).
text_item = re.compile(r'(?:^|(?<=[\s:]))(?:\w+\.)?(?:Text|Label|TextEdit|TextArea)\s*\{')
text_format = re.compile(r'\btextFormat\s*[:=]\s*([^;\n}]*)')
plain_format = re.compile(r'^\w+\.PlainText\s*$')
says_why = re.compile(r'//\s*markup:\s*\S')


def qml_code_only(text):
    # Comments and string literals blanked, line breaks kept.
    blank = lambda m: re.sub(r"[^\n]", " ", m.group(0))
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', blank, text, flags=re.S)


def own_properties(text, brace):
    # The text at the first level inside the braces opening at `brace`.
    depth, own = 0, []
    for i in range(brace, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                break
        elif depth == 1:
            own.append(text[i])
    return "".join(own)


for path, lines in sorted(sources.items()):
    if not (path.startswith("app/") and path.endswith(".qml")):
        continue
    text = qml_code_only("\n".join(lines))
    for m in text_format.finditer(text):
        number = text.count("\n", 0, m.start()) + 1
        if not plain_format.match(m.group(1).strip()) and not says_why.search(lines[number - 1]):
            failures.append(f"{path}:{number}: textFormat: {m.group(1).strip()} reads markup: outside text is shown "
                            "as plain text (or the line says why markup is safe: `// markup: why`)")
    for m in text_item.finditer(text):
        number = text.count("\n", 0, m.start()) + 1
        if not text_format.search(own_properties(text, m.end() - 1)) and not says_why.search(lines[number - 1]):
            failures.append(f"{path}:{number}: {m.group(0).rstrip(' {')}: textFormat is left to the default, which "
                            "reads markup: set it to PlainText or use Ui.PlainLabel")

# The web panel's page puts every text in as text (textContent, text nodes), never through an HTML parser.
html_sink = re.compile(r'\b(innerHTML|outerHTML|insertAdjacentHTML|document\s*\.\s*write(?:ln)?|DOMParser|'
                       r'createContextualFragment)\b')
for root, dirs, files in os.walk("resources/panel"):
    for name in sorted(files):
        if not name.endswith((".js", ".html", ".mjs")):
            continue
        path = os.path.join(root, name).replace(os.sep, "/")
        with open(path, encoding="utf-8", errors="replace") as f:
            # Comments blanked; strings kept, so that el["innerHTML"] is found too.
            page_text = re.sub(r'//[^\n]*|/\*.*?\*/', lambda m: re.sub(r"[^\n]", " ", m.group(0)), f.read(),
                               flags=re.S)
        for m in html_sink.finditer(page_text):
            number = page_text.count("\n", 0, m.start()) + 1
            failures.append(f"{path}:{number}: {m.group(1)}: the page writes text through textContent or text nodes, "
                            "never as markup")

# The build graph: every target the CMake files define, and the links between them, without a cycle (a static
# library that links one that links it back builds only because the linker is told to list them over and over).
cmake_call = re.compile(r'\b(qt_add_library|add_library|qt_add_executable|add_executable|qt_add_qml_module|'
                        r'target_link_libraries)\s*\(', re.I)
link_keywords = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE", "LINK_INTERFACE_LIBRARIES"}
targets, links = set(), []          # links: (from, to, path, line)
cmake_files = ["CMakeLists.txt"] if os.path.isfile("CMakeLists.txt") else []
for top in ("core", "platform", "capture", "app", "tests", "bench", "fuzz", "resources"):
    for root, dirs, files in os.walk(top):
        dirs[:] = sorted(d for d in dirs if not d.startswith("build"))
        cmake_files += [os.path.join(root, n).replace(os.sep, "/") for n in sorted(files)
                        if n == "CMakeLists.txt" or n.endswith(".cmake")]
for path in cmake_files:
    with open(path, encoding="utf-8", errors="replace") as f:
        text = re.sub(r'#[^\n]*', "", f.read())
    for m in cmake_call.finditer(text):
        depth, end = 1, m.end()
        while end < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[end], 0)
            end += 1
        words = text[m.end():end - 1].split()
        if not words:
            continue
        command, name, number = m.group(1).lower(), words[0], text.count("\n", 0, m.start()) + 1
        if command == "target_link_libraries":
            # A generator expression links what it yields: $<BUILD_INTERFACE:A>, $<$<CONFIG:Debug>:A>.
            links += [(name, re.split(r'[:,]', w)[-1].rstrip(">") if w.startswith("$<") else w, path, number)
                      for w in words[1:] if w not in link_keywords]
        else:
            targets.add(name)
            if command == "qt_add_qml_module":
                targets.add(name + "plugin")
                links.append((name + "plugin", name, path, number))
graph = {}
for source, target, path, number in links:
    if source in targets and target in targets:
        graph.setdefault(source, {}).setdefault(target, (path, number))


def cycle_from(start):
    # The shortest way back to start, as a list of targets, or None.
    paths, queue = {start: [start]}, [start]
    while queue:
        node = queue.pop(0)
        for nxt in sorted(graph.get(node, {})):
            if nxt == start:
                return paths[node] + [start]
            if nxt not in paths:
                paths[nxt] = paths[node] + [nxt]
                queue.append(nxt)
    return None


reported = set()                    # each link on a cycle is named once
for start in sorted(graph):
    cycle = cycle_from(start)
    for a, b in zip(cycle, cycle[1:]) if cycle else ():
        if (a, b) in reported:
            continue
        reported.add((a, b))
        path, number = graph[a][b]
        failures.append(f"{path}:{number}: {a} links {b}: the build graph has a cycle ({' -> '.join(cycle)}); "
                        "libraries point one way")

# One QML type, one file: a name defined in two folders of app/ is a copy, or a clash for whoever imports both.
qml_owner = {}
for path in sorted(sources):
    if path.startswith(app_top + "/") and path.endswith(".qml"):
        qml_owner.setdefault(os.path.basename(path), []).append(path)
for name, paths in sorted(qml_owner.items()):
    for path in paths if len(paths) > 1 else ():
        others = ", ".join(p for p in paths if p != path)
        failures.append(f"{path}:1: {name[:-4]}: the QML type is defined in {others} too: keep one")

# One scale: a folder's spacing, radius or type size that sits on the kit's scale is written in the kit's units
# (the property's last word says which it is), so that changing the kit's unit, radius or font size moves it.
# The scale is app/ui/Scale.h's; the kit's Metrics.qml holds the same three numbers (a singleton of the kit that
# imported the kit to read them would wait on the kit's other singletons as they load).
kit_scale = {}
if os.path.isfile(app_top + "/ui/Scale.h"):
    with open(app_top + "/ui/Scale.h", encoding="utf-8") as f:
        kit_scale = {m.group(1): int(m.group(2)) for m in
                     re.finditer(r'^\s*inline constexpr int (unit|radius|fontSize) = (\d+);\s*$', f.read(), re.M)}
for number, line in enumerate(sources.get(app_top + "/ui/Metrics.qml", []), 1):
    m = re.match(r'^\s*readonly property int (unit|radius|fontSize):\s*(.*?)\s*$', line)
    if m and kit_scale and m.group(2) != str(kit_scale.get(m.group(1))):
        failures.append(f"{app_top}/ui/Metrics.qml:{number}: {m.group(1)}: {m.group(2)} is not the scale's "
                        f"{kit_scale.get(m.group(1))} (app/ui/Scale.h)")
bare_metric = re.compile(r'^\s*(?:readonly\s+)?property\s+(?:int|real)\s+(\w+)\s*:\s*(\d+)\s*(?://.*)?$')
spacing_words = {"spacing", "gap", "h", "v", "top", "padding", "inset", "bottom", "margin", "trailing", "leading",
                 "indent", "space", "below", "lead", "side"}


def on_scale(name, value):
    # The kit's unit that a bare number of this property is written in, or None.
    word = re.findall(r'[A-Z]?[a-z0-9]+|[A-Z]+(?![a-z])', name)[-1].lower()
    if word in ("text", "title", "headline", "caption") and 8 <= value <= 24:
        return "Ui.Metrics.fontSize"
    if word == "radius" and value > 0 and (2 * value) % kit_scale["radius"] == 0:
        return "Ui.Metrics.radius"
    if word in spacing_words and value > 0 and (2 * value) % kit_scale["unit"] == 0:
        return "Ui.Metrics.unit"
    return None


for path, lines in sorted(sources.items()):
    if len(kit_scale) < 3 or not (path.startswith(app_top + "/") and path.endswith("Metrics.qml")) or \
            path.startswith(app_top + "/ui/"):
        continue
    for number, line in enumerate(lines, 1):
        m = bare_metric.match(line)
        unit = on_scale(m.group(1), int(m.group(2))) if m else None
        if unit:
            failures.append(f"{path}:{number}: {m.group(1)}: {m.group(2)} is on the kit's scale: write it in "
                            f"{unit}")

# One set of colour names: a folder's singleton does not hand the kit's colours out again under names of its own.
renamed_colour = re.compile(r'^\s*(?:readonly\s+)?property\s+color\s+(\w+)\s*:\s*Ui\.Palette\.(\w+)\s*(?://.*)?$')
for path, lines in sorted(sources.items()):
    if not (path.startswith(app_top + "/") and path.endswith(".qml")) or path.startswith(app_top + "/ui/") or \
            not any(line.strip() == "pragma Singleton" for line in lines):
        continue
    for number, line in enumerate(lines, 1):
        m = renamed_colour.match(line)
        if m and m.group(1) != m.group(2):
            failures.append(f"{path}:{number}: {m.group(1)}: the kit's colour is Ui.Palette.{m.group(2)}: use it "
                            "under that name")

# Every folder of app/ says in its README.md what it is and what it may use.
for folder in app_folders:
    first = sorted(p for p in sources if p.startswith(app_top + "/" + folder + "/"))
    if first and folder not in app_uses:
        where = first[0]
        failures.append(f"{where}:1: app/{folder} has no README.md with its `-   app/:` line (what it may use)")

for failure in failures:
    print(failure)
if failures:
    print(f"check-layers: {len(failures)} include(s), import(s), text format(s) or link(s) against the house rules")
    sys.exit(1)
print("check-layers: ok")
PY
