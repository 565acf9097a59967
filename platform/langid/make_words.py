#!/usr/bin/env python3
"""Packs the word lists of Hunspell dictionaries into one binary file of per-language Bloom filters.

Usage: make_words.py [--common=CODE=FILE[+FILE...]] ... OUTPUT DICTIONARY_DIR STOPWORD_DIR
                     CODE[=DICTIONARY[+DICTIONARY...]][:STOPWORDS] ...

Each CODE names a language of the output; the first is English. DICTIONARY names the pair DICTIONARY.dic and
DICTIONARY.aff in DICTIONARY_DIR (several are joined). A CODE without dictionaries gets an empty filter: the
recogniser has no word evidence for it. STOPWORDS names a module STOPWORDS.pm of Lingua::StopWords in STOPWORD_DIR:
the language's function words (its most frequent words), kept apart from the filter. --common names word lists of
one word a line (SCOWL's most frequent levels for English): the language's common words, in a filter of their own,
without the entries with a capital (names); a language without them gets an empty one.

The words of a dictionary are its stems and the forms that one suffix rule makes of them (no prefixes, no second
suffix), NFC-normalised and lower-cased, letters only, 1 to kMaxLetters letters. Left out: forbidden words, words
found only inside compounds, stems that need an affix, and entries with a capital (names, abbreviations) but for the
nouns of the languages in kCapitalisedNouns. A stem with more than kMaxStemForms forms keeps only itself, and a
dictionary whose first kSampleEntries entries make more than a quarter of that on average keeps only its stems. Of a
language with more than kMaxForms forms only the stems are kept, and those forms that are English words too: a
missing form then gives no evidence, where a missing form that is an English word would count for English.

Output (little-endian):
  "VLW3", u16 language count
  per language: u8 code length, code (ASCII), u16 function word count, their keys (u64, ascending),
                u32 block count, blocks of 64 bytes (the word list), u32 block count, blocks of 64 bytes (its common
                words)
A word's key is the 64-bit FNV-1a hash of its code points (one step per code point) finished by the splitmix64
mixer; its block is (key >> 32) * blocks >> 32, and its kBits bits within the block are the successive 9-bit fields
of splitmix64(key).
"""

import multiprocessing
import os
import re
import struct
import sys
import unicodedata

from make_profiles import lower_char, write_file  # the same lower-casing as the n-gram profiles

kMaxLetters = 16
kMaxForms = 2700000
kCapitalisedNouns = {"de"}  # languages whose dictionaries list common nouns with a capital
kMaxStemForms = 500
kSampleEntries = 1000
kBitsPerWord = 12
kBits = 7
kBlockBits = 512
kMask64 = (1 << 64) - 1


def mix(x):
    x = (x + 0x9E3779B97F4A7C15) & kMask64
    x = ((x ^ (x >> 30)) * 0xBF58476D1CE4E5B9) & kMask64
    x = ((x ^ (x >> 27)) * 0x94D049BB133111EB) & kMask64
    return x ^ (x >> 31)


def word_key(word):
    h = 0xCBF29CE484222325
    for c in word:
        h = ((h ^ ord(c)) * 0x100000001B3) & kMask64
    return mix(h)


def last_characters(condition, strip):
    """The characters that a stem may end in for a suffix rule to apply, or [None] for any."""
    if strip:
        return [strip[-1]]
    if condition == "." or condition.endswith("."):
        return [None]
    if condition.endswith("]"):
        start = condition.rfind("[")
        inside = condition[start + 1:-1]
        if start < 0 or inside.startswith("^") or not inside:
            return [None]
        return sorted(set(inside))
    return [condition[-1]]


class Affixes:
    def __init__(self, path):
        raw = open(path, "rb").read()
        encoding = "ISO8859-1"
        for line in raw.splitlines():
            if line.startswith(b"SET "):
                encoding = line.split()[1].decode("ascii")
                break
        encoding = {"microsoft-cp1251": "cp1251", "ISO8859-15": "iso8859_15"}.get(encoding, encoding)
        self.encoding = encoding
        self.flag_mode = "char"
        self.aliases = []
        self.suffixes = {}  # flag -> last character of a stem (None: any) -> list of (strip, add, condition regex)
        self.spans = {}  # flag -> most characters at the end of a stem that its conditions and strips look at
        self.skip_flags = set()  # the entry is no word at all
        self.affix_only = set()  # only the affixed forms are words
        lines = raw.decode(encoding, errors="replace").splitlines()
        for line in lines:
            fields = line.split()
            if not fields:
                continue
            if fields[0] == "FLAG" and len(fields) > 1:
                self.flag_mode = fields[1]
            elif fields[0] == "AF" and len(fields) > 1 and not fields[1].isdigit():
                self.aliases.append(fields[1])
        for line in lines:
            fields = line.split()
            if not fields:
                continue
            if fields[0] in ("FORBIDDENWORD", "ONLYINCOMPOUND") and len(fields) > 1:
                self.skip_flags.update(self.parse_flags(fields[1]))
            elif fields[0] in ("NEEDAFFIX", "PSEUDOROOT") and len(fields) > 1:
                self.affix_only.update(self.parse_flags(fields[1]))
            elif fields[0] == "SFX" and len(fields) >= 5:
                flag, strip, add, condition = fields[1], fields[2], fields[3], fields[4]
                add = add.split("/")[0]
                strip = "" if strip == "0" else strip
                add = "" if add == "0" else add
                if condition == ".":
                    pattern, span = None, 0
                else:
                    try:
                        pattern = re.compile("(?:" + condition + ")$")
                    except re.error:
                        continue
                    span = len(re.sub(r"\[[^\]]*\]", ".", condition))
                rules = self.suffixes.setdefault(flag, {})
                for last in last_characters(condition, strip):
                    rules.setdefault(last, []).append((strip, add, pattern))
                self.spans[flag] = max(self.spans.get(flag, 0), span, len(strip))
        self.cache = {}

    def endings(self, flag, stem):
        """The (strip, add) pairs of the flag's suffix rules that apply to the stem."""
        span = self.spans.get(flag)
        if span is None:
            return ()
        tail = stem[-span:] if span else ""
        key = (flag, tail, len(stem) >= span)
        found = self.cache.get(key)
        if found is None:
            rules = self.suffixes[flag]
            candidates = rules.get(stem[-1:], []) + rules.get(None, []) if stem else rules.get(None, [])
            found = [(strip, add) for strip, add, pattern in candidates
                     if stem.endswith(strip) and (pattern is None or pattern.search(stem))]
            self.cache[key] = found
        return found

    def parse_flags(self, text):
        if self.aliases and text.isdigit():
            index = int(text) - 1
            text = self.aliases[index] if 0 <= index < len(self.aliases) else ""
        if self.flag_mode == "long":
            return [text[i:i + 2] for i in range(0, len(text) - 1, 2)]
        if self.flag_mode == "num":
            return [f for f in text.split(",") if f]
        return list(text)


def normal(form):
    if not form.isascii():
        form = unicodedata.normalize("NFC", form)
    if form.isalpha() and 1 <= len(form) <= kMaxLetters:
        return "".join(lower_char(c) for c in form) if not form.islower() else form
    return None


def dictionary_words(directory, name, capitalised_nouns):
    """The stems and all forms of one dictionary."""
    affixes = Affixes(os.path.join(directory, name + ".aff"))
    stems, forms = set(), set()
    expand, entries, counted = True, 0, 0
    with open(os.path.join(directory, name + ".dic"), encoding=affixes.encoding, errors="replace") as f:
        next(f, None)  # the word count
        for line in f:
            entry = line.strip().split("\t")[0].split(" ")[0]
            if not entry or entry.startswith("#"):
                continue
            stem, _, flag_text = entry.partition("/")
            stem = stem.replace("\\/", "/")
            if any(c.isupper() for c in stem[1:]) or (stem[:1].isupper() and not capitalised_nouns):
                continue  # a name or an abbreviation
            flags = affixes.parse_flags(flag_text) if flag_text else []
            if any(f in affixes.skip_flags for f in flags):
                continue
            if not any(f in affixes.affix_only for f in flags):
                word = normal(stem)
                if word:
                    stems.add(word)
            if not expand:
                continue
            endings = [e for flag in flags for e in affixes.endings(flag, stem)]
            entries += 1
            counted += len(endings)
            if entries == kSampleEntries and counted > kSampleEntries * kMaxStemForms // 4:
                expand = False  # an agglutinative language: its paradigms are too large to list
            if len(endings) > kMaxStemForms:
                continue
            for strip, add in endings:
                word = normal(stem[: len(stem) - len(strip)] + add)
                if word:
                    forms.add(word)
                    if not strip and not add:
                        stems.add(word)  # a stem that needs an affix, and has an empty one
    return stems, forms | stems


def language_words(job):
    directory, code, names = job
    stems, forms = set(), set()
    for name in names:
        s, f = dictionary_words(directory, name, code in kCapitalisedNouns)
        stems |= s
        forms |= f
    return stems, forms


def function_words(directory, name):
    """The words of the qw() list in a Lingua::StopWords module, as the recogniser sees words."""
    if not name:
        return set()
    text = open(os.path.join(directory, name + ".pm"), encoding="utf-8").read()
    found = re.search(r"sub _stopwords\s*\{\s*return qw\((.*?)\);", text, re.S)
    if not found:
        raise SystemExit(f"no word list in {name}.pm")
    words = set()
    for entry in found.group(1).split():
        # Romanian is written with the comma below as well as with the older cedilla.
        for variant in {entry, entry.replace("ş", "ș").replace("ţ", "ț")}:
            word = normal(variant)
            if word:
                words.add(word)
    return words


def common_words(paths):
    """The words of plain word lists, one a line, as the recogniser sees words; entries with a capital are names."""
    words = set()
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                entry = line.strip()
                if entry and entry.islower():
                    word = normal(entry)
                    if word:
                        words.add(word)
    return words


def bloom(words):
    if not words:
        return b""
    blocks = max(1, (len(words) * kBitsPerWord + kBlockBits - 1) // kBlockBits)
    data = bytearray(blocks * (kBlockBits // 8))
    for word in words:
        key = word_key(word)
        block = ((key >> 32) * blocks) >> 32
        bits = mix(key)
        for i in range(kBits):
            bit = (bits >> (9 * i)) & 0x1FF
            data[block * 64 + bit // 8] |= 1 << (bit % 8)
    return bytes(data)


def main(argv):
    common = {}
    for option in [a for a in argv[1:] if a.startswith("--common=")]:
        code, _, paths = option[len("--common="):].partition("=")
        common[code] = common_words([p for p in paths.split("+") if p])
    argv = [a for a in argv if not a.startswith("--common=")]
    if len(argv) < 5:
        sys.stderr.write(__doc__)
        return 2
    output, directory, stop_directory, specs = argv[1], argv[2], argv[3], argv[4:]
    jobs, stops = [], []
    for spec in specs:
        language, _, stop_name = spec.partition(":")
        code, _, names = language.partition("=")
        jobs.append((directory, code, [n for n in names.split("+") if n]))
        stops.append((code, function_words(stop_directory, stop_name)))
    with multiprocessing.Pool(min(len(jobs), os.cpu_count() or 1)) as pool:
        lists = pool.map(language_words, jobs)
        english = lists[0][1]
        kept = [forms if index == 0 or len(forms) <= kMaxForms else stems | (forms & english)
                for index, (stems, forms) in enumerate(lists)]
        del lists
        filters = pool.map(bloom, kept)
    out = bytearray(b"VLW3")
    out += struct.pack("<H", len(specs))
    for index, (code, function) in enumerate(stops):
        words, data = kept[index], filters[index]
        encoded = code.encode("ascii")
        keys = sorted({word_key(w) for w in function})
        out += struct.pack("<B", len(encoded)) + encoded
        out += struct.pack("<H", len(keys)) + b"".join(struct.pack("<Q", k) for k in keys)
        out += struct.pack("<I", len(data) // 64) + data
        frequent = bloom(common.get(code, set()))
        out += struct.pack("<I", len(frequent) // 64) + frequent
        if os.environ.get("VANTROP_WORDS_VERBOSE"):
            sys.stderr.write(f"{code}: {len(words)} words, {len(data)} bytes, {len(keys)} function words, "
                             f"{len(common.get(code, ()))} common words\n")
    write_file(output, out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
