"""The sample conquest game mode's rules, run against a host module of
plain Python objects: who stands at a point decides its capture rate, the
flag reaching the top or the bottom decides its team, deaths and held
points cost tickets, and kills and captures score.

usage: conquest_capture_test.py MOD_PYTHON_FOLDER"""

import sys
import types
import unittest

# The script under test is imported from the mod: leave no byte code there.
sys.dont_write_bytecode = True


class Point:
    """A control point as the script sees it."""

    def __init__(self, team=0, radius=8.0, unable=0, get=10.0, lose=20.0):
        self.position = (0.0, 0.0, 20.0)
        self.params = {"team": team, "flag": team, "unableToChangeTeam": unable,
                       "timeToGetControl": get, "timeToLoseControl": lose,
                       "takeOverChangePerSecond": None}
        self.radius = radius

    def getPosition(self):
        return self.position

    def getTemplateProperty(self, name):
        return self.radius if name == "radius" else None

    def cp_getParam(self, name):
        return self.params[name]

    def cp_setParam(self, name, value):
        self.params[name] = value


class Soldier:
    def __init__(self, position):
        self.position = position

    def getPosition(self):
        return self.position


def makeHost(players, points):
    """players: index -> (team, alive, position or None)."""
    host = types.ModuleType("host")
    host.pmgr_getPlayers = lambda: tuple(players)
    values = {"team": lambda p: p[0], "alive": lambda p: 1 if p[1] else 0,
              "vehicle": lambda p: Soldier(p[2]) if p[2] is not None else None}
    host.pmgr_p_get = lambda name, index: values[name](players[index])
    host.omgr_getObjectsOfType = lambda name: list(points)
    host.timer_getWallTime = lambda: 0.0
    # The round's team values, the players' scores and the score manager's
    # points (as ScoreManagerSetup.con sets them).
    host.params = {("tickets", 1): 50, ("tickets", 2): 50,
                   ("ticketChangePerSecond", 1): 0.0, ("ticketChangePerSecond", 2): 0.0}
    host.sgl_getParam = lambda name, team, id: host.params[(name, team)]
    host.sgl_setParam = lambda name, team, value, id: host.params.__setitem__((name, team), value)
    host.scores = {}
    host.pmgr_getScore = lambda index, key: host.scores.get((index, key), 0)
    host.pmgr_setScore = lambda index, key, value: host.scores.__setitem__((index, key), value)
    awards = {"kill": "2", "TK": "-4", "death": "0", "assistKill": "1", "soldierRevive": "2",
              "controlPointCapture": "4"}
    host.rcon_invoke = lambda line: awards.get(line.split(".", 1)[1], "?") + "\n"
    return host


def loadScript(host):
    sys.modules["host"] = host
    sys.modules.pop("gpm_cq", None)
    import gpm_cq
    return gpm_cq


AT = (1.0, 0.0, 22.0)      # within 8 of the point
AWAY = (30.0, 0.0, 20.0)   # outside


class CaptureRate(unittest.TestCase):
    def rateAfterLook(self, point, players):
        script = loadScript(makeHost(players, [point]))
        script.roundPlayed = True
        script.CaptureWatch().onTrigger()
        return point.params["takeOverChangePerSecond"]

    def test_rates(self):
        cases = [
            # owner, players at the point, rate, flag afterwards
            (0, {0: (1, True, AT)}, 1.0 / 10.0, 1),
            (0, {0: (2, True, AT)}, 1.0 / 10.0, 2),
            (0, {0: (1, True, AT), 1: (2, True, AT)}, 0.0, 0),   # contested
            (0, {0: (1, False, AT)}, 0.0, 0),                    # dead
            (0, {0: (1, True, None)}, 0.0, 0),                   # no soldier
            (0, {0: (1, True, AWAY)}, 0.0, 0),                   # too far
            (0, {0: (-1, True, AT)}, 0.0, 0),                    # no team
            (1, {0: (1, True, AT)}, 0.0, 1),                     # own point
            (1, {0: (2, True, AT)}, -1.0 / 20.0, 1),             # enemy's point
            (1, {0: (2, True, AT), 1: (1, True, AWAY)}, -1.0 / 20.0, 1),
        ]
        for owner, players, rate, flag in cases:
            with self.subTest(owner=owner, players=players):
                point = Point(team=owner)
                self.assertAlmostEqual(self.rateAfterLook(point, players), rate)
                self.assertEqual(point.params["flag"], flag)
                self.assertEqual(point.params["team"], owner)

    def test_a_point_that_cannot_change_team_is_left_alone(self):
        point = Point(team=1, unable=1)
        self.assertIsNone(self.rateAfterLook(point, {0: (2, True, AT)}))

    def test_nothing_is_looked_at_between_rounds(self):
        point = Point()
        script = loadScript(makeHost({0: (1, True, AT)}, [point]))
        script.roundPlayed = False
        script.CaptureWatch().onTrigger()
        self.assertIsNone(point.params["takeOverChangePerSecond"])


class OwnerChange(unittest.TestCase):
    def test_the_top_gives_the_flag_team_the_bottom_makes_the_point_neutral(self):
        script = loadScript(makeHost({}, []))
        point = Point(team=0)
        point.params["flag"] = 2
        script.onControlPointChangedOwner(point, 1)
        self.assertEqual(point.params["team"], 2)
        script.onControlPointChangedOwner(point, 0)
        self.assertEqual((point.params["team"], point.params["flag"]), (0, 0))


class Player:
    def __init__(self, index):
        self.index = index


class TicketsAndScore(unittest.TestCase):
    def setUp(self):
        self.host = makeHost({0: (1, True, AT), 1: (2, True, AWAY), 2: (1, True, AWAY)}, [])
        self.script = loadScript(self.host)
        self.script.roundPlayed = True

    def test_a_kill_scores_the_killer_and_a_team_kill_costs_him(self):
        self.script.onPlayerKilled(Player(1), Player(0), None, ((Player(2), 1),), None)
        self.script.onPlayerKilled(Player(2), Player(0), None, (), None)
        # A suicide and a death nobody caused score nothing.
        self.script.onPlayerKilled(Player(0), Player(0), None, (), None)
        self.script.onPlayerKilled(Player(1), None, None, (), None)
        self.assertEqual(self.host.scores, {(0, "kills"): 1, (0, "TKs"): 1, (0, "score"): 2 - 4,
                                            (2, "score"): 1})

    def test_each_death_costs_the_team_a_ticket_down_to_none(self):
        self.host.params[("tickets", 2)] = 1
        self.script.onPlayerDeath(Player(1), None)
        self.script.onPlayerDeath(Player(1), None)
        self.script.onPlayerDeath(Player(0), None)
        self.assertEqual((self.host.params[("tickets", 1)], self.host.params[("tickets", 2)]), (49, 0))
        self.assertEqual(self.host.scores[(1, "deaths")], 2)
        # Between rounds nothing is counted.
        self.script.roundPlayed = False
        self.script.onPlayerDeath(Player(0), None)
        self.assertEqual(self.host.params[("tickets", 1)], 49)

    def test_the_team_holding_fewer_points_bleeds_by_the_difference(self):
        rate = self.script.BLEED_PER_POINT
        cases = [
            ((1, 1, 0), (0.0, -2 * rate)),
            ((1, 2, 0), (0.0, 0.0)),
            ((2, 2, 1), (-rate, 0.0)),
            ((0, 0, 0), (0.0, 0.0)),
        ]
        for owners, rates in cases:
            with self.subTest(owners=owners):
                self.script.updateBleed([Point(team=t) for t in owners])
                self.assertEqual((self.host.params[("ticketChangePerSecond", 1)],
                                  self.host.params[("ticketChangePerSecond", 2)]), rates)

    def test_a_capture_scores_the_capturing_players_at_the_point(self):
        point = Point(team=0)
        point.params["flag"] = 1
        self.script.onControlPointChangedOwner(point, 1)
        # Player 0 stands at the point; player 2, of the same team, away.
        self.assertEqual(self.host.scores, {(0, "score"): 4})


class LoadAndUnload(unittest.TestCase):
    def test_unloading_removes_every_handler_and_the_capture_timer(self):
        host = makeHost({}, [])
        handlers = []
        statusHandlers = []
        timers = []
        host.registerHandler = lambda name, fn, *always: handlers.append((name, fn))
        host.unregisterHandler = lambda name, fn: handlers.remove((name, fn))
        host.registerGameStatusHandler = statusHandlers.append
        host.unregisterGameStatusHandler = statusHandlers.remove
        host.timer_created = timers.append
        host.timer_destroy = timers.remove
        script = loadScript(host)
        script.init()
        self.assertTrue(handlers)
        self.assertEqual(len(timers), 1)
        script.deinit()
        self.assertEqual(handlers, [])
        self.assertEqual(statusHandlers, [])
        self.assertEqual(timers, [])


if __name__ == "__main__":
    sys.path.insert(0, sys.argv.pop(1) + "/game/gamemodes")
    unittest.main()
