#!/usr/bin/env bash
# Builds a level's navigation data with the real server and qv_navgen:
#   bash scripts/build_navdata.sh LEVEL MODE SIZE
# e.g. bash scripts/build_navdata.sh sample_flats gpm_coop 16 (a layout
# with the strategic AI, so the path-finding maps exist).
#
# The maps and their parameters are the "AIPathFinding.createMap" (or, for
# maps the mod's AI defaults make, "AIPathFinding.activeMap") and
# "AIPathFinding.map." lines of the level's AI/AI.ai (its "map.loadQuadTrees"
# lines left out). On a temporary copy of the mod:
#   1. the server loads the level once with a level script that creates the
#      maps and exports the level's geometry (AIPathFinding.exportGTSMeshes);
#   2. qv_navgen builds the generator output of every map (a map named
#      "Infantry" with the infantry parameters, every other map with the
#      vehicle ones);
#   3. the server loads the level again with a script that creates the maps,
#      builds them from that output (loadGTSData), saves them (saveQuadTrees)
#      and makes the aerial height map (AI.createHeightMap 4), which must
#      have cells.
# Then the maps' .qtr and .clb files and AerialHeighMap.ahm are copied into
# the mod's Levels/LEVEL/AIPathFinding/ and the content digests are written
# again. Any failure exits non-zero with a line naming the step.
# Builds nothing: the server and qv_navgen must be in build/release/bin
# (bash scripts/build.sh Release qv_server). Environment: QV_BIN_DIR (the
# folder of the server, its plug-ins and qv_navgen, default
# build/release/bin) and QV_MOD_DIR (the mod, default mods/qv7300).
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "build_navdata: $*" >&2
  exit 1
}

[ $# -eq 3 ] || fail "usage: build_navdata.sh LEVEL MODE SIZE"
level="$1"
mode="$2"
size="$3"
case "$level$mode" in
  *[!A-Za-z0-9_]*) fail "level and mode are plain names (letters, digits, _)" ;;
esac
[[ "$size" =~ ^[0-9]+$ ]] || fail "size is a number"

mod="${QV_MOD_DIR:-mods/qv7300}"
bin="${QV_BIN_DIR:-build/release/bin}"
server="$bin/QV7300_v32edu"
navgen="$bin/qv_navgen"
levelDir="$mod/Levels/$level"
script="$levelDir/AI/AI.ai"
[ -d "$levelDir" ] || fail "no level folder $levelDir"
[ -f "$script" ] || fail "no level AI script $script"
[ -x "$server" ] || fail "step server: $server is not built"

# The maps of the level: the creation and parameter lines of its AI script.
mapLines="$(grep -E '^AIPathFinding\.(createMap|activeMap|map\.)' "$script" | grep -v 'map\.loadQuadTrees' | tr -d '\r' || true)"
maps="$(printf '%s\n' "$mapLines" | sed -n 's/^AIPathFinding\.\(createMap\|activeMap\)[[:space:]]\{1,\}\([^[:space:]]\{1,\}\).*/\2/p')"
[ -n "$maps" ] || fail "no AIPathFinding.createMap or AIPathFinding.activeMap line in $script"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
copy="$work/mod"
cp -a "$mod" "$copy"
copyLevel="$copy/Levels/$level"
rm -rf "$copyLevel/GTSData" "$copyLevel/AIPathFinding" "$copy/Logs"
printf 'maplist.append "%s" "%s" %s\n' "$level" "$mode" "$size" > "$copy/Settings/maplist.con"

# Runs the server on the copy until the level is loaded, then quits.
runServer() {
  local log="$1"
  printf 'quit\n' | timeout 600 "$server" +dedicated 1 +modPath "$copy" +port 0 > "$log" 2>&1
}

# 1. Export.
{
  printf 'rem Written by build_navdata.sh: the maps, then the export.\n'
  printf '%s\n' "$mapLines"
  printf 'AIPathFinding.exportGTSMeshes\n'
} > "$copyLevel/AI/AI.ai"
runServer "$work/export.log" || fail "step export: the server failed (see its output below)
$(tail -20 "$work/export.log")"
[ -f "$copyLevel/GTSData/Meshes/config.dat" ] && [ -f "$copyLevel/GTSData/Meshes/Ground.gts" ] ||
  fail "step export: AIPathFinding.exportGTSMeshes wrote no meshes
$(grep -ihE 'error|unknown object' "$copy"/Logs/*.log 2>/dev/null | tail -10 || true)"

# 2. The generator.
[ -x "$navgen" ] || fail "step qv_navgen: $navgen is not built"
navArgs=()
while read -r map; do
  if [ "$map" = "Infantry" ]; then
    navArgs+=(--map "$map=infantry")
  else
    navArgs+=(--map "$map=vehicle")
  fi
done <<< "$maps"
"$navgen" "$copyLevel" "${navArgs[@]}" > "$work/navgen.log" 2>&1 ||
  fail "step qv_navgen: $(tail -3 "$work/navgen.log")"

# 3. The build from the generator's output.
{
  printf 'rem Written by build_navdata.sh: the maps, built and saved.\n'
  printf '%s\n' "$mapLines"
  printf 'AIPathFinding.loadGTSData\nAIPathFinding.saveQuadTrees\nAI.createHeightMap 4\n'
} > "$copyLevel/AI/AI.ai"
rm -rf "$copy/Logs"
runServer "$work/build.log" || fail "step build: the server failed (see its output below)
$(tail -20 "$work/build.log")"
while read -r map; do
  for ext in qtr clb; do
    [ -f "$copyLevel/AIPathFinding/$map.$ext" ] ||
      fail "step build: AIPathFinding/$map.$ext was not written
$(grep -ihE 'error|refused|unknown object' "$copy"/Logs/*.log 2>/dev/null | tail -10 || true)"
  done
done <<< "$maps"
heightMap="$copyLevel/AIPathFinding/AerialHeighMap.ahm"
[ -f "$heightMap" ] || fail "step height map: AIPathFinding/AerialHeighMap.ahm was not written
$(grep -ihE 'error|unknown object' "$copy"/Logs/*.log 2>/dev/null | tail -10 || true)"
cells="$(python3 scripts/navmesh_dump.py "$heightMap" 2>/dev/null | sed -n 's/.* cells \([0-9]*\) .*/\1/p' || true)"
[ -n "$cells" ] && [ "$cells" -gt 0 ] || fail "step height map: AerialHeighMap.ahm has no cells (no terrain?)"

# 4. Into the mod.
mkdir -p "$levelDir/AIPathFinding"
while read -r map; do
  cp "$copyLevel/AIPathFinding/$map.qtr" "$copyLevel/AIPathFinding/$map.clb" "$levelDir/AIPathFinding/"
done <<< "$maps"
cp "$heightMap" "$levelDir/AIPathFinding/AerialHeighMap.ahm"
bash scripts/content_digests.sh "$mod" > "$work/digests.log" 2>&1 || fail "step digests: $(tail -3 "$work/digests.log")"
echo "build_navdata: $level $mode $size: $(printf '%s ' $maps)written to $levelDir/AIPathFinding"
