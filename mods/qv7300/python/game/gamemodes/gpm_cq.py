"""The conquest game mode: loaded at each level load whose map list entry
names it, and for any game mode without a script of its own.

Each round starts with both teams' tickets (the level's start tickets
scaled by the server's ticket ratio); a team whose tickets run out loses
the round, and at the time limit the team with more tickets wins. Every
player who joins is greeted once his client is in the game. A kill counts
for the player who made it: an enemy as a kill, a team mate as a team
kill."""

import host

# The game status of a round being played.
STATUS_PLAYING = 1
# The victory type of a round decided by tickets.
VICTORY_TICKETS = 3
# The ticket limit that ends the round: its id and its count.
LIMIT_ID = 1
LIMIT_TICKETS = 0
# Seconds between a player's connection and the greeting (his client must
# be in the game to see it).
GREETING_DELAY = 3.0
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
    print("gpm_cq: game mode loaded", flush=True)


def deinit():
    host.unregisterGameStatusHandler(onGameStatusChanged)
    host.unregisterHandler("TicketLimitReached", onTicketLimitReached)
    host.unregisterHandler("TimeLimitReached", onTimeLimitReached)
    host.unregisterHandler("PlayerConnect", onPlayerConnect)
    host.unregisterHandler("PlayerKilled", onPlayerKilled)
    print("gpm_cq: game mode unloaded", flush=True)


def startTickets(team):
    ratio = host.ss_getParam("ticketRatio")
    return max(1, host.sgl_getParam("startTickets", team, 0) * ratio // 100)


def onGameStatusChanged(status):
    """A new round is played: both teams get their tickets and the limit
    that ends the round."""
    if status != STATUS_PLAYING:
        return
    for team in (1, 2):
        tickets = startTickets(team)
        host.sgl_setParam("tickets", team, tickets, 0)
        host.sgl_setParam("ticketLimit", team, LIMIT_TICKETS, LIMIT_ID)
        print("gpm_cq: team %d starts with %d tickets" % (team, tickets), flush=True)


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
