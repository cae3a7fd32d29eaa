#!/usr/bin/env python3
"""Writes the collision meshes of the response and contact-search tests:
closed boxes of half size 1 (8 vertices) and 3 with LOD types 0 to 2, the
same with a type-4 LOD, a box of radius 0.5, and a flat quad of 4 vertices with types 0 to 2."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_collision_meshes as m  # noqa: E402


def main(folder):
    for name, half in (("box1", 1.0), ("box3", 3.0), ("box12", 12.0)):
        v, f = m.box_mesh(half=half)
        m.write(folder, name, m.mesh_file(8, [[[m.Lod(v, f), m.Lod(v, f), m.Lod(v, f)]]]))
        m.write(folder, name + "_lod4", m.mesh_file(8, [[[m.Lod(v, f) for _ in range(5)]]]))
    # Radius 0.5.
    v, f = m.box_mesh(half=0.5 / 3 ** 0.5)
    m.write(folder, "box_r05", m.mesh_file(8, [[[m.Lod(v, f), m.Lod(v, f), m.Lod(v, f)]]]))
    qv, qf = m.quad(size=1.0, material=3)
    m.write(folder, "quad", m.mesh_file(8, [[[m.Lod(qv, qf), m.Lod(qv, qf), m.Lod(qv, qf)]]]))


if __name__ == "__main__":
    main(sys.argv[1])
