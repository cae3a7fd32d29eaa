#!/usr/bin/env bash
# An engineer bot places its charges at a control point its side holds and
# sets them off once it has walked away and the other side is taking the
# point, end to end, each program in its own process: the real server on a
# copy of the sample mod whose co-op layout holds one bot of team 2, an
# engineer with the explosives (every kit the strategic AI hands team 2 is
# the engineer's in the copy); the field's neutral point is moved 40 m up
# the field before team 1's spawn and starts as team 2's (its charge
# objective: a point of the bot's side that it stands in), and the carriers
# beside the bases are taken out. The copy's placed charge lies until it is
# set off (the sample charge's projectile goes off by itself 3.5 s after it
# is placed), and the round lasts (ten times the tickets). The bot's patrol
# leads through the point and on some 50 m beyond it; it sees 5 m, so it
# leaves the client alone. The test client over UDP on 127.0.0.1 on team 1
# waits at his spawn until the charge lies, then walks up into the point and
# stands there: the point's capture progress falls (the client's "progress"
# lines), the bot's side is losing it, no soldier of team 2 stands within
# 15 m of where the bot placed the charge, and the bot sets it off: the
# charge's object removed, the point's progress below 0.75 before, the bot
# more than 15 m from where it stood to place it.
# The bot places its charge whenever it stands in the point, and sets it
# off from beyond 15 m once the point falls below 0.75. Its side's strategic
# AI gives it its first role as it gives every bot of its side: at its first
# look over the areas after the bot spawned (35 s after the start here) it
# makes the area for the bot's position the bot's home and has that area
# order the bot into it, a route order that replaces the patrol for good.
# The bot is then just past the point, so its home is the point's area; made
# from the control point, that area is the point's 8 m, and the bot turned
# back into the point, stood within 15 m of its charge and never set it off
# (three runs of six passed so). The copy's area for the point is therefore
# stretched from just south-west of the point 80 m east and north, and the
# bot's home lies mostly beyond the point.
#   bash tests/AI/EndToEnd/place_charges.sh BIN_DIR [SOURCE_ROOT]
# BIN_DIR holds QV7300_v32edu, libbotmind.so and qv_test_client. Each check
# waits with a time limit; the script exits 1 naming the first check that
# failed (QV_KEEP=1 keeps the working folder), 0 when all passed.
set -uo pipefail
name=place_charges
. "$(dirname "$0")/end_to_end_support.sh"
e2e_begin "$@"
e2e_copy_mod

init="$mod/Levels/sample_flats/Init.con"
sed -i -E 's/^(GameLogic.setKit 2 (Recon|Assault|Support|AT)) sm_assault_kit /\1 sm_engineer_kit /' "$init"
[ "$(grep -cE '^GameLogic.setKit 2 (Recon|Assault|Support|AT) sm_engineer_kit ' "$init")" -eq 4 ] ||
  fail "giving team 2's four kits of the strategic AI the engineer's in the copy"
grep -A 12 '^ObjectTemplate.create Kit sm_engineer_kit$' "$mod/Objects/kits/sample_kits.con" |
  grep -q '^ObjectTemplate.addTemplate sample_explosives$' || fail "the engineer kit of team 2 carries the explosives"
# The centre point starts as team 2's, 40 m before team 1's spawn.
conquest="$mod/Objects/common/conquest.con"
sed -i '/^ObjectTemplate.create ControlPoint sample_point_centre$/a ObjectTemplate.team 2' "$conquest"
grep -A 1 '^ObjectTemplate.create ControlPoint sample_point_centre$' "$conquest" | grep -q '^ObjectTemplate.team 2$' ||
  fail "giving the centre point to team 2 in the copy"
# It is lost slowly: the strategic AI looks over its areas once a cycle
# (35 s here), and sees its side losing the point only while the point is
# still its side's with its progress below 0.9.
sed -i '/^ObjectTemplate.create ControlPoint sample_point_centre$/,/^$/s/^ObjectTemplate.timeToLoseControl 10$/ObjectTemplate.timeToLoseControl 60/' "$conquest"
sed -n '/^ObjectTemplate.create ControlPoint sample_point_centre$/,/^$/p' "$conquest" |
  grep -q '^ObjectTemplate.timeToLoseControl 60$' || fail "making the centre point slow to lose in the copy"
objects="$mod/Levels/sample_flats/GameModes/gpm_coop/16/GamePlayObjects.con"
sed -i '/^Object.create sample_point_centre$/{n;s#^Object.absolutePosition 0/0/20$#Object.absolutePosition -40/0/45#}' "$objects"
grep -A 1 '^Object.create sample_point_centre$' "$objects" | grep -q '^Object.absolutePosition -40/0/45$' ||
  fail "moving the centre point to -40/0/45 in the copy"
e2e_no_carrier_spawners
# The point's strategic area reaches from just south-west of the point 80 m
# east and north: the strategic AI orders the bot, once past the point, into
# that area in place of its patrol, mostly beyond the point.
areas="$mod/Levels/sample_flats/GameModes/gpm_coop/16/AI/StrategicAreas.ai"
sed -i 's#^aiStrategicArea.createFromControlPoint Centre 3 3 Field$#aiStrategicArea.create Centre -41/44 -1/84 0 3 Field#' "$areas"
grep -q '^aiStrategicArea.create Centre -41/44 -1/84 0 3 Field$' "$areas" ||
  fail "stretching the point's strategic area beyond the point in the copy"
# The placed charge lies until it is set off.
projectiles="$mod/Objects/weapons/sample_projectiles.con"
sed -i '/^ObjectTemplate.create GenericProjectile sample_grenade_projectile$/,/^ObjectTemplate.create /{
  s#^ObjectTemplate.timeToLive CRD_NONE/3.5/0/0$#ObjectTemplate.timeToLive CRD_NONE/600/0/0#
}' "$projectiles"
sed -n '/^ObjectTemplate.create GenericProjectile sample_grenade_projectile$/,/^ObjectTemplate.createComponent /p' "$projectiles" |
  grep -q '^ObjectTemplate.timeToLive CRD_NONE/600/0/0$' || fail "letting the placed charge lie in the copy"
settings="$mod/Settings/serversettings.con"
sed -i 's/^sv.ticketRatio 100$/sv.ticketRatio 1000/' "$settings"
grep -q '^sv.ticketRatio 1000$' "$settings" || fail "giving the teams ten times the tickets in the copy"
# The bot and its patrol through the point (4 m arrival) and beyond.
e2e_layout_bots <<'AI'
var v_bot
AI.addBot Sapper 2 Careful NoEquipment -> v_bot
AI.botSetWaypoints_Patrol v_bot 4 2 -40/0/45 -20/0/95
aiSettings.setViewDistance 3
AI
e2e_start_server

e2e_start_client --level --team 1 --kit 4 --spawn --seconds 300
e2e_own_soldier
pass "the client spawned as soldier $own_soldier"
type_line view
point=$(wait_for "$client" '^point [0-9]+ id 3 team 2$' 30) || fail "the centre point is team 2's ('point N id 3 team 2')"
point=$(echo "$point" | awk '{print $2}')

bot=$(wait_for "$client" '^player [0-9]+ created "Sapper" team 2 remote$' 10) ||
  fail "the bot Sapper of team 2 ('player N created \"Sapper\" team 2 remote')"
bot=$(echo "$bot" | awk '{print $2}')
bot_soldier=$(wait_for "$client" "^player $bot entered [0-9]+$" 30 | awk '{print $4}')
[ -n "$bot_soldier" ] || fail "the spawn of the bot ('player $bot entered N')"
pass "the bot spawned as soldier $bot_soldier"

# The charge: the first object created within 3 m of the bot and within the
# point's 8 m (its soldier's copy as the client last saw it before).
charge_line() {
  awk -v bot="$bot_soldier" '
    $1 == "copy" && $2 == bot && $3 == "at" { x = $4; z = $6; seen = 1 }
    $1 == "object" && $3 == "created" && $8 == "at" && seen {
      dx = $9 - x; dz = $11 - z; px = $9 + 40; pz = $11 - 45
      if (dx * dx + dz * dz < 9 && px * px + pz * pz < 64) { print; exit }
    }' "$client" | grep .
}
wait_until 90 charge_line > /dev/null || fail "the bot's charge at the point ('object N created ...' within 3 m of the bot, 8 m of -40/45; its last copy line: $(grep -E "^copy $bot_soldier " "$client" | tail -n 1))"
charge=$(charge_line)
charge_id=$(echo "$charge" | awk '{print $2}')
placed_at=$(awk -v bot="$bot_soldier" -v id="$charge_id" '
  $1 == "copy" && $2 == bot && $3 == "at" { x = $4; z = $6 }
  $1 == "object" && $2 == id && $3 == "created" { print x, z; exit }' "$client")
pass "the bot placed charge $charge_id standing at $placed_at: $charge"
sleep 5
grep -qE "^object $charge_id removed" "$client" && fail "the charge lies once placed (it went before the point was under threat)"

# The client walks 40 m up into the point and stands there.
before=$(wc -l < "$client")
type_line hold forward 10
wait_for_after "$client" "$before" '^released forward at ' 30 > /dev/null || fail "the client walks up ('released forward at MS')"
pass "the client stands at $(grep -E "^copy $own_soldier " "$client" | tail -n 1 | awk '{print $4, $6}')"

wait_for "$client" "^object $charge_id removed" 150 > /dev/null ||
  fail "the charge set off ('object $charge_id removed'; the point's last progress: $(grep -E "^progress $point " "$client" | tail -n 1); the bot's last copy: $(grep -E "^copy $bot_soldier " "$client" | tail -n 1))"
# Before it went, the point's progress had fallen below 0.75 and the bot
# stood more than 15 m from where it placed it.
read -r low bot_then <<< "$(awk -v point="$point" -v bot="$bot_soldier" -v id="$charge_id" '
  $1 == "progress" && $2 == point { p = $5 }
  $1 == "copy" && $2 == bot && $3 == "at" { x = $4; z = $6 }
  $1 == "object" && $2 == id && ($3 == "removed" || $3 == "removed,") { print p, x "," z; exit }' "$client")"
awk -v p="$low" 'BEGIN { exit !(p != "" && p < 0.75) }' ||
  fail "the point's progress below 0.75 before the charge went (it was ${low:-unknown})"
awk -v b="$bot_then" -v at="$placed_at" 'BEGIN { split(b, q, ","); split(at, r, " ");
  exit !((q[1] - r[1]) ^ 2 + (q[2] - r[2]) ^ 2 > 225) }' ||
  fail "the bot more than 15 m from where it placed the charge when it went (at $bot_then, placed from $placed_at)"
pass "the charge went off with the point's progress at $low, the bot at $bot_then ($placed_at when it placed it)"
e2e_quit
echo "$name: all checks passed"
