// Console lines of the terrain commands: each line of the input runs
// through a console holding the physics module's commands (heightmapcluster
// and heightmap: cluster sizes, heightmap sizes, scales, bit resolutions,
// material scales, data files that exist or not), as a level's terrain
// script runs them. After every line the terrain holds no more than its
// memory budget; afterwards every height, normal, water height and ray test
// of the cluster is a finite number; the cluster is emptied between inputs.
// (The water simulation, which probes every cell, is left to the heightmap
// data target: here it would spend the time on the largest heightmaps.)

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Core/SettingsRepository.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "Physics/Heightmap.h"
#include "Physics/HeightmapCluster.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/PhysicsModule.h"
#include "support/FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct Terrain {
    io::ConsoleObjects registry;
    io::OldConsole console{&registry};
};

Terrain& theTerrain()
{
    static Terrain* t = nullptr;
    if (t)
        return *t;
    t = new Terrain();
    fuzz::startFileServices();
    // A height file and a material file the script can name.
    const std::string dir = fuzz::scratchFolder();
    std::string heights;
    for (int i = 0; i < 33 * 33; ++i) {
        heights.push_back(static_cast<char>(i * 7));
        heights.push_back(static_cast<char>(i % 200));
    }
    fuzz::writeFile(dir + "terrain.raw", heights);
    fuzz::writeFile(dir + "terrain.mat", std::string(33 * 33, '\x03'));
    physics::runPhysicsStartupRegistrations();
    if (!core::g_eventManager)
        core::g_eventManager = new core::EventManager();
    if (!core::g_settingsRepository)
        core::g_settingsRepository = new core::SettingsRepository();
    core::g_classManager = new core::ClassManager();
    io::g_consoleObjects = &t->registry;
    auto* module = new physics::PhysicsModule();
    core::g_classManager->registerServer(module);
    core::g_classManager->createLateSingletons();
    module->init();
    return *t;
}

bool finite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    theTerrain();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Terrain& t = theTerrain();
    std::string output;
    for (const std::string& line : fuzz::splitLines(data, size)) {
        output.clear();
        t.console.execute(line + "\n", output, false, false, false, false, true);
        if (physics::terrainBytesInUse() > physics::terrainMemoryBudget())
            fuzz::fail("the terrain holds more than its memory budget");
    }
    physics::IHeightmapCluster* cluster = physics::g_heightmapCluster;
    if (!cluster)
        return 0;
    const float spots[] = {-70000.0f, -300.0f, -16.5f, 0.0f, 0.37f, 31.0f, 255.9f, 4100.0f};
    for (float x : spots)
        for (float z : spots) {
            math::Vec3 normal;
            std::uint8_t material = 0;
            const float h = cluster->getHeightAndNormal(x, z, normal, material);
            if (!std::isfinite(h) || !finite(normal))
                fuzz::fail("a terrain height or normal is not a finite number");
            if (std::isnan(cluster->getWaterHeight(x, z)))
                fuzz::fail("a water height is not a number");
            math::Vec3 hit;
            float distance = 0.0f;
            for (const math::Vec3& d : {math::Vec3(1e-39f, -400.0f, 300.0f), math::Vec3(250.0f, -80.0f, -1e-30f),
                                        math::Vec3(0.0f, -2000.0f, 0.0f)})
                if (cluster->rayTest(math::Vec3(x, 300.0f, z), math::Vec3(x, 300.0f, z) + d, hit, distance, normal,
                                     material, true) &&
                    (!finite(hit) || !std::isfinite(distance) || !finite(normal)))
                    fuzz::fail("a terrain ray test answered a value that is not a finite number");
        }
    output.clear();
    t.console.execute("heightmapcluster.setClusterSize 0\n", output, false, false, false, false, true);
    return 0;
}
