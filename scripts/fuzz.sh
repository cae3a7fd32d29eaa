#!/usr/bin/env bash
# Fuzzing by hand.
#   bash scripts/fuzz.sh                    lists the fuzz targets, one a line
#   bash scripts/fuzz.sh TARGET [SECONDS]   builds what is missing (build/fuzz:
#                                           clang, libFuzzer, ASan + UBSan) and
#                                           fuzzes TARGET for SECONDS (default 60)
#   bash scripts/fuzz.sh --replay [TARGET]  runs the committed corpus of one
#                                           target (or all) under the sanitizers
# New corpus entries go to build/fuzz-corpus/TARGET/, crashes, hangs and
# blow-ups to build/fuzz-findings/TARGET/; the tree is left as it was.
# Runs of different targets may go side by side (each is one process; the
# build is shared and made once). Extra libFuzzer options can follow the
# seconds, e.g. -jobs=2 -workers=2 or -runs=10000000.
# Environment: QV_JOBS (build jobs), QV_FUZZ_TIMEOUT (seconds per input,
# default 10), QV_FUZZ_RSS_MB (default 2048).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

targets() {
  for dir in fuzz/*/; do
    name="$(basename "$dir")"
    [ -f "fuzz/$name/$name.cpp" ] && echo "$name"
  done
  return 0
}

build() {
  local lock="build/.fuzz-build.lock"
  mkdir -p build
  # One build at a time when several runs start together.
  exec 9>"$lock"
  flock 9
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Fuzz >/dev/null
  cmake --build build/fuzz -j "${QV_JOBS:-$(nproc)}" --target "$@" >&2
  flock -u 9
}

options() {
  local name="$1"
  echo "-timeout=${QV_FUZZ_TIMEOUT:-10}"
  echo "-rss_limit_mb=${QV_FUZZ_RSS_MB:-2048}"
  if [ -f "fuzz/$name/$name.dict" ]; then
    echo "-dict=$root/fuzz/$name/$name.dict"
  fi
}

if [ $# -eq 0 ]; then
  targets
  exit 0
fi

if [ "$1" = "--replay" ]; then
  shift
  if [ $# -gt 0 ]; then names=("$1"); else mapfile -t names < <(targets); fi
  build "${names[@]/#/fuzz_}"
  for name in "${names[@]}"; do
    echo "== $name"
    mapfile -t opts < <(options "$name")
    "build/fuzz/bin/fuzz_$name" -runs=0 "${opts[@]}" "$root/fuzz/$name/corpus"
  done
  exit 0
fi

name="$1"
seconds="${2:-60}"
shift
[ $# -gt 0 ] && shift
if [ ! -f "fuzz/$name/$name.cpp" ]; then
  echo "unknown fuzz target: $name (targets: $(targets | tr '\n' ' '))" >&2
  exit 2
fi
build "fuzz_$name"
corpus="$root/build/fuzz-corpus/$name"
findings="$root/build/fuzz-findings/$name"
mkdir -p "$corpus" "$findings"
mapfile -t opts < <(options "$name")
# New entries land in the first folder; the committed seeds are read only.
exec "build/fuzz/bin/fuzz_$name" "${opts[@]}" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$findings/" "$@" "$corpus" "$root/fuzz/$name/corpus"
