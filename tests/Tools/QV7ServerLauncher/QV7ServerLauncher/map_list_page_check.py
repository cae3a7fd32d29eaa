#!/usr/bin/env python3
"""Window check of the map-list page under a virtual X server (run by
xvfb-run): starts the page window, double-clicks the first level with
xdotool and checks that the map list shows it as "<display name> [gpm_cq]";
then compares a screenshot with the reviewed picture.

Usage: map_list_page_check.py PROGRAM FIXTURE.png OUTPUT_FOLDER [--update]
"""
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../VivarUzuzedid"))
from gallery_check import compare_with_fixture, report, screenshot, start_gallery, stop_gallery  # noqa: E402


def xdo(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True, timeout=10)


def main():
    program, fixture, out = (os.path.abspath(a) for a in sys.argv[1:4])
    update = "--update" in sys.argv
    os.makedirs(out, exist_ok=True)
    failures = []
    proc, window, places, work = start_gallery(program, "Launcher map list page", 2)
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
        lx, ly, _, _ = places["levels"]
        row = places["firstLevel"][0]
        if row < 0:
            failures.append("no level row")
            return report(failures, "")
        time.sleep(1.0)
        xdo("mousemove", "--sync", "--window", window, lx + 40, ly + row + 8)
        xdo("click", "--repeat", 2, "--delay", 80, 1)
        expect("maplist Sample Flats [gpm_cq]", "first level double-clicked")

        xdo("mousemove", "--sync", 700, 500)
        time.sleep(1.0)
        shot_path = os.path.join(out, "map_list_page.png")
        screenshot(window, shot_path)
        if update:
            subprocess.run(["cp", shot_path, fixture], check=True)
        mismatch = compare_with_fixture(shot_path, fixture, out, "map_list_page-diff.png")
        if mismatch:
            failures.append(mismatch)
    finally:
        stop_gallery(proc, work)

    return report(failures, "map list page window checks passed")


if __name__ == "__main__":
    sys.exit(main())
