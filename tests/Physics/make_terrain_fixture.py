#!/usr/bin/python3
"""Writes the terrain test level into the folder given.

- Levels/Fixture/Heightdata.con: a one-heightmap terrain script in the layout
  the terrain script writer produces;
- Levels/Fixture/HeightmapPrimary.raw: 257 x 257 16-bit little-endian samples,
  rows of increasing z;
- Levels/Fixture/HeightmapPrimary.mat: one material byte per grid cell;
- expected_heights.txt: "x z height" lines, local (= world) positions and the
  heights an independent model of the heightmap's interpolation gives there;
- expected_materials.txt: "x z material" lines for world positions;
- Meshes/*.collisionMesh: the water objects of the water tests.
"""

import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_collision_meshes as meshes  # noqa: E402

SIZE = 257
HALF = SIZE // 2
SCALE = np.array([2.0, 0.015625, 2.0])
LEVEL = "Levels/Fixture/"
SEA = -10000


def samples():
    rng = np.random.default_rng(7300)
    z, x = np.mgrid[0:SIZE, 0:SIZE].astype(np.float64)
    hills = 30000 + 12000 * np.sin(x / 17.0) * np.cos(z / 23.0) + 6000 * np.sin((x + 2 * z) / 9.0)
    noise = rng.integers(-1500, 1500, size=(SIZE, SIZE))
    h = np.clip(hills + noise, 0, 65280).astype(np.uint16)
    # A cliff, a flat patch and the highest loadable value.
    h[100:110, 60] = 65280
    h[40:50, 40:50] = 1234
    return h


def materials():
    rng = np.random.default_rng(17)
    return rng.integers(0, 10, size=(SIZE, SIZE), dtype=np.uint8)


def height_model(h, x, z):
    """The heightmap's interpolation: grid cells split along the diagonal
    from (i + 1, j) to (i, j + 1), points on the last grid line read no
    sample beyond it."""
    gx, gz = x / SCALE[0], z / SCALE[2]
    i, j = int(np.floor(gx)), int(np.floor(gz))
    fx, fz = gx - i, gz - j

    def s(a, b):
        return float(h[b + HALF, a + HALF])

    if fx <= 0 and fz <= 0:
        v = s(i, j)
    elif fx <= 0:
        v = s(i, j) + (s(i, j + 1) - s(i, j)) * fz
    elif fz <= 0:
        v = s(i, j) + (s(i + 1, j) - s(i, j)) * fx
    else:
        # Barycentric weights of the triangle holding the point.
        if fx + fz < 1:
            corners = np.array([[0, 0], [1, 0], [0, 1]], dtype=np.float64)
            values = [s(i, j), s(i + 1, j), s(i, j + 1)]
        else:
            corners = np.array([[1, 1], [0, 1], [1, 0]], dtype=np.float64)
            values = [s(i + 1, j + 1), s(i, j + 1), s(i + 1, j)]
        m = np.vstack([corners.T, np.ones(3)])
        w = np.linalg.solve(m, np.array([fx, fz, 1.0]))
        v = float(np.dot(w, values))
    return v * SCALE[1]


def script():
    def num(v):
        return ("%g" % v)

    lines = [
        "heightmapcluster.create HeighmapCluster",
        "heightmapcluster.setClusterSize 1",
        "heightmapcluster.setHeightmapSize %d" % int((SIZE - 1) * SCALE[0]),
        "",
        "rem --- primary ---",
        "heightmapcluster.addHeightmap Heightmap 0 0",
        "heightmap.setSize %d %d" % (SIZE, SIZE),
        "heightmap.setScale %s/%s/%s" % tuple(num(v) for v in SCALE),
        "heightmap.setBitResolution 16",
        "heightmap.setModified 1",
        "heightmap.loadHeightData " + LEVEL + "HeightmapPrimary.raw",
        "heightmap.setMaterialScale 1",
        "heightmap.loadMaterialData " + LEVEL + "HeightmapPrimary.mat",
        "",
        "",
        "heightmapcluster.setSeaWaterLevel %d" % SEA,
    ]
    return "\n".join(lines) + "\n"


def points(rng):
    edge = HALF * SCALE[0]
    out = []
    for a in range(-HALF, HALF + 1, 16):
        for b in range(-HALF, HALF + 1, 16):
            out.append((a * SCALE[0], b * SCALE[2]))       # grid points
    for _ in range(200):
        i, j = rng.integers(-HALF, HALF - 1, size=2)
        t = rng.uniform(0.05, 0.95)
        out.append(((i + t) * SCALE[0], (j + 1 - t) * SCALE[2]))  # on a diagonal
    for t in np.linspace(-edge, edge - 1.0, 40):
        out.append((edge, t))                              # far x edge
        out.append((t, edge))                              # far z edge
    out.append((edge, edge))
    for _ in range(400):
        out.append(tuple(rng.uniform(-edge, edge, size=2)))
    # Positions whose float32 value is what C++ reads.
    return [(float(np.float32(x)), float(np.float32(z))) for x, z in out]


def main(folder):
    level = os.path.join(folder, LEVEL)
    os.makedirs(level, exist_ok=True)
    h = samples()
    m = materials()
    with open(os.path.join(level, "HeightmapPrimary.raw"), "wb") as f:
        f.write(h.astype("<u2").tobytes())
    with open(os.path.join(level, "HeightmapPrimary.mat"), "wb") as f:
        f.write(m.tobytes())
    with open(os.path.join(level, "Heightdata.con"), "w", newline="\n") as f:
        f.write(script())

    rng = np.random.default_rng(1)
    with open(os.path.join(folder, "expected_heights.txt"), "w") as f:
        for x, z in points(rng):
            f.write("%.9g %.9g %.9g\n" % (x, z, height_model(h, x, z)))
    with open(os.path.join(folder, "expected_materials.txt"), "w") as f:
        for _ in range(300):
            x, z = (float(np.float32(v)) for v in rng.uniform(-HALF * SCALE[0], HALF * SCALE[0], size=2))
            # World positions truncate toward zero to grid columns.
            gx, gz = int(np.trunc(np.float32(x) * np.float32(1 / SCALE[0]))), \
                int(np.trunc(np.float32(z) * np.float32(1 / SCALE[2])))
            f.write("%.9g %.9g %d\n" % (x, z, m[gz + HALF, gx + HALF]))

    # Water objects: a pond surface of material 50 (faces 50 and 51), and the
    # same pond under a bridge deck of material 7 ten units above it.
    qv, qf = meshes.quad(y=0.0, size=20.0, material=50)
    meshes.write(folder, "pond", meshes.mesh_file(10, [[[meshes.Lod(qv, qf, lod_type=0)]]]))
    bv, bf = meshes.quad(y=10.0, size=6.0, material=7)
    verts = qv + bv
    faces = qf + [(a + 4, b + 4, c + 4, mat) for a, b, c, mat in bf]
    meshes.write(folder, "bridge", meshes.mesh_file(10, [[[meshes.Lod(verts, faces, lod_type=0)]]]))


if __name__ == "__main__":
    main(sys.argv[1])
