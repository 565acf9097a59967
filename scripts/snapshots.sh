#!/usr/bin/env bash
# Renders the views to PNG contact sheets for review: builds the snapshot tests in build/ and runs them offscreen.
# The sheets land in build/snapshots/ (ui-kit-light.png, ui-kit-dark.png, ...); nothing is compared pixel-exact.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++
cmake --build build --target vantrop_snapshots_tests
QT_QPA_PLATFORM=offscreen ctest --test-dir build -L snapshots --output-on-failure
ls -1 "$PWD"/build/snapshots/*.png
