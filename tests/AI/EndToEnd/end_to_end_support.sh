# What the bots' end-to-end scripts share: the working folder, the mod's
# copy with the co-op layout first, the real server on a free UDP port with
# its console read from a pipe, the test client with its typed commands read
# from another pipe (or typing nothing), waits with time limits and the end
# by "quit".
# Sourced by a script that has set `name` (its name in the lines it
# prints) and passes BIN_DIR and SOURCE_ROOT on to e2e_begin.

# Checks the programs and makes the working folder: sets bin, root, work.
e2e_begin() {
  bin=$(cd "${1:?usage: $name.sh BIN_DIR [SOURCE_ROOT]}" && pwd)
  root=$(cd "${2:-$(dirname "$0")/../../..}" && pwd)
  for program in QV7300_v32edu qv_test_client libbotmind.so; do
    [ -e "$bin/$program" ] || { echo "$name: $bin/$program is missing" >&2; exit 1; }
  done
  work=$(mktemp -d "${TMPDIR:-/tmp}/qv_$name.XXXXXX")
  server_pid=
  holder_pid=
  client_pid=
  client_holder_pid=
  watcher_pid=
  trap e2e_cleanup EXIT
}

# Ends what the script started (watcher_pid: a background loop of the
# script's own, if any) and removes the working folder.
e2e_cleanup() {
  for pid in $watcher_pid $client_pid $client_holder_pid $server_pid $holder_pid; do
    kill "$pid" 2>/dev/null
  done
  wait 2>/dev/null
  [ -n "${QV_KEEP:-}" ] || rm -rf "$work"
}

fail() {
  echo "$name: FAILED: $*" >&2
  echo "--- server (last lines)" >&2
  tail -n 20 "$work/server.out" >&2 2>/dev/null
  echo "--- client (last lines)" >&2
  tail -n 30 "$work/client.out" >&2 2>/dev/null
  [ -n "${QV_KEEP:-}" ] && echo "(kept in $work)" >&2
  exit 1
}
pass() { echo "$name: ok: $*"; }

# A check fails at once when the server process has ended.
server_alive() {
  [ -z "$server_pid" ] || kill -0 "$server_pid" 2>/dev/null || fail "the server process ended while it was awaited"
}

# Waits up to SECONDS for a line of FILE matching the extended regular
# expression; prints the first match.
wait_for() {
  local file=$1 pattern=$2 seconds=$3 end=$((SECONDS + $3)) found
  while [ "$SECONDS" -lt "$end" ]; do
    found=$(grep -m 1 -E -- "$pattern" "$file" 2>/dev/null) && { echo "$found"; return 0; }
    server_alive
    sleep 0.2
  done
  return 1
}

# Like wait_for, for lines after the first SKIP lines of FILE.
wait_for_after() {
  local file=$1 skip=$2 pattern=$3 seconds=$4 end=$((SECONDS + $4)) found
  while [ "$SECONDS" -lt "$end" ]; do
    found=$(tail -n +"$((skip + 1))" "$file" 2>/dev/null | grep -m 1 -E -- "$pattern") && { echo "$found"; return 0; }
    server_alive
    sleep 0.2
  done
  return 1
}

# Waits up to SECONDS until COMMAND (a shell function and its arguments)
# succeeds.
wait_until() {
  local seconds=$1 end=$(($SECONDS + $1))
  shift
  while [ "$SECONDS" -lt "$end" ]; do
    server_alive
    "$@" && return 0
    sleep 0.5
  done
  "$@"
}

# The mod's copy with the co-op layout first in the map list: sets mod.
e2e_copy_mod() {
  mkdir -p "$work/mods"
  cp -r "$root/mods/qv7300" "$work/mods/qv7300" || fail "copying the sample mod"
  rm -rf "$work/mods/qv7300/Logs"
  mod="$work/mods/qv7300"
  local maplist="$mod/Settings/maplist.con"
  { echo 'maplist.append "sample_flats" "gpm_coop" 16'; cat "$maplist"; } > "$maplist.new" && mv "$maplist.new" "$maplist"
}

# Replaces the layout's AI script after AI.init (its bots) with standard
# input.
e2e_layout_bots() {
  local ai="$mod/Levels/sample_flats/AI/AI.ai"
  sed -n '1,/^AI.init 0$/p' "$ai" > "$ai.new" || fail "reading the layout's AI script"
  grep -q '^AI.init 0$' "$ai.new" || fail "the layout's AI script runs AI.init"
  cat >> "$ai.new"
  mv "$ai.new" "$ai"
}

# Takes the carrier spawners out of the copy's co-op layout.
e2e_no_carrier_spawners() {
  local objects="$mod/Levels/sample_flats/GameModes/gpm_coop/16/GamePlayObjects.con"
  sed -i '/^Object.create sample_carrier_spawner_team[12]$/,+1d' "$objects"
  if grep -q 'sample_carrier_spawner' "$objects"; then
    fail "taking the carrier spawners out of the copy's layout"
  fi
}

# Takes the firearms (rifle, pistol, grenade, carbine) out of the copy's
# kit KIT, which must then hold exactly the templates LEFT ("a b "):
# e2e_kit_without_firearms KIT LEFT WHOSE (WHOSE names the kit in the
# failure's text).
e2e_kit_without_firearms() {
  local kits="$mod/Objects/kits/sample_kits.con"
  awk -v kit="ObjectTemplate.create Kit $1" '
    /^ObjectTemplate.create / { inside = ($0 == kit) }
    inside && /^ObjectTemplate.addTemplate sample_(rifle|pistol|grenade|carbine_unlock)$/ { next }
    { print }' "$kits" > "$kits.new" && mv "$kits.new" "$kits"
  [ "$(awk -v kit="ObjectTemplate.create Kit $1" '/^ObjectTemplate.create / { inside = ($0 == kit) }
            inside && /^ObjectTemplate.addTemplate / { print $2 }' "$kits" | tr '\n' ' ')" = "$2" ] ||
    fail "leaving $3 kit $2in the copy"
}

# In the copy the rifle bullet deals DAMAGE up to START m, falling to 0.05
# at MIN m and beyond: e2e_rifle_bullet DAMAGE START MIN.
e2e_rifle_bullet() {
  local projectiles="$mod/Objects/weapons/sample_projectiles.con"
  sed -i "/^ObjectTemplate.create GenericProjectile sample_rifle_bullet\$/,/^ObjectTemplate.create /{
  s/^ObjectTemplate.damage 34\$/ObjectTemplate.damage $1/
  s/^ObjectTemplate.minDamage 20\$/ObjectTemplate.minDamage 0.05/
  s/^ObjectTemplate.distToStartLoseDamage 100\$/ObjectTemplate.distToStartLoseDamage $2/
  s/^ObjectTemplate.distToMinDamage 300\$/ObjectTemplate.distToMinDamage $3/
}" "$projectiles"
  [ "$(sed -n '/^ObjectTemplate.create GenericProjectile sample_rifle_bullet$/,/^ObjectTemplate.createComponent /p' "$projectiles" |
       grep -cE "^ObjectTemplate\.(damage $1|minDamage 0\.05|distToStartLoseDamage $2|distToMinDamage $3)\$")" -eq 4 ] ||
    fail "making the rifle bullet deal $1 up to $2 m, 0.05 from $3 m in the copy"
}

# In the copy the rifle holds 1000 rounds a magazine: its holder never
# reloads.
e2e_large_rifle_magazine() {
  local rifle="$mod/Objects/weapons/sample_rifle.con"
  sed -i '/^ObjectTemplate.create GenericFireArm sample_rifle$/,/^ObjectTemplate.create /{
  s/^ObjectTemplate.ammo.nrOfMags 6$/ObjectTemplate.ammo.nrOfMags 6\nObjectTemplate.ammo.magSize 1000/
}' "$rifle"
  sed -n '/^ObjectTemplate.create GenericFireArm sample_rifle$/,/^ObjectTemplate.create GenericFireArm sample_carbine/p' "$rifle" |
    grep -q '^ObjectTemplate.ammo.magSize 1000$' || fail "giving the rifle a magazine of 1000 rounds in the copy"
}

# The server on a free port, its console read from a pipe the script holds
# open; returns once the layout is loaded. Sets port.
e2e_start_server() {
  port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])') ||
    fail "finding a free UDP port"
  mkfifo "$work/console"
  sleep 100000 > "$work/console" &
  holder_pid=$!
  (cd "$work" && exec "$bin/QV7300_v32edu" +dedicated 1 +modPath mods/qv7300 +port "$port" < console > server.out 2>&1) &
  server_pid=$!
  wait_for "$work/server.out" "^Loaded 100%" 90 > /dev/null || fail "the server loads the co-op layout (\"Loaded 100%\")"
  pass "the server loaded the co-op layout on port $port"
}

# The test client with the arguments given, reading typed commands from a
# pipe the script holds open (type writes to it). Sets client.
e2e_start_client() {
  mkfifo "$work/typed"
  sleep 100000 > "$work/typed" &
  client_holder_pid=$!
  (cd "$work" && exec "$bin/qv_test_client" "127.0.0.1:$port" --mod "$mod" --commands "$@" < typed > client.out 2>&1) &
  client_pid=$!
  client="$work/client.out"
}

# The test client with the arguments given and nothing typed: without
# --commands it sends no input records of its own. Sets client.
e2e_start_watcher() {
  (cd "$work" && exec "$bin/qv_test_client" "127.0.0.1:$port" --mod "$mod" "$@" > client.out 2>&1) &
  client_pid=$!
  client="$work/client.out"
}

# A command typed to the client.
type_line() { echo "$*" > "$work/typed"; }

# The client's own player and his soldier once spawned: sets own and
# own_soldier.
e2e_own_soldier() {
  local local_line
  local_line=$(wait_for "$client" '^player [0-9]+ created ".*" team [0-9]+ local$' 30) || fail "the client's own player"
  own=$(echo "$local_line" | awk '{print $2}')
  own_soldier=$(wait_for "$client" "^player $own entered [0-9]+$" 60 | awk '{print $4}') ||
    fail "the client's own spawn ('player $own entered N')"
  [ -n "$own_soldier" ] || fail "the client's own spawn ('player $own entered N')"
}

# quit ends the server with exit code 0.
e2e_quit() {
  echo quit > "$work/console"
  local end=$((SECONDS + 30)) code
  while kill -0 "$server_pid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.2; done
  kill -0 "$server_pid" 2>/dev/null && fail "the server ends within 30 s of 'quit'"
  wait "$server_pid"
  code=$?
  server_pid=
  [ "$code" -eq 0 ] || fail "the server ends with exit code 0 after 'quit' (it gave $code)"
  pass "quit ended the server with exit code 0"
}
