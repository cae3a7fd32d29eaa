#!/usr/bin/env bash
# Configures and builds one build type: Release (default), Debug or Sanitize.
# The build goes to build/<type in lower case>.
set -euo pipefail
cd "$(dirname "$0")/.."

type="${1:-Release}"
dir="build/$(echo "$type" | tr '[:upper:]' '[:lower:]')"
jobs="${QV_JOBS:-$(nproc)}"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" ${QV_CMAKE_ARGS:-} >/dev/null
cmake --build "$dir" -j "$jobs"
