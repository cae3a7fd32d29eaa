"""The sample conquest game mode's capture rules, run against a host module
of plain Python objects: who stands at a point decides its capture rate,
and the flag reaching the top or the bottom decides its team.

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
