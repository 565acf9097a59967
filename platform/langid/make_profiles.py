#!/usr/bin/env python3
"""Packs character n-gram language profiles (JSON files with "freq" and "n_words") into one binary file.

Usage: make_profiles.py OUTPUT PROFILE_DIR CODE[=PROFILE] ...

Each CODE names a language of the output; PROFILE is the file in PROFILE_DIR to read for it (default: CODE).
Grams of two and three characters are kept, NFC-normalised and lower-cased; counts of grams that become equal
are added up. Grams holding anything but letters and blanks are dropped.

Output (little-endian):
  "VLP1", u16 language count
  per language: u8 code length, code (ASCII), u64 total grams of length 2, u64 total grams of length 3
  u32 gram count
  per gram: u8 UTF-8 length, UTF-8 bytes, u8 entry count, entries of (u8 language index, u32 count)
"""

import json
import os
import struct
import sys
import unicodedata


def lower_char(c):
    lowered = c.lower()
    if len(lowered) == 1:
        return lowered
    return "i" if c == "\u0130" else c  # keep a one-to-one simple mapping


def write_file(path, data):
    """Writes the bytes to the path through a temporary file, so that the build never sees half a file."""
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def normalize_gram(gram):
    gram = unicodedata.normalize("NFC", gram)
    if not all(c == " " or c.isalpha() for c in gram):
        return None
    gram = "".join(lower_char(c) for c in gram)
    if not 2 <= len(gram) <= 3 or gram.strip() == "":
        return None
    return gram


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    output, profile_dir, specs = argv[1], argv[2], argv[3:]
    if len(specs) > 255:
        raise SystemExit("at most 255 languages")
    languages = []
    grams = {}
    for index, spec in enumerate(specs):
        code, _, profile = spec.partition("=")
        profile = profile or code
        with open(os.path.join(profile_dir, profile), encoding="utf-8") as f:
            data = json.load(f)
        totals = data["n_words"]
        if len(totals) != 3:
            raise SystemExit(f"{profile}: expected totals for 1-, 2- and 3-grams")
        languages.append((code, totals[1:]))
        for gram, count in data["freq"].items():
            key = normalize_gram(gram)
            if key is None or count <= 0:
                continue
            entries = grams.setdefault(key, {})
            entries[index] = entries.get(index, 0) + count

    out = bytearray(b"VLP1")
    out += struct.pack("<H", len(languages))
    for code, totals in languages:
        encoded = code.encode("ascii")
        out += struct.pack("<B", len(encoded)) + encoded
        out += struct.pack("<2Q", *totals)
    out += struct.pack("<I", len(grams))
    for key in sorted(grams):
        encoded = key.encode("utf-8")
        entries = grams[key]
        out += struct.pack("<B", len(encoded)) + encoded + struct.pack("<B", len(entries))
        for index in sorted(entries):
            out += struct.pack("<BI", index, min(entries[index], 0xFFFFFFFF))

    write_file(output, out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
