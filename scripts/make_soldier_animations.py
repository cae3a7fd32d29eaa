#!/usr/bin/python3
"""Writes the sample soldiers' one bone animation: a walk cycle of 24 frames
(one second at 24 frames a second) that holds the root bone still (a version
4 bone animation file: one track of bone 0, seven channels of one constant
run each, the rotation the identity). The sample animation system plays it
while a soldier moves, so its step cycle paces the footsteps.

usage: make_soldier_animations.py [FOLDER]

FOLDER defaults to mods/qv7300/Objects/soldiers/animations. Rerun it when the
layout below changes and commit what it writes.
"""
import os
import struct
import sys

FRAMES = 24


def still_animation(frames):
    out = struct.pack("<IHHI", 4, 1, 0, frames)  # version, one track, bone 0, frames
    out += struct.pack("<B", 15)  # position precision
    out += struct.pack("<H", 14)  # seven channels of two words each
    for channel in range(7):
        value = 32767 if channel == 3 else 0  # the identity rotation, no offset
        out += struct.pack("<HHh", 2, frames | 0x80 | (2 << 8), value)
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "mods", "qv7300", "Objects", "soldiers", "animations")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "walk.baf"), "wb") as f:
        f.write(still_animation(FRAMES))


if __name__ == "__main__":
    main()
