#!/usr/bin/env bash
# A medic bot revives a downed team-mate end to end, each program in its
# own process: the real server on a copy of the sample mod whose co-op
# layout holds two bots of team 2 in one squad, a runner walking a patrol
# some 12 m before team 1's spawn and a medic, the squad's second bot,
# following it (every kit the strategic AI hands team 2 is the medic's in
# the copy, with the medic tool, the revive tool and the vest alone, so
# neither bot fires back); and the test client over UDP on 127.0.0.1 on
# team 1, his rifle (key 2) in hand, aiming by himself at the nearest
# soldier of the other team and firing whenever his aim is on it
# (--aim-enemy). In the copy the rifle bullet deals its full 34 within
# 20 m and next to nothing from 30 m, so the client hurts the runner as it
# comes near and not the medic behind it, and the rifle never reloads.
# The sample soldier dies from any hit that takes him to nothing and a
# wreck takes no healing; team 2's soldier in the copy goes down instead
# from a hit that leaves him less than 100 below nothing, loses nothing by
# himself below that critical mark, and a revive's healing reaches him
# while down; a downed soldier waits 60 s for a medic (the sample server's
# 10 s leaves a loaded machine's bot too little time). The client's fire
# downs the runner (his "health ID 0" line); the client then leaves the
# fight at once (he switches his view to the free camera, which takes his
# input from then on), and the medic comes up and revives him: within 60 s
# of the fall the runner's health line rises from 0 to the revive tool's
# three tenths or more, in the same soldier (his player enters no other),
# the medic's copy within 5 m of his.
#   bash tests/AI/EndToEnd/revive_bot.sh BIN_DIR [SOURCE_ROOT]
# BIN_DIR holds QV7300_v32edu, libbotmind.so and qv_test_client. Each check
# waits with a time limit; the script exits 1 naming the first check that
# failed (QV_KEEP=1 keeps the working folder), 0 when all passed.
set -uo pipefail
name=revive_bot
. "$(dirname "$0")/end_to_end_support.sh"
e2e_begin "$@"
e2e_copy_mod

# Team 2's kits of the strategic AI's choice (0 to 3) are the medic's; in
# the copy it carries the medic tool, the revive tool and the vest alone.
init="$mod/Levels/sample_flats/Init.con"
sed -i -E 's/^(GameLogic.setKit 2 (Recon|Assault|Support|AT)) sm_assault_kit /\1 sm_medic_kit /' "$init"
[ "$(grep -cE '^GameLogic.setKit 2 (Recon|Assault|Support|AT) sm_medic_kit ' "$init")" -eq 4 ] ||
  fail "giving team 2's four kits of the strategic AI the medic's in the copy"
e2e_kit_without_firearms sm_medic_kit "sample_medic_tool sample_revive_tool sample_vest " "team 2's medic"
# Team 2's soldier goes down rather than dying from a hit that leaves him
# less than 100 below nothing, loses nothing by himself while his hit
# points lie below that critical mark, and a revive's healing reaches him
# while down.
soldiers="$mod/Objects/soldiers/soldiers.con"
sed -i '/^ObjectTemplate.create Soldier blue_heavy_soldier$/,/^ObjectTemplate.create /{
  s/^ObjectTemplate.armor.hitPoints 100$/ObjectTemplate.armor.hitPoints 100\nObjectTemplate.armor.criticalDamage 100\nObjectTemplate.armor.hpLostWhileCriticalDamage 0\nObjectTemplate.armor.canBeRepairedWhenWreck 1/
}' "$soldiers"
[ "$(sed -n '/^ObjectTemplate.create Soldier blue_heavy_soldier$/,$p' "$soldiers" |
     grep -cE '^ObjectTemplate\.armor\.(criticalDamage 100|hpLostWhileCriticalDamage 0|canBeRepairedWhenWreck 1)$')" -eq 3 ] ||
  fail "letting team 2's soldier go down and be revived in the copy"
# A downed soldier waits 60 s for a medic.
settings="$mod/Settings/serversettings.con"
sed -i 's/^sv.manDownTime 10$/sv.manDownTime 60/' "$settings"
grep -q '^sv.manDownTime 60$' "$settings" || fail "letting a downed soldier wait 60 s in the copy"
# The rifle bullet deals its full 34 within 20 m, less with distance, down
# to 0.05 from 30 m: the client hurts the runner coming up to its patrol,
# not the medic following it.
e2e_rifle_bullet 34 20 30
# The rifle holds 1000 rounds a magazine: the client never reloads.
e2e_large_rifle_magazine
# The runner walks to and fro some 12 m before team 1's spawn; the medic,
# the second bot of its squad, follows it.
e2e_layout_bots <<'AI'
var v_bot
AI.addBot Runner 2 Careful NoEquipment -> v_bot
AI.botSetWaypoints_Patrol v_bot 2 3 -40/0/17 -37/0/18 -43/0/18
AI.addBot Medic 2 Careful NoEquipment -> v_bot
AI
e2e_no_carrier_spawners
e2e_start_server

e2e_start_client --level --team 1 --kit 4 --spawn --seconds 300 --type 5 --aim-enemy 2
e2e_own_soldier
pass "the client spawned as soldier $own_soldier"
type_line press weapon2

# A bot of team 2 by name and its soldier: sets bot_player and bot_soldier.
team2_bot() {
  local line
  line=$(wait_for "$client" "^player [0-9]+ created \"$1\" team 2 remote$" 30) ||
    fail "the bot $1 of team 2 ('player N created \"$1\" team 2 remote')"
  bot_player=$(echo "$line" | awk '{print $2}')
  bot_soldier=$(wait_for "$client" "^player $bot_player entered [0-9]+$" 60 | awk '{print $4}')
  [ -n "$bot_soldier" ] || fail "the spawn of the bot $1 ('player $bot_player entered N')"
}
team2_bot Runner
runner=$bot_player runner_soldier=$bot_soldier
pass "the runner spawned as soldier $runner_soldier"
team2_bot Medic
medic=$bot_player
pass "the medic spawned as soldier $bot_soldier"

# Once the runner is down the client leaves the fight at once, before his
# aim comes round to the medic: he switches his view to the free camera,
# which takes his input from then on.
(
  while ! grep -qE "^health $runner_soldier 0$" "$client"; do sleep 0.05; done
  echo view > "$work/typed"
) &
watcher_pid=$!

wait_for "$client" "^aiming at $runner_soldier at " 90 > /dev/null ||
  fail "the client aims at the runner ('aiming at $runner_soldier at MS'; his aim lines: $(grep -E '^aiming at ' "$client" | tr '\n' ';'))"
health_lines() { grep -E "^health $runner_soldier " "$client" | awk '{printf "%s ", $3}'; }
down_line() { grep -n -m 1 -E "^health $runner_soldier 0$" "$client"; }
wait_until 150 down_line > /dev/null ||
  fail "the client's fire downs the runner (its last health line: $(grep -E "^health $runner_soldier " "$client" | tail -n 1))"
down_at=$SECONDS
down=$(down_line | cut -d: -f1)
pass "the client's fire downed the runner (health lines: $(health_lines))"
wait_for_after "$client" "$down" '^sent free camera toggle$' 10 > /dev/null ||
  fail "the client leaves the fight ('sent free camera toggle' after the runner's fall)"
pass "the client left the fight"

# The runner's health rises from 0 in the same soldier: his player enters
# no other (a respawn) after the fall.
risen() {
  tail -n +"$down" "$client" | awk -v p="$runner" -v s="$runner_soldier" '
    $1 == "player" && $2 == p && $3 == "entered" { exit }
    $1 == "health" && $2 == s && $3 > 0 { found = 1; exit }
    END { exit !found }'
}
medic_soldier() { grep -E "^player $medic entered " "$client" | tail -n 1 | awk '{print $4}'; }
left=$((down_at + 60 - SECONDS))
[ "$left" -gt 0 ] || left=1
wait_until "$left" risen ||
  fail "the runner's health rises from 0 within 60 s of his fall, in the same soldier (his health lines: $(health_lines); his player's spawns after it: $(tail -n +"$down" "$client" | grep -cE "^player $runner entered "); the medic's last copy line: $(grep -E "^copy $(medic_soldier) at " "$client" | tail -n 1))"
# The revive tool brings him up with three tenths of his hit points at
# least (76 of 255).
up=$(tail -n +"$down" "$client" | awk -v s="$runner_soldier" '$1 == "health" && $2 == s && $3 > 0 { print $3; exit }')
[ "$up" -ge 76 ] || fail "the runner gets up with three tenths of his health at least (health $up of 255)"
revived_after=$((SECONDS - down_at))
apart=$(awk -v p="$medic" -v s="$runner_soldier" -v from="$down" '
    $1 == "player" && $2 == p && $3 == "entered" { m = $4 }
    $1 == "copy" && $2 == m && $3 == "at" { mx = $4; mz = $6 }
    $1 == "copy" && $2 == s && $3 == "at" { rx = $4; rz = $6 }
    NR > from && $1 == "health" && $2 == s && $3 > 0 { if (mx != "" && rx != "") print sqrt((mx - rx) ^ 2 + (mz - rz) ^ 2); exit }' "$client")
[ -n "$apart" ] && awk -v d="$apart" 'BEGIN { exit !(d < 5) }' ||
  fail "the medic stood within 5 m of the runner when his health rose (${apart:-no copies} m)"
pass "the medic revived the runner $revived_after s after his fall, $apart m from him (health lines: $(health_lines))"
e2e_quit
echo "$name: all checks passed"
