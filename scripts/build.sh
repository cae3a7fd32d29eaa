#!/usr/bin/env bash
# Configures and builds one build type: Release (default), Debug or Sanitize.
# The build goes to build/<type in lower case>. Further arguments name the
# targets to build (default: everything), e.g. qv_server for what a server
# run needs.
set -euo pipefail
cd "$(dirname "$0")/.."

type="${1:-Release}"
[ $# -gt 0 ] && shift
dir="build/$(echo "$type" | tr '[:upper:]' '[:lower:]')"
jobs="${QV_JOBS:-$(nproc)}"
# A configured tree regenerates itself when a CMakeLists.txt changes; the
# configure step runs again only for a new tree or new cache arguments.
if [ ! -f "$dir/build.ninja" ] || [ -n "${QV_CMAKE_ARGS:-}" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" ${QV_CMAKE_ARGS:-} >/dev/null
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$dir" -j "$jobs" "${targets[@]}"
