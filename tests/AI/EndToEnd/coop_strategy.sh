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

name=coop_strategy
. "$(dirname "$0")/end_to_end_support.sh"
e2e_begin "$@"

# The mod's copy: the co-op layout first in the map list, room for sixteen
# bots and the client, and the layout's AI script up to AI.init followed by
# the strategic set-up in place of its four patrols.
e2e_copy_mod
sed -i 's/^sv.maxPlayers .*/sv.maxPlayers 24/' "$mod/Settings/serversettings.con"
grep -q '^sv.maxPlayers 24$' "$mod/Settings/serversettings.con" || fail "raising sv.maxPlayers in the copy"
ai="$mod/Levels/sample_flats/AI/AI.ai"
sed -i 's/^aiSettings.setMaxNBots 4$/aiSettings.setMaxNBots 16/' "$ai" || fail "reading the layout's AI script"
e2e_layout_bots <<'AI'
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
grep -q '^aiSettings.setMaxNBots 16$' "$ai" && grep -q '^AI.init 0$' "$ai" || fail "the layout's AI script sets the bot maximum and runs AI.init"
e2e_start_server

e2e_start_watcher --level --team 2 --seconds 900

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

e2e_quit
echo "$name: all checks passed"
