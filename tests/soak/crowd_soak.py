#!/usr/bin/env python3
"""A long match on the real server, run by hand (not by CI).

Starts QV7300_v32edu on a copy of the sample mod whose sample_flats layout
has 33 spawn points a team, the teams' lines 30 m apart and facing each
other, and 63 qv_test_client programs (from 127.0.0.2 to 127.0.0.9) that
join, spawn, walk forward and fire for the whole run, so they keep dying and
being spawned again; the ticket ratio is raised so that the run is one round. Once a minute it prints the server's processor time per
second and per frame, its frames per second, its resident memory, the live
objects one client was told of (by template id) and how many clients were
dropped.

Frames per second are read from the server's main thread: every frame that
has time to spare ends in one sleep, so the thread's voluntary context
switches per second are its frames per second while it keeps up (a lock it
waits on counts too, so the figure is an upper bound); a server that falls
behind sleeps less and the figure drops with it.

With --reference N the run ends with scripts/openarena_reference.sh (its
median of N runs) so both figures come from the same hour; the processor
time per playing client and second (the last minute and the whole run) is
printed beside it.

    python3 tests/soak/crowd_soak.py [--bin build/release/bin] [--minutes 20]
                                     [--clients 63] [--reference 3]
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def status_value(path, key):
    try:
        with open(path) as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def spawn_lines(template, z, rotation):
    lines = []
    for x in range(-16, 17):
        lines += [f"Object.create {template}", f"Object.absolutePosition {x}/0/{z}", f"Object.rotation {rotation}"]
    return "\n".join(lines) + "\n"


def prepare(folder):
    mod = os.path.join(folder, "mods", "qv7300")
    shutil.copytree(os.path.join(ROOT, "mods", "qv7300"), mod)
    shutil.copytree(os.path.join(ROOT, "mods", "qv7300"), os.path.join(folder, "client", "mods", "qv7300"))
    with open(os.path.join(mod, "Settings", "maplist.con"), "w") as f:
        f.write('maplist.append "sample_flats" "gpm_cq" 16\n')
    # One long round: the soak measures play, not round changes.
    with open(os.path.join(mod, "Settings", "serversettings.con"), "a") as f:
        f.write("sv.ticketRatio 999\n")
    layout = os.path.join(mod, "Levels", "sample_flats", "GameModes", "gpm_cq", "16", "GamePlayObjects.con")
    with open(layout, "a") as f:
        f.write("rem The soak's spawn lines, facing each other.\n")
        f.write(spawn_lines("sample_spawn_team1", -15, "0/0/0"))
        f.write(spawn_lines("sample_spawn_team2", 15, "180/0/0"))


class LiveObjects:
    """The objects a client's output says exist, by template id."""

    created = re.compile(r"^object (\d+) created template (\d+)")
    removed = re.compile(r"^object (\d+) removed")

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.live = {}
        self.made = 0
        self.gone = 0

    def read(self):
        try:
            with open(self.path, errors="replace") as f:
                f.seek(self.offset)
                text = f.read()
                self.offset = f.tell()
        except OSError:
            return
        for line in text.splitlines():
            m = self.created.match(line)
            if m:
                self.live[m.group(1)] = m.group(2)
                self.made += 1
                continue
            m = self.removed.match(line)
            if m and self.live.pop(m.group(1), None) is not None:
                self.gone += 1

    def by_template(self):
        counts = {}
        for template in self.live.values():
            counts[template] = counts.get(template, 0) + 1
        return ", ".join(f"{t}:{n}" for t, n in sorted(counts.items(), key=lambda e: -e[1]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "bin"))
    parser.add_argument("--minutes", type=float, default=20.0)
    parser.add_argument("--clients", type=int, default=63)
    parser.add_argument("--port", type=int, default=17567)
    parser.add_argument("--reference", type=int, default=0)
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="qv_crowd_soak_")
    prepare(folder)
    seconds = args.minutes * 60.0
    server = subprocess.Popen(
        [os.path.join(args.bin, "QV7300_v32edu"), "+dedicated", "1", "+modPath", "mods/qv7300", "+port",
         str(args.port), "+maxPlayers", "64"],
        cwd=folder, stdin=subprocess.PIPE, stdout=open(os.path.join(folder, "server.txt"), "w"),
        stderr=subprocess.STDOUT)
    clients = []
    try:
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            with open(os.path.join(folder, "server.txt"), errors="replace") as f:
                if "Loaded 100%" in f.read():
                    break
            time.sleep(0.5)
        for i in range(args.clients):
            out = open(os.path.join(folder, "observer.txt"), "w") if i == 0 else subprocess.DEVNULL
            clients.append(subprocess.Popen(
                [os.path.join(args.bin, "qv_test_client"), f"127.0.0.1:{args.port}", "--bind", f"127.0.0.{2 + i % 8}",
                 "--name", f"soak{i}", "--mod", os.path.join(folder, "client", "mods", "qv7300"), "--seconds",
                 str(int(seconds + 120)), "--team", str(1 + i % 2), "--spawn", "--move-forward", "100000", "--fire",
                 "100000"],
                cwd=folder, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL))
            time.sleep(0.1)
        observer = LiveObjects(os.path.join(folder, "observer.txt"))
        main_thread = f"/proc/{server.pid}/task/{server.pid}/status"
        start = time.monotonic()
        last_cpu, last_switches, last_time = cpu_seconds(server.pid), status_value(main_thread,
                                                                                      "voluntary_ctxt_switches"), start
        start_cpu = last_cpu
        minute = 0
        first = None
        print("minute  cpu ms/s  frames/s  cpu ms/frame  rss MB  dropped  live objects by template (made/removed)")
        while time.monotonic() - start < seconds:
            time.sleep(max(0.0, start + 60.0 * (minute + 1) - time.monotonic()))
            minute += 1
            now, cpu = time.monotonic(), cpu_seconds(server.pid)
            switches = status_value(main_thread, "voluntary_ctxt_switches")
            span = now - last_time
            cpu_per_second = (cpu - last_cpu) / span * 1000.0
            frames = (switches - last_switches) / span
            per_frame = cpu_per_second / frames if frames > 0 else float("nan")
            rss = status_value(f"/proc/{server.pid}/status", "VmRSS") / 1024.0
            dropped = sum(1 for c in clients if c.poll() is not None)
            observer.read()
            print(f"{minute:6d}  {cpu_per_second:8.1f}  {frames:8.1f}  {per_frame:12.2f}  {rss:6.1f}  {dropped:7d}  "
                  f"{observer.by_template()} ({observer.made}/{observer.gone})", flush=True)
            if minute == 2:
                first = per_frame
            last_cpu, last_switches, last_time = cpu, switches, now
            if server.poll() is not None:
                print("the server ended", flush=True)
                break
        per_client = cpu_per_second * 1000.0 / max(1, args.clients - dropped)
        print(f"last minute: {per_client:.0f} us of processor time per playing client per second"
              + (f"; minute {minute} / minute 2 per frame: {per_frame / first:.2f}" if first else ""), flush=True)
        # A single minute swings with the fight (how many are alive and
        # firing); the whole run is the steadier figure.
        whole = (last_cpu - start_cpu) / max(1e-9, last_time - start) * 1e6 / max(1, args.clients - dropped)
        print(f"whole run: {whole:.0f} us of processor time per playing client per second", flush=True)
    finally:
        for c in clients:
            if c.poll() is None:
                c.send_signal(signal.SIGTERM)
        for c in clients:
            try:
                c.wait(timeout=10)
            except subprocess.TimeoutExpired:
                c.kill()
        if server.poll() is None:
            server.stdin.write(b"quit\n")
            server.stdin.flush()
            try:
                server.wait(timeout=20)
            except subprocess.TimeoutExpired:
                server.kill()
        print(f"output kept in {folder}", flush=True)
    if args.reference > 0:
        subprocess.call(["bash", os.path.join(ROOT, "scripts", "openarena_reference.sh"), str(args.reference)])


if __name__ == "__main__":
    sys.exit(main())
