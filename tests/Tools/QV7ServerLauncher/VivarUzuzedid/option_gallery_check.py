#!/usr/bin/env python3
"""Editing check of the option item kinds under a virtual X server (run by
xvfb-run): starts the option gallery, edits items in place with xdotool
(typing and Tab in the edit, the space bar on the check box, a choice of
the drop-down list, a curve point dragged, the colour dialog's Red field
typed, typing and Tab in the spinner) and checks the value changes the
tree reported; then compares a screenshot with the reviewed picture.

Usage: option_gallery_check.py GALLERY FIXTURE.png OUTPUT_FOLDER [--update]
"""
import os
import subprocess
import sys
import threading
import time

from gallery_check import compare_with_fixture, report, screenshot, start_gallery, stop_gallery

ROWS = 9


def xdo(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True, timeout=10)


def main():
    gallery, fixture, out = (os.path.abspath(a) for a in sys.argv[1:4])
    update = "--update" in sys.argv
    os.makedirs(out, exist_ok=True)
    failures = []
    proc, window, places, work = start_gallery(gallery, "VivarUzuzedid options", 2 + ROWS)
    changes = []

    def collect():
        for line in proc.stdout:
            parts = line.rstrip("\n").split(" ", 2)
            if parts[0] == "changed" and len(parts) == 3:
                changes.append((parts[1], parts[2]))

    threading.Thread(target=collect, daemon=True).start()

    def expect(name, value, what):
        deadline = time.time() + 5
        while time.time() < deadline:
            if (name, value) in changes:
                return
            time.sleep(0.1)
        failures.append("%s: no change %s = %s (changes: %s)" % (what, name, value, changes))

    try:
        lx, ly, _, _ = places["list"]
        edge = places["edge"][0]
        geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], check=True,
                             capture_output=True, text=True).stdout
        wx = int([l for l in geo.split() if l.startswith("X=")][0][2:])
        wy = int([l for l in geo.split() if l.startswith("Y=")][0][2:])

        def value_cell(row):
            return lx + edge + 40, ly + places["row%d" % row][0] + 10

        def name_cell(row):
            return lx + 60, ly + places["row%d" % row][0] + 10

        def click(point, window_relative=True):
            if window_relative:
                xdo("mousemove", "--sync", "--window", window, point[0], point[1])
            else:
                xdo("mousemove", "--sync", point[0], point[1])
            xdo("click", 1)
            time.sleep(0.3)

        time.sleep(1.0)
        # Edit: typed text, then Tab on to the next item.
        click(value_cell(0))
        xdo("type", "--delay", 30, "lobby")
        xdo("key", "Tab")
        expect("Name", "lobby", "edit typed and Tab")

        # Check: the space bar flips it.
        click(name_cell(1))
        xdo("key", "space")
        expect("Ranked", "1", "space bar on the check box")

        # Combo: the next choice by the arrow key.
        click(value_cell(2))
        xdo("key", "Down")
        expect("Mode", "ctf", "combo choice")

        # Curve: drag the first point up; the pop-up opens over the value cell.
        click(value_cell(3))
        time.sleep(0.5)
        px = wx + lx + edge + 1 + 1
        py = wy + ly + places["row3"][0] + 1
        xdo("mousemove", "--sync", px + 1, py + 199)
        xdo("mousedown", 1)
        xdo("mousemove", "--sync", px - 4, py + 150)
        # Left of the client area: the first point keeps x 0.
        xdo("mousemove", "--sync", px - 4, py + 100)
        xdo("mouseup", 1)
        time.sleep(0.3)
        click(name_cell(1))
        expect("Envelope", "0.0/1.0/0.0/1.0/0/2/0.000/0.749/0.000/1.000/0.500/0.000/", "curve point dragged")

        # Colour: the dialog's Red field typed, then OK.
        xdo("mousemove", "--sync", "--window", window, *value_cell(4))
        subprocess.Popen(["xdotool", "click", "1"])
        dialog = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Color$"], check=True,
                                capture_output=True, text=True, timeout=20).stdout.split()[0]
        time.sleep(0.5)
        xdo("mousemove", "--sync", "--window", dialog, 170, 21)
        xdo("click", "--repeat", 3, 1)
        xdo("key", "ctrl+a")
        xdo("type", "200")
        xdo("mousemove", "--sync", "--window", dialog, 50, 148)
        xdo("click", 1)
        expect("Tint", "200/20/30", "colour dialog red field")

        # Spinner: typed number, Tab to the slider after it.
        click(value_cell(5))
        xdo("key", "ctrl+a")
        xdo("type", "32")
        xdo("key", "Tab")
        expect("Players", "32", "spinner typed and Tab")
        click(name_cell(8))

        xdo("mousemove", "--sync", 700, 500)
        time.sleep(1.0)
        shot_path = os.path.join(out, "options.png")
        screenshot(window, shot_path)
        if update:
            subprocess.run(["cp", shot_path, fixture], check=True)
        mismatch = compare_with_fixture(shot_path, fixture, out, "options-diff.png")
        if mismatch:
            failures.append(mismatch)
    finally:
        stop_gallery(proc, work)

    return report(failures, "option editing checks passed")


if __name__ == "__main__":
    sys.exit(main())
