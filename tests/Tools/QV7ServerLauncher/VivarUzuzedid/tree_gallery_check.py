#!/usr/bin/env python3
"""Window check of the option tree under a virtual X server (run by
xvfb-run): starts the tree gallery, takes a screenshot with ImageMagick's
import and compares it with the reviewed picture (compare -metric AE -fuzz
2%); then clicks a collapsed group's expand button and turns the wheel one
step with xdotool, checking each time that the picture changed as it should.

Usage: tree_gallery_check.py GALLERY FIXTURE.png OUTPUT_FOLDER [--update]
"""
import os
import subprocess
import sys
import time

from gallery_check import pixel, report, reviewed_shot, screenshot, start_gallery, stop_gallery

DARK = (50, 50, 50)
WHITE = (255, 255, 255)


def main():
    gallery, fixture, out = (os.path.abspath(a) for a in sys.argv[1:4])
    update = "--update" in sys.argv
    os.makedirs(out, exist_ok=True)
    failures = []
    proc, window, places, work = start_gallery(gallery, "VivarUzuzedid tree", 3)
    try:
        shot, mismatch = reviewed_shot(window, (415, 575), out, "tree", fixture, update)
        if mismatch:
            failures.append(mismatch)

        lx, ly, lw, lh = places["list"]
        top = places["group2"][0]
        edge = places["edge"][0]
        # Group 2's button: x 3 to 11, y top + 6 to top + 14; the plus sign's
        # vertical bar at x 7 above the middle.
        bar = (lx + 7, ly + top + 8)
        below = (lx + edge, ly + top + 21 + 10)  # the row under group 2, at the column edge
        if pixel(shot, *bar) != DARK:
            failures.append("collapsed group shows no plus sign: %s" % (pixel(shot, *bar),))
        if pixel(shot, *below) == DARK:
            failures.append("the row under the collapsed group has a value column")

        subprocess.run(["xdotool", "mousemove", "--sync", "--window", window, str(bar[0]), str(bar[1] + 2)],
                       check=True, timeout=10)
        subprocess.run(["xdotool", "click", "1"], check=True, timeout=10)
        time.sleep(0.5)
        expanded = screenshot(window, os.path.join(out, "tree-expanded.png"))
        if pixel(expanded, *bar) != WHITE:
            failures.append("expanded group shows no minus sign: %s" % (pixel(expanded, *bar),))
        if pixel(expanded, *below) != DARK:
            failures.append("the group's first setting (with its value column) is not under it: %s"
                            % (pixel(expanded, *below),))

        # One wheel step down scrolls 16 pixels: the first separator (y 20)
        # moves to y 4.
        x = lx + 100
        if pixel(expanded, x, ly + 20) != DARK or pixel(expanded, x, ly + 4) == DARK:
            failures.append("first separator not at y 20 before scrolling")
        subprocess.run(["xdotool", "mousemove", "--sync", "--window", window, str(x), str(ly + 100)],
                       check=True, timeout=10)
        subprocess.run(["xdotool", "click", "5"], check=True, timeout=10)
        time.sleep(0.5)
        scrolled = screenshot(window, os.path.join(out, "tree-scrolled.png"))
        if pixel(scrolled, x, ly + 4) != DARK or pixel(scrolled, x, ly + 20) == DARK:
            failures.append("after one wheel step the first separator is not at y 4")
    finally:
        stop_gallery(proc, work)

    return report(failures, "tree window checks passed")


if __name__ == "__main__":
    sys.exit(main())
