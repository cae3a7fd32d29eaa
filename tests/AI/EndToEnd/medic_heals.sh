#!/usr/bin/env bash
# A medic bot heals a hurt team-mate end to end, each program in its own
# process: the real server on a copy of the sample mod whose co-op layout
# holds one bot of team 1, a medic (every kit the strategic AI hands team 1
# is the medic's in the copy, and its medic kit restores the healing
# ability), and the test client over UDP on 127.0.0.1 on team 1 with the
# assault kit. The client looks at the ground, throws a hand grenade of his
# own (key 4) and steps back from it; it hurts him. The bot comes up and
# heals him: the client's "health" line for his soldier rises above the
# lowest it fell to within 30 s of the hurt, the medic within 5 m of him.
# Then he walks on some 35 m, hurts himself again the same way and calls
# for a medic by radio: the medic, between 10 and 50 m away, answers the
# call by radio and comes to heal him again within 30 s.
#   bash tests/AI/EndToEnd/medic_heals.sh BIN_DIR [SOURCE_ROOT]
# BIN_DIR holds QV7300_v32edu, libbotmind.so and qv_test_client. Each check
# waits with a time limit; the script exits 1 naming the first check that
# failed (QV_KEEP=1 keeps the working folder), 0 when all passed.
set -uo pipefail
name=medic_heals
. "$(dirname "$0")/end_to_end_support.sh"
e2e_begin "$@"
e2e_copy_mod

init="$mod/Levels/sample_flats/Init.con"
sed -i -E 's/^(GameLogic.setKit 1 (Recon|Assault|Support|AT)) nw_assault_kit /\1 nw_medic_kit /' "$init"
[ "$(grep -cE '^GameLogic.setKit 1 (Recon|Assault|Support|AT) nw_medic_kit ' "$init")" -eq 4 ] ||
  fail "giving team 1's four kits of the strategic AI the medic's in the copy"
kits="$mod/Objects/kits/sample_kits.con"
sed -i '/^ObjectTemplate.create Kit nw_medic_kit$/a ObjectTemplate.abilityRestoreRate 0.01' "$kits"
grep -A 1 '^ObjectTemplate.create Kit nw_medic_kit$' "$kits" | grep -q '^ObjectTemplate.abilityRestoreRate 0.01$' ||
  fail "giving team 1's medic kit an ability in the copy"
e2e_layout_bots <<'AI'
var v_bot
AI.addBot Medic 1 Careful NoEquipment -> v_bot
AI
e2e_no_carrier_spawners
e2e_start_server

# Walks forward for SECONDS (waiting up to LIMIT for the release), turns his
# view down, throws what he holds and walks backwards for 1.5 s; WALK and
# THROW name the walk and the throw in a failure.
walk_and_throw() {
  local seconds=$1 limit=$2 walk=$3 throw=$4
  before=$(wc -l < "$client")
  type_line hold forward "$seconds"
  wait_for_after "$client" "$before" '^released forward at ' "$limit" > /dev/null || fail "the client $walk ('released forward at MS')"
  type_line hold pitch 1 100
  sleep 1.5
  before=$(wc -l < "$client")
  type_line hold fire 1
  wait_for_after "$client" "$before" '^released fire at ' 10 > /dev/null || fail "the client $throw ('released fire at MS')"
  type_line hold forward 1.5 -100
}

e2e_start_client --level --team 1 --kit 1 --spawn --seconds 240
e2e_own_soldier
pass "the client spawned as soldier $own_soldier"

bot=$(wait_for "$client" '^player [0-9]+ created "Medic" team 1 remote$' 10) ||
  fail "the bot Medic of team 1 ('player N created \"Medic\" team 1 remote')"
bot=$(echo "$bot" | awk '{print $2}')
bot_soldier=$(wait_for "$client" "^player $bot entered [0-9]+$" 30 | awk '{print $4}')
[ -n "$bot_soldier" ] || fail "the spawn of the bot ('player $bot entered N')"
pass "the medic spawned as soldier $bot_soldier"

# His own view, the grenade in his hands; he walks 4 s, some 14 m, off the
# spawn point (the medic may have spawned beside him there), turns his view
# down to his feet, throws it and walks backwards for 1.5 s, some 5 m,
# before it goes off (3.5 s after the throw), inside its 8 m reach.
type_line view
sleep 0.5
type_line press weapon4
sleep 1.5
walk_and_throw 4 10 "walks off" "throws"

# The grenade hurts him and leaves him alive: a health line below full.
hurt_line() {
  tail -n +"$((before + 1))" "$client" | awk -v id="$own_soldier" '$1 == "health" && $2 == id && $3 < 255 { print; exit }' | grep .
}
wait_until 15 hurt_line > /dev/null || fail "the client's grenade hurts him ('health $own_soldier' below 255 after the throw)"
hurt_at=$SECONDS
lowest=$(hurt_line | awk '{print $3}')
[ "$lowest" -gt 0 ] || fail "the client's grenade leaves him alive (health $lowest)"
pass "the grenade hurt the client to $lowest of 255"

# The medic heals him within 30 s of the hurt: a health line after SKIP
# lines above the lowest one before it (the check below prints the
# distance between the two soldiers' last copies, the medic's present
# soldier, before that line).
healed_after() {
  tail -n +"$(($1 + 1))" "$client" | awk -v id="$own_soldier" '$1 == "health" && $2 == id {
      if (low != "" && $3 > low) { found = 1; exit }
      if ($3 < 255 && (low == "" || $3 < low)) low = $3 }
    END { exit !found }'
}
apart_when_healed() {
  awk -v skip="$1" -v id="$own_soldier" -v bot="$bot" '
    $1 == "player" && $2 == bot && $3 == "entered" { soldier = $4 }
    $1 == "copy" && $2 == soldier && $3 == "at" { bx = $4; bz = $6 }
    $1 == "copy" && $2 == id && $3 == "at" { cx = $4; cz = $6 }
    NR > skip && $1 == "health" && $2 == id {
      if (low != "" && $3 > low) { if (bx != "" && cx != "") print sqrt((bx - cx) ^ 2 + (bz - cz) ^ 2); exit }
      if ($3 < 255 && (low == "" || $3 < low)) low = $3 }' "$client"
}
health_lines() { grep -E "^health $own_soldier " "$client" | awk '{printf "%s ", $3}'; }
medic_copy() { grep -E "^copy [0-9]+ at " "$client" | awk -v s="$(grep -E "^player $bot entered " "$client" | tail -n 1 | awk '{print $4}')" '$2 == s' | tail -n 1; }
# The client is healed with the medic beside him: its tool reaches 3 m,
# and the client's copies of the two soldiers may lag a step behind.
expect_healed() {
  local skip=$1 left=$(($2 + 30 - SECONDS)) apart
  [ "$left" -gt 0 ] || left=1
  wait_until "$left" healed_after "$skip" ||
    fail "the client's health rises within 30 s of the hurt (his health lines: $(health_lines); the medic's last copy line: $(medic_copy))"
  apart=$(apart_when_healed "$skip")
  [ -n "$apart" ] && awk -v d="$apart" 'BEGIN { exit !(d < 5) }' ||
    fail "the medic stood within 5 m of the client when his health rose (${apart:-no copies} m)"
  pass "the medic healed the client $((SECONDS - $2)) s after the hurt, $apart m from him (health lines: $(health_lines))"
}
expect_healed "$before" "$hurt_at"

# The second hurt, asked for: he looks up again, walks on some 35 m,
# throws another grenade at his feet and steps back from it, then calls
# for a medic by radio (the mod's first voice message, "medic", on the
# team's channel).
medic_message=$(grep -E '^gameLogic.messages.addMessage ' "$mod/Sound/VoiceMessages.con" | awk '$2 == "medic" { print NR - 1; exit }')
[ -n "$medic_message" ] || fail "the radio message 'medic' among the copy's voice messages"
type_line hold pitch 1 -100
sleep 1.5
walk_and_throw 10 20 "walks on" "throws again"
wait_until 15 hurt_line > /dev/null || fail "the second grenade hurts him ('health $own_soldier' below 255 after the throw)"
hurt_at=$SECONDS
lowest=$(hurt_line | awk '{print $3}')
[ "$lowest" -gt 0 ] || fail "the second grenade leaves him alive (health $lowest)"
asked_from=$(wc -l < "$client")
type_line radio "$medic_message" 1
wait_for_after "$client" "$asked_from" "^sent radio $medic_message on channel 1$" 5 > /dev/null || fail "the client calls for a medic ('sent radio $medic_message on channel 1')"
# How far the medic stood when he called: within the 50 m of an answered
# call, and far enough that it has to come.
distance_then() {
  head -n "$asked_from" "$client" | awk -v id="$own_soldier" -v bot="$bot" '
    $1 == "player" && $2 == bot && $3 == "entered" { soldier = $4 }
    $1 == "copy" && $2 == soldier && $3 == "at" { bx = $4; bz = $6 }
    $1 == "copy" && $2 == id && $3 == "at" { cx = $4; cz = $6 }
    END { if (bx != "" && cx != "") print sqrt((bx - cx) ^ 2 + (bz - cz) ^ 2) }'
}
asked_distance=$(distance_then)
pass "the client, hurt to $lowest, called for a medic $asked_distance m from it"
[ -n "$asked_distance" ] && awk -v d="$asked_distance" 'BEGIN { exit !(d > 10 && d < 50) }' ||
  fail "the medic stood between 10 and 50 m from the client when he called (${asked_distance:-no copies} m)"
# The medic answers the call by radio (its roger on the team's channel)
# and comes to heal him.
wait_for_after "$client" "$asked_from" "^event [0-9]+ RadioMessageEvent .* sender $bot " 10 > /dev/null ||
  fail "the medic answers the call ('event N RadioMessageEvent ... sender $bot ...')"
pass "the medic answered: $(tail -n +"$((asked_from + 1))" "$client" | grep -m 1 -E "^event [0-9]+ RadioMessageEvent .* sender $bot ")"
expect_healed "$before" "$hurt_at"
e2e_quit
echo "$name: all checks passed"
