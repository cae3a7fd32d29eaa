"""The conquest game mode: loaded at each level load whose map list entry
names it, and for any game mode without a script of its own.

Each round starts with both teams' tickets (the level's start tickets
scaled by the server's ticket ratio); a team whose tickets run out loses
the round, and at the time limit the team with more tickets wins. Every
player who joins is greeted once his client is in the game. A kill counts
for the player who made it: an enemy as a kill, a team mate as a team
kill.

A control point that may change hands is captured while the living players
of only one team stand within its radius: its flag rises over the point's
time to get control (a neutral point) or falls over its time to lose
control (the other team's point), and the team changes when the flag
reaches the top or the bottom.

Tickets: every death costs the dead player's team one ticket, and while one
team holds more control points than the other, the other bleeds
BLEED_PER_POINT tickets a second for each point of the difference. The round
ends when a team has no tickets left.

Score: the points come from the score manager (the mod sets them in
Settings/ScoreManagerSetup.con): a kill, a team kill, an assist, a death,
a revive, and a capture for each living player of the capturing team at
the point."""

import host

# The game status of a round being played, and of a round that ended.
STATUS_PLAYING = 1
STATUS_END_GAME = 2
# The victory type of a round decided by tickets.
VICTORY_TICKETS = 3
# The ticket limit that ends the round: its id and its count.
LIMIT_ID = 1
LIMIT_TICKETS = 0
# Seconds between a player's connection and the greeting (his client must
# be in the game to see it).
GREETING_DELAY = 3.0
# Whether a round is being played (captures count only then).
roundPlayed = False
# The repeating capture timer while the game mode is loaded.
captureWatch = None
# Seconds between two looks at who stands at the control points.
CAPTURE_INTERVAL = 1.0
CONTROL_POINT_CLASS = "vosk.zum.world.ObjectTemplate.ControlPoint"
# The chat channel that reaches one player, and the text type.
CHANNEL_PLAYER = 14
TEXT_TYPE = 1
# Tickets a death costs the dead player's team.
TICKETS_PER_DEATH = 1
# Tickets a second a team bleeds for each control point the other team
# holds more than it does.
BLEED_PER_POINT = 0.5


def onPlayerChangeWeapon(player, previous, weapon):
    print("gpm_cq: PlayerChangeWeapon", (player, previous, weapon), flush=True)


def onDropKit(player, kit):
    print("gpm_cq: DropKit", (player, kit), flush=True)


def scorePoints(action):
    """The points the score manager gives for the action (its console value
    of that name: "kill", "TK", "death", "controlPointCapture", ...)."""
    try:
        return int(host.rcon_invoke("ScoreManager." + action).split()[0])
    except (IndexError, ValueError):
        return 0


def addScore(index, key, amount):
    host.pmgr_setScore(index, key, host.pmgr_getScore(index, key) + amount)


def onPlayerKilled(victim, attacker, weapon, assists, attackingObject):
    """A player was killed: the victim, the attacker (None when nobody is
    credited), the weapon, the assisting players as ((player, kind), ...)
    and the object the attacker used. A suicide names the victim as the
    attacker and no assists."""
    helpers = tuple((player.index, kind) for player, kind in assists or ())
    print("gpm_cq: PlayerKilled", (victim, attacker, helpers), flush=True)
    if attacker is None or victim is None or attacker.index == victim.index:
        return
    if host.pmgr_p_get("team", attacker.index) == host.pmgr_p_get("team", victim.index):
        addScore(attacker.index, "TKs", 1)
        addScore(attacker.index, "score", scorePoints("TK"))
        return
    addScore(attacker.index, "kills", 1)
    addScore(attacker.index, "score", scorePoints("kill"))
    for index, kind in helpers:
        addScore(index, "score", scorePoints("assistKill"))


def onPlayerDeath(victim, vehicle):
    """A player died (killed, or down too long): a death for him and a
    ticket off his team."""
    if not roundPlayed or victim is None:
        return
    addScore(victim.index, "deaths", 1)
    addScore(victim.index, "score", scorePoints("death"))
    team = host.pmgr_p_get("team", victim.index)
    if team in (1, 2):
        tickets = host.sgl_getParam("tickets", team, 0)
        host.sgl_setParam("tickets", team, max(0, tickets - TICKETS_PER_DEATH), 0)


def onPlayerRevived(revived, reviver):
    if reviver is not None and revived is not None and reviver.index != revived.index:
        addScore(reviver.index, "score", scorePoints("soldierRevive"))


def init():
    host.registerGameStatusHandler(onGameStatusChanged)
    host.registerHandler("TicketLimitReached", onTicketLimitReached)
    host.registerHandler("TimeLimitReached", onTimeLimitReached)
    host.registerHandler("PlayerConnect", onPlayerConnect, 1)
    host.registerHandler("PlayerChangeWeapon", onPlayerChangeWeapon)
    host.registerHandler("DropKit", onDropKit)
    host.registerHandler("PlayerKilled", onPlayerKilled)
    host.registerHandler("PlayerDeath", onPlayerDeath)
    host.registerHandler("PlayerRevived", onPlayerRevived)
    host.registerHandler("ControlPointChangedOwner", onControlPointChangedOwner)
    global captureWatch
    captureWatch = CaptureWatch()
    host.timer_created(captureWatch)
    print("gpm_cq: game mode loaded", flush=True)


def deinit():
    host.unregisterGameStatusHandler(onGameStatusChanged)
    host.unregisterHandler("TicketLimitReached", onTicketLimitReached)
    host.unregisterHandler("TimeLimitReached", onTimeLimitReached)
    host.unregisterHandler("PlayerConnect", onPlayerConnect)
    host.unregisterHandler("PlayerChangeWeapon", onPlayerChangeWeapon)
    host.unregisterHandler("DropKit", onDropKit)
    host.unregisterHandler("PlayerKilled", onPlayerKilled)
    host.unregisterHandler("PlayerDeath", onPlayerDeath)
    host.unregisterHandler("PlayerRevived", onPlayerRevived)
    host.unregisterHandler("ControlPointChangedOwner", onControlPointChangedOwner)
    global captureWatch
    if captureWatch is not None:
        host.timer_destroy(captureWatch)
        captureWatch = None
    print("gpm_cq: game mode unloaded", flush=True)


def startTickets(team):
    ratio = host.ss_getParam("ticketRatio")
    return max(1, host.sgl_getParam("startTickets", team, 0) * ratio // 100)


def onGameStatusChanged(status):
    """A new round is played: both teams get their tickets and the limit
    that ends the round. A round that ended tells every client its outcome
    (the end-of-round data, with each player's scores)."""
    global roundPlayed
    roundPlayed = status == STATUS_PLAYING
    if status == STATUS_END_GAME:
        host.gl_sendEndOfRoundData(endOfRoundText())
    if not roundPlayed:
        return
    for team in (1, 2):
        tickets = startTickets(team)
        host.sgl_setParam("tickets", team, tickets, 0)
        host.sgl_setParam("ticketLimit", team, LIMIT_TICKETS, LIMIT_ID)
        host.sgl_setParam("ticketChangePerSecond", team, 0.0, 0)
        print("gpm_cq: team %d starts with %d tickets" % (team, tickets), flush=True)


def endOfRoundText():
    """The round's outcome: each team's tickets left."""
    return "tickets %d %d" % (host.sgl_getParam("tickets", 1, 0), host.sgl_getParam("tickets", 2, 0))


def onTicketLimitReached(team, limitId):
    if host.sgl_getParam("tickets", team, 0) > LIMIT_TICKETS:
        return
    winner = 2 if team == 1 else 1
    print("gpm_cq: team %d is out of tickets, team %d wins" % (team, winner), flush=True)
    host.sgl_endGame(winner, VICTORY_TICKETS, 0)


def onTimeLimitReached(value):
    first = host.sgl_getParam("tickets", 1, 0)
    second = host.sgl_getParam("tickets", 2, 0)
    winner = 1 if first > second else 2 if second > first else 0
    host.sgl_endGame(winner, VICTORY_TICKETS, 0)


class Greeting:
    """A one-shot timer that greets one player."""

    def __init__(self, index):
        self.index = index
        self.time = host.timer_getWallTime() + GREETING_DELAY
        self.interval = 0
        self.alwaysTrigger = 1

    def onTrigger(self):
        if host.pmgr_isIndexValid(self.index):
            name = host.pmgr_p_get("name", self.index)
            host.sgl_sendTextMessage(self.index, CHANNEL_PLAYER, TEXT_TYPE,
                                     "Welcome, %s! Conquest: hold on to your tickets." % name, 0)


def onPlayerConnect(player):
    host.timer_created(Greeting(player.index))


class CaptureWatch:
    """A repeating timer that sets each control point's capture rate from the
    teams standing within its radius, and each team's bleed from the points
    the teams hold."""

    def __init__(self):
        self.time = host.timer_getWallTime() + CAPTURE_INTERVAL
        self.interval = CAPTURE_INTERVAL
        self.alwaysTrigger = 1

    def onTrigger(self):
        if not roundPlayed:
            return
        try:
            points = host.omgr_getObjectsOfType(CONTROL_POINT_CLASS)
        except RuntimeError:
            # A server without control points.
            return
        for cp in points:
            updateCapture(cp)
        updateBleed(points)


def updateBleed(points):
    """The team holding fewer control points loses tickets."""
    held = {1: 0, 2: 0}
    for cp in points:
        team = cp.cp_getParam("team")
        if team in held:
            held[team] += 1
    for team in (1, 2):
        behind = held[3 - team] - held[team]
        rate = -BLEED_PER_POINT * behind if behind > 0 else 0.0
        if host.sgl_getParam("ticketChangePerSecond", team, 0) != rate:
            host.sgl_setParam("ticketChangePerSecond", team, rate, 0)


def teamsWithin(cp, radius):
    """The teams (1, 2) with a living player within the radius of the point."""
    return set(host.pmgr_p_get("team", index) for index in playersWithin(cp, radius))


def playersWithin(cp, radius):
    """The living players of teams 1 and 2 within the radius of the point."""
    cx, cy, cz = cp.getPosition()
    found = []
    # The player list holds the players' indexes.
    for index in host.pmgr_getPlayers():
        if not host.pmgr_p_get("alive", index):
            continue
        soldier = host.pmgr_p_get("vehicle", index)
        if soldier is None:
            continue
        x, y, z = soldier.getPosition()
        if (x - cx) ** 2 + (y - cy) ** 2 + (z - cz) ** 2 <= radius * radius:
            if host.pmgr_p_get("team", index) in (1, 2):
                found.append(index)
    return found


def pointRadius(cp):
    try:
        return float(cp.getTemplateProperty("radius"))
    except (TypeError, ValueError):
        return None


def updateCapture(cp):
    if cp.cp_getParam("unableToChangeTeam"):
        return
    radius = pointRadius(cp)
    if radius is None:
        return
    teams = teamsWithin(cp, radius)
    if len(teams) != 1:
        cp.cp_setParam("takeOverChangePerSecond", 0.0)
        return
    taker = teams.pop()
    owner = cp.cp_getParam("team")
    if owner == taker:
        rate = 0.0
    elif owner == 0:
        cp.cp_setParam("flag", taker)
        rate = 1.0 / max(0.1, cp.cp_getParam("timeToGetControl"))
    else:
        rate = -1.0 / max(0.1, cp.cp_getParam("timeToLoseControl"))
    cp.cp_setParam("takeOverChangePerSecond", rate)


def onControlPointChangedOwner(cp, top):
    """The flag reached the top (the raising team takes the point, and its
    players there score the capture) or the bottom (the point turns
    neutral)."""
    if top:
        team = cp.cp_getParam("flag")
        print("gpm_cq: team %d captures a control point" % team, flush=True)
        cp.cp_setParam("team", team)
        radius = pointRadius(cp)
        if radius is not None:
            for index in playersWithin(cp, radius):
                if host.pmgr_p_get("team", index) == team:
                    addScore(index, "score", scorePoints("controlPointCapture"))
    else:
        cp.cp_setParam("team", 0)
        cp.cp_setParam("flag", 0)
