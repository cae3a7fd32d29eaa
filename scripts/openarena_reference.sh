#!/usr/bin/env bash
# The reference figure beside bench_game_server_frame: Debian's
# openarena-server with 16 bots, its processor time per client and second
# while they play. Each run starts the server on oa_dm1 with 16 bots, lets
# them join, then reads the process's user and system time from /proc over
# the measured span; the median of the runs is printed in microseconds per
# client per second.
#
#   bash scripts/openarena_reference.sh [RUNS [SECONDS]]   (default 3 runs of 30 s)
#
# Needs the openarena-server package (apt-get install openarena-server).
set -euo pipefail
runs="${1:-3}"
seconds="${2:-30}"
server=/usr/games/openarena-server
if [ ! -x "$server" ]; then
  echo "openarena_reference: $server is missing (apt-get install openarena-server)" >&2
  exit 2
fi
python3 - "$server" "$runs" "$seconds" <<'PY'
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

server, runs, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
bots = ["sarge", "liz", "grism", "kyonshi", "major", "merman", "penguin", "tony",
        "angelyss", "arachna", "assassin", "ayumi", "beret", "broadklin", "dark", "gargoyle"]
ticks = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks


figures = []
for run in range(runs):
    with tempfile.TemporaryDirectory() as home:
        args = [server, "+set", "dedicated", "1", "+set", "net_port", str(27960 + run), "+set", "bot_enable", "1",
                "+set", "sv_maxclients", "20", "+set", "fs_homepath", home, "+map", "oa_dm1"]
        for bot in bots:
            args += ["+addbot", bot, "3"]
        log = open(os.path.join(home, "out.txt"), "w")
        p = subprocess.Popen(args, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        try:
            time.sleep(15)
            with open(os.path.join(home, "out.txt")) as f:
                joined = f.read().count("entered the game")
            before, t0 = cpu_seconds(p.pid), time.monotonic()
            time.sleep(seconds)
            after, t1 = cpu_seconds(p.pid), time.monotonic()
        finally:
            p.send_signal(signal.SIGTERM)
            p.wait()
        per_client = (after - before) / (t1 - t0) / joined * 1e6
        figures.append(per_client)
        print(f"run {run + 1}: {joined} bots, {after - before:.2f} s of processor time in {t1 - t0:.1f} s: "
              f"{per_client:.0f} us per client per second")
print(f"median: {statistics.median(figures):.0f} us per client per second")
PY
