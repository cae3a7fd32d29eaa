#!/usr/bin/python3
"""Writes the sample mod's two small soldier skeletons and the two-bone
skeleton of its antenna (version 2 skeleton files: bone count, then per
bone its name, parent, rotation and position).

usage: make_soldier_skeletons.py [FOLDER]

FOLDER defaults to mods/qv7300/Objects/soldiers. Writes soldier_1p.skeleton
(55 bones) and soldier_3p.skeleton (65 bones): a root, a spine of three
bones and every other bone hung below the upper spine, half a unit apart.
The bones the soldier reads by number carry names: 3 spine, 11 neck, 47 head,
and the hand (54 in first person, 64 in third person). antenna.skeleton has
a base and a tip one unit above it. Rerun it when the layout below changes
and commit what it writes.
"""
import os
import struct
import sys

NAMES_1P = {0: "root", 1: "pelvis", 2: "spine1", 3: "spine", 11: "neck", 47: "head", 54: "hand"}
NAMES_3P = {0: "root", 1: "pelvis", 2: "spine1", 3: "spine", 11: "neck", 47: "head", 64: "hand"}


def bone(name, parent, position):
    raw = name.encode("latin-1") + b"\0"
    out = struct.pack("<H", len(raw)) + raw + struct.pack("<h", parent)
    for v in (0.0, 0.0, 0.0, 1.0) + position:
        out += struct.pack("<f", v)
    return out


def skeleton(count, names):
    out = struct.pack("<II", 2, count)
    for i in range(count):
        name = names.get(i, "bone%02d" % i)
        if i == 0:
            out += bone(name, -1, (0.0, 0.0, 0.0))
        elif i <= 3:
            out += bone(name, i - 1, (0.0, 0.5, 0.0))
        else:
            out += bone(name, 3, (0.0, 0.5, 0.0))
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "mods", "qv7300", "Objects", "soldiers")
    os.makedirs(folder, exist_ok=True)
    for name, count, names in (("soldier_1p.skeleton", 55, NAMES_1P), ("soldier_3p.skeleton", 65, NAMES_3P)):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(skeleton(count, names))
    with open(os.path.join(folder, "antenna.skeleton"), "wb") as f:
        f.write(struct.pack("<II", 2, 2) + bone("base", -1, (0.0, 0.0, 0.0)) + bone("tip", 0, (0.0, 1.0, 0.0)))


if __name__ == "__main__":
    main()
