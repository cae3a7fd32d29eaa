#!/usr/bin/env python3
"""Writes the collision meshes of the sample mod's props:
mods/qv7300/Objects/props/Meshes/sample_crate.collisionMesh, a closed box of
1 metre (half size 0.5) with the same shape in its three levels of detail.
Rerun it when the shape changes and commit what it writes.
    python3 scripts/sample_meshes.py [MOD_FOLDER]"""

import os
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "Physics"))
import make_collision_meshes as meshes  # noqa: E402


def main(mod):
    v, f = meshes.box_mesh(half=0.5)
    lod = meshes.Lod(v, f)
    meshes.write(os.path.join(mod, "Objects", "props"), "sample_crate", meshes.mesh_file(8, [[[lod, lod, lod]]]))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "mods", "qv7300"))
