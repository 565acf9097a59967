#!/usr/bin/env bash
# The one test command: installs what is missing, builds with warnings as errors, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

VANTROP_WERROR=ON bash scripts/setup.sh

echo "== layers, formatting, interface texts and QML"
bash scripts/check-layers.sh
# The texts' literal keys and the language packs (the unit tests run it again with the code's key families).
python3 scripts/check-texts.py
# The sources to format: git's list in a checkout, else (an exported tree) every source outside the build folders.
sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -co --exclude-standard '*.h' '*.cpp'
    else
        find . \( -path './build*' -o -path './.git' \) -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print
    fi
}
if ! sources | xargs clang-format --dry-run -Werror; then
    echo "clang-format: the files above are not formatted (run clang-format -i on them)"
    exit 1
fi

# Every QML module of app/ (one per folder with QML files) against the built modules' type information.
qmllint=$(qtpaths6 --query QT_HOST_BINS 2>/dev/null || echo /usr/lib/qt6/bin)/qmllint
for folder in $(find app -name '*.qml' -printf '%h\n' | sort -u); do
    if ! "$qmllint" -I build/qml "$folder"/*.qml; then
        echo "qmllint: the QML of $folder has warnings"
        exit 1
    fi
done

export QT_QPA_PLATFORM=offscreen
status=0
passed=0
failed=0
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Adds the counts of the ctest run whose output is in file $1 to the totals.
count() {
    local line total bad
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1 || true)
    if [ -n "$line" ]; then
        bad=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$line")
        total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
        passed=$((passed + total - bad))
        failed=$((failed + bad))
    fi
}

echo "== unit tests (g++)"
ctest --test-dir build -L unit --output-on-failure -j "$(nproc)" | tee "$logs/unit" || status=1
count "$logs/unit"

# The stages below need different things (a desktop session, a keyring, only the offscreen platform, the sanitizer
# build) and none of the others' results, so they run side by side, each into a log of its own that is printed whole,
# in this order, when all end. Each leaves its exit status in <log>.rc.
stages=()
stage() {
    local name=$1
    shift
    stages+=("$name")
    ("$@" >"$logs/$name" 2>&1 && echo 0 >"$logs/$name.rc" || echo $? >"$logs/$name.rc") &
}
half=$(( $(nproc) / 2 > 1 ? $(nproc) / 2 : 1 ))

one_process_stage() {
    echo "== unit tests (g++) again in one process: what one test leaves behind must not harm the next"
    if (cd build/tests && ./vantrop_unit_tests --gtest_brief=1 >"$logs/one" 2>&1); then
        echo "   ok: $(grep -E '^\[  PASSED  \]' "$logs/one")"
    else
        grep -E -A8 '^\[  FAILED  \]|Failure$' "$logs/one" | head -60
        tail -5 "$logs/one"
        echo "   FAILED: the unit tests in one process"
        return 1
    fi
}
stage one-process one_process_stage

desktop_stage() {
    # A test that fails is run once more: a few depend on the window manager's focus timing on a loaded machine. The
    # output keeps both runs, so a repeated failure still fails, and a test that passed only on its second run is
    # named FLAKY in the summary.
    echo "== desktop tests (Xorg with two monitors, openbox; one bus with keyring, accessibility bus, XEmbed tray, dunst)"
    local rc=0
    bash scripts/with-desktop.sh ctest --test-dir "$root/build" -L desktop --repeat until-pass:2 --output-on-failure ||
        rc=1
    echo "== desktop tray tests again with a StatusNotifierItem host instead of the XEmbed tray"
    VANTROP_TRAY=sni bash scripts/with-desktop.sh ctest --test-dir "$root/build" -L desktop -R Tray \
        --output-on-failure || rc=1
    echo "== desktop tray tests again without any tray"
    VANTROP_TRAY=none bash scripts/with-desktop.sh ctest --test-dir "$root/build" -L desktop -R Tray \
        --output-on-failure || rc=1
    return "$rc"
}
if [ -x build/tests/vantrop_desktop_tests ]; then
    stage desktop desktop_stage
fi
if [ -x build/tests/vantrop_keyring_tests ]; then
    stage keyring bash -c 'echo "== keyring tests (real Secret Service)";
        bash scripts/with-keyring.sh ctest --test-dir "$1/build" -L keyring --output-on-failure' _ "$root"
fi
if [ -x build/tests/vantrop_snapshots_tests ]; then
    stage snapshots bash -c 'echo "== rendered tests (offscreen: text recognition of rendered images, view snapshots in build/snapshots)";
        ctest --test-dir build -L snapshots --output-on-failure -j 3' _
fi
stage sanitized env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 bash -c \
    'echo "== unit tests (clang, ASan + UBSan)"; ctest --test-dir build-san -L unit --output-on-failure -j "$1"' _ "$half"

fuzz_stage() {
    local fuzz_seconds="${VANTROP_FUZZ_SECONDS:-30}" target name corpus rc=0
    echo "== fuzz targets"
    for target in build-san/fuzz/*Fuzz; do
        [ -x "$target" ] || continue
        name=$(basename "$target")
        corpus=$(mktemp -d)
        [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
        echo "-- $name (${fuzz_seconds}s)"
        if "$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=0 \
            "$corpus" >"$corpus.log" 2>&1; then
            echo "   ok: $(grep -E '^Done [0-9]+ runs' "$corpus.log" || echo 'no finding')"
        else
            tail -50 "$corpus.log"
            echo "   FAILED: $name"
            rc=1
        fi
        rm -rf "$corpus" "$corpus.log"
    done
    return "$rc"
}
stage fuzz fuzz_stage
wait

flakes=()
for name in "${stages[@]}"; do
    cat "$logs/$name"
    [ "$(cat "$logs/$name.rc" 2>/dev/null || echo 1)" = 0 ] || status=1
    if [ "$name" = fuzz ] || [ "$name" = one-process ]; then
        passed=$((passed + $(grep -cE '^   ok: ' "$logs/fuzz" || true)))
        failed=$((failed + $(grep -cE '^   FAILED: ' "$logs/fuzz" || true)))
        continue
    fi
    # A stage may hold several ctest runs (the desktop stage has two): count each.
    csplit -s -z -f "$logs/$name.part" "$logs/$name" '/^== /' '{*}' 2>/dev/null || cp "$logs/$name" "$logs/$name.part0"
    for part in "$logs/$name".part*; do
        count "$part"
        while read -r line; do
            [ -n "$line" ] && flakes+=("$line")
        done < <(python3 scripts/flaky-tests.py "$part")
    done
done

if ((${#flakes[@]})); then
    echo "== passed only on their second run (a race to find and mend)"
    printf '%s\n' "${flakes[@]}"
fi
echo "total: $passed passed, $failed failed"
exit "$status"
