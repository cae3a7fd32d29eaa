// Fuzz target: arbitrary bytes read as a collision mesh file, then the
// geometry that was taken is queried through its face trees, and a body of
// that geometry falls onto flat ground with a crate falling onto it: 45
// steps keep every position, velocity and matrix finite.

#include "Physics/CollisionMesh.h"
#include "Physics/CollisionMeshFile.h"
#include "Physics/CollisionMeshTemplate.h"
#include "support/PhysicsFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Puts one parsed mesh through two stages that share the same geometry list. First, each non-null
// geometry is wrapped in a temporary CollisionMesh and queried for both geometry selections and
// every collision type it has; the answers are discarded, so this stage only exercises the
// queries. The list then moves into a physics world under the name "input", where the stepping
// helper checks the outcome. Input that does not parse ends the run before either stage.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace physics;
    CollisionGeometries geometries;
    geometries.push_back(std::make_unique<CollisionMeshTemplate>("fuzz/Meshes/", "input"));
    if (!readCollisionMeshFile("fuzz/Meshes/input.collisionMesh", data, size, geometries))
        return 0;
    const math::Mat4 identity;
    std::vector<Vec3> normals, points;
    std::vector<float> depths, seconds;
    std::vector<int> materials;
    std::vector<std::uint8_t> kinds;
    for (const auto& geometry : geometries) {
        if (!geometry)
            continue;
        CollisionMesh* mesh = new CollisionMesh(geometry.get(), nullptr);
        for (int sub = 0; sub < 2; ++sub) {
            mesh->selectGeometry(sub == 1);
            mesh->applyGeometrySelection();
            for (int type = 0; type < kCollisionLodTypes; ++type) {
                if (!mesh->hasCollisionLod(type))
                    continue;
                Vec3 normal, point;
                float depth, distance;
                int material;
                CollisionHit hit;
                // The second vector is minus twice the first, so the ray's line runs through the
                // mesh origin: -3 + 6/2 = 0, 5 - 10/2 = 0, -2 + 4/2 = 0.
                mesh->intersectRay(type, true, identity, identity, Vec3(-3, 5, -2), Vec3(6, -10, 4), normal, point,
                                   depth, distance, &material, &hit, true, false);
                mesh->collideSphere(type, 0, identity, identity, Vec3(0.1f, 0.2f, 0.3f), Vec3(), 2.0f, normals,
                                    points, depths, seconds, &materials, &kinds);
                mesh->collideSphere(type, 0, identity, identity, Vec3(-2, 3, 1), Vec3(4, -6, -2), 1.0f, normals,
                                    points, depths, seconds, &materials, &kinds);
                mesh->collideCapsule(type, identity, identity, Vec3(-2, 0, 0), Vec3(4, 0.5f, 0), 0.5f, normals,
                                     points, depths);
                std::uint16_t neighbours[3];
                mesh->getFaceNeighbours(sub, type, 0, neighbours);
                mesh->getVertexMaterial(type, 0);
                // The sphere and capsule queries above share these lists; clearing them here lets
                // the next type start empty.
                normals.clear();
                points.clear();
                depths.clear();
                seconds.clear();
                materials.clear();
                kinds.clear();
            }
        }
        // The mesh was built on a raw pointer, so it is released while the list still owns the
        // geometry.
        mesh->release();
    }

    physicsscene::CollisionWorld world;
    if (!world.makeFlatTerrain(10.0f))
        return 0;
    world.meshes["input"] = std::move(geometries);
    // The list may hold null slots, and the falling body needs slot 0.
    if (world.meshes["input"].empty() || !world.meshes["input"][0])
        return 0;
    world.meshObject("input", Vec3(0.0f, 12.0f, 0.0f), 80.0f);
    world.meshObject("crate", Vec3(0.2f, 15.0f, -0.1f), 50.0f);
    fuzz::stepAndCheckFinite(world, 45);
    return 0;
}
