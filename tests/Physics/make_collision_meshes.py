#!/usr/bin/python3
"""Writes the collision mesh files the physics tests read, field by field from
the documented layout, version by version. It shares no code with the
program: its face trees come from a plain median-split builder of its own.

usage: make_collision_meshes.py <folder>

Everything lands in <folder>/Meshes/, and <folder>/meshes.zip holds a copy of
Meshes/ made with Info-ZIP's zip.
"""
import os
import random
import struct
import subprocess
import sys


def i32(v):
    return struct.pack("<i", v)


def u16(v):
    return struct.pack("<H", v)


def f32(v):
    return struct.pack("<f", v)


class Lod:
    def __init__(self, vertices, faces, vmat=None, tree=True, adjacency=None, lod_type=None):
        self.vertices = vertices            # [(x, y, z)]
        self.faces = faces                  # [(a, b, c, material)]
        self.vmat = vmat if vmat is not None else [0] * len(vertices)
        self.tree = tree                    # True: build one, False: flag '0', bytes: raw block
        self.adjacency = adjacency          # list of ints (3 per face) or None: computed
        self.lod_type = lod_type

    def box(self):
        if not self.vertices:
            return (0, 0, 0), (0, 0, 0)
        lo = tuple(min(v[i] for v in self.vertices) for i in range(3))
        hi = tuple(max(v[i] for v in self.vertices) for i in range(3))
        return lo, hi


def face_box(lod, f):
    pts = [lod.vertices[f[i]] for i in range(3)]
    return (tuple(min(p[i] for p in pts) for i in range(3)), tuple(max(p[i] for p in pts) for i in range(3)))


def build_tree(lod):
    """Median split on the longest side; a face goes to every half its box
    touches. Returns (min, max, nodes, indices); node = (split, info, c0, c1)."""
    lo, hi = lod.box()
    boxes = [face_box(lod, f) for f in lod.faces]
    nodes = []
    indices = []
    eps = 1e-4

    def make(items, blo, bhi, depth):
        axis = max(range(3), key=lambda a: bhi[a] - blo[a])
        split = 0.5 * (blo[axis] + bhi[axis])
        left = [i for i in items if boxes[i][0][axis] <= split + eps]
        right = [i for i in items if boxes[i][1][axis] >= split - eps]
        me = len(nodes)
        nodes.append(None)
        info = axis
        children = []
        for side, part in ((0, left), (1, right)):
            clo, chi = list(blo), list(bhi)
            if side == 0:
                chi[axis] = split
            else:
                clo[axis] = split
            if len(part) <= 8 or depth >= 18 or len(part) == len(items):
                assert len(part) <= 255
                info |= 1 << (2 + side)
                info |= len(part) << (16 + 8 * side)
                children.append(("leaf", part))
            else:
                children.append(("node", (part, clo, chi)))
        refs = []
        for side, (kind, data) in enumerate(children):
            if kind == "leaf":
                refs.append(len(indices))
                indices.extend(data)
            else:
                refs.append(make(data[0], data[1], data[2], depth + 1))
        nodes[me] = (split, info, refs[0], refs[1])
        return me

    make(list(range(len(lod.faces))), lo, hi, 1)
    return lo, hi, nodes, indices


def tree_block(lod):
    lo, hi, nodes, indices = build_tree(lod)
    out = b"".join(f32(v) for v in lo) + b"".join(f32(v) for v in hi)
    out += i32(len(nodes))
    for split, info, c0, c1 in nodes:
        out += f32(split) + struct.pack("<III", info, c0, c1)
    out += i32(len(indices)) + b"".join(u16(i) for i in indices)
    return out


def adjacency(lod):
    edges = {}
    for fi, f in enumerate(lod.faces):
        for e in range(3):
            a, b = f[e], f[(e + 1) % 3]
            edges.setdefault((min(a, b), max(a, b)), []).append(fi)
    out = []
    for fi, f in enumerate(lod.faces):
        for e in range(3):
            a, b = f[e], f[(e + 1) % 3]
            others = [x for x in edges[(min(a, b), max(a, b))] if x != fi]
            out.append(others[0] if others else -1)
    return out


def lod_block(lod, minor):
    out = b""
    if minor >= 9:
        out += i32(lod.lod_type)
    out += i32(len(lod.faces))
    for a, b, c, m in lod.faces:
        out += u16(a) + u16(b) + u16(c) + u16(m)
    out += i32(len(lod.vertices))
    for v in lod.vertices:
        out += f32(v[0]) + f32(v[1]) + f32(v[2])
    if minor >= 7:
        out += b"".join(u16(m) for m in lod.vmat)
    lo, hi = lod.box()
    out += b"".join(f32(v) for v in lo) + b"".join(f32(v) for v in hi)
    if minor >= 8:
        if lod.tree is False:
            out += b"0"
        else:
            out += b"1"
            out += lod.tree if isinstance(lod.tree, bytes) else tree_block(lod)
            if minor >= 10:
                adj = lod.adjacency if lod.adjacency is not None else adjacency(lod)
                out += i32(len(adj)) + b"".join(i32(a) for a in adj)
    return out


def mesh_file(minor, geometries):
    """geometries: [[sub-geometry: [Lod]]]"""
    out = i32(0) + i32(minor) + i32(len(geometries))
    for subs in geometries:
        out += i32(len(subs))
        for lods in subs:
            out += i32(len(lods))
            for lod in lods:
                out += lod_block(lod, minor)
    return out


def quad(y=0.0, size=1.0, material=0):
    v = [(-size, y, -size), (size, y, -size), (size, y, size), (-size, y, size)]
    # Normals up: (C - B) x (B - A) points to +y for this winding.
    f = [(0, 1, 2, material), (0, 2, 3, material + 1)]
    return v, f


def box_mesh(half=1.0, material=5):
    """A closed box whose face normals point outward."""
    v = [(x, y, z) for x in (-half, half) for y in (-half, half) for z in (-half, half)]
    idx = lambda x, y, z: (x * 4 + y * 2 + z)
    quads = [
        (idx(0, 0, 0), idx(0, 0, 1), idx(0, 1, 1), idx(0, 1, 0)),  # -x
        (idx(1, 0, 0), idx(1, 1, 0), idx(1, 1, 1), idx(1, 0, 1)),  # +x
        (idx(0, 0, 0), idx(1, 0, 0), idx(1, 0, 1), idx(0, 0, 1)),  # -y
        (idx(0, 1, 0), idx(0, 1, 1), idx(1, 1, 1), idx(1, 1, 0)),  # +y
        (idx(0, 0, 0), idx(0, 1, 0), idx(1, 1, 0), idx(1, 0, 0)),  # -z
        (idx(0, 0, 1), idx(1, 0, 1), idx(1, 1, 1), idx(0, 1, 1)),  # +z
    ]
    faces = []
    for a, b, c, d in quads:
        # The stored normal is (C - B) x (B - A); reverse the quad's order so
        # that it points out of the box.
        faces.append((c, b, a, material))
        faces.append((d, c, a, material))
    return v, faces


def cuboid(hx, hy, hz, material=5):
    """A closed box with half sizes hx, hy, hz centred on the origin."""
    v, f = box_mesh(1.0, material)
    return [(x * hx, y * hy, z * hz) for x, y, z in v], f


def soup(seed, count, extent=10.0, size=2.5):
    rng = random.Random(seed)
    verts, faces = [], []
    for i in range(count):
        cx, cy, cz = (rng.uniform(-extent, extent) for _ in range(3))
        base = len(verts)
        for _ in range(3):
            verts.append((cx + rng.uniform(-size, size), cy + rng.uniform(-size, size), cz + rng.uniform(-size, size)))
        faces.append((base, base + 1, base + 2, i % 7))
    return verts, faces


def write(folder, name, data):
    path = os.path.join(folder, "Meshes", name + ".collisionMesh")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main(folder):
    qv, qf = quad()
    v6_faces = [(0, 1, 2, 3), (0, 2, 3, 9)]
    write(folder, "v6", mesh_file(6, [[[Lod(qv, v6_faces), Lod(qv, v6_faces)]]]))
    write(folder, "v7", mesh_file(7, [[[Lod(qv, qf, vmat=[11, 12, 13, 14])]]]))
    write(folder, "v8_four", mesh_file(8, [[[Lod(qv, qf), Lod(qv, qf, tree=False), Lod(qv, qf), Lod(qv, qf)]]]))
    write(folder, "v9_types02", mesh_file(9, [[[Lod(qv, qf, lod_type=0), Lod(qv, qf, lod_type=2)]]]))
    write(folder, "v9_types13", mesh_file(9, [[[Lod(qv, qf, lod_type=1), Lod(qv, qf, lod_type=3)]]]))
    write(folder, "v9_badorder", mesh_file(9, [[[Lod(qv, qf, lod_type=2), Lod(qv, qf, lod_type=1)]]]))
    write(folder, "v9_badtype", mesh_file(9, [[[Lod(qv, qf, lod_type=6)]]]))

    sv, sf = soup(29, 600)
    bv, bf = box_mesh()
    random_mesh = mesh_file(10, [
        [[Lod(sv, sf, lod_type=0), Lod(qv, qf, lod_type=1, tree=False)],
         [Lod(bv, bf, lod_type=0)]],
        [[Lod(bv, bf, lod_type=0)]],
    ])
    write(folder, "v10_random", random_mesh)
    write(folder, "v10_truncated", random_mesh[: len(random_mesh) // 2])

    bad_adj = adjacency(Lod(qv, qf))
    bad_adj[1] = 2
    bad_adj[4] = 70000
    write(folder, "v10_badadj", mesh_file(10, [[[Lod(qv, qf, lod_type=0, adjacency=bad_adj)]]]))
    write(folder, "v10_adjcount", mesh_file(10, [[[Lod(qv, qf, lod_type=0, adjacency=[-1, -1])]]]))
    write(folder, "bad_faceindex", mesh_file(8, [[[Lod(qv, [(0, 1, 4, 0)], tree=False)]]]))
    good_tree = tree_block(Lod(qv, qf))
    # Node 0's first child made to point at node 0 itself: a loop.
    looped = bytearray(good_tree)
    info = struct.unpack_from("<I", looped, 28 + 4)[0]
    struct.pack_into("<I", looped, 28 + 4, info & ~4)
    struct.pack_into("<I", looped, 28 + 8, 0)
    write(folder, "bad_nodechild", mesh_file(8, [[[Lod(qv, qf, tree=bytes(looped))]]]))
    leaf_out = bytearray(good_tree)
    struct.pack_into("<I", leaf_out, 28 + 8, 1000)
    write(folder, "bad_leaf", mesh_file(8, [[[Lod(qv, qf, tree=bytes(leaf_out))]]]))
    write(folder, "bad_count", i32(0) + i32(10) + i32(1) + i32(1) + i32(1) + i32(0) + i32(0x7fffffff) + bytes(40))

    write(folder, "trailing", mesh_file(8, [[[Lod(qv, qf)]], [[]], [[]]]))
    write(folder, "allempty", mesh_file(8, [[[]], [[]], [[]]]))
    # Every geometry's first sub-geometry is empty: it is dropped from all.
    write(folder, "firstempty", mesh_file(8, [[[], [Lod(qv, qf)]], [[], [Lod(bv, bf)]]]))

    # Bodies for the physics tests: their collision at level of detail 1.
    for name, half in (("crate", (0.5, 0.5, 0.5)), ("pebble", (0.2, 0.2, 0.2)), ("plank", (2.0, 0.25, 0.5)),
                       ("wall", (0.25, 1.5, 1.5)), ("slab", (2.0, 0.25, 2.0))):
        cv, cf = cuboid(*half)
        write(folder, name, mesh_file(10, [[[Lod(cv, cf, lod_type=1)]]]))

    subprocess.run(["zip", "-r", "-q", "-X", "meshes.zip", "Meshes"], cwd=folder, check=True)


if __name__ == "__main__":
    main(sys.argv[1])
