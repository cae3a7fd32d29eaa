/*
 * Connects console commands to the heightmap cluster and to its current heightmap. The builder
 * receives the addresses of small lookup functions instead of object pointers, so registration
 * needs no existing cluster and each lookup reads the singleton at the time it is called. Every
 * lookup yields null while there is no cluster.
 */
#include "Physics/TerrainCommands.h"

#include "Core/Math/Vector.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleObjects.h"
#include "Physics/HeightmapCluster.h"
#include "Physics/IHeightmap.h"
#include "Physics/IHeightmapCluster.h"

namespace physics {

namespace {

IHeightmapCluster* cluster()
{
    return g_heightmapCluster;
}

IHeightmapClusterEditable* editableCluster()
{
    // The editable interface is requested by id, so a null answer from queryInterface passes
    // through the cast as null.
    return g_heightmapCluster
               ? static_cast<IHeightmapClusterEditable*>(g_heightmapCluster->queryInterface(kIdHeightmapClusterEditable))
               : nullptr;
}

IHeightmap* currentHeightmap()
{
    return g_heightmapCluster ? g_heightmapCluster->getCurrentHeightmap() : nullptr;
}

void create(const std::string& className)
{
    setHeightmapClusterClass(className);
}

} // namespace

void addTerrainCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("heightmapcluster", 2, 0);
    // Bound to a free function and not through a lookup, because it has to work before a cluster
    // exists.
    b.method("create", &create);
    auto c = b.on(&cluster);
    c.method("setClusterSize", &IHeightmapCluster::setClusterSize);
    c.method("setHeightmapSize", &IHeightmapCluster::setHeightmapSize);
    c.method("addHeightmap", &IHeightmapCluster::addHeightmap);
    c.method("setSeaWaterLevel", &IHeightmapCluster::setSeaWaterLevel);
    c.method("debugCheckMaterials", &IHeightmapCluster::debugCheckMaterials);
    auto e = b.on(&editableCluster);
    e.method("importSurroundingRawHeightMap", &IHeightmapClusterEditable::importSurroundingRawHeightMap)
        .dynamic(false);
    e.method("smoothEdges", &IHeightmapClusterEditable::smoothEdges);
    e.method("stitchEdges", &IHeightmapClusterEditable::stitchEdges);
    e.property("simulateWater", &IHeightmapClusterEditable::getSimulateWater,
               &IHeightmapClusterEditable::setSimulateWater);
    e.property("simulatedWaterDepth", &IHeightmapClusterEditable::getSimulatedWaterDepth,
               &IHeightmapClusterEditable::setSimulatedWaterDepth);

    // Starts the second console object, so the bindings from here on must stay after this call and
    // those of the cluster before it.
    b.object("heightmap", 2, 0);
    auto h = b.on(&currentHeightmap);
    h.method("setSize", &IHeightmap::setSize);
    h.method("setScale", &IHeightmap::setScale);
    h.method("setBitResolution", &IHeightmap::setBitResolution);
    h.method("loadHeightData", &IHeightmap::loadHeightData);
    h.method("setModified", &IHeightmap::setModified);
    h.method("setMaterialScale", &IHeightmap::setMaterialScale);
    h.method("loadMaterialData", &IHeightmap::loadMaterialData);
}

} // namespace physics
