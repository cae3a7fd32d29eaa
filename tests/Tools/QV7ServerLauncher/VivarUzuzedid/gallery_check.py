#!/usr/bin/env python3
"""Window check of the control gallery under a virtual X server (run by
xvfb-run): starts the gallery, takes a screenshot with ImageMagick's import,
compares it with the reviewed picture (compare -metric AE -fuzz 2%), probes
the button face, the band under the tab row and a hovered button against
colours computed from the scheme's numbers, and moves the pointer with
xdotool.

Usage: gallery_check.py GALLERY FIXTURE.png OUTPUT_FOLDER [--update]
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../fixtures/vivar"))
import make_shades  # noqa: E402

BUTTON = (210, 220, 210)


def band(first, second, d):
    return tuple((first[i] * (64 - d) + second[i] * d) // 64 for i in range(3))


def screenshot(window, path):
    subprocess.run(["import", "-window", window, path], check=True)
    ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    # P6 header: magic, width, height, maximum, one white space each.
    parts = ppm.split(maxsplit=4)
    width, height = int(parts[1]), int(parts[2])
    data = parts[4]
    return width, height, data


def pixel(shot, x, y):
    width, _, data = shot
    i = (y * width + x) * 3
    return tuple(data[i:i + 3])


def start_gallery(gallery, title, place_lines):
    """Starts a gallery program on the virtual display in a scratch folder;
    returns the process, its window id, the places it printed (name: numbers)
    and the folder."""
    work = tempfile.mkdtemp(prefix="vivar-gallery-")
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    proc = subprocess.Popen([gallery], cwd=work, stdout=subprocess.PIPE, text=True, env=env)
    try:
        places = {}
        for _ in range(place_lines):
            name, *values = proc.stdout.readline().split()
            places[name] = [int(v) for v in values]
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", title],
                                check=True, capture_output=True, text=True, timeout=20).stdout.split()[0]
    except BaseException:
        stop_gallery(proc, work)
        raise
    return proc, window, places, work


def stop_gallery(proc, work):
    proc.terminate()
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    subprocess.run(["rm", "-rf", work])


def report(failures, passed_text):
    """Prints the failures, or the text when there are none; the exit code."""
    for f in failures:
        print("FAIL:", f)
    if failures:
        return 1
    print(passed_text)
    return 0


def reviewed_shot(window, pointer, out, name, fixture, update):
    """Moves the pointer out of the way, lets the window paint, takes the
    screenshot OUT/NAME.png (copied over the fixture with update) and
    compares it with the fixture; returns the shot and the mismatch or None."""
    subprocess.run(["xdotool", "mousemove", "--sync", str(pointer[0]), str(pointer[1])], check=True, timeout=10)
    time.sleep(1.0)
    shot_path = os.path.join(out, name + ".png")
    shot = screenshot(window, shot_path)
    if update:
        subprocess.run(["cp", shot_path, fixture], check=True)
    return shot, compare_with_fixture(shot_path, fixture, out, name + "-diff.png")


def compare_with_fixture(shot_path, fixture, out, diff_name):
    """The number of pixels that differ (fuzz 2%), or a reason; None when none differ."""
    result = subprocess.run(["compare", "-metric", "AE", "-fuzz", "2%", shot_path, fixture,
                             os.path.join(out, diff_name)], capture_output=True, text=True)
    differing = result.stderr.strip().split()[0] if result.stderr.strip() else "?"
    if result.returncode == 2 or differing != "0":
        return "screenshot differs from %s in %s pixels (see %s)" % (fixture, differing, out)
    return None


def main():
    gallery, fixture, out = (os.path.abspath(a) for a in sys.argv[1:4])
    update = "--update" in sys.argv
    os.makedirs(out, exist_ok=True)
    failures = []
    proc, window, places, work = start_gallery(gallery, "VivarUzuzedid gallery", 3)
    try:
        # The pointer away from every control.
        shot, mismatch = reviewed_shot(window, (700, 500), out, "gallery", fixture, update)
        if mismatch:
            failures.append(mismatch)

        # The 64-pixel-high face: row y of the face is band 63 - y, from the
        # dark shade at the bottom to the light shade at the top; rows 0 and
        # 63 are the outline, 1 and 62 the rim.
        fx, fy, fw, fh = places["face"]
        assert fh == 64
        dark = make_shades.shade(BUTTON, 36)
        light = make_shades.shade(BUTTON, 33)
        colours = set()
        for y in range(2, 62):
            want = band(dark, light, 63 - y)
            got = pixel(shot, fx + 4, fy + y)
            colours.add(got)
            if got != want:
                failures.append("face row %d: %s, expected %s" % (y, got, want))
        if len(colours) != 60:
            failures.append("face rows 2 to 61 show %d colours, expected 60" % len(colours))

        row_bottom = places["tabRowBottom"][0]
        for y in range(row_bottom, row_bottom + 3):
            if pixel(shot, 600, y) != (240, 240, 240):
                failures.append("band under the tab row at y %d: %s" % (y, pixel(shot, 600, y)))

        # Hover: the pointer over the second button makes its face glow.
        hx, hy, hw, hh = places["hover"]
        before = pixel(shot, hx + 4, hy + 30)
        subprocess.run(["xdotool", "mousemove", "--sync", "--window", window, str(hx + hw // 2), str(hy + hh // 2)],
                       check=True, timeout=10)
        time.sleep(0.5)
        hovered = screenshot(window, os.path.join(out, "gallery-hover.png"))
        after = pixel(hovered, hx + 4, hy + 30)
        glow = make_shades.shade(BUTTON, 40)
        want = band(make_shades.shade(glow, 36), make_shades.shade(glow, 33), 63 - 30)
        if before == after:
            failures.append("hovered face did not change (%s)" % (before,))
        if after != want:
            failures.append("hovered face %s, expected %s" % (after, want))
    finally:
        stop_gallery(proc, work)

    return report(failures, "gallery window checks passed")


if __name__ == "__main__":
    sys.exit(main())
