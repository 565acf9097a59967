#!/usr/bin/env bash
# The one test command: installs what is missing, builds with warnings as errors, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

VANTROP_WERROR=ON bash scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
status=0

echo "== unit tests (g++)"
ctest --test-dir build -L unit --output-on-failure -j "$(nproc)" || status=1

if [ -x build/tests/vantrop_keyring_tests ]; then
    echo "== keyring tests (real Secret Service)"
    bash scripts/with-keyring.sh ctest --test-dir "$root/build" -L keyring --output-on-failure || status=1
fi

echo "== unit tests (clang, ASan + UBSan)"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-san -L unit --output-on-failure -j "$(nproc)" || status=1

echo "== fuzz targets"
fuzz_seconds="${VANTROP_FUZZ_SECONDS:-30}"
for target in build-san/fuzz/*Fuzz; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus=$(mktemp -d)
    [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
    echo "-- $name (${fuzz_seconds}s)"
    if ASAN_OPTIONS=detect_leaks=0 "$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=0 \
        "$corpus" >"$corpus.log" 2>&1; then
        echo "   ok: $(grep -c '' "$corpus.log") log lines"
    else
        tail -50 "$corpus.log"
        status=1
    fi
    rm -rf "$corpus" "$corpus.log"
done

exit "$status"
