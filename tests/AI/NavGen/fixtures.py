#!/usr/bin/env python3
"""Writes the navigation generator's test levels.

fixtures.py OUT_DIR [NAME ...] writes OUT_DIR/<name>/GTSData/Meshes/ for
each named level (all when none is named): Ground.gts, the object and water
meshes, config.dat and CombatArea.dat, as the mesh export writes them.
"""
import math
import os
import struct
import sys

# Infantry: slope, radius, head clearance, step height; the vehicle values
# follow the same order.
INFANTRY = (math.radians(45.0), 0.5, 1.8, 0.35)
VEHICLE = (math.radians(30.0), 1.5, 2.5, 0.5)


def gts(vertices, triangles):
    """The .gts bytes: faces walk their edges (a,b) (b,c) (c,a)."""
    edges, index = [], {}

    def edge(a, b):
        key = (min(a, b), max(a, b))
        if key not in index:
            index[key] = len(edges)
            edges.append((a, b))
        return index[key]

    faces = [(edge(a, b), edge(b, c), edge(c, a)) for a, b, c in triangles]
    out = struct.pack("<3i", len(vertices), len(edges), len(faces))
    out += struct.pack("<%di" % len(vertices), *([0] * len(vertices)))
    for v in vertices:
        out += struct.pack("<3d", *v)
    out += struct.pack("<%di" % len(edges), *([0] * len(edges)))
    for e in edges:
        out += struct.pack("<2i", *e)
    out += struct.pack("<%di" % len(faces), *([0] * len(faces)))
    for f in faces:
        out += struct.pack("<3i", *f)
    return out


def quad(x0, z0, x1, z1, y=0.0):
    """A flat rectangle facing up."""
    return ([(x0, y, z0), (x1, y, z0), (x1, y, z1), (x0, y, z1)], [(0, 3, 2), (0, 2, 1)])


def box(x0, y0, z0, x1, y1, z1):
    """A closed box, faces wound outward."""
    v = [(x, y, z) for z in (z0, z1) for y in (y0, y1) for x in (x0, x1)]
    # v[i]: bit 0 x, bit 1 y, bit 2 z.
    faces = [(0, 1, 5), (0, 5, 4), (2, 6, 7), (2, 7, 3), (0, 4, 6), (0, 6, 2),
             (1, 3, 7), (1, 7, 5), (0, 2, 3), (0, 3, 1), (4, 5, 7), (4, 7, 6)]
    return v, faces


def ramp(x0, z0, length, width, degrees):
    """A plane rising along +x from height 0 at x0."""
    top = length * math.tan(math.radians(degrees))
    x1, z1 = x0 + length, z0 + width
    return ([(x0, 0.0, z0), (x1, top, z0), (x1, top, z1), (x0, 0.0, z1)], [(0, 3, 2), (0, 2, 1)])


def number(value):
    """The stream's default notation: six significant digits."""
    return "%g" % value


def config(key_points=(), meshes=(), destructible=(), water=(), ladders=(), water_level=-100.0,
           max_water_depth=0.5, infantry=INFANTRY, vehicle=VEHICLE):
    lines = []
    names = ("MaxSlope", "Radius", "HeadClearance", "AllowedThresholdHeight")
    for k, name in enumerate(names):
        lines.append("%sInfantry: %s" % (name, number(infantry[k])))
        lines.append("%sVehicle: %s" % (name, number(vehicle[k])))
    lines.append("MaxWaterDepth: %s" % number(max_water_depth))
    lines.append("WaterLevel: %s" % number(water_level))
    for label in ("Infantry_NumberOfKeyPoints", "Vehicle_NumberOfKeyPoints"):
        lines.append("%s: %d" % (label, len(key_points)))
        lines.extend("%s %s %s" % tuple(number(c) for c in p) for p in key_points)
    lines.append("NumberOfMeshes: %d" % len(meshes))
    lines.extend("%s object_%d" % (m, i) for i, m in enumerate(meshes))
    lines.append("NumberOfDestructableMeshes: %d" % len(destructible))
    lines.extend("%s IW" % m for m in destructible)
    lines.append("NumberOfWaterMeshes: %d" % len(water))
    lines.extend(water)
    lines.append("NumberOfLadders: %d" % len(ladders))
    lines.extend("%s ladder_%d" % (m, i) for i, m in enumerate(ladders))
    return "\n".join(lines) + "\n"


def level(root, name, meshes, config_text, area="0\n"):
    folder = os.path.join(root, name, "GTSData", "Meshes")
    os.makedirs(folder, exist_ok=True)
    for stem, (vertices, triangles) in meshes.items():
        with open(os.path.join(folder, stem + ".gts"), "wb") as f:
            f.write(gts(vertices, triangles))
    with open(os.path.join(folder, "config.dat"), "w") as f:
        f.write(config_text)
    with open(os.path.join(folder, "CombatArea.dat"), "w") as f:
        f.write(area)


def write_all(root, wanted):
    plane = quad(0.0, 0.0, 100.0, 100.0)
    levels = {
        # A 100 m plane with a 10 x 10 x 3 box; the key point keeps the
        # plane's island and drops the box top's.
        "box": ({"Ground": plane, "Object00000": box(45.0, 0.0, 45.0, 55.0, 3.0, 55.0)},
                config(key_points=[(10.0, 0.0, 10.0)], meshes=["Object00000"]),
                "4\n0 0\n100 0\n100 100\n0 100\n"),
        # Ramps of 25 and 40 degrees against a maximum slope of 35.
        "ramps": ({"Ground": plane, "Object00000": ramp(20.0, 20.0, 10.0, 20.0, 25.0),
                   "Object00001": ramp(20.0, 60.0, 10.0, 20.0, 40.0)},
                  config(meshes=["Object00000", "Object00001"],
                         infantry=(math.radians(35.0),) + INFANTRY[1:])),
        # Platforms 0.3 m and 0.5 m high against a step height of 0.35.
        "steps": ({"Ground": plane, "Object00000": box(20.0, 0.0, 20.0, 40.0, 0.3, 40.0),
                   "ObjectDestr00000": box(60.0, 0.0, 60.0, 80.0, 0.5, 80.0)},
                  config(meshes=["Object00000"], destructible=["ObjectDestr00000"])),
        # A deck 5 m above the ground: walkable on it and under it.
        "bridge": ({"Ground": plane, "Object00000": box(40.0, 5.0, 0.0, 60.0, 5.5, 100.0)},
                   config(meshes=["Object00000"])),
        # Ponds 0.3 m and 1.5 m deep with a maximum water depth of 0.5.
        "ponds": ({"Ground": plane, "ObjectWaterMesh00000": quad(10.0, 10.0, 40.0, 40.0, 0.3),
                   "ObjectWaterMesh00001": quad(60.0, 60.0, 90.0, 90.0, 1.5)},
                  config(water=["ObjectWaterMesh00000", "ObjectWaterMesh00001"])),
        # A 10 km plane: too many cells at --cell 0.1.
        "wide": ({"Ground": quad(0.0, 0.0, 10000.0, 10000.0)}, config()),
        # A plane of 2048 x 2048 cells at the default cell.
        "large": ({"Ground": quad(0.0, 0.0, 2047.5, 2047.5)}, config()),
    }
    for name, (meshes, text, *area) in levels.items():
        if not wanted or name in wanted:
            level(root, name, meshes, text, *area)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: fixtures.py OUT_DIR [NAME ...]")
    write_all(sys.argv[1], set(sys.argv[2:]))
