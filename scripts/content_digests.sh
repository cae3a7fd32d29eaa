#!/usr/bin/env bash
# Writes the content check's digest lists of a mod with md5sum:
#   bash scripts/content_digests.sh [MOD_FOLDER [OUTPUT_FOLDER]]
# MOD_FOLDER defaults to mods/qv7300 and OUTPUT_FOLDER to MOD_FOLDER.
# Writes OUTPUT_FOLDER/std_archive.md5 ("key digest" for the content keys 0
# to 9, over the archives ServerArchives.con mounts) and, for every level
# folder Levels/<map>/ of the mod, OUTPUT_FOLDER/Levels/<map>/archive.md5
# ("<map> key digest", over the .zip archives in that folder).
# A digest samples each archive as the server's archive checksum does: of an
# archive larger than 500 blocks of 16384 bytes the first 10 blocks, then a
# walk over the last 500 blocks (else over all blocks) hashing each block
# whose number modulo 10 is the key, then the archive's size as decimal
# text; the archives in ascending order of their lower-cased paths.
# Rerun it whenever the mod's archives or archive lists change, and commit
# what it writes (a test compares the committed files with its output).
set -euo pipefail
cd "$(dirname "$0")/.."
mod="${1:-mods/qv7300}"
out="${2:-$mod}"
block=16384
walk=$((block * 500))

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Cuts an archive once into the pieces its digests sample: head (the first
# 10 blocks of a large archive), the walk's blocks w0000, w0001, ... and its
# size. Prints the folder.
split_archive() {
  local file="$1" size base pieces
  pieces="$(mktemp -d "$work/archive.XXXXXX")"
  size=$(stat -c %s "$file")
  base=0
  if (( size > walk )); then
    head -c $((block * 10)) "$file" > "$pieces/head"
    base=$((size - walk))
  fi
  if (( size > base )); then
    tail -c +$((base + 1)) "$file" | split -b $block -a 4 -d - "$pieces/w"
  fi
  printf '%d' "$size" > "$pieces/size"
  echo "$pieces"
}

# The sampled bytes of a split archive for one key.
sample_archive() {
  local pieces="$1" slot="$2" size blocks j
  size=$(cat "$pieces/size")
  if (( size >= walk )); then
    blocks=500
  else
    blocks=$((size / block + 1))
  fi
  local files=()
  [ -f "$pieces/head" ] && files+=("$pieces/head")
  for (( j = slot; j < blocks; j += 10 )); do
    printf -v piece '%s/w%04d' "$pieces" "$j"
    [ -f "$piece" ] && files+=("$piece")
  done
  (( ${#files[@]} )) && cat "${files[@]}"
  cat "$pieces/size"
}

# The digest of the split archives (given sorted) for one key.
digest_of() {
  local slot="$1" pieces
  shift
  {
    for pieces in "$@"; do
      sample_archive "$pieces" "$slot"
    done
  } | md5sum | cut -c1-32
}

# The split archives of the paths given, in the order given.
split_all() {
  local path
  for path in "$@"; do
    split_archive "$path"
  done
}

# Paths sorted by their lower-cased form, one a line.
sorted_paths() {
  local path
  for path in "$@"; do
    printf '%s\t%s\n' "$(printf '%s' "$path" | tr 'A-Z\\' 'a-z/')" "$path"
  done | LC_ALL=C sort -t $'\t' -k1,1 | cut -f2
}

# The archives ServerArchives.con mounts, relative to the mod folder
# ("fileManager.mountArchive <path> <mount point> ..."), outside level
# folders.
general=()
if [ -f "$mod/ServerArchives.con" ]; then
  while read -r command path _; do
    case "${command,,}" in
      filemanager.mountarchive) ;;
      *) continue ;;
    esac
    path="${path//\\//}"
    path="${path%$'\r'}"
    case "/${path,,}" in
      */levels/*) continue ;;
    esac
    [ -f "$mod/$path" ] && general+=("$mod/$path")
  done < "$mod/ServerArchives.con"
fi
mapfile -t general < <(sorted_paths ${general[@]+"${general[@]}"})
mapfile -t general < <(split_all ${general[@]+"${general[@]}"})

# Writes one list: a line per content key, "<prefix><key> <digest>".
write_list() {
  local file="$1" prefix="$2" key
  shift 2
  mkdir -p "$(dirname "$file")"
  for key in 0 1 2 3 4 5 6 7 8 9; do
    echo "$prefix$key $(digest_of "$key" "$@")"
  done > "$file.tmp"
  mv "$file.tmp" "$file"
}

write_list "$out/std_archive.md5" "" ${general[@]+"${general[@]}"}

if [ -d "$mod/Levels" ]; then
  for folder in "$mod"/Levels/*/; do
    [ -d "$folder" ] || continue
    map="$(basename "$folder")"
    shopt -s nullglob nocaseglob
    archives=("$folder"*.zip)
    shopt -u nullglob nocaseglob
    mapfile -t archives < <(sorted_paths ${archives[@]+"${archives[@]}"})
    mapfile -t archives < <(split_all ${archives[@]+"${archives[@]}"})
    write_list "$out/Levels/$map/archive.md5" "$map " ${archives[@]+"${archives[@]}"}
  done
fi
