#!/usr/bin/env bash
# A medic bot heals a hurt team-mate end to end, each program in its own
# process: the real server on a copy of the sample mod whose co-op layout
# holds one bot of team 1, a medic (every kit the strategic AI hands team 1
# is the medic's in the copy, and its medic kit restores the healing
# ability), and the test client over UDP on 127.0.0.1 on team 1 with the
# assault kit. The client looks at the ground, throws a hand grenade of his
# own (key 4) and steps back from it; it hurts him. The bot comes up and
# heals him: the client's "health" line for his soldier rises above the
# lowest it fell to within 30 s of the hurt.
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
objects="$mod/Levels/sample_flats/GameModes/gpm_coop/16/GamePlayObjects.con"
sed -i '/^Object.create sample_carrier_spawner_team[12]$/,+1d' "$objects"
grep -q 'sample_carrier_spawner' "$objects" && fail "taking the carrier spawners out of the copy's layout"
e2e_start_server

e2e_start_client --level --team 1 --kit 1 --spawn --seconds 240
e2e_own_soldier
pass "the client spawned as soldier $own_soldier"

bot=$(wait_for "$client" '^player [0-9]+ created "Medic" team 1 remote$' 10) ||
  fail "the bot Medic of team 1 ('player N created \"Medic\" team 1 remote')"
bot=$(echo "$bot" | awk '{print $2}')
bot_soldier=$(wait_for "$client" "^player $bot entered [0-9]+$" 30 | awk '{print $4}')
[ -n "$bot_soldier" ] || fail "the spawn of the bot ('player $bot entered N')"
pass "the medic spawned as soldier $bot_soldier"

# His own view, the grenade in his hands, the view turned down to his feet:
# he throws it and walks backwards for 1.5 s, some 5 m, before it goes off
# (3.5 s after the throw), inside its 8 m reach.
type_line view
sleep 0.5
type_line press weapon4
sleep 1.5
type_line hold pitch 1 100
sleep 1.5
before=$(wc -l < "$client")
type_line hold fire 1
wait_for_after "$client" "$before" '^released fire at ' 10 > /dev/null || fail "the client throws ('released fire at MS')"
type_line hold forward 1.5 -100

# The grenade hurts him and leaves him alive: a health line below full.
hurt_line() {
  tail -n +"$((before + 1))" "$client" | awk -v id="$own_soldier" '$1 == "health" && $2 == id && $3 < 255 { print; exit }' | grep .
}
wait_until 15 hurt_line > /dev/null || fail "the client's grenade hurts him ('health $own_soldier' below 255 after the throw)"
hurt_at=$SECONDS
lowest=$(hurt_line | awk '{print $3}')
[ "$lowest" -gt 0 ] || fail "the client's grenade leaves him alive (health $lowest)"
pass "the grenade hurt the client to $lowest of 255"

# The medic heals him within 30 s of the hurt: a later health line above
# the lowest one before it.
healed() {
  awk -v id="$own_soldier" '$1 == "health" && $2 == id {
      if (low != "" && $3 > low) { found = 1; exit }
      if ($3 < 255 && (low == "" || $3 < low)) low = $3 }
    END { exit !found }' "$client"
}
left=$((hurt_at + 30 - SECONDS))
wait_until "$left" healed || fail "the client's health rises within 30 s of the hurt (his health lines: $(grep -E "^health $own_soldier " "$client" | awk '{printf "%s ", $3}'); the medic's last copy line: $(grep -E "^copy $bot_soldier " "$client" | tail -n 1))"
# The medic stood within its tool's 3 m reach when the health rose: the
# client's last copies of both soldiers before that line.
apart=$(awk -v id="$own_soldier" -v bot="$bot_soldier" '
  $1 == "copy" && $2 == bot && $3 == "at" { bx = $4; bz = $6 }
  $1 == "copy" && $2 == id && $3 == "at" { cx = $4; cz = $6 }
  $1 == "health" && $2 == id {
    if (low != "" && $3 > low) { if (bx != "" && cx != "") print sqrt((bx - cx) ^ 2 + (bz - cz) ^ 2); exit }
    if ($3 < 255 && (low == "" || $3 < low)) low = $3 }' "$client")
[ -n "$apart" ] && awk -v d="$apart" 'BEGIN { exit !(d < 3.5) }' ||
  fail "the medic stood within 3.5 m of the client when his health rose (${apart:-no copies} m)"
pass "the medic healed the client $((SECONDS - hurt_at)) s after the hurt, $apart m from him (health lines: $(grep -E "^health $own_soldier " "$client" | awk '{printf "%s ", $3}'))"
e2e_quit
echo "$name: all checks passed"
