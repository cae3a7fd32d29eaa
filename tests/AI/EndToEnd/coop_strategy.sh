#!/usr/bin/env bash
# The strategic AI of both co-op sides end to end, each program in its own
# process: the real server (started as scripts/run.sh starts it) on a copy of
# the sample mod whose map list starts with the co-op layout and whose
# layout script fills both sides with eight bots each by automatic spawning,
# gives side 1's strategic AI the one strategy "Attack" (side 2's
# "Defend") and switches the strategic AI on; the test client over UDP on
# 127.0.0.1 joins team 2 and watches. The bots are made, join both teams and
# spawn at their sides' spawn points; each side's strategic cycle starts
# every 2 s (the server log); bots killed in the fight spawn again at their
# bases; side 1's squads take the centre point within five minutes of game
# time (the client's "point" line). It runs in game time, which the server
# keeps at wall-clock pace: about two to five minutes.
#   bash tests/AI/EndToEnd/coop_strategy.sh BIN_DIR [SOURCE_ROOT]
# BIN_DIR holds QV7300_v32edu, libbotmind.so and qv_test_client. Each check
# waits with a time limit; the script exits 1 naming the first check that
# failed (QV_KEEP=1 keeps the working folder), 0 when all passed.
set -uo pipefail

bin=$(cd "${1:?usage: coop_strategy.sh BIN_DIR [SOURCE_ROOT]}" && pwd)
root=$(cd "${2:-$(dirname "$0")/../../..}" && pwd)
for program in QV7300_v32edu qv_test_client libbotmind.so; do
  [ -e "$bin/$program" ] || { echo "coop_strategy: $bin/$program is missing" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/qv_coop_strategy.XXXXXX")
server_pid=
holder_pid=
client_pid=
cleanup() {
  for pid in $client_pid $server_pid $holder_pid; do
    kill "$pid" 2>/dev/null
  done
  wait 2>/dev/null
  [ -n "${QV_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "coop_strategy: FAILED: $*" >&2
  echo "--- server (last lines)" >&2
  tail -n 20 "$work/server.out" >&2 2>/dev/null
  echo "--- client (last lines)" >&2
  tail -n 20 "$work/client.out" >&2 2>/dev/null
  [ -n "${QV_KEEP:-}" ] && echo "(kept in $work)" >&2
  exit 1
}
pass() { echo "coop_strategy: ok: $*"; }

# A check fails at once when the server process has ended.
server_alive() {
  [ -z "$server_pid" ] || kill -0 "$server_pid" 2>/dev/null || fail "the server process ended while it was awaited"
}

# Waits up to SECONDS for a line of FILE matching the extended regular
# expression; prints the first match.
wait_for() {
  local file=$1 pattern=$2 seconds=$3 end=$((SECONDS + $3)) found
  while [ "$SECONDS" -lt "$end" ]; do
    server_alive
    found=$(grep -m 1 -E -- "$pattern" "$file" 2>/dev/null) && { echo "$found"; return 0; }
    sleep 0.2
  done
  return 1
}

# Waits up to SECONDS until COMMAND (a shell function of no arguments)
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

# The mod's copy: the co-op layout first in the map list, room for sixteen
# bots and the client, and the layout's AI script up to AI.init followed by
# the strategic set-up in place of its four patrols.
mkdir -p "$work/mods"
cp -r "$root/mods/qv7300" "$work/mods/qv7300" || fail "copying the sample mod"
rm -rf "$work/mods/qv7300/Logs"
mod="$work/mods/qv7300"
maplist="$mod/Settings/maplist.con"
{ echo 'maplist.append "sample_flats" "gpm_coop" 16'; cat "$maplist"; } > "$maplist.new" && mv "$maplist.new" "$maplist"
sed -i 's/^sv.maxPlayers .*/sv.maxPlayers 24/' "$mod/Settings/serversettings.con"
grep -q '^sv.maxPlayers 24$' "$mod/Settings/serversettings.con" || fail "raising sv.maxPlayers in the copy"
ai="$mod/Levels/sample_flats/AI/AI.ai"
sed -n '1,/^AI.init 0$/p' "$ai" | sed 's/^aiSettings.setMaxNBots 4$/aiSettings.setMaxNBots 16/' > "$ai.new" || fail "reading the layout's AI script"
grep -q '^aiSettings.setMaxNBots 16$' "$ai.new" && grep -q '^AI.init 0$' "$ai.new" || fail "the layout's AI script sets the bot maximum and runs AI.init"
cat >> "$ai.new" <<'AI'
rem Eight bots a side, topped up by automatic spawning (the client does not
rem count against them); a strategic cycle every 2 s. Side 1 runs one
rem strategy, Attack: all its bots attack, one target area at a time, the
rem centre weighing most and the air field (whose order point lies in side
rem 2's base) nothing. Side 2
rem runs Defend and holds its base: a side without any strategy sends its
rem bots to attack as well, and the two sides then meet in the open between
rem the bases, where nobody holds the centre.
aiSettings.maxBotsIncludeHumans 0
aiSettings.setSAIUpdateFrequency 2
aiStrategy.createStrategy Attack
aiStrategy.aggression 1
aiStrategy.timeLimit 600
aiStrategy.numberOfAttacks 1
aiStrategy.numberOfDefences 0
aiStrategy.addSpecificObjectModifier Centre 3
aiStrategy.setStrategicObjectsModifier AirField 0
AI.addSAIStrategy 1 Attack
aiStrategy.createStrategy Defend
aiStrategy.aggression 0
aiStrategy.timeLimit 600
aiStrategy.numberOfAttacks 0
aiStrategy.numberOfDefences 2
AI.addSAIStrategy 2 Defend
AI.saiEnable 1
aiSettings.autoSpawnBots 1
AI
mv "$ai.new" "$ai"

port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])') ||
  fail "finding a free UDP port"

# The server, its console read from a pipe the script holds open.
mkfifo "$work/console"
sleep 100000 > "$work/console" &
holder_pid=$!
(cd "$work" && exec "$bin/QV7300_v32edu" +dedicated 1 +modPath mods/qv7300 +port "$port" < console > server.out 2>&1) &
server_pid=$!
wait_for "$work/server.out" "^Loaded 100%" 90 > /dev/null || fail "the server loads the co-op layout (\"Loaded 100%\")"
pass "the server loaded the co-op layout on port $port"

(cd "$work" && exec "$bin/qv_test_client" "127.0.0.1:$port" --mod "$mod" --level --team 2 \
  --seconds 900 > client.out 2>&1) &
client_pid=$!
client="$work/client.out"

count_team() { grep -cE "^player [0-9]+ created \".*\" team $1 remote$" "$client"; }
bots_created() { [ "$(count_team 1)" -ge 8 ] && [ "$(count_team 2)" -ge 8 ]; }
wait_until 60 bots_created || fail "eight 'player N created \"...\" team T remote' lines for each team (team 1: $(count_team 1), team 2: $(count_team 2))"
pass "sixteen bots, eight a team"

# Each bot's soldier: its "player B entered S" line, and the soldier's
# "object S created template T team N at X Y Z" line at a spawn point of its
# team: team 1's points lie at x -40 and -48, team 2's at 40 and 48 (the
# layout's bases; the centre's point at x 0 belongs to neither at the start).
declare -A team_of
while read -r id team; do team_of[$id]=$team; done < <(grep -E '^player [0-9]+ created ".*" team [12] remote$' "$client" |
  awk '{print $2, $(NF-1)}')
at_own_spawn() {
  local soldier=$1 team=$2 line x
  line=$(wait_for "$client" "^object $soldier created template [0-9]+ team $team at " 10) || return 1
  x=$(echo "$line" | awk '{print $(NF-2)}')
  if [ "$team" = 1 ]; then awk -v x="$x" 'BEGIN { exit !(x <= -39 && x >= -49) }'; else awk -v x="$x" 'BEGIN { exit !(x >= 39 && x <= 49) }'; fi
}
for id in "${!team_of[@]}"; do
  entered=$(wait_for "$client" "^player $id entered [0-9]+$" 60) || fail "the spawn of bot $id ('player $id entered N')"
  soldier=$(echo "$entered" | awk '{print $4}')
  at_own_spawn "$soldier" "${team_of[$id]}" || fail "bot $id's soldier $soldier appears at a spawn point of team ${team_of[$id]} ($(grep -m 1 -E "^object $soldier created" "$client"))"
done
pass "every bot spawned at a spawn point of its team"

# The strategic cycles: with an update frequency of 2 s each side's cycle
# starts about every 2 s of game time (the log's "strategic cycle at T s"
# lines). The cycle waits for its gate at stage 4, so a period is the
# frequency plus at most a few frames; twenty periods of each side are
# checked once they are logged.
log_file() { ls "$mod"/Logs/*_server.log 2>/dev/null | head -n 1; }
cycles_logged() {
  local f; f=$(log_file) && [ "$(grep -c 'AI: side 2 strategic cycle at ' "$f")" -ge 22 ]
}
wait_until 90 cycles_logged || fail "22 'AI: side 2 strategic cycle at T s' lines in the server log"
for side in 1 2; do
  periods=$(grep -E "AI: side $side strategic cycle at " "$(log_file)" | awk '{print $(NF-1)}' |
    awk 'NR > 1 && $1 > last { print $1 - last } { last = $1 }' | tail -n 20)
  echo "$periods" | awk 'NF { n++; if ($1 < 1.9 || $1 > 2.5) bad = bad " " $1 } END { exit !(n >= 20 && bad == "") }' ||
    fail "side $side's strategic cycles about 2 s apart (periods: $(echo $periods))"
done
pass "each side's strategic cycle starts every 2 s (side 1's last periods: $(grep -E 'AI: side 1 strategic cycle at ' "$(log_file)" |
  awk '{print $(NF-1)}' | awk 'NR > 1 { printf "%.2f ", $1 - last } { last = $1 }' | tail -c 40))"

# Bots killed in the fight spawn again at a spawn point of their team: a
# second "player B entered S" line of a bot, its new soldier at a base of
# its team.
respawned() {
  awk '$1 == "player" && $3 == "entered" { if (++n[$2] == 2) { print $2, $4; exit } }' "$client" | grep -q .
}
wait_until 240 respawned || fail "a bot killed in the fight spawns again (a second 'player B entered S' line)"
read -r again_id again_soldier < <(awk '$1 == "player" && $3 == "entered" { if (++n[$2] == 2) { print $2, $4; exit } }' "$client")
at_own_spawn "$again_soldier" "${team_of[$again_id]}" ||
  fail "bot $again_id's new soldier $again_soldier appears at a spawn point of team ${team_of[$again_id]} ($(grep -m 1 -E "^object $again_soldier created" "$client"))"
pass "bot $again_id of team ${team_of[$again_id]} spawned again at its team's spawn point as soldier $again_soldier"

# Side 1 takes the centre (control point 3): the client's "point N id 3
# team 1" line within five minutes of game time. Game time is read from
# the server log's latest cycle line once the point has changed; the
# wall-clock wait is longer, since a loaded machine may run the game behind
# the clock.
centre_taken() { grep -qE '^point [0-9]+ id 3 team 1$' "$client"; }
wait_until 540 centre_taken || fail "side 1 takes the centre point ('point N id 3 team 1')"
taken_at=$(grep -E 'AI: side [12] strategic cycle at ' "$(log_file)" | tail -n 1 | awk '{print $(NF-1)}')
awk -v t="$taken_at" 'BEGIN { exit !(t + 0 <= 302) }' || fail "the centre taken within five minutes of game time (it fell at about $taken_at s)"
pass "side 1 took the centre point by $taken_at s of game time"

# quit ends the server with exit code 0.
echo quit > "$work/console"
end=$((SECONDS + 30))
while kill -0 "$server_pid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.2; done
kill -0 "$server_pid" 2>/dev/null && fail "the server ends within 30 s of 'quit'"
wait "$server_pid"
code=$?
server_pid=
[ "$code" -eq 0 ] || fail "the server ends with exit code 0 after 'quit' (it gave $code)"
pass "quit ended the server with exit code 0"
echo "coop_strategy: all checks passed"
