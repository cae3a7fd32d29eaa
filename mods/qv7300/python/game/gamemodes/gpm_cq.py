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
reaches the top or the bottom."""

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


def onPlayerChangeWeapon(player, previous, weapon):
    print("gpm_cq: PlayerChangeWeapon", (player, previous, weapon), flush=True)


def onDropKit(player, kit):
    print("gpm_cq: DropKit", (player, kit), flush=True)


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
        value = "TKs"
    else:
        value = "kills"
    host.pmgr_setScore(attacker.index, value, host.pmgr_getScore(attacker.index, value) + 1)


def init():
    host.registerGameStatusHandler(onGameStatusChanged)
    host.registerHandler("TicketLimitReached", onTicketLimitReached)
    host.registerHandler("TimeLimitReached", onTimeLimitReached)
    host.registerHandler("PlayerConnect", onPlayerConnect, 1)
    host.registerHandler("PlayerChangeWeapon", onPlayerChangeWeapon)
    host.registerHandler("DropKit", onDropKit)
    host.registerHandler("PlayerKilled", onPlayerKilled)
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
    teams standing within its radius."""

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


def teamsWithin(cp, radius):
    """The teams (1, 2) with a living player within the radius of the point."""
    cx, cy, cz = cp.getPosition()
    teams = set()
    # The player list holds the players' indexes.
    for index in host.pmgr_getPlayers():
        if not host.pmgr_p_get("alive", index):
            continue
        soldier = host.pmgr_p_get("vehicle", index)
        if soldier is None:
            continue
        x, y, z = soldier.getPosition()
        if (x - cx) ** 2 + (y - cy) ** 2 + (z - cz) ** 2 <= radius * radius:
            team = host.pmgr_p_get("team", index)
            if team in (1, 2):
                teams.add(team)
    return teams


def updateCapture(cp):
    if cp.cp_getParam("unableToChangeTeam"):
        return
    try:
        radius = float(cp.getTemplateProperty("radius"))
    except (TypeError, ValueError):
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
    """The flag reached the top (the raising team takes the point) or the
    bottom (the point turns neutral)."""
    if top:
        team = cp.cp_getParam("flag")
        print("gpm_cq: team %d captures a control point" % team, flush=True)
        cp.cp_setParam("team", team)
    else:
        cp.cp_setParam("team", 0)
        cp.cp_setParam("flag", 0)
