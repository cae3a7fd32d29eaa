#!/usr/bin/env python3
"""Reads a path-finding map's navigation files, <name>.qtr and <name>.clb,
and prints per island the version, bounds and every count:

    island 0 qtr 3 bounds minX minZ maxX maxZ extent nodes N polygons P leaves L vertices V indices I neighbours E
    island 0 clb 5 clusters C polygonIndices K portals R costs T

or, for an aerial height map,

    heightmap cellSize C width W height H origin X Z cells N min A max B

Usage: navmesh_dump.py FILE.qtr [FILE.clb]   (the .clb defaults to the
.qtr's name with the other extension), or navmesh_dump.py FILE.ahm. Exit 1, with one line on stderr,
when a file is cut short, has another version, a count that does not fit
the bytes left or bytes after the last island."""

import os
import struct
import sys


class Fault(Exception):
    pass


class Reader:
    def __init__(self, name, data):
        self.name = name
        self.data = data
        self.pos = 0

    def take(self, n, what):
        if self.pos + n > len(self.data):
            raise Fault("%s: %s is cut off" % (self.name, what))
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def i32(self, what):
        return struct.unpack("<i", self.take(4, what))[0]

    def f32s(self, n, what):
        return struct.unpack("<%df" % n, self.take(4 * n, what))

    def count(self, size, what):
        n = self.i32(what)
        if n < 0 or n * size > len(self.data) - self.pos:
            raise Fault("%s: %s %d does not fit the bytes left" % (self.name, what, n))
        self.take(n * size, what + " records")
        return n

    def at_end(self):
        return self.pos == len(self.data)


def dump(qtr_path, clb_path):
    with open(qtr_path, "rb") as f:
        qtr = Reader(qtr_path, f.read())
    with open(clb_path, "rb") as f:
        clb = Reader(clb_path, f.read())
    islands = qtr.i32("tree count")
    if islands < 0:
        raise Fault("%s: tree count %d is negative" % (qtr_path, islands))
    lines = ["islands %d" % islands]
    for island in range(islands):
        version = qtr.i32("version")
        if version != 3:
            raise Fault("%s: island %d version %d is not 3" % (qtr_path, island, version))
        bounds = qtr.f32s(5, "bounds")
        counts = [qtr.count(24, "node count"), qtr.count(20, "polygon count"), qtr.count(4, "leaf index count"),
                  qtr.count(12, "vertex count"), qtr.count(4, "vertex index count"), qtr.count(4, "neighbour count")]
        lines.append("island %d qtr %d bounds %s nodes %d polygons %d leaves %d vertices %d indices %d neighbours %d"
                     % ((island, version, " ".join("%.9g" % b for b in bounds)) + tuple(counts)))
        version = clb.i32("version")
        if version != 5:
            raise Fault("%s: island %d version %d is not 5" % (clb_path, island, version))
        counts = [clb.count(16, "cluster count"), clb.count(4, "polygon index count"), clb.count(20, "portal count"),
                  clb.count(4, "cost count")]
        lines.append("island %d clb %d clusters %d polygonIndices %d portals %d costs %d"
                     % ((island, version) + tuple(counts)))
    if not qtr.at_end():
        raise Fault("%s: bytes follow the last island" % qtr_path)
    if not clb.at_end():
        raise Fault("%s: bytes follow the last island" % clb_path)
    return lines


def dump_height_map(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 20:
        raise Fault("%s: header is cut off" % path)
    cell, width, height, ox, oz = struct.unpack("<fiiff", data[:20])
    if width < 0 or height < 0 or width > 4096 or height > 4096:
        raise Fault("%s: width %d or height %d lies outside 0 to 4096" % (path, width, height))
    if len(data) - 20 != 2 * width * height:
        raise Fault("%s: file size differs from width x height" % path)
    cells = struct.unpack("<%dH" % (width * height), data[20:])
    return ["heightmap cellSize %.9g width %d height %d origin %.9g %.9g cells %d min %d max %d"
            % (cell, width, height, ox, oz, len(cells), min(cells) if cells else 0, max(cells) if cells else 0)]


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    qtr_path = argv[1]
    clb_path = argv[2] if len(argv) == 3 else os.path.splitext(qtr_path)[0] + ".clb"
    try:
        if qtr_path.lower().endswith(".ahm"):
            lines = dump_height_map(qtr_path)
        else:
            lines = dump(qtr_path, clb_path)
    except (Fault, OSError) as error:
        sys.stderr.write("%s\n" % error)
        return 1
    for line in lines:
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
