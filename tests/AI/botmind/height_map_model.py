#!/usr/bin/env python3
"""A model of the aerial height map's build, written from its description
rather than from the code, for the build test to compare against.

Reads a level on stdin as JSON:
  {"sizeX": int, "sizeZ": int, "originX": int, "originZ": int,
   "cellSize": float, "samples": int,
   "terrain": [base, slopeX],          # height = base + (x - originX) * slopeX
   "boxes": [[minX, minZ, maxX, maxZ, top], ...]}
A downward ray through (x, z) hits the highest box whose x-z rectangle holds
the point (edges included). Prints the width, the height, then every cell's
value row by row (along z), columns along x, whitespace separated.

The build works in single precision: every sum and product is rounded to
float32, as the library computes it.
"""

import json
import math
import struct
import sys


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def main():
    level = json.load(sys.stdin)
    cell = f32(level["cellSize"])
    n = level["samples"]
    origin_x = f32(level["originX"])
    origin_z = f32(level["originZ"])
    base, slope = (f32(v) for v in level["terrain"])
    boxes = [[f32(v) for v in box] for box in level["boxes"]]
    width = int(f32(f32(level["sizeX"]) / cell))
    height = int(f32(f32(level["sizeZ"]) / cell))

    def terrain(x):
        return f32(base + f32(f32(x - origin_x) * slope))

    def ray(x, z):
        tops = [b[4] for b in boxes if b[0] <= x <= b[2] and b[1] <= z <= b[3]]
        return max(tops) if tops else None

    values = []
    step = f32(cell / n)
    for r in range(height):
        for c in range(width):
            x0 = f32(f32(c * cell) + origin_x)
            z0 = f32(f32(r * cell) + origin_z)
            hit = -9999.0
            best = -9999.0
            for i in range(n):
                for j in range(n):
                    x = f32(x0 + f32(f32(j + 0.5) * step))
                    z = f32(z0 + f32(f32(i + 0.5) * step))
                    top = ray(x, z)
                    if top is not None:
                        hit = top            # a miss keeps the last hit
                    hit = max(hit, terrain(x))
                    best = max(best, hit)
            whole = math.trunc(best)
            values.append(min(max(whole, 0), 65535))
    print(width, height)
    print(" ".join(str(v) for v in values))


if __name__ == "__main__":
    main()
