#!/usr/bin/env python3
"""The real server's scripts ask our stand-in web back-end about the test
client's player: an administration module calls the statistics, awards,
rank and disconnect functions when the player connects, and notes what its
handlers hear. The back-end's request lines carry their parameters in
order; the statistics event comes once per "pid" row and its handler reads
the downloaded values; a rank report the back-end fails three times is
answered once; a profile id up to 1999 names no player.
"""
import argparse
import os
import shutil
import subprocess
import sys
import json
import tempfile
import time
from urllib.parse import parse_qsl

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "MatchMaking", "Server"))
import listing_end_to_end as listing  # noqa: E402
from end_to_end_support import check, failures, start_web_standin, stop  # noqa: E402

KEY = "00112233445566778899aabbccddeeff"
CHAIN = "0f0e0d0c0b0a09080706050403020100"
PROFILE = 5003

PROBE = '''"""Notes what the online services answer for each joining player."""
import os

import host

_notes = None


def _plain(value):
    """A player as its index, so the notes read back as plain values."""
    if isinstance(value, tuple):
        return tuple(_plain(v) for v in value)
    return value.index if type(value).__name__ == "Player" else value


def _note(*args):
    with open(_notes, "a") as f:
        f.write(repr(_plain(args)) + "\\n")


def _attempt(call):
    try:
        return call()
    except Exception as e:
        return type(e).__name__ + ": " + str(e)


def onConnect(player):
    _note("connect", player)
    _note("stats", host.pers_plrRequestStats(player.index, 1, "&info=kills,deaths", 0))
    _note("awards", host.pers_plrRequestAwards(player.index, 1, ""))
    _note("rank", host.pers_plrSetRank(%(profile)d, 5, 1, 10, 2, 20, 3, 0))
    _note("disconnect", host.pers_plrDisconnect(%(profile)d, 4, 10, 5, 20, 6, 0))
    _note("low", _attempt(lambda: host.pers_plrSetRank(1999, 5, 1, 10, 2, 20, 3, 0)))


def onStats(*args):
    _note("PlayerStatsResponse", args[0], args[1], _attempt(lambda: host.pers_getStatsKeyVal("kills", %(profile)d)))


def _answer(name):
    return lambda *args: _note(name, *args)


def init():
    global _notes
    _notes = os.path.join(host.sgl_getModDirectory() or "mods/qv7300", "probe.txt")
    host.registerHandler("PlayerConnect", onConnect, 1)
    host.registerHandler("PlayerStatsResponse", onStats, 1)
    for name in ("PlayerAwardsResponse", "PlayerSetRankResponse", "PlayerDisconnectResponse"):
        host.registerHandler(name, _answer(name), 1)


def shutdown():
    pass


def update():
    pass
''' % {"profile": PROFILE}

STATS = "O\nH\tasof\tcb\nD\t1\tx\nH\tpid\tnick\tkills\nD\t%d\tProbe\t12\nD\t42\tOther\t3\nD\t43\tThird\t4\n$\n" % PROFILE
AWARDS = "O\nH\tpid\tnick\tasof\nD\t%d\tProbe\t1\nH\taward\tlevel\twhen\tfirst\nD\t115_2\t0\t30\t5\n$\n" % PROFILE
ACCEPTED = "O\nH\tasof\nD\t1\nH\tresult\nD\tok\n$\n"


def names(line):
    return [name for name, _ in parse_qsl(line.split("?", 1)[1], keep_blank_values=True)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--client", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="qv-player-queries-")
    web = server = client = None
    try:
        mod = os.path.join(work, "mods", "qv7300")
        listing.copy_sample_mod(args.source, mod)
        with open(os.path.join(mod, "python", "stats_probe.py"), "w") as f:
            f.write(PROBE)
        with open(os.path.join(work, "replies.json"), "w") as f:
            json.dump({"/getplayerinfo.aspx": [200, STATS], "/getawardsinfo.aspx": [200, AWARDS],
                       "/rankchange.aspx": [503, "busy"], "/playerdisconnect.aspx": [200, ACCEPTED]}, f)
        web, web_port = start_web_standin(work, os.path.join(work, "replies.json"))

        game_port = listing.free_udp_port()
        config = os.path.join(work, "serversettings.con")
        with open(config, "w") as f:
            f.write('sv.serverName "Queries"\nsv.internet 0\nsv.adminScript "stats_probe"\n')
        output = open(os.path.join(work, "server.out"), "w+")
        server = subprocess.Popen([args.server, "+dedicated", "1", "+modPath", "mods/qv7300", "+port", str(game_port),
                                   "+config", config, "+webBackend", "http://127.0.0.1:" + web_port,
                                   "+tokenKey", KEY, "+tokenChainBlock", CHAIN],
                                  cwd=work, env=dict(os.environ, XDG_DATA_HOME=os.path.join(work, "home")),
                                  stdin=subprocess.PIPE, stdout=output, stderr=subprocess.STDOUT)
        time.sleep(3)
        client = subprocess.Popen([args.client, "127.0.0.1:%d" % game_port, "--name", "Probe",
                                   "--profile", str(PROFILE), "--mod", mod, "--seconds", "20"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        probe = os.path.join(mod, "probe.txt")
        notes = []
        end = time.time() + 60
        while time.time() < end:
            if os.path.exists(probe):
                notes = [eval(line) for line in open(probe).read().splitlines()]
                if any(n[0] == "PlayerSetRankResponse" for n in notes) and \
                        any(n[0] == "PlayerDisconnectResponse" for n in notes):
                    break
            time.sleep(0.5)
        time.sleep(3)
        notes = [eval(line) for line in open(probe).read().splitlines()] if os.path.exists(probe) else []
        requests = open(os.path.join(work, "requests.log")).read().splitlines()

        connects = [n for n in notes if n[0] == "connect"]
        if not check(len(connects) == 1, "the client's player reaches the probe once"):
            print(open(output.name, errors="replace").read()[-3000:])
            return 1
        index = connects[0][1]
        check(("stats", 1) in notes and ("awards", 1) in notes, "the statistics and awards requests are accepted")
        check(("rank", 1) in notes and ("disconnect", 1) in notes, "the rank and disconnect reports are accepted")
        check(("low", "RuntimeError: no such player") in notes, "a profile id of 1999 names no player")

        stats = [r for r in requests if r.startswith("GET /getplayerinfo.aspx?")]
        check(len(stats) == 1 and names(stats[0]) == ["auth", "info", "gsa"],
              "getplayerinfo.aspx carries auth, the caller's parameters and gsa, in order")
        check(len(stats) == 1 and "&info=kills%2Cdeaths&" in stats[0], "the caller's value is percent-encoded")
        answers = [n for n in notes if n[0] == "PlayerStatsResponse"]
        check(sorted(answers, key=repr) == sorted([("PlayerStatsResponse", 1, index, "12"),
                                                   ("PlayerStatsResponse", 1, None, "12"),
                                                   ("PlayerStatsResponse", 1, None, "12")], key=repr),
              "event 19 comes once per pid row, the handler reading the downloaded kills")

        awards = [n for n in notes if n[0] == "PlayerAwardsResponse"]
        check(awards == [("PlayerAwardsResponse", 1, index, ((115, 2),))], "event 20 gives the award 115 level 2")

        ranks = [r for r in requests if r.startswith("GET /rankchange.aspx?")]
        check(len(ranks) == 3, "the failing rank report is tried three times")
        check(bool(ranks) and names(ranks[0]) == ["auth", "rank", "gs", "xp", "ab", "gsa", "guid"],
              "rankchange.aspx carries auth, rank, gs, xp, ab, gsa, guid in order")
        answered = [n for n in notes if n[0] == "PlayerSetRankResponse"]
        check(len(answered) == 1 and answered[0][1:3] == (0, index) and answered[0][4:] == (1, 2, 3),
              "three failed attempts give one event 21 with the caller's values")

        gone = [r for r in requests if r.startswith("GET /playerdisconnect.aspx?")]
        check(len(gone) == 1 and names(gone[0]) == ["auth", "gs", "xp", "ab", "gsa", "guid"],
              "playerdisconnect.aspx carries auth, gs, xp, ab, gsa, guid in order")
        left = [n for n in notes if n[0] == "PlayerDisconnectResponse"]
        check(len(left) == 1 and left[0][1:3] == (1, PROFILE) and left[0][4:] == (4, 5, 6),
              "the accepted disconnect report gives event 57 with the caller's values")
        text = open(output.name, errors="replace").read()
        check("auth=" not in text and KEY not in text, "no URL or key is printed")
    finally:
        stop(client, polite=False)
        stop(server)
        stop(web, polite=False)
        shutil.rmtree(work, ignore_errors=True)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
