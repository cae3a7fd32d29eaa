#!/usr/bin/env bash
# A badly hurt bot with its camouflage item runs from the player who fires
# at it, end to end, each program in its own process: the real server on a
# copy of the sample mod whose co-op layout holds one bot of team 2, walking
# a patrol some 15 m before team 1's spawn (every kit the strategic AI
# hands team 2 is the assault kit, with the camouflage item, and in the copy
# that kit carries no weapon, so the bot cannot fire back); and the test
# client over UDP on 127.0.0.1 on team 1, his rifle (key 2) in hand, aiming
# by himself at the nearest soldier of the other team and firing whenever
# his aim is on it (--aim-enemy). The copy's rifle bullet deals 3 within
# 5 m, less with distance, down to 0.05 from 30 m (the sample bullet's 34
# would kill the bot in three hits, never leaving it hurt below 0.3 and
# alive), and the rifle holds 1000 rounds a magazine, so the client never
# reloads. The bot, hit again and again, falls below 0.3 of its health
# (the client's "health ID N" lines, N in 255ths) and runs: the client's
# copy of it more than 30 m from the client within 60 s of the hurt, the
# bot still alive.
#   bash tests/AI/EndToEnd/flee_fire.sh BIN_DIR [SOURCE_ROOT]
# BIN_DIR holds QV7300_v32edu, libbotmind.so and qv_test_client. Each check
# waits with a time limit; the script exits 1 naming the first check that
# failed (QV_KEEP=1 keeps the working folder), 0 when all passed.
set -uo pipefail
name=flee_fire
. "$(dirname "$0")/end_to_end_support.sh"
e2e_begin "$@"
e2e_copy_mod

# Team 2's kits of the strategic AI's choice are the assault kit (the
# layout's own choice); in the copy it carries the camouflage item and the
# vest alone.
e2e_kit_without_firearms sm_assault_kit "sample_camouflage sample_vest " "team 2's assault"
# The rifle bullet's damage falls with distance, the rifle's magazine is
# large.
e2e_rifle_bullet 6 5 16
e2e_large_rifle_magazine
# The one bot, walking to and fro some 15 m before team 1's spawn.
e2e_layout_bots <<'AI'
var v_bot
AI.addBot Runner 2 Careful NoEquipment -> v_bot
AI.botSetWaypoints_Patrol v_bot 2 3 -40/0/17 -37/0/18 -43/0/18
AI
e2e_no_carrier_spawners
e2e_start_server

e2e_start_client --level --team 1 --kit 4 --spawn --seconds 240 --type 5 --aim-enemy 2
e2e_own_soldier
pass "the client spawned as soldier $own_soldier"
type_line press weapon2

bot=$(wait_for "$client" '^player [0-9]+ created "Runner" team 2 remote$' 30) ||
  fail "the bot Runner of team 2 ('player N created \"Runner\" team 2 remote')"
bot=$(echo "$bot" | awk '{print $2}')
bot_soldier=$(wait_for "$client" "^player $bot entered [0-9]+$" 60 | awk '{print $4}')
[ -n "$bot_soldier" ] || fail "the spawn of the bot ('player $bot entered N')"
pass "the bot spawned as soldier $bot_soldier"
wait_for "$client" "^aiming at $bot_soldier at " 30 > /dev/null || fail "the client aims at the bot ('aiming at $bot_soldier at MS')"

# Hurt below 0.3 (76 of 255) and alive.
hurt() { grep -m 1 -E "^health $bot_soldier ([1-9]|[1-6][0-9]|7[0-6])$" "$client"; }
wait_until 150 hurt > /dev/null || fail "the bot hurt below 0.3 by the client's fire (its last health line: $(grep -E "^health $bot_soldier " "$client" | tail -n 1))"
hurt_at=$SECONDS
hurt_line=$(grep -n -m 1 -E "^health $bot_soldier ([1-9]|[1-6][0-9]|7[0-6])$" "$client" | cut -d: -f1)
pass "the bot is hurt: $(hurt)"

# The bot's copy more than 30 m from the client's, both as the client
# last saw them, after the hurt.
away() {
  tail -n +"$hurt_line" "$client" | awk -v me="$own_soldier" -v bot="$bot_soldier" '
    $1 == "copy" && $3 == "at" && $2 == me { mx = $4; mz = $6; m = 1 }
    $1 == "copy" && $3 == "at" && $2 == bot { bx = $4; bz = $6; b = 1 }
    m && b && (bx - mx) ^ 2 + (bz - mz) ^ 2 > 900 { printf "%.1f m\n", sqrt((bx - mx) ^ 2 + (bz - mz) ^ 2); found = 1; exit }
    END { exit !found }'
}
wait_until 60 away > /dev/null ||
  fail "the bot runs more than 30 m from the client within 60 s of its hurt (its last copy line: $(grep -E "^copy $bot_soldier " "$client" | tail -n 1))"
pass "the bot ran $(away) from the client $((SECONDS - hurt_at)) s after its hurt"
grep -qE "^health $bot_soldier 0$" "$client" && fail "the bot lives (the client saw its health reach 0)"
pass "the bot lives: $(grep -E "^health $bot_soldier " "$client" | tail -n 1)"
e2e_quit
echo "$name: all checks passed"
