#!/usr/bin/env bash
# A bot on foot whose squad is sent far away takes a vehicle for the way,
# end to end, each program in its own process: the real server on a copy of
# the sample mod whose co-op layout is rearranged so that team 1's base and
# spawn point stand in the field's corner (-85 -85; its rear spawn group
# taken out) and the centre point some 150 m away (20 20), as far as team
# 2's base (40 0): the points the side's strategic AI can send it to;
# beside team 1's spawn stand the carrier (its spawner at -78 -92)
# and a walker (a walker spawner the copy adds, at -97 -97), the walker the
# farther from either objective (165 m from the centre point and 168 m from
# team 2's base; the carrier 149 m and 150 m); team 2's carrier is taken out. The layout
# holds one bot of team 1 and the test client watches over UDP on
# 127.0.0.1. The bot spawns on foot and gets into the carrier ("player N
# entered ID" with the carrier's id) rather than the walker, within 60 s.
# Not registered with ctest: with the sample content the bot takes the
# walker, and must. Vehicle scoring, as measured in play for this bot (the
# assault kit, both vehicles unused and whole, 14 m and 21 m away, so the
# distance factor is 1):
#  - the carrier: 4.5. Its gun belongs to the gunner's position (a nested
#    position keeps its own weapons), so the carrier's own armament is
#    empty and its weapon value 0 (doubled, 0); as transport 20 m/s x 1.5
#    x 0.5 x 0.3 = 4.5.
#  - its three seats: 0. They have no armament and no Mobile part, so the
#    bot's own weapons count only against what it senses (nothing), and a
#    seat of an unused vehicle is no transport.
#  - the walker: 9.4 (10.81 once the bot has claimed it). It has no
#    armament, but its unit is empty, so the bot's own weapons count, and
#    against every type, the walker being mobile: pistol 0.3 + rifle 4.1 +
#    grenade 1.0 = 5.4, plus 4 for light armour without an exposed rider.
#    It has no seats of its own, so as transport it counts as an unused
#    vehicle's seat: 0.
# Every sample kit carries that rifle, pistol and grenade, and at the edge
# of the 75 m in which the bot looks for vehicles the distance factor 0.7
# still leaves the walker 6.6, above the carrier's best (4.5, or 5.2
# claimed). The squad's objective changes nothing: the bot chooses before
# its squad has one, and an objective 150 m away leaves both vehicles "not
# near" wherever they stand within 75 m of the bot (near means within 50 m
# of the objective, or the bot within 70 m of it and closer than the
# vehicle).
#   bash tests/AI/EndToEnd/far_order_carrier.sh BIN_DIR [SOURCE_ROOT]
# BIN_DIR holds QV7300_v32edu, libbotmind.so and qv_test_client. Each check
# waits with a time limit; the script exits 1 naming the first check that
# failed (QV_KEEP=1 keeps the working folder), 0 when all passed.
set -uo pipefail
name=far_order_carrier
. "$(dirname "$0")/end_to_end_support.sh"
e2e_begin "$@"
e2e_copy_mod

objects="$mod/Levels/sample_flats/GameModes/gpm_coop/16/GamePlayObjects.con"
python3 - "$objects" <<'PY' || fail "rearranging the copy's co-op layout"
import sys
path = sys.argv[1]
lines = open(path).read().split('\n')
moved = {'sample_base_team1': '-85/0/-85', 'sample_spawn_team1': '-85/0/-80',
         'sample_point_centre': '20/0/20', 'sample_spawn_centre': '20/0/15',
         'sample_carrier_spawner_team1': '-78/0/-92'}
dropped = {'sample_spawn_team1_rear', 'sample_carrier_spawner_team2'}
out, i, seen = [], 0, set()
while i < len(lines):
    words = lines[i].split()
    if len(words) == 2 and words[0] == 'Object.create' and i + 1 < len(lines) and \
            lines[i + 1].startswith('Object.absolutePosition '):
        seen.add(words[1])
        if words[1] in dropped:
            i += 2
            continue
        if words[1] in moved:
            out += [lines[i], 'Object.absolutePosition ' + moved[words[1]]]
            i += 2
            continue
    out.append(lines[i])
    i += 1
if not (set(moved) | dropped) <= seen:
    sys.exit('objects missing: %s' % sorted((set(moved) | dropped) - seen))
out += ['Object.create sample_walker_spawner_team1', 'Object.absolutePosition -97/0/-97']
open(path, 'w').write('\n'.join(out) + '\n')
PY
cat >> "$mod/Objects/common/conquest.con" <<'CON' || fail "adding a walker spawner to the copy"

ObjectTemplate.create ObjectSpawner sample_walker_spawner_team1
ObjectTemplate.setObjectTemplate 1 sample_walker
ObjectTemplate.setObjectTemplate 2 sample_walker
ObjectTemplate.team 1
ObjectTemplate.teamOnVehicle 1
ObjectTemplate.controlPointId 1
ObjectTemplate.minSpawnDelay 15
ObjectTemplate.maxSpawnDelay 30
ObjectTemplate.radius 8
CON
e2e_layout_bots <<'AI'
var v_bot
AI.addBot Rider 1 Careful NoEquipment -> v_bot
AI
e2e_start_server
e2e_start_watcher --level --team 1 --seconds 120

# The two vehicles: the client's vehicle copies first placed within 3 m of
# their spawners.
vehicle_near() {
  awk -v x="$1" -v z="$2" '$1 == "vehicle" && $2 == "copy" { v[$3] = 1 }
    $1 == "copy" && ($2 in v) && $3 == "at" && !($2 in seen) { seen[$2] = 1
      if (($4 - x) ^ 2 + ($6 - z) ^ 2 < 9) { print $2; exit } }' "$client" | grep .
}
wait_until 30 vehicle_near -78 -92 > /dev/null || fail "the client's copy of the carrier ('vehicle copy N' first placed by -78 -92)"
carrier=$(vehicle_near -78 -92)
wait_until 10 vehicle_near -97 -97 > /dev/null || fail "the client's copy of the walker ('vehicle copy N' first placed by -97 -97)"
walker=$(vehicle_near -97 -97)
pass "the carrier is $carrier, the walker $walker"
bot=$(wait_for "$client" '^player [0-9]+ created "Rider" team 1 remote$' 10) ||
  fail "the bot Rider of team 1 ('player N created \"Rider\" team 1 remote')"
bot=$(echo "$bot" | awk '{print $2}')
soldier=$(wait_for "$client" "^player $bot entered [0-9]+$" 30 | awk '{print $4}')
[ -n "$soldier" ] || fail "the spawn of the bot ('player $bot entered N')"
pass "the bot spawned as soldier $soldier"

got_in() { grep -E "^player $bot entered [0-9]+$" "$client" | awk -v s="$soldier" '$4 != s { print $4; exit }' | grep .; }
wait_until 60 got_in > /dev/null || fail "the bot gets into a vehicle within 60 s ('player $bot entered N'; its last copy: $(grep -E "^copy $soldier " "$client" | tail -n 1))"
[ "$(got_in)" = "$carrier" ] || fail "the bot got into the carrier $carrier (it got into $(got_in)$([ "$(got_in)" = "$walker" ] && echo ', the walker'))"
pass "the bot got into the carrier"
e2e_quit
echo "$name: all checks passed"
