#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (headless).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug
export QT_QPA_PLATFORM=offscreen
# The end-to-end tests start their own X server with xvfb-run.
ctest --preset debug -j2

# The whole suite again under the address and undefined-behaviour sanitizers.
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan -j2

# A short fuzzing session of each fuzz target (libFuzzer, clang); only those are built here.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_dialect fuzz_dates
ctest --preset fuzz -R '^fuzz_'
