#!/usr/bin/python3
"""Writes the skeleton and bone animation files the animation tests read,
field by field from the documented layouts. It shares no code with the
program: its run encoder is its own, and it writes beside every animation the
values each frame holds, as the tests expect to read them back.

usage: make_animation_fixtures.py <folder>

<folder>/<name>.skeleton: skeleton files (version 2)
<folder>/<name>.baf:      bone animations (version 4)
<folder>/<name>.frames:   for each track: "track <bone>", then one line per
                          frame with the seven decoded values
"""
import math
import os
import struct
import sys


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def i16(v):
    return struct.pack("<h", v)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def f32(v):
    return struct.pack("<f", v)


# ---------------------------------------------------------------- skeletons

def bone(name, parent, rotation=(0.0, 0.0, 0.0, 1.0), position=(0.0, 0.0, 0.0), name_bytes=None):
    raw = name_bytes if name_bytes is not None else name.encode("latin-1") + b"\0"
    out = u16(len(raw)) + raw + i16(parent)
    for v in tuple(rotation) + tuple(position):
        out += f32(v)
    return out


def skeleton(bones, version=2, count=None):
    return u32(version) + u32(len(bones) if count is None else count) + b"".join(bones)


def axis_quat(axis, degrees):
    n = math.sqrt(sum(a * a for a in axis))
    s = math.sin(math.radians(degrees) / 2)
    return (axis[0] / n * s, axis[1] / n * s, axis[2] / n * s, math.cos(math.radians(degrees) / 2))


def chain_bones(count, step=(0.0, 1.0, 0.0), names=None):
    """A chain: every bone the child of the one before, one step apart."""
    return [bone(names[i] if names else "Chain%d" % i, i - 1, position=step if i else (0.0, 0.0, 0.0))
            for i in range(count)]


# ---------------------------------------------------------------- animations

def encode_channel(values, gaps=False):
    """Runs of at most 127 frames: constant runs where a value repeats,
    otherwise runs of one value per frame. With gaps, every run's size
    counts one unused word more than its values need."""
    words = []
    i = 0
    while i < len(values):
        j = i
        while j < len(values) and j - i < 127 and values[j] == values[i]:
            j += 1
        if j - i >= 3:
            size = 2 + (1 if gaps else 0)
            words.append((j - i) | 0x80 | (size << 8))
            words.append(values[i] & 0xFFFF)
            words += [0] * (size - 2)
            i = j
            continue
        j = i + 1
        while j < len(values) and j - i < 127 and not (j + 2 < len(values) and values[j] == values[j + 1] == values[j + 2]):
            j += 1
        n = j - i
        size = 1 + n + (1 if gaps else 0)
        assert size < 256
        words.append(n | (size << 8))
        words += [v & 0xFFFF for v in values[i:j]]
        words += [0] * (size - 1 - n)
        i = j
    return words


def baf(tracks, frames, precision=15, version=4, frame_field=None, gaps=False, raw_tracks=None):
    """tracks: [(bone, [[7 stored int16 values] per frame])]."""
    out = u32(version) + u16(len(tracks))
    for b, _ in tracks:
        out += u16(b)
    out += u32(frames if frame_field is None else frame_field)
    out += struct.pack("<B", precision)
    if raw_tracks is not None:
        return out + raw_tracks
    for _, rows in tracks:
        channels = [encode_channel([row[c] for row in rows], gaps) for c in range(7)]
        out += u16(sum(len(c) for c in channels))
        for c in channels:
            out += u16(len(c))
            out += b"".join(u16(w) for w in c)
    return out


def frames_text(tracks, precision):
    scale_p = float((1 << precision) - 1)
    lines = []
    for b, rows in tracks:
        lines.append("track %d" % b)
        for row in rows:
            vals = [row[c] / 32767.0 for c in range(4)] + [row[c] / scale_p for c in range(4, 7)]
            lines.append(" ".join("%.9g" % v for v in vals))
    return "\n".join(lines) + "\n"


def quat_words(q):
    return [int(round(c * 32767)) for c in q]


def walk_tracks(frames):
    """Bone 0 turns about y and moves in x; bone 2 holds a constant pose for
    20 frames, then bends about x; bone 3 never changes."""
    root, arm, still = [], [], []
    for f in range(frames):
        q = axis_quat((0, 1, 0), 360.0 * f / frames)
        root.append(quat_words(q) + [int(round(1000 * f)) - 20000, 500, -(f % 7) * 100])
        if f < 20:
            q2 = axis_quat((1, 0, 0), 30.0)
        else:
            q2 = axis_quat((1, 0, 0), 30.0 + 3.0 * (f - 20))
        arm.append(quat_words(q2) + [0, 32767 if f % 2 == 0 else -32767, 1234])
        still.append(quat_words(axis_quat((0, 0, 1), 45.0)) + [100, 200, 300])
    return [(0, root), (2, arm), (3, still)]


def constant_tracks(bones_and_quats, frames):
    return [(b, [quat_words(q) + [0, 0, 0]] * frames) for b, q in bones_and_quats]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)

    def put(name, data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)

    # A body: trailing blanks and capitals in names, a mesh bone whose stored
    # numbers are ignored, a quaternion component below the reading threshold.
    body = [
        bone("Root", -1, position=(0.0, 1.0, 0.0)),
        bone("Spine  ", 0, rotation=axis_quat((0, 0, 1), 90.0), position=(0.0, 0.5, 0.0)),
        bone("L_Arm", 1, rotation=(0.0005, 0.0, 0.0, 1.0), position=(0.25, 0.0, 0.0)),
        bone("L_ForeArm", 2, position=(0.0, 0.0, 0.5)),
        bone("L_Hand", 3, position=(0.0, 0.0, 0.25)),
        bone("Body_MeSh_1", 0, rotation=(0.3, 0.4, 0.5, 0.6), position=(7.0, 8.0, 9.0)),
        bone("Head", 1, position=(0.0, 0.3, 0.0)),
    ]
    put("body.skeleton", skeleton(body))
    # The same body whose mesh bone holds numbers that are not finite.
    mesh_nan = list(body)
    mesh_nan[5] = bone("Body_MeSh_1", 0, rotation=(float("nan"), 0.0, float("inf"), 1.0),
                       position=(float("-inf"), float("nan"), 9.0))
    put("mesh-nan.skeleton", skeleton(mesh_nan))

    # A chain of eight bones one step apart along y.
    put("chain.skeleton", skeleton(chain_bones(8)))
    # A 256-bone chain, the largest skeleton.
    put("big.skeleton", skeleton(chain_bones(256, step=(0.0, 0.01, 0.0), names=["Big%d" % i for i in range(256)])))

    # Damaged skeletons.
    put("version3.skeleton", skeleton(chain_bones(3), version=3))
    put("parent-not-below.skeleton",
        skeleton([bone("A", -1), bone("B", 1)]))
    put("parent-below-minus-one.skeleton",
        skeleton([bone("A", -2)]))
    put("too-many-bones.skeleton", skeleton(chain_bones(257)))
    put("long-name.skeleton", skeleton([bone("", -1, name_bytes=b"n" * 256 + b"\0")]))
    put("longest-name.skeleton", skeleton([bone("", -1, name_bytes=b"n" * 255 + b"\0")]))
    put("truncated.skeleton", skeleton(chain_bones(3))[:-5])
    put("count-too-large.skeleton", skeleton(chain_bones(2), count=3))
    put("huge-count.skeleton", skeleton(chain_bones(2), count=0x7FFFFFF0))
    put("not-a-number.skeleton", skeleton([bone("A", -1, position=(float("nan"), 0.0, 0.0))]))

    # Animations.
    walk = walk_tracks(48)
    put("walk.baf", baf(walk, 48))
    put("walk.frames", frames_text(walk, 15).encode())
    put("walk-gaps.baf", baf(walk, 48, gaps=True))
    # Positions at a coarser precision.
    coarse = [(0, [[0, 0, 0, 32767, 255, -255, 17]] * 4)]
    put("coarse.baf", baf(coarse, 4, precision=8))
    put("coarse.frames", frames_text(coarse, 8).encode())
    # A single frame.
    single = [(1, [quat_words(axis_quat((0, 1, 0), 90.0)) + [0, 3000, 0]])]
    put("single.baf", baf(single, 1))
    # A track for every one of 256 bones.
    every = [(b, [quat_words(axis_quat((0, 0, 1), b)) + [b, 0, 0]] * 2) for b in range(256)]
    put("every-bone.baf", baf(every, 2))
    # Non-commuting rotations for the first six bones of a chain.
    turns = [axis_quat((1, 0, 0), 40.0), axis_quat((0, 1, 0), 50.0), axis_quat((0, 0, 1), 60.0),
             axis_quat((1, 1, 0), 35.0), axis_quat((0, 1, 1), 25.0), axis_quat((1, 0, 1), 70.0),
             axis_quat((1, 2, 3), 80.0)]
    put("turns.baf", baf(constant_tracks(list(enumerate(turns)), 3), 3))
    put("turn-a.baf", baf(constant_tracks([(1, axis_quat((0, 0, 1), 90.0))], 2), 2))
    put("turn-b.baf", baf(constant_tracks([(1, axis_quat((0, 0, 1), -90.0))], 2), 2))
    put("turn-c.baf", baf(constant_tracks([(1, axis_quat((1, 0, 0), 90.0))], 2), 2))
    # A track for a bone the chain skeleton does not have.
    put("beyond.baf", baf(constant_tracks([(1, axis_quat((0, 0, 1), 90.0)), (200, (0, 0, 0, 1))], 2), 2))

    # Damaged animations.
    small = [(0, [[0, 0, 0, 32767, 1, 2, 3]] * 4)]
    put("version3.baf", baf(small, 4, version=3))
    put("frames0.baf", baf(small, 0, frame_field=0))
    put("frames65536.baf", baf(small, 4, frame_field=65536))
    put("precision0.baf", baf(small, 4, precision=0))
    put("bone256.baf", baf([(256, small[0][1])], 4))
    good = baf(small, 4)
    put("truncated.baf", good[:-3])
    header = u32(4) + u16(1) + u16(0) + u32(4) + struct.pack("<B", 15)
    const_run = [4 | 0x80 | (2 << 8), 7]

    def track(channels, total=None):
        out = u16(sum(len(c) for c in channels) if total is None else total)
        for c in channels:
            out += u16(len(c)) + b"".join(u16(w) for w in c)
        return out

    put("overrun.baf", header + track([const_run] * 7, total=13))
    put("zero-run.baf", header + track([const_run] * 6 + [[0 | 0x80 | (2 << 8), 7]]))
    put("short-runs.baf", header + track([const_run] * 6 + [[3 | 0x80 | (2 << 8), 7]]))
    put("run-overruns-channel.baf", header + track([const_run] * 6 + [[4 | (5 << 8), 1, 2, 3]]))
    put("empty-channel.baf", header + track([const_run] * 6 + [[]]))
    # Runs whose size does not span their values: the next run would start
    # inside them (size 0 steps the decoder through the same word).
    put("size0-run.baf", header + track([const_run] * 6 + [[1 | 0x80 | (0 << 8), 7]]))
    put("size-short-run.baf", header + track([const_run] * 6 + [[2 | (2 << 8), 1, 2, 2 | (3 << 8), 3, 4]]))


if __name__ == "__main__":
    main()
