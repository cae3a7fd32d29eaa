#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs every test, then
# builds and tests the diagnostics configuration of the engine core and IO.
# QV_BUILD_TYPE=Sanitize runs the same tests under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."

type="${QV_BUILD_TYPE:-Release}"
dir="build/$(echo "$type" | tr '[:upper:]' '[:lower:]')"
bash scripts/setup.sh
bash scripts/build.sh "$type"
(cd "$dir" && ctest --output-on-failure -j "${QV_JOBS:-$(nproc)}")
if [ "$type" = Release ]; then
  bash scripts/test-diagnostics.sh
fi
