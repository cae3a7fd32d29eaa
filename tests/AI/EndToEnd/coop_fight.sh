#!/usr/bin/env bash
# The co-op fight end to end, each program in its own process: the real
# server (started as scripts/run.sh starts it) on a copy of the sample mod
# whose map list starts with the co-op layout, and the test client over UDP on
# 127.0.0.1 joining team 1 and standing at its spawn, in the open. The
# layout's own bots join team 2, spawn, set out on their patrols, see the
# client and fire at him until he dies. The game mode of the mod's copy
# writes the bots' plans to the server's Logs/BotPlans.cpp four times a
# second (AI.writeBotPlans from a timer of its own, the road by which a level's
# scripts run a console line while the game runs): they show the patrols'
# and the fight's plans.
#   bash tests/AI/EndToEnd/coop_fight.sh BIN_DIR [SOURCE_ROOT]
# BIN_DIR holds QV7300_v32edu, libbotmind.so and qv_test_client. Each check
# waits with a time limit; the script exits 1 naming the first check that
# failed (QV_KEEP=1 keeps the working folder), 0 when all passed.
set -uo pipefail

name=coop_fight
. "$(dirname "$0")/end_to_end_support.sh"
e2e_begin "$@"

# The mod's copy: the co-op layout first in the map list.
e2e_copy_mod

# The game mode of the copy: the mod's co-op game mode and a timer of its
# own that writes the bots' plans four times a second (a bot may see the
# client within a second of setting out on its patrol). An AI command typed at the
# server console is refused; the game mode's own scripts run it.
cat >> "$mod/python/game/gamemodes/gpm_coop.py" <<'PY' || fail "adding the plan dump to the copy's game mode"


class PlanDump:
    """A repeating timer that writes the bots' plans to Logs/BotPlans.cpp."""

    def __init__(self):
        self.time = host.timer_getWallTime() + 0.25
        self.interval = 0.25
        self.alwaysTrigger = 1

    def onTrigger(self):
        answer = host.rcon_invoke("AI.writeBotPlans").strip()
        if answer:
            print("plan dump: " + answer, flush=True)


planDump = None
gameModeInit = init
gameModeDeinit = deinit


def init():
    global planDump
    gameModeInit()
    planDump = PlanDump()
    host.timer_created(planDump)


def deinit():
    global planDump
    if planDump is not None:
        host.timer_destroy(planDump)
        planDump = None
    gameModeDeinit()
PY
e2e_start_server

# Each dump the game mode writes is read whole (it replaces the file by a
# rename); the wrappers of its plans are logged, and a dump is kept when a
# bot's plan in it is the patrol's or the fight's. The dump names a plan by
# its wrapper's kind: a patrol of the infantry's GotoWaypointsInfantery
# pattern is "InfoWrapper(MoveTo)" round its sensing focus and
# "MoveToFinding"; the FireInfantery pattern's plan is "InfoWrapper(Fire)"
# round a "Trigger(PIFire)".
dump="$mod/Logs/BotPlans.cpp"
shows_plan() {
  awk -v wrapper="$2" -v inner="$3" '
    /^\t?InfoWrapper\(/ { open = ($0 ~ ("InfoWrapper\\(" wrapper "\\)")) }
    open && index($0, inner) { found = 1 }
    END { exit !found }' "$1"
}
(
  while :; do
    if cat "$dump" > "$work/plans.read" 2>/dev/null && [ -s "$work/plans.read" ]; then
      echo "$SECONDS: $(grep -oE 'InfoWrapper\([A-Za-z]+\)' "$work/plans.read" | tr '\n' ' ')" >> "$work/plans.log"
      shows_plan "$work/plans.read" MoveTo MoveToFinding && grep -q SetSensingAgentFocus "$work/plans.read" &&
        cp "$work/plans.read" "$work/plans.patrol"
      shows_plan "$work/plans.read" Fire 'Trigger(PIFire)' && cp "$work/plans.read" "$work/plans.fire"
    fi
    sleep 0.1
  done
) &
watcher_pid=$!

# The player: team 1, spawned at his team's first spawn group; he stands
# there while the patrols walk.
e2e_start_watcher --level --team 1 --spawn --seconds 150

bots_created() { [ "$(grep -cE '^player [0-9]+ created ".*" team 2 remote$' "$client")" -ge 4 ]; }
wait_until 60 bots_created || fail "four 'player N created \"...\" team 2' lines for the level's bots"
pass "four bots of team 2: $(grep -E '^player [0-9]+ created ".*" team 2 remote$' "$client" | sed 's/^player \([0-9]*\) created "\([^"]*\)".*/\2 (\1)/' | tr '\n' ' ')"

e2e_own_soldier
pass "the client spawned as soldier $own_soldier"

# Each bot's soldier: its "player B entered S" line and the "soldier copy S"
# line of the client's copy.
declare -A soldier_of
while read -r id bot_name; do
  entered=$(wait_for "$client" "^player $id entered [0-9]+$" 60) || fail "the spawn of bot $bot_name ('player $id entered N')"
  soldier=$(echo "$entered" | awk '{print $4}')
  wait_for "$client" "^soldier copy $soldier$" 10 > /dev/null || fail "the client's copy of $bot_name's soldier ('soldier copy $soldier')"
  soldier_of[$bot_name]=$soldier
done < <(grep -E '^player [0-9]+ created ".*" team 2 remote$' "$client" | sed 's/^player \([0-9]*\) created "\([^"]*\)".*/\1 \2/')
pass "the bots' soldiers: $(for n in "${!soldier_of[@]}"; do printf '%s=%s ' "$n" "${soldier_of[$n]}"; done)"

# The fight. The bots see the client across the open ground between the
# bases and stop to fire at him (their whole patrols, the shed leg
# included, are shown by the in-process patrol case, with no enemy in
# sight). The client sees their shots, his soldier is hit or killed, and a
# kill event reaches him.
shots() { [ "$(grep -cE '^event [0-9]+ MissileInitEvent' "$client")" -ge 3 ]; }
wait_until 60 shots || fail "the client sees the bots' shots (three 'event N MissileInitEvent' lines)"
pass "the client saw $(grep -cE '^event [0-9]+ MissileInitEvent' "$client") shots made"

hurt() {
  awk -v id="$own_soldier" '$1 == "health" && $2 == id && $3 < 255 { found = 1 } END { exit !found }' "$client" ||
    grep -qE '^event [0-9]+ KilledByEvent' "$client"
}
wait_until 60 hurt || fail "the client's soldier is hit by the bots ('health $own_soldier' below 255 or a kill)"
pass "the client's soldier was hit"

killed() { grep -qE '^event [0-9]+ KilledByEvent' "$client"; }
wait_until 60 killed || fail "a kill event line ('event N KilledByEvent') after the hits"
pass "a kill: $(grep -m 1 -E '^event [0-9]+ KilledByEvent' "$client")"

# Team 1's tickets as the client's score lines give them: the last below the
# first.
tickets_fell() {
  awk '$1 == "score" && $2 == "tickets" { if (first == "") first = $3; last = $3 }
    END { exit !(first != "" && last + 0 < first + 0) }' "$client"
}
wait_until 20 tickets_fell || fail "a 'score tickets' line with fewer tickets for team 1 after the kill"
pass "team 1's tickets fell: $(grep -E '^score tickets' "$client" | tail -n 1)"

# The plan dumps: a bot walking its patrol and a bot firing. The same
# command typed at the server console stays refused.
echo AI.writeBotPlans > "$work/console"
wait_for "$work/server.out" '^Error: Unauthorised method!$' 20 > /dev/null ||
  fail "'AI.writeBotPlans' typed at the server console is refused ('Error: Unauthorised method!')"
pass "'AI.writeBotPlans' typed at the server console was refused"
wait_until 30 test -s "$work/plans.patrol" ||
  fail "a plan dump (Logs/BotPlans.cpp) showing a 'GotoWaypointsInfantery' plan ('InfoWrapper(MoveTo)' round 'MoveToFinding'); the dumps' wrappers: $(tail -n 5 "$work/plans.log" 2>/dev/null)"
pass "a plan dump showed the patrol's 'GotoWaypointsInfantery' plan: $(grep -c 'InfoWrapper(MoveTo)' "$work/plans.patrol") bot(s) moving"
wait_until 30 test -s "$work/plans.fire" ||
  fail "a plan dump (Logs/BotPlans.cpp) showing a 'FireInfantery' plan ('InfoWrapper(Fire)' round 'Trigger(PIFire)'); the dumps' wrappers: $(tail -n 5 "$work/plans.log" 2>/dev/null)"
pass "a plan dump showed the fight's 'FireInfantery' plan: $(grep -c 'InfoWrapper(Fire)' "$work/plans.fire") bot(s) firing"
kill "$watcher_pid" 2>/dev/null
watcher_pid=

e2e_quit
echo "$name: all checks passed"
