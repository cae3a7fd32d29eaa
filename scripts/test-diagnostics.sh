#!/usr/bin/env bash
# Builds the diagnostics configuration (the Debug, Warning, Assert and Error
# reports built in) of the engine core and IO in build/diagnostics and runs
# their tests.
set -euo pipefail
cd "$(dirname "$0")/.."

dir="build/diagnostics"
jobs="${QV_JOBS:-$(nproc)}"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_DIAGNOSTICS=ON -DQV_BUILD_BENCH=OFF -DQV_BUILD_FUZZ=OFF \
  "-DQV_TEST_FOLDERS=Core;IO" >/dev/null
cmake --build "$dir" -j "$jobs" --target qv_tests
cd "$dir"
ctest --output-on-failure -j "$jobs"
