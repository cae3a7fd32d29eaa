#!/usr/bin/env bash
# An engineer bot repairs a carrier the test client damaged, end to end,
# each program in its own process: the real server on a copy of the sample
# mod whose co-op layout holds one bot of team 1, an engineer (every kit
# the strategic AI hands team 1 is the engineer's in the copy, and its
# engineer kit restores the repairing ability; the spawn point by team 1's
# base serves human players only), the carrier beside team 1's base and
# none beside team 2's; and the test client over UDP on 127.0.0.1
# on team 1 with the assault kit. The client walks backwards from his spawn
# point up to the carrier, throws a hand grenade of his own (key 4) at his
# feet and walks away from it, out of its reach; it damages the carrier.
# He walks back, gets in and calls for repairs; the bot comes up and
# repairs it: the client's "hitpoints" line for the carrier rises above the
# lowest it fell to within 60 s of the call, the engineer within 8 m of the
# carrier.
# An engineer standing at its squad's order position mends only a vehicle
# whose crew asks: hence the call, which the copy adds to the mod's voice
# messages and its bots keep 20 s.
# The engineer's walk to the carrier ends some 2.4 to 2.7 m from it in the
# ground plane (1.1 times the carrier's collision radius), beyond the reach
# the plan gives a repair tool (the two objects' bounds, 2.49 m between
# their positions, his standing 0.85 m higher); he sets to work where his
# walk ends all the same.
#   bash tests/AI/EndToEnd/repair_carrier.sh BIN_DIR [SOURCE_ROOT]
# BIN_DIR holds QV7300_v32edu, libbotmind.so and qv_test_client. Each check
# waits with a time limit; the script exits 1 naming the first check that
# failed (QV_KEEP=1 keeps the working folder), 0 when all passed.
set -uo pipefail
name=repair_carrier
. "$(dirname "$0")/end_to_end_support.sh"
e2e_begin "$@"
e2e_copy_mod

init="$mod/Levels/sample_flats/Init.con"
sed -i -E 's/^(GameLogic.setKit 1 (Recon|Assault|Support|AT)) nw_assault_kit /\1 nw_engineer_kit /' "$init"
[ "$(grep -cE '^GameLogic.setKit 1 (Recon|Assault|Support|AT) nw_engineer_kit ' "$init")" -eq 4 ] ||
  fail "giving team 1's four kits of the strategic AI the engineer's in the copy"
kits="$mod/Objects/kits/sample_kits.con"
sed -i '/^ObjectTemplate.create Kit nw_engineer_kit$/a ObjectTemplate.abilityRestoreRate 0.01' "$kits"
grep -A 1 '^ObjectTemplate.create Kit nw_engineer_kit$' "$kits" | grep -q '^ObjectTemplate.abilityRestoreRate 0.01$' ||
  fail "giving team 1's engineer kit an ability in the copy"
# The client's way to the carrier starts at the spawn point by team 1's
# base; a bot spawned there would send him to the rear group's points
# (x -48), past the carrier: in the copy that point serves human players
# only, and the bot spawns at the rear.
conquest="$mod/Objects/common/conquest.con"
sed -i '/^ObjectTemplate.create SpawnPoint sample_spawn_team1$/a ObjectTemplate.setOnlyForHuman 1' "$conquest"
grep -A 1 '^ObjectTemplate.create SpawnPoint sample_spawn_team1$' "$conquest" | grep -q '^ObjectTemplate.setOnlyForHuman 1$' ||
  fail "keeping the spawn point by team 1's base for human players in the copy"
# The sample mod's voice messages hold no call for repairs, which the
# bots understand (AI/AIRadioMessages.ai): the copy's last one is it.
voices="$mod/Sound/VoiceMessages.con"
printf '%s\n' '' 'gameLogic.messages.addMessage need_repair' \
  'gameLogic.messages.addRadioVoice Voice_A Radio/repair_a1.ogg "Need repairs!"' >> "$voices"
repair_message=$(grep -E '^gameLogic.messages.addMessage ' "$voices" | awk '$2 == "need_repair" { print NR - 1; exit }')
[ -n "$repair_message" ] || fail "adding the call for repairs to the copy's voice messages"
# The mod's bots keep that call for a second; in the copy they keep it 20 s,
# as they do a call for a medic, long enough for an engineer to come up (an
# engineer at its squad's order position mends only a vehicle that asks).
radio="$mod/AI/AIRadioMessages.ai"
sed -i 's/^aiComm.addAIRadioMessage need_repair 1 0 0$/aiComm.addAIRadioMessage need_repair 20 0 0/' "$radio"
grep -q '^aiComm.addAIRadioMessage need_repair 20 0 0$' "$radio" || fail "keeping the call for repairs 20 s in the copy"
e2e_layout_bots <<'AI'
var v_bot
AI.addBot Engineer 1 Careful NoEquipment -> v_bot
AI
objects="$mod/Levels/sample_flats/GameModes/gpm_coop/16/GamePlayObjects.con"
sed -i '/^Object.create sample_carrier_spawner_team2$/,+1d' "$objects"
grep -q 'sample_carrier_spawner_team2' "$objects" && fail "taking team 2's carrier spawner out of the copy's layout"
e2e_start_server

e2e_start_client --level --team 1 --kit 1 --spawn --seconds 240
e2e_own_soldier
pass "the client spawned as soldier $own_soldier"
# His way to the carrier starts at the base's spawn point (-40 5) facing
# along z; the rear group's points (x -48) would lead him past it.
here=$(grep -m 1 -E "^object $own_soldier created template [0-9]+ team 1 at " "$client" | awk '{print $(NF-2), $NF}')
awk -v at="$here" 'BEGIN { split(at, p, " "); exit !(at != "" && (p[1] + 40) ^ 2 + (p[2] - 5) ^ 2 < 4) }' ||
  fail "the client spawned at team 1's spawn point by -40 5 (he stands at ${here:-no place})"
bot=$(wait_for "$client" '^player [0-9]+ created "Engineer" team 1 remote$' 10) ||
  fail "the bot Engineer of team 1 ('player N created \"Engineer\" team 1 remote')"
bot=$(echo "$bot" | awk '{print $2}')
wait_for "$client" "^player $bot entered [0-9]+$" 30 > /dev/null || fail "the spawn of the bot ('player $bot entered N')"
pass "the engineer spawned as soldier $(grep -E "^player $bot entered " "$client" | tail -n 1 | awk '{print $4}')"

# The carrier beside team 1's base (its spawner at -40 -12): the vehicle
# copy whose first copy line lies within 5 m of there.
carrier_line() {
  awk '$1 == "vehicle" && $2 == "copy" { v[$3] = 1 }
    $1 == "copy" && ($2 in v) && $3 == "at" && !($2 in seen) { seen[$2] = 1
      if (($4 + 40) ^ 2 + ($6 + 12) ^ 2 < 25) { print $2; exit } }' "$client" | grep .
}
wait_until 20 carrier_line > /dev/null || fail "the client's copy of the carrier beside team 1's base ('vehicle copy N', a copy line within 5 m of -40 -12)"
carrier=$(carrier_line)
full=$(wait_for "$client" "^hitpoints $carrier [0-9]+$" 10 | awk '{print $3}') ||
  fail "the carrier's hit points ('hitpoints $carrier N')"
pass "the carrier $carrier stands with $full hit points"

# His own view, the grenade in his hands; he walks backwards some 13 m up
# to the carrier, turns his view down to his feet, throws it and walks
# forwards for 2.5 s, out of its 8 m reach, before it goes off (3.5 s
# after the throw).
type_line view
sleep 0.5
type_line press weapon4
sleep 1.5
before=$(wc -l < "$client")
type_line hold forward 4 -100
wait_for_after "$client" "$before" '^released forward at ' 10 > /dev/null || fail "the client walks back ('released forward at MS')"
type_line hold pitch 1 100
sleep 1.5
before=$(wc -l < "$client")
type_line hold fire 1
wait_for_after "$client" "$before" '^released fire at ' 10 > /dev/null || fail "the client throws ('released fire at MS')"
type_line hold forward 2.5
damaged_line() {
  tail -n +"$((before + 1))" "$client" | awk -v id="$carrier" -v full="$full" '$1 == "hitpoints" && $2 == id && $3 < full { print; exit }' | grep .
}
wait_until 15 damaged_line > /dev/null || fail "the client's grenade damages the carrier ('hitpoints $carrier' below $full after the throw; the client's last copy: $(grep -E "^copy $own_soldier " "$client" | tail -n 1))"
damaged_at=$SECONDS
pass "the grenade damaged the carrier: $(damaged_line)"

# An engineer standing at its squad's order position mends only a vehicle
# that asks: he walks back to the carrier, gets in and calls for repairs by
# radio (the copy's "need_repair" on the team's channel).
type_line hold pitch 1 -100
sleep 1.5
before=$(wc -l < "$client")
type_line hold forward 2.5 -100
wait_for_after "$client" "$before" '^released forward at ' 10 > /dev/null || fail "the client walks back to the carrier ('released forward at MS')"
entered() { grep -qE "^player $own entered $carrier$" "$client"; }
for try in 1 2 3 4 5 6; do
  entered && break
  type_line press use
  sleep 1.5
done
entered || fail "the client gets into the carrier ('player $own entered $carrier'; his last copy: $(grep -E "^copy $own_soldier " "$client" | tail -n 1))"
pass "the client got into the carrier"
asked_from=$(wc -l < "$client")
type_line radio "$repair_message" 1
wait_for_after "$client" "$asked_from" "^sent radio $repair_message on channel 1$" 5 > /dev/null || fail "the client calls for repairs ('sent radio $repair_message on channel 1')"
# The engineer comes up and mends it within 60 s of the call: a hitpoints
# line for the carrier above the lowest one, the engineer's present soldier
# within 8 m of the carrier when it rose.
repaired() {
  tail -n +"$((asked_from + 1))" "$client" | awk -v id="$carrier" -v low="$(damaged_line | awk '{print $3}')" '
    $1 == "hitpoints" && $2 == id && $3 > low { found = 1; exit } END { exit !found }'
}
wait_until 60 repaired ||
  fail "the carrier's hit points rise within 60 s of the call (its hitpoints lines: $(grep -E "^hitpoints $carrier " "$client" | awk '{printf "%s ", $3}'); the engineer's last copy line: $(grep -E "^copy $(grep -E "^player $bot entered " "$client" | tail -n 1 | awk '{print $4}') " "$client" | tail -n 1))"
apart=$(awk -v skip="$asked_from" -v id="$carrier" -v bot="$bot" -v low="$(damaged_line | awk '{print $3}')" '
  $1 == "player" && $2 == bot && $3 == "entered" { soldier = $4 }
  $1 == "copy" && $2 == soldier && $3 == "at" { bx = $4; bz = $6 }
  $1 == "copy" && $2 == id && $3 == "at" { cx = $4; cz = $6 }
  NR > skip && $1 == "hitpoints" && $2 == id && $3 > low {
    if (bx != "" && cx != "") print sqrt((bx - cx) ^ 2 + (bz - cz) ^ 2); exit }' "$client")
[ -n "$apart" ] && awk -v d="$apart" 'BEGIN { exit !(d < 8) }' ||
  fail "the engineer stood within 8 m of the carrier when its hit points rose (${apart:-no copies} m)"
pass "the engineer repaired the carrier, $apart m from it (its hitpoints lines: $(grep -E "^hitpoints $carrier " "$client" | awk '{printf "%s ", $3}'))"
e2e_quit
echo "$name: all checks passed"
