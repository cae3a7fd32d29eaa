#!/usr/bin/env python3
"""The real server, ranked and listed with the listing test's stand-in
master, logs in to our stand-in statistics server at start (the response
proves the game key, the port is sv.gameSpyPort); its administration module
then announces a new game and sends a snapshot, and the stand-in receives
both under the same game id, the snapshot's backslashes sent as byte 1.
Nothing waits in the disk cache and no key is printed.
"""
import argparse
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "MatchMaking", "Server"))
sys.path.insert(0, HERE)
import listing_end_to_end as listing  # noqa: E402
from end_to_end_support import allow_ranked, check, failures, start_ranked_server, stop  # noqa: E402
from stats_server_standin import StatsStandIn, value  # noqa: E402

TRAFFIC_KEY = "tr4ff1cK3y"
CACHE_KEY = "c4cheK3y"
SNAPSHOT = "\\mapname\\probe_map\\gametype\\gpm_cq"

# The administration module of the test's copy of the mod.
PROBE = '''"""Announces a game and sends one snapshot to the statistics server."""
import host


def init():
    host.pers_gamespyStatsNewGame()
    host.pers_gamespyStatsSendSnapshotUpdate(%r)
    print("stats_probe: sent", flush=True)


def shutdown():
    pass


def update():
    pass
''' % SNAPSHOT


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="qv-stats-server-")
    stats = StatsStandIn(TRAFFIC_KEY, listing.GAME_KEY)
    server = None
    try:
        mod = os.path.join(work, "mods", "qv7300")
        listing.copy_sample_mod(args.source, mod)
        allow_ranked(mod)
        with open(os.path.join(mod, "python", "stats_probe.py"), "w") as f:
            f.write(PROBE)

        server, master, query_port, output = start_ranked_server(
                args.server, work, "Stats", "stats_probe",
                ["+statsServer", stats.address, "+statsTrafficKey", TRAFFIC_KEY, "+statsCacheKey", CACHE_KEY])

        check(stats.wait_for(lambda s: len(s.logins) >= 1, 60), "the ranked server logs in to the statistics server")
        got = stats.wait_for(lambda s: any(m.startswith("\\updgame\\") for _, m in s.messages), 60)
        beat, _ = listing.next_heartbeat(master, 60)
        check(beat is not None, "the ranked server is listed")
        output.flush()
        text = open(output.name, errors="replace").read()
        if not check(got, "the new game and the snapshot reach the statistics server"):
            print(text[-3000:])

        if stats.logins:
            _, login, right = stats.logins[0]
            check(right and value(login, "gamename") == "kestra",
                  "the login names the game and its response proves the game key")
            check(value(login, "port") == str(query_port), "the login carries sv.gameSpyPort")
        games = [m for _, m in stats.messages if m.startswith("\\newgame\\")]
        updates = [m for _, m in stats.messages if m.startswith("\\updgame\\")]
        check(len(games) == 1 and value(games[0], "connid") == str(stats.connection_id),
              "one new game comes with the connection id the stand-in gave")
        if games and updates:
            check(value(updates[0], "sesskey") == value(games[0], "sesskey") and value(games[0], "sesskey"),
                  "the snapshot names the new game's id")
            check(value(updates[0], "done") == "0", "an update snapshot is not the final one")
            check(updates[0].endswith("\\gamedata\\" + SNAPSHOT.replace("\\", "\x01")),
                  "the snapshot arrives whole, its backslashes as byte 1")
        check(bool(stats.logins) and all(n == stats.logins[0][0] for n, _ in stats.messages),
              "the game and the snapshot come over the logged-in connection")
        check("The statistics server cannot be reached" not in text, "the server stays ranked")
        cached = [f for _, _, files in os.walk(work) for f in files if f == "StatsCache.dat"]
        check(not cached, "nothing waits in the disk cache")
        check(TRAFFIC_KEY not in text and CACHE_KEY not in text and listing.GAME_KEY not in text,
              "no key is printed")
    finally:
        stop(server)
        stats.close()
        shutil.rmtree(work, ignore_errors=True)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
