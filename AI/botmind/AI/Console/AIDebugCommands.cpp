/*
 * Builds the command lists for two console objects. Each builder function opens an object and then
 * binds properties and methods to a function that yields their target. That function is passed as
 * a pointer, so nothing here needs the settings, manager or generator to exist yet. The small
 * accessors test for a missing target themselves: a read then gives false or 0, and a write does
 * nothing.
 */
#include "AI/Console/AIDebugCommands.h"

#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/Console/AIConsoleTypes.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/DPManager.h"
#include "IO/Console/ConsoleBinding.h"

namespace ai {

namespace {

PathFindingManager* toolManager()
{
    return PathFindingManager::instance();
}

bool getDebugDraw()
{
    AISettings* settings = AISettings::instance();
    return settings && settings->getDebugSwitch();
}

void setDebugDraw(bool on)
{
    if (AISettings* settings = AISettings::instance())
        settings->setDebugSwitch(on);
}

// The result is wrapped in ConsoleU32 so that the property carries the type name "u32". A 0 can
// mean a seed of 0 or that there is no generator.
ConsoleU32 getRandomSeed()
{
    AIRandomGenerator* random = aiRandom();
    return ConsoleU32{random ? random->getSeed() : 0u};
}

void setRandomSeed(ConsoleU32 seed)
{
    if (AIRandomGenerator* random = aiRandom())
        random->setSeed(seed.value);
}

} // namespace

void buildAIDebugCommands(io::ConsoleMethodList& list)
{
    using M = PathFindingManager;
    io::ConsoleCommandBuilder builder(list);
    builder.object("AIDebug", 2, 0);
    builder.on(&DPManager::instance).property("textGamma", &DPManager::getTextGamma, &DPManager::setTextGamma);
    builder.on(&AISettings::instance).property("draw", &getDebugDraw, &setDebugDraw);
    // The three properties and three methods below share this target.
    const auto tool = builder.on(&toolManager);
    tool.property("ToolPathfinding", &M::getToolPathfinding, &M::setToolPathfinding);
    tool.property("pathfindingDebugToolVehicle", &M::getPathfindingDebugToolVehicle,
                  &M::setPathfindingDebugToolVehicle);
    tool.property("clusterSearch", &M::getClusterSearch, &M::setClusterSearch);
    tool.method("setPathfindingDebugToolVehicleId", &M::setPathfindingDebugToolVehicleId);
    tool.method("tryPath", &M::tryPath);
    tool.method("tryClusterPath", &M::tryClusterPath);
}

void buildAIRandomCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder builder(list);
    builder.object("AIRandom", 2, 0);
    builder.on(&aiRandom).property("seed", &getRandomSeed, &setRandomSeed);
}

} // namespace ai
