#!/usr/bin/env python3
"""Builds the evaluation set of the language recogniser from real translated text that is not ours.

Sources, all from Debian's archive and kept in the cache folder (never installed):
  - the translated package descriptions (apt's Translation-xx files, fetched with apt's own language option into a
    private lists folder) and the English ones (Translation-en);
  - the gettext catalogues of desktop applications (fetched with `apt-get download`, unpacked with `dpkg-deb -x`,
    read with `msgunfmt`), for the languages with few or no translated descriptions.

Output in the cache folder, one text a line, tab-separated "kind<TAB>language<TAB>text":
  langid-tune.tsv   the tuning half
  langid-test.tsv   the test half (the benchmark reads it; tuning never looks at it)
Kinds: "native" (a whole native string), "english" (a whole English string, language "en"), "phrase" (2-4 words
cut from a native string of the same half), "mixed" (an English and a native string of similar length joined; in the
tuning half also short ones of 60-99 characters, one English and one native clause), "mixed-all" (every native string
joined so, whether or not its parts pass the rule below). Both parts of a "mixed" text are in their language, by the
same rule in both halves (see in_its_language).

Usage: make-langid-eval.py [CACHE_DIR]   (default $XDG_CACHE_HOME/vantrop/langid-eval, or ~/.cache/...)
Needs root (or sudo) for apt-get update into the private lists folder; needs gettext (msgunfmt) and dpkg-deb.
"""

import hashlib
import os
import random
import re
import subprocess
import sys
import unicodedata

SEED = 20261219
PER_KIND = 500  # texts per language, kind and half (at most)
ENGLISH_PER_HALF = 1000

# Recogniser languages (the text classifier's tags) and where their text comes from.
LANGUAGES = ["es", "pt", "fr", "de", "it", "nl", "id", "ms", "vi", "tr", "pl", "sv", "da", "nb", "fi", "cs", "ro",
             "hu", "tl", "sw"]
# Translation-xx file suffix -> language.
DESCRIPTION_LANGUAGES = {"es": "es", "pt": "pt", "pt_BR": "pt", "fr": "fr", "de": "de", "it": "it", "nl": "nl",
                         "id": "id", "vi": "vi", "tr": "tr", "pl": "pl", "sv": "sv", "da": "da", "nb": "nb",
                         "fi": "fi", "cs": "cs", "ro": "ro", "hu": "hu"}
# gettext locale folder -> language.
CATALOGUE_LANGUAGES = {"nb": "nb", "no": "nb", "ro": "ro", "id": "id", "vi": "vi", "tr": "tr", "ms": "ms",
                       "tl": "tl", "fil": "tl", "sw": "sw", "hu": "hu", "fi": "fi", "sv": "sv", "nl": "nl"}
# Desktop applications' translations (data packages; none of them is installed by scripts/setup.sh).
CATALOGUE_PACKAGES = ["vlc-l10n", "cinnamon-l10n", "gimp-data", "mate-desktop-common", "mate-panel-common",
                      "xfce4-panel", "xfce4-session", "thunar-data", "mousepad", "gnome-shell-common",
                      "gnome-control-center-data", "nautilus-data", "gedit-common", "pidgin-data", "hexchat-common",
                      "audacity-data", "gnucash-common", "evolution-common", "tuxpaint-data", "wesnoth-1.16-data"]

MIN_CHARS, MAX_CHARS = 30, 300
SHORT_MIXED = (60, 99)  # characters of a short mixed text: one clause in each language
CLAUSE_CHARS = (20, 70)


def run(args, **kwargs):
    return subprocess.run(args, check=True, **kwargs)


def as_root(args):
    return args if os.geteuid() == 0 else ["sudo"] + args


def fetch_descriptions(cache):
    lists = os.path.join(cache, "lists")
    os.makedirs(os.path.join(lists, "partial"), exist_ok=True)
    languages = ",".join(["en"] + sorted(DESCRIPTION_LANGUAGES))
    run(as_root(["apt-get", "-q", "-o", "DPkg::Lock::Timeout=600", "-o", f"Dir::State::Lists={lists}",
                 "-o", "Dir::Cache::pkgcache=", "-o", "Dir::Cache::srcpkgcache=", "-o", "APT::Sandbox::User=root",
                 "-o", f"Acquire::Languages={languages}", "update"]), stdout=subprocess.DEVNULL)
    found = {}
    for name in sorted(os.listdir(lists)):
        m = re.match(r".*_dists_bookworm_main_i18n_Translation-(.+?)(\.\w+)?$", name)
        if m:
            found[m.group(1).replace("%5f", "_")] = os.path.join(lists, name)
    return found


def read_list_file(path):
    return run(["/usr/lib/apt/apt-helper", "cat-file", path], stdout=subprocess.PIPE).stdout.decode("utf-8", "replace")


def description_paragraphs(text):
    """Yields (md5, paragraphs) per entry of a Translation file."""
    for entry in text.split("\n\n"):
        md5 = None
        lines = []
        inside = False
        for line in entry.split("\n"):
            if line.startswith("Description-md5:"):
                md5 = line.split(":", 1)[1].strip()
            elif line.startswith("Description-"):
                inside = True
                lines.append(line.split(":", 1)[1].strip())
            elif inside and line.startswith(" "):
                lines.append(line[1:])
            else:
                inside = False
        if not lines:
            continue
        paragraphs = [lines[0]]
        current = []
        for line in lines[1:]:
            if line.strip() == ".":
                paragraphs.append(" ".join(current))
                current = []
            elif re.match(r"^\s*([-*+o]|\d+[.)])\s", line) or line.startswith("  "):
                paragraphs.append(" ".join(current))  # lists and indented blocks are not running text
                current = []
            else:
                current.append(line.strip())
        paragraphs.append(" ".join(current))
        yield md5, [p for p in paragraphs if p]


def sentences(paragraph):
    # Sentence ends: a full stop, question or exclamation mark followed by a blank and a capital.
    parts = re.split(r"(?<=[.!?])\s+(?=[A-ZÀ-ÖØ-ÞĀ-Ž¿¡])", paragraph)
    return [p.strip() for p in parts if p.strip()]


BAD = re.compile(r"https?:|www\.|@|/|\\|[{}<>=|#$%~^_\[\]]|\.\w{2,4}\b(?<!\.\s)|\b\w+\(\)")


def clean(text):
    text = unicodedata.normalize("NFC", text)
    text = re.sub(r"\s+", " ", text).strip()
    if not MIN_CHARS <= len(text) <= MAX_CHARS or BAD.search(text):
        return None
    words = re.findall(r"[^\W\d_]+", text)
    if len(words) < 4:
        return None
    letters = sum(1 for c in text if c.isalpha())
    if letters < 0.75 * len(text):
        return None
    return text


def fetch_catalogues(cache):
    debs = os.path.join(cache, "debs")
    root = os.path.join(cache, "root")
    os.makedirs(debs, exist_ok=True)
    os.makedirs(root, exist_ok=True)
    missing = [p for p in CATALOGUE_PACKAGES if not any(f.startswith(p + "_") for f in os.listdir(debs))]
    if missing:
        run(["apt-get", "-q", "-o", "APT::Sandbox::User=root", "download"] + missing, cwd=debs, stdout=subprocess.DEVNULL)
    for name in sorted(os.listdir(debs)):
        if name.endswith(".deb"):
            run(["dpkg-deb", "-x", os.path.join(debs, name), root])
    catalogues = []
    for folder, _, files in os.walk(root):
        m = re.search(r"/locale/([^/]+)/LC_MESSAGES$", folder)
        if not m:
            continue
        locale = m.group(1).split("@")[0].split(".")[0]
        language = CATALOGUE_LANGUAGES.get(locale) or CATALOGUE_LANGUAGES.get(locale.split("_")[0])
        if m.group(1) != locale or language is None:
            continue  # scripts variants (@latin) and other languages
        catalogues += [(language, os.path.join(folder, f)) for f in files if f.endswith(".mo")]
    return catalogues


def po_unquote(lines):
    escapes = {"n": "\n", "t": "\t", '"': '"', "\\": "\\"}
    text = "".join(line[line.index('"') + 1:line.rindex('"')] for line in lines)
    return re.sub(r"\\(.)", lambda m: escapes.get(m.group(1), m.group(1)), text)


def catalogue_pairs(path):
    """(msgid, msgstr) of the singular messages of one .mo file."""
    po = run(["msgunfmt", path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode("utf-8", "replace")
    pairs = []
    for block in po.split("\n\n"):
        field, values = None, {}
        for line in block.split("\n"):
            m = re.match(r"^(msgctxt|msgid|msgid_plural|msgstr(\[\d+\])?) ", line)
            if m:
                field = m.group(1)
                values[field] = [line]
            elif line.startswith('"') and field:
                values[field].append(line)
        if "msgid" in values and "msgstr" in values and "msgid_plural" not in values:
            pairs.append((po_unquote(values["msgid"]), po_unquote(values["msgstr"])))
    return pairs


def strip_markup(text):
    text = text.replace("\\n", " ").replace("\n", " ")
    return re.sub(r"(?<=\w)_(?=\w)|^_|(?<= )_|&(?=\w)", "", text)


def stable_order(texts, salt):
    def key(t):
        return hashlib.sha256(f"{SEED}:{salt}:{t}".encode()).hexdigest()
    return sorted(set(texts), key=key)


def halves(texts, salt):
    ordered = stable_order(texts, salt)
    return ordered[0::2], ordered[1::2]


def phrase_of(text, rng):
    words = re.findall(r"[^\W\d_]+(?:['’-][^\W\d_]+)*", text)
    if len(words) < 2:
        return None
    n = rng.randint(2, min(4, len(words)))
    at = rng.randint(0, len(words) - n)
    phrase = " ".join(words[at:at + n])
    return phrase if len(phrase) >= 6 else None


def clauses(text):
    """The clauses of a text: its pieces between clause marks, of CLAUSE_CHARS and at least three words."""
    out = []
    for piece in re.split(r"(?<=[,;:.!?])\s+|\s+[-–—]\s+", text):
        piece = piece.strip().rstrip(",;:")
        if CLAUSE_CHARS[0] <= len(piece) <= CLAUSE_CHARS[1] and len(re.findall(r"[^\W\d_]+", piece)) >= 3:
            out.append(piece)
    return out


TOKEN = re.compile(r"[^\W_]+")
OWN_WORDS = 3  # as many as a clause has words


def identifier(word):
    """Names and codes: digits, or a capital after the first letter (camel case, an acronym)."""
    return any(c.isdigit() for c in word) or any(c.isupper() for c in word[1:])


def in_its_language(text, english_sources=(), english=False):
    """Whether a native or English text or clause is written in its language: at least OWN_WORDS words of its own, that
    is words that are neither identifiers nor among the words of the English text it was translated from, nor, in
    English, capitalised after its first word (names and titles). A translation left (nearly) as its English source,
    names and codes around a word or two, or an English product name ("Sugar Learning Platform") is not; joined to a
    clause of the other language it would not make a mixed text."""
    source = {w.lower() for e in english_sources for w in TOKEN.findall(e)}
    own = [w for i, w in enumerate(TOKEN.findall(text))
           if not identifier(w) and w.lower() not in source and not (english and i > 0 and w[:1].isupper())]
    return len(own) >= OWN_WORDS


def short_mixed(native_texts, english_texts, sources, rng):
    """One English and one native clause joined as a person writes them, 60-99 characters, one per native text whose
    clause is in its language."""
    pool = [c for t in english_texts for c in clauses(t) if in_its_language(c, english=True)]
    out = []
    for t in native_texts:
        own = [c for c in clauses(t) if in_its_language(c, sources.get(t, []))]
        if not own or not pool:
            continue
        native = rng.choice(own)
        fitting = [e for e in pool if SHORT_MIXED[0] <= len(native) + 2 + len(e) <= SHORT_MIXED[1]]
        if not fitting:
            continue
        english = rng.choice(fitting)
        first, second = (english, native) if rng.random() < 0.5 else (native, english)
        joint = rng.choice([", ", ". ", "; ", " - ", " "])
        if first[-1] in "!?":
            joint = " "
        first = first.rstrip(",;:.")
        if joint == ". ":
            second = second[:1].upper() + second[1:]
        text = f"{first}{joint}{second}"
        if SHORT_MIXED[0] <= len(text) <= SHORT_MIXED[1]:
            out.append(text)
    return out


def main(argv):
    default = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "vantrop",
                           "langid-eval")
    cache = os.path.abspath(argv[1] if len(argv) > 1 else default)
    os.makedirs(cache, exist_ok=True)

    native = {language: [] for language in LANGUAGES}
    sources = {language: {} for language in LANGUAGES}  # native text -> the English texts it was translated from
    english = []
    seen_english = set()

    files = fetch_descriptions(cache)
    english_by_md5 = {}
    if "en" not in files:
        raise SystemExit("Translation-en was not fetched")
    for md5, paragraphs in description_paragraphs(read_list_file(files["en"])):
        english_by_md5[md5] = paragraphs
        for p in paragraphs:
            for s in sentences(p):
                seen_english.add(s.lower())
                if (c := clean(s)) is not None:
                    english.append(c)
    for suffix, language in sorted(DESCRIPTION_LANGUAGES.items()):
        if suffix not in files:
            print(f"make-langid-eval: no Translation-{suffix}", file=sys.stderr)
            continue
        for md5, paragraphs in description_paragraphs(read_list_file(files[suffix])):
            original = {p.lower() for p in english_by_md5.get(md5, [])}
            source = [s for p in english_by_md5.get(md5, []) for s in sentences(p)]
            for p in paragraphs:
                if p.lower() in original:
                    continue  # left untranslated
                for s in sentences(p):
                    if s.lower() not in seen_english and (c := clean(s)) is not None:
                        native[language].append(c)
                        sources[language].setdefault(c, []).extend(source)

    for language, path in fetch_catalogues(cache):
        for msgid, msgstr in catalogue_pairs(path):
            source, target = strip_markup(msgid), strip_markup(msgstr)
            if not target or target.lower() == source.lower():
                continue
            if (c := clean(source)) is not None:
                english.append(c)
                seen_english.add(c.lower())
            if target.lower() not in seen_english and (c := clean(target)) is not None:
                native[language].append(c)
                sources[language].setdefault(c, []).append(source)

    # Translations that were left in English (an older English text, a name list) are not native text: a string
    # whose words are mostly common English words is dropped.
    counts_en = {}
    for t in english:
        for w in re.findall(r"[^\W\d_]+", t.lower()):
            counts_en[w] = counts_en.get(w, 0) + 1

    def mostly_english(text):
        words = re.findall(r"[^\W\d_]+", text.lower())
        return sum(1 for w in words if counts_en.get(w, 0) >= 20) >= 0.75 * len(words)

    for language in LANGUAGES:
        native[language] = [t for t in native[language] if not mostly_english(t)]

    split = {"tune": [], "test": []}
    english_halves = dict(zip(split, halves(english, "en")))
    for half in split:
        english_halves[half] = english_halves[half][:ENGLISH_PER_HALF]
        split[half] += [("english", "en", t) for t in english_halves[half]]
    counts = []
    for language in LANGUAGES:
        for half, texts in zip(split, halves(native[language], language)):
            texts = texts[:PER_KIND]
            rng = random.Random(f"{SEED}:{language}:{half}")
            split[half] += [("native", language, t) for t in texts]
            phrases = [p for p in (phrase_of(t, rng) for t in texts) if p]
            split[half] += [("phrase", language, p) for p in phrases]
            # Mixed: each native text in its language joined to the unused English text in English closest in length,
            # in either order.
            pool = sorted((e for e in english_halves[half] if in_its_language(e, english=True)), key=len)
            used = set()
            for t in (t for t in texts if in_its_language(t, sources[language].get(t, []))):
                lo = min(range(len(pool)), key=lambda i: (i in used, abs(len(pool[i]) - len(t)), i))
                used.add(lo)
                e = pool[lo]
                split[half].append(("mixed", language, f"{e} {t}" if rng.random() < 0.5 else f"{t} {e}"))
            # The same without the rule that both parts be in their language: a native part may be mostly names or
            # an English clause left untranslated, as in what people write. Paired by the same nearest length.
            pool_all = sorted(english_halves[half], key=len)
            used_all = set()
            all_rng = random.Random(f"{SEED}:{language}:{half}:all")
            for t in texts:
                lo = min(range(len(pool_all)), key=lambda i: (i in used_all, abs(len(pool_all[i]) - len(t)), i))
                used_all.add(lo)
                e = pool_all[lo]
                split[half].append(("mixed-all", language, f"{e} {t}" if all_rng.random() < 0.5 else f"{t} {e}"))
            if half == "tune":  # for tuning the judgement of short mixed texts; the test half keeps its own kinds
                short_rng = random.Random(f"{SEED}:{language}:{half}:short")
                short = short_mixed(texts, english_halves[half], sources[language], short_rng)
                split[half] += [("mixed", language, m) for m in short]
            counts.append(f"{language}:{half}={len(texts)}")
    for half, rows in split.items():
        path = os.path.join(cache, f"langid-{half}.tsv")
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            for kind, language, text in rows:
                f.write(f"{kind}\t{language}\t{text}\n")
        os.replace(path + ".tmp", path)
        print(f"make-langid-eval: {path}: {len(rows)} texts")
    print("make-langid-eval: native texts per half: " + " ".join(counts))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
