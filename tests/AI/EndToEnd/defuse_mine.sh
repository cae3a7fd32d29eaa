#!/usr/bin/env bash
# An engineer bot clears a player's mine end to end, each program in its own
# process: the real server on a copy of the sample mod whose co-op layout
# holds one bot of team 2, an engineer (every kit the strategic AI hands
# team 2 is the engineer's in the copy, and the carriers beside the bases
# are taken out), walking a patrol from its base straight across the field
# to 10 m short of team 1's spawn; and the test client over UDP on
# 127.0.0.1 on team 1 with the engineer kit. The client takes his mine
# layer (key 7) and lays a vehicle mine before his feet at his spawn, on the
# bot's way, then walks some 55 m up the field, out of the bot's sight
# (bots see 50 m in the copy). The bot comes within reach of the mine on
# its patrol, walks to it and clears it with its field tool: the client's
# "object N removed" line for the mine within 60 s of its laying, the
# client's copy of the bot within 5 m of the mine when it goes.
#   bash tests/AI/EndToEnd/defuse_mine.sh BIN_DIR [SOURCE_ROOT]
# BIN_DIR holds QV7300_v32edu, libbotmind.so and qv_test_client. Each check
# waits with a time limit; the script exits 1 naming the first check that
# failed (QV_KEEP=1 keeps the working folder), 0 when all passed.
set -uo pipefail
name=defuse_mine
. "$(dirname "$0")/end_to_end_support.sh"
e2e_begin "$@"
e2e_copy_mod

# Team 2's kits of the strategic AI's choice (0 to 3) are the engineer's.
init="$mod/Levels/sample_flats/Init.con"
sed -i -E 's/^(GameLogic.setKit 2 (Recon|Assault|Support|AT)) sm_assault_kit /\1 sm_engineer_kit /' "$init"
[ "$(grep -cE '^GameLogic.setKit 2 (Recon|Assault|Support|AT) sm_engineer_kit ' "$init")" -eq 4 ] ||
  fail "giving team 2's four kits of the strategic AI the engineer's in the copy"
# The sample kits restore no ability, so their soldiers start with none and
# the field tool does no work; team 2's engineer kit in the copy restores
# it, so its soldiers start with a full one.
kits="$mod/Objects/kits/sample_kits.con"
sed -i '/^ObjectTemplate.create Kit sm_engineer_kit$/a ObjectTemplate.abilityRestoreRate 0.01' "$kits"
grep -A 1 '^ObjectTemplate.create Kit sm_engineer_kit$' "$kits" | grep -q '^ObjectTemplate.abilityRestoreRate 0.01$' ||
  fail "giving team 2's engineer kit an ability in the copy"
# The one bot and its patrol; bots see 50 m (set after the bot is made:
# the setting reaches the bots there are).
e2e_layout_bots <<'AI'
var v_bot
AI.addBot Sapper 2 Careful NoEquipment -> v_bot
AI.botSetWaypoints_Patrol v_bot 4 3 -30/0/5 35/0/5 0/0/-10
aiSettings.setViewDistance 50
AI
# No carrier beside the bases for the bot to take.
e2e_no_carrier_spawners
e2e_start_server

e2e_start_client --level --team 1 --kit 4 --spawn --seconds 240
e2e_own_soldier
pass "the client spawned as soldier $own_soldier"
here=$(grep -m 1 -E "^object $own_soldier created template [0-9]+ team 1 at " "$client" | awk '{print $(NF-2), $NF}')
[ -n "$here" ] || fail "the client's soldier's place ('object $own_soldier created ... at X Y Z')"

# His own view, the mine layer in his hands, one press of the trigger: the
# mine is the first object created after it within 3 m of where he stands.
type_line view
sleep 0.5
type_line press weapon7
sleep 1.5
before=$(wc -l < "$client")
type_line press fire
near_client() {
  tail -n +"$((before + 1))" "$client" | awk -v at="$here" '
    BEGIN { split(at, p, " ") }
    $1 == "object" && $3 == "created" && $8 == "at" {
      dx = $9 - p[1]; dz = $11 - p[2]
      if (dx * dx + dz * dz < 9) { print; exit }
    }' | grep .
}
wait_until 10 near_client > /dev/null || fail "the client's mine ('object N created ...' within 3 m of him after the trigger)"
mine=$(near_client)
laid_at=$SECONDS
mine_id=$(echo "$mine" | awk '{print $2}')
pass "the client laid mine $mine_id: $mine"

# He walks straight on for 15 s, some 55 m up the field.
before=$(wc -l < "$client")
type_line hold forward 15
wait_for_after "$client" "$before" '^released forward at ' 40 > /dev/null || fail "the client walks away ('released forward at MS')"
grep -qE "^object $mine_id removed" "$client" && fail "the mine lies armed once the client has walked away"
pass "the client walked away to $(grep -E "^copy $own_soldier " "$client" | tail -n 1 | awk '{print $4, $6}')"

bot=$(wait_for "$client" '^player [0-9]+ created "Sapper" team 2 remote$' 10) ||
  fail "the bot Sapper of team 2 ('player N created \"Sapper\" team 2 remote')"
bot=$(echo "$bot" | awk '{print $2}')
bot_soldier=$(wait_for "$client" "^player $bot entered [0-9]+$" 30 | awk '{print $4}')
[ -n "$bot_soldier" ] || fail "the spawn of the bot ('player $bot entered N')"
pass "the bot spawned as soldier $bot_soldier"

# The bot walks up and clears it within 60 s of its laying.
left=$((laid_at + 60 - SECONDS))
[ "$left" -gt 0 ] || left=1
wait_for "$client" "^object $mine_id removed" "$left" > /dev/null ||
  fail "the client's 'object $mine_id removed' line within 60 s of the laying (bot's last copy line: $(grep -E "^copy $bot_soldier " "$client" | tail -n 1))"
# It was cleared where it lay, by the bot: the client's last copy of the
# bot's soldier before the removal stands within 5 m of the mine (the
# client writes "object N removed", or "object N removed, kept" when it
# keeps its copy).
bot_there=$(awk -v mine="$mine_id" -v bot="$bot_soldier" '
  $1 == "copy" && $2 == bot && $3 == "at" { x = $4; z = $6 }
  $1 == "object" && $2 == mine && ($3 == "removed" || $3 == "removed,") { print x, z; exit }' "$client")
mine_at=$(echo "$mine" | awk '{print $9, $11}')
awk -v b="$bot_there" -v m="$mine_at" 'BEGIN { split(b, p, " "); split(m, q, " ");
  exit !(b != "" && (p[1] - q[1]) ^ 2 + (p[2] - q[2]) ^ 2 < 25) }' ||
  fail "the bot stood within 5 m of the mine ($mine_at) when it went (the client's copy of it at ${bot_there:-nowhere})"
pass "the bot cleared the mine $((SECONDS - laid_at)) s after it was laid, standing at $bot_there"
e2e_quit
echo "$name: all checks passed"
