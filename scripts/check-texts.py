#!/usr/bin/env python3
"""Checks the interface texts against the code and the language packs; fails with the list of problems.

  - every key the code names is in the English pack (resources/Locales/en.json): dotted literals of the code whose
    first part is a namespace of the English keys, the first literal of an L text call, "error." with each server
    error code the code handles, "lang.name." with each tag of the languages list, and the keys of --keys files (the
    families the code builds at run time from its own tables); a key whose plural variants exist counts as present;
  - every key the web panel names (t("key") in resources/panel/*.js, and the keys of --panel-keys files) is in its
    English table (resources/panel/locales/en.js);
  - every other pack (resources/Locales/<tag>.json, resources/panel/locales/<tag>.js) is named by a tag of the
    languages list, has every key of its English table with the same placeholder names and a non-empty text where
    English has one, and no key English lacks; every language of the list has both packs.

Literals that look like keys but are not (log tags, host names) are listed in scripts/check-texts.ignore.

Usage: scripts/check-texts.py [project root] [--keys FILE]... [--panel-keys FILE]...
"""
import json
import os
import re
import sys

CODE_FOLDERS = ("app", "core", "capture", "platform")
CODE_SUFFIXES = (".cpp", ".h", ".qml", ".js")
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
DOTTED = re.compile(r"[a-z][A-Za-z0-9]*(?:\.[A-Za-z0-9_-]+)+")
ERROR_CODE = re.compile(r"[A-Z][A-Z0-9]*(?:_[A-Z0-9]+)*")
TEXT_CALL = re.compile(r"\b(?:L::text|L::hasText|L\.text|localized)\(\s*(?:QStringLiteral\(|QLatin1String\()?\s*\"")
CODE_LINE = re.compile(r"(?<![A-Za-z])[Cc]ode|[a-z]Code\b|errorText\(")
PANEL_CALL = re.compile(r"\bt\(\s*\"([^\"]+)\"")
PLACEHOLDER = re.compile(r"\{(\w+)\}")
PANEL_FORM = re.compile(r"\Aexport default (\{.*\});\n?\Z", re.S)


def strip_comment(line):
    """The line without a // comment (outside string literals) and without the text of a /* ... */ on one line."""
    out, i, quoted = [], 0, False
    while i < len(line):
        c = line[i]
        if quoted:
            out.append(c)
            if c == "\\" and i + 1 < len(line):
                out.append(line[i + 1])
                i += 1
            elif c == '"':
                quoted = False
        elif c == '"':
            quoted = True
            out.append(c)
        elif line.startswith("//", i):
            break
        elif line.startswith("/*", i):
            end = line.find("*/", i + 2)
            if end < 0:
                break
            i = end + 1
        else:
            out.append(c)
        i += 1
    return "".join(out)


def source_lines(root, folders, suffixes, skip=()):
    for folder in folders:
        for directory, subfolders, files in os.walk(os.path.join(root, folder)):
            subfolders[:] = sorted(s for s in subfolders if os.path.join(directory, s) not in skip)
            for name in sorted(files):
                if not name.endswith(suffixes):
                    continue
                path = os.path.join(directory, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    in_block = False
                    for number, line in enumerate(f, 1):
                        stripped = line.strip()
                        if in_block:
                            if "*/" in stripped:
                                in_block = False
                            continue
                        if stripped.startswith("/*") and "*/" not in stripped:
                            in_block = True
                            continue
                        if stripped.startswith(("*", "#include")):
                            continue
                        yield os.path.relpath(path, root), number, strip_comment(line)


def load_table(path, problems):
    """A flat table of texts from a .json pack or a panel .js module; None when it cannot be read."""
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as error:
        problems.append(f"{path}: cannot be read: {error.strerror}")
        return None
    if path.endswith(".js"):
        form = PANEL_FORM.match(text)
        if not form:
            problems.append(f"{path}: not of the form `export default {{ ... }};`")
            return None
        text = form.group(1)
    if text.startswith("\ufeff"):
        text = text[1:]
    try:
        pairs = json.loads(text, object_pairs_hook=lambda members: members)
    except json.JSONDecodeError as error:
        problems.append(f"{path}: not valid JSON: {error}")
        return None
    if not isinstance(pairs, list):
        problems.append(f"{path}: not a JSON object")
        return None
    table = {}
    for key, value in pairs:
        if key in table:
            problems.append(f"{path}: {key}: given twice")
        if not isinstance(value, str):
            problems.append(f"{path}: {key}: not a text")
            continue
        table[key] = value
    return table


def read_list(path):
    with open(path, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.lstrip().startswith("#")]


def has_key(table, key):
    return key in table or key + "_other" in table


def compare_pack(english, pack, path, problems):
    for key, text in english.items():
        if key not in pack:
            problems.append(f"{path}: missing {key}")
            continue
        wanted, given = sorted(set(PLACEHOLDER.findall(text))), sorted(set(PLACEHOLDER.findall(pack[key])))
        if wanted != given:
            problems.append(f"{path}: {key}: placeholders {given}, English has {wanted}")
        if text.strip() and not pack[key].strip():
            problems.append(f"{path}: {key}: empty")
    for key in pack:
        if key not in english:
            problems.append(f"{path}: {key}: not an English key")


def main(argv):
    root, key_files, panel_key_files = None, [], []
    args = iter(argv)
    for arg in args:
        if arg == "--keys":
            key_files.append(next(args))
        elif arg == "--panel-keys":
            panel_key_files.append(next(args))
        elif root is None:
            root = arg
        else:
            sys.exit(f"usage: {os.path.basename(__file__)} [project root] [--keys FILE]... [--panel-keys FILE]...")
    root = os.path.abspath(root or os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    locales = os.path.join(root, "resources", "Locales")
    panel_locales = os.path.join(root, "resources", "panel", "locales")
    problems = []

    ignore_path = os.path.join(root, "scripts", "check-texts.ignore")
    ignored = set(read_list(ignore_path)) if os.path.exists(ignore_path) else set()

    with open(os.path.join(root, "resources", "Shared", "languages.json"), encoding="utf-8") as f:
        tags = [row["tag"] for row in json.load(f)["languages"] if isinstance(row, dict) and "tag" in row]
    english = load_table(os.path.join(locales, "en.json"), problems) or {}
    panel_english = load_table(os.path.join(panel_locales, "en.js"), problems) or {}
    namespaces = {key.split(".")[0] for key in english}

    # Keys the code names: where each was first seen.
    named = {}
    for path, number, line in source_lines(root, CODE_FOLDERS, CODE_SUFFIXES):
        if "Log::" in line:
            continue
        called = {m.end() - 1 for m in TEXT_CALL.finditer(line)}
        for literal in LITERAL.finditer(line):
            value = literal.group(1)
            if value in ignored:
                continue
            if DOTTED.fullmatch(value) and (value.split(".")[0] in namespaces or literal.start() in called):
                named.setdefault(value, f"{path}:{number}")
            elif ERROR_CODE.fullmatch(value) and CODE_LINE.search(line) and len(value) > 2:
                named.setdefault("error." + value, f"{path}:{number}")
    for tag in tags:
        named.setdefault("lang.name." + tag, "resources/Shared/languages.json")
    for key_file in key_files:
        for key in read_list(key_file):
            named.setdefault(key, os.path.basename(key_file))
    for key, place in sorted(named.items()):
        if not has_key(english, key):
            problems.append(f"resources/Locales/en.json: missing {key} (named at {place})")

    panel_named = {}
    panel_dir = os.path.join(root, "resources", "panel")
    for path, number, line in source_lines(root, ("resources/panel",), (".js",), skip=(panel_locales,)):
        for call in PANEL_CALL.finditer(line):
            panel_named.setdefault(call.group(1), f"{path}:{number}")
    for key_file in panel_key_files:
        for key in read_list(key_file):
            panel_named.setdefault(key, os.path.basename(key_file))
    for key, place in sorted(panel_named.items()):
        if key not in panel_english:
            problems.append(f"resources/panel/locales/en.js: missing {key} (named at {place})")

    for folder, suffix, base in ((locales, ".json", english), (panel_locales, ".js", panel_english)):
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if not name.endswith(suffix) or name == "en" + suffix:
                continue
            path = os.path.join(folder, name)
            shown = os.path.relpath(path, root)
            if name[: -len(suffix)] not in tags:
                problems.append(f"{shown}: not named by a tag of the languages list")
                continue
            pack = load_table(path, problems)
            if pack is not None:
                compare_pack(base, pack, shown, problems)
    for tag in tags:
        if tag != "en" and not os.path.exists(os.path.join(locales, tag + ".json")):
            problems.append(f"resources/Locales/{tag}.json: missing (the languages list offers {tag})")
    if os.path.isdir(panel_dir):
        for tag in tags:
            if not os.path.exists(os.path.join(panel_locales, tag + ".js")):
                problems.append(f"resources/panel/locales/{tag}.js: missing (texts.js imports every language)")

    if problems:
        print("texts: %d problem(s)" % len(problems))
        print("\n".join(problems))
        return 1
    print(f"texts: ok ({len(named)} keys named by the code, {len(panel_named)} by the web panel)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
