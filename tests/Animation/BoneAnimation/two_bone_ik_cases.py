#!/usr/bin/python3
"""Writes two-bone limb problems with their answers found by numpy, for the
IK solver tests. The answer is found geometrically, not by the solver's
steps: the reach is the target distance clamped to what the limb can span,
and the middle joint lies in the plane of the target line and the pole, on
the pole's side, where the law of cosines puts it.

usage: two_bone_ik_cases.py <file>

Each line: pole, root, middle, end, target, then the middle joint and the end
the limb must take (21 numbers).
"""
import sys

import numpy as np


def unit(v):
    return v / np.linalg.norm(v)


def random_unit(rng):
    while True:
        v = rng.normal(size=3)
        if np.linalg.norm(v) > 0.1:
            return unit(v)


def answer(pole, p0, p1, p2, t):
    l1 = np.linalg.norm(p1 - p0)
    l2 = np.linalg.norm(p2 - p1)
    d = t - p0
    dist = np.linalg.norm(d)
    dhat = d / dist
    reach = np.clip(dist, abs(l1 - l2), l1 + l2)
    across = pole - np.dot(pole, dhat) * dhat
    across = unit(across)
    cos_a = np.clip((l1 * l1 + reach * reach - l2 * l2) / (2 * l1 * reach), -1.0, 1.0)
    alpha = np.arccos(cos_a)
    middle = p0 + l1 * (np.cos(alpha) * dhat + np.sin(alpha) * across)
    end = p0 + reach * dhat
    return middle, end


def main():
    rng = np.random.default_rng(33)
    rows = []
    while len(rows) < 200:
        p0 = rng.uniform(-5, 5, size=3)
        l1, l2 = rng.uniform(0.4, 2.0, size=2)
        u = random_unit(rng)
        bend = np.radians(rng.uniform(20, 160))
        # The lower bone leaves the upper one at the bend angle.
        side = unit(np.cross(u, random_unit(rng)))
        lower_dir = np.cos(bend) * u + np.sin(bend) * side
        p1 = p0 + l1 * u
        p2 = p1 + l2 * lower_dir
        kind = len(rows) % 10
        if kind == 8:
            dist = rng.uniform(l1 + l2 + 0.1, l1 + l2 + 2.0)     # out of reach
        elif kind == 9 and abs(l1 - l2) > 0.2:
            dist = rng.uniform(0.02, abs(l1 - l2) - 0.1)         # too close
        else:
            lo, hi = abs(l1 - l2) + 0.05, l1 + l2 - 0.05
            dist = rng.uniform(lo, hi)
        dhat = random_unit(rng)
        t = p0 + dist * dhat
        pole = random_unit(rng) * rng.uniform(0.5, 3.0)
        # Keep the pole well off the target line, where the answer is defined.
        if abs(np.dot(unit(pole), dhat)) > 0.9:
            continue
        middle, end = answer(pole, p0, p1, p2, t)
        values = np.concatenate([pole, p0, p1, p2, t, middle, end]).astype(np.float32)
        rows.append(" ".join("%.9g" % v for v in values))
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
