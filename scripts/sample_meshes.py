#!/usr/bin/env python3
"""Writes the collision meshes of the sample mod:
mods/qv7300/Objects/props/Meshes/sample_crate.collisionMesh, a closed box of
1 metre (half size 0.5) with the same shape in its three levels of detail;
and mods/qv7300/Objects/soldiers/Meshes/sample_soldier.collisionMesh, a
soldier's body (a box 0.5 wide from 1 metre below the soldier's position to
0.7 above it) in levels 0 and 2, and in level 1 the flat box of its feet,
whose lowest corner comes first (the soldier's ground probe);
mods/qv7300/Objects/vehicles/Meshes/sample_vehicle_body.collisionMesh, a
vehicle's hull (2 wide, 0.8 high, 4 long, its floor 0.2 above the
vehicle's position, so its wheels carry it), sample_craft_body.collisionMesh
beside it, the same hull around the position of a craft without wheels (its
floor 0.3 below), sample_wheel.collisionMesh, a wheel's box of 0.7 whose
points touch the ground with the road-wheel material (7), and
sample_tyre.collisionMesh, the same box with the tyre material (6); and
mods/qv7300/Objects/props/Meshes/sample_ladder.collisionMesh, a thin board
0.6 wide and 0.1 deep from the ladder's foot to 4 metres above it, standing
just behind the line a climber hangs on (from 0.05 to 0.15 along the ladder's
z axis), the same in its three levels.
Rerun it when a shape changes and commit what it writes.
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
    body_v, body_f = meshes.cuboid(0.25, 0.85, 0.25)
    body = meshes.Lod([(x, y - 0.15, z) for x, y, z in body_v], body_f)
    feet_v, feet_f = meshes.cuboid(0.15, 0.05, 0.15)
    feet = meshes.Lod([(x, y - 0.95, z) for x, y, z in feet_v], feet_f)
    meshes.write(os.path.join(mod, "Objects", "soldiers"), "sample_soldier",
                 meshes.mesh_file(8, [[[body, feet, body]]]))
    hull_v, hull_f = meshes.cuboid(1.0, 0.4, 2.0)
    hull = meshes.Lod([(x, y + 0.6, z) for x, y, z in hull_v], hull_f)
    vehicles = os.path.join(mod, "Objects", "vehicles")
    meshes.write(vehicles, "sample_vehicle_body", meshes.mesh_file(8, [[[hull, hull, hull]]]))
    craft = meshes.Lod([(x, y + 0.1, z) for x, y, z in hull_v], hull_f)
    meshes.write(vehicles, "sample_craft_body", meshes.mesh_file(8, [[[craft, craft, craft]]]))
    wheel_v, wheel_f = meshes.cuboid(0.35, 0.35, 0.35)
    wheel = meshes.Lod(wheel_v, wheel_f, vmat=[7] * len(wheel_v))
    meshes.write(vehicles, "sample_wheel", meshes.mesh_file(8, [[[wheel, wheel, wheel]]]))
    tyre_v, tyre_f = meshes.cuboid(0.35, 0.35, 0.35)
    tyre = meshes.Lod(tyre_v, tyre_f, vmat=[6] * len(tyre_v))
    meshes.write(vehicles, "sample_tyre", meshes.mesh_file(8, [[[tyre, tyre, tyre]]]))
    board_v, board_f = meshes.cuboid(0.3, 2.0, 0.05)
    board = meshes.Lod([(x, y + 2.0, z + 0.1) for x, y, z in board_v], board_f)
    meshes.write(os.path.join(mod, "Objects", "props"), "sample_ladder",
                 meshes.mesh_file(8, [[[board, board, board]]]))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "mods", "qv7300"))
