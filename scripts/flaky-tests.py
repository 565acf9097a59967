#!/usr/bin/env python3
"""Reads the output of a ctest run with --repeat until-pass and prints one line "FLAKY <test>" for each test that
failed and then passed on a later attempt, in the order of the run. Tests that passed at once or never passed are
not named. Usage: flaky-tests.py CTEST_OUTPUT"""
import re
import sys

# "2/3 Test #2: Shaky.PassesSecond ...............***Failed    0.01 sec"; a repeat has no "2/3 " in front.
RESULT = re.compile(r"^\s*(?:\d+/\d+\s+)?Test\s+#\d+: (\S+) \.+\s*(.*?)\s+[0-9.]+ sec\s*$")


def flaky(lines):
    failed = set()
    named = []
    for line in lines:
        match = RESULT.match(line)
        if not match:
            continue
        name, outcome = match.group(1), match.group(2)
        if outcome == "Passed":
            if name in failed and name not in named:
                named.append(name)
        else:
            failed.add(name)
    return named


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8", errors="replace") as output:
        for name in flaky(output):
            print("FLAKY " + name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
