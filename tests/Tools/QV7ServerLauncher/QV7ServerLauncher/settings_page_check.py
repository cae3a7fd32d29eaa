#!/usr/bin/env python3
"""Window check of the server settings page under a virtual X server (run
by xvfb-run): starts the page window, selects ServerName with xdotool and
checks that the information panel shows its description, types a name and
Enter in its value cell and checks that sv.serverName answers it; then
compares a screenshot with the reviewed picture.

Usage: settings_page_check.py PROGRAM FIXTURE.png OUTPUT_FOLDER [--update]
"""
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../VivarUzuzedid"))
from gallery_check import compare_with_fixture, report, screenshot, start_gallery, stop_gallery  # noqa: E402

DESCRIPTION = "The name players see in the server browser (at most 32 characters)."
NAME = "Lobby of the test"


def xdo(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True, timeout=10)


def main():
    program, fixture, out = (os.path.abspath(a) for a in sys.argv[1:4])
    update = "--update" in sys.argv
    os.makedirs(out, exist_ok=True)
    failures = []
    proc, window, places, work = start_gallery(program, "Launcher settings page", 3)
    lines = []

    def collect():
        for line in proc.stdout:
            lines.append(line.rstrip("\n"))

    threading.Thread(target=collect, daemon=True).start()

    def expect(line, what):
        deadline = time.time() + 5
        while time.time() < deadline:
            if line in lines:
                return
            time.sleep(0.1)
        failures.append("%s: no line %r (lines: %s)" % (what, line, lines[-5:]))

    try:
        lx, ly, _, _ = places["list"]
        edge = places["edge"][0]
        row = places["serverName"][0]
        if row < 0:
            failures.append("no ServerName row")
            return report(failures, "")

        def click(x, y):
            xdo("mousemove", "--sync", "--window", window, x, y)
            xdo("click", 1)
            time.sleep(0.3)

        time.sleep(1.0)
        click(lx + 60, ly + row + 10)
        expect("info " + DESCRIPTION, "ServerName selected")

        click(lx + edge + 40, ly + row + 10)
        xdo("key", "ctrl+a")
        xdo("type", "--delay", 30, NAME)
        xdo("key", "Return")
        expect("answer sv.serverName " + NAME, "name typed and Enter")

        xdo("mousemove", "--sync", 700, 500)
        time.sleep(1.0)
        shot_path = os.path.join(out, "settings_page.png")
        screenshot(window, shot_path)
        if update:
            subprocess.run(["cp", shot_path, fixture], check=True)
        mismatch = compare_with_fixture(shot_path, fixture, out, "settings_page-diff.png")
        if mismatch:
            failures.append(mismatch)
    finally:
        stop_gallery(proc, work)

    return report(failures, "settings page window checks passed")


if __name__ == "__main__":
    sys.exit(main())
