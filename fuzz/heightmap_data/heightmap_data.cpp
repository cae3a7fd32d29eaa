// Fuzz target: arbitrary bytes read as heightmap data. The first bytes
// choose the size, bit resolution, scales and material scale; the rest is
// split into the height file and the material file, which are loaded through
// the file manager as the terrain script loads them. Then the heights,
// normals, materials and ray tests are queried across the grid and beyond.
// Last, the same data become the terrain of a collision world on which a
// crate and a plank fall: 45 steps keep every position, velocity and matrix
// finite.

#include "Physics/Heightmap.h"
#include "Physics/HeightmapEditable.h"
#include "support/FuzzSupport.h"
#include "support/PhysicsFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace physics;
    fuzz::startFileServices();
    fuzz::InputReader in(data, size);
    const int side = (1 << in.range(1, 6)) + 1;
    const int sizeZ = in.flag() ? side : in.range(0, 70);
    const int bits = in.flag() ? 16 : (in.flag() ? 8 : in.range(0, 40));
    float scale[3];
    for (float& s : scale) {
        std::uint32_t raw = in.u32();
        std::memcpy(&s, &raw, sizeof(s));
        if (in.flag())
            s = static_cast<float>(in.range(0, 8)) * 0.5f;
    }
    const int materialScale = in.range(-1, 4);
    const std::size_t heightBytes = in.range(0, 1) ? in.restSize() : in.restSize() / 2;
    const std::string dir = fuzz::scratchFolder();
    fuzz::writeFile(dir + "input.raw", in.rest(), heightBytes);
    fuzz::writeFile(dir + "input.mat", in.rest() + heightBytes, in.restSize() - heightBytes);

    auto* hm = new HeightmapEditable();
    hm->setSize(side, sizeZ);
    hm->setBitResolution(bits);
    hm->setScale(Vec3(scale[0], scale[1], scale[2]));
    hm->setMaterialScale(materialScale);
    hm->loadHeightData("input.raw");
    hm->loadMaterialData("input.mat");
    hm->setOffset(3, -5);

    std::vector<world::IObject*> none;
    hm->simulateWater(none);
    const float extent = static_cast<float>(side) * (scale[0] == scale[0] ? scale[0] : 1.0f);
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j) {
            const float x = extent * static_cast<float>(i) / 4.0f + 0.37f;
            const float z = extent * static_cast<float>(j) / 4.0f - 0.21f;
            Vec3 n, a, b, c, corners[4];
            std::uint8_t m;
            bool first;
            hm->getHeight(x, z);
            hm->getNormal(x, z, n);
            hm->getHeightAndNormal(x, z, n, m);
            hm->setSmoothNormals(i > 0);
            hm->getTriangle(x, z, n, a, b, c, m);
            hm->getCellCorners(x, z, corners, first);
            hm->getMaterial(x, z);
            hm->getWaterHeight(x, z);
            float lo, hi;
            hm->getHeightRange(x, z, x + 3.0f, z + 2.0f, lo, hi);
            Vec3 hit, normal;
            float depth;
            hm->rayTest(Vec3(x, 1000.0f, z), Vec3(-z, -50.0f, x), hit, depth, normal, m, true);
            hm->rayTest(Vec3(x, 30.0f, z), Vec3(x + 0.1f, -30.0f, z), hit, depth, normal, m, false);
            hm->setHeightAt(x, z, 12.5f, 3);
        }
    hm->areAllMaterialsMapped();
    hm->release();

    physicsscene::CollisionWorld world;
    const float span = static_cast<float>(side - 1) * scale[0];
    if (!(span >= 1.0f && span <= 1e6f))
        return 0;
    world.cluster->setClusterSize(1);
    world.cluster->setHeightmapSize(static_cast<int>(span));
    world.cluster->addHeightmap("SceneHeightmap", 0, 0);
    IHeightmap* terrain = world.cluster->getHeightmap(0, 0);
    if (!terrain)
        return 0;
    terrain->setSize(side, sizeZ);
    terrain->setBitResolution(bits);
    terrain->setScale(Vec3(scale[0], scale[1], scale[2]));
    terrain->setMaterialScale(materialScale);
    terrain->loadHeightData("input.raw");
    terrain->loadMaterialData("input.mat");
    const float ground = world.cluster->getHeight(0.37f, -0.21f);
    if (!std::isfinite(ground) || std::fabs(ground) > 1e6f)
        return 0;
    world.meshObject("crate", Vec3(0.37f, ground + 2.0f, -0.21f), 50.0f);
    world.meshObject("plank", Vec3(-0.5f, ground + 4.0f, 0.3f), 600.0f);
    fuzz::stepAndCheckFinite(world, 45);
    return 0;
}
