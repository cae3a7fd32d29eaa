/*
 * Answers the path-finding manager's requests by looking up the wanted interface in the library's
 * table at the moment of the call, so nothing is cached here and an answer can change between
 * calls. Most getters pass the table's entry straight on, null included, and leave the check to
 * the caller. Terrain is the exception: when the table has none, the level is prepared, the table
 * refreshed and the lookup repeated.
 */
#include "AI/Main/LibraryPathFindingServices.h"

#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/Interface/IAIGame.h"
#include "AI/Interface/IAIMineManager.h"
#include "AI/Interface/IAIObjectEnvironment.h"
#include "AI/Interface/IAISettings.h"
#include "AI/Interface/IAITerrain.h"
#include "AI/Interface/IDPStaticCreator.h"
#include "AI/Interface/IQVModuleCourier.h"
#include "AI/Interface/IQVTimer.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIRandomGenerator.h"
#include "Core/DllModule/EngineServices.h"
#include "Core/LoadStat.h"

namespace ai {

IAISettings* LibraryPathFindingServices::settings()
{
    return AIInterfaceTable::get<IAISettings>(AIInterfaceTable::IAISettings);
}

IQVTimer* LibraryPathFindingServices::timer()
{
    return AIInterfaceTable::timer();
}

std::string LibraryPathFindingServices::levelFolder()
{
    IAIGame* game = AIInterfaceTable::get<IAIGame>(AIInterfaceTable::IAIGame);
    return game ? game->getLevelPath() : std::string();
}

IAIMineManager* LibraryPathFindingServices::mineManager()
{
    return AIInterfaceTable::get<IAIMineManager>(AIInterfaceTable::IAIMineManager);
}

void LibraryPathFindingServices::reportProgress()
{
    // The static_cast makes no run-time check, so ESLoadStat must name a core::LoadStat; with no
    // such service the report is dropped.
    if (auto* stat = static_cast<core::LoadStat*>(engineService(ESLoadStat)))
        stat->addProgress(0);
}

IAIObjectEnvironment* LibraryPathFindingServices::environment()
{
    return AIInterfaceTable::get<IAIObjectEnvironment>(AIInterfaceTable::IAIObjectEnvironment);
}

IAITerrain* LibraryPathFindingServices::terrain()
{
    if (auto* terrain = AIInterfaceTable::get<IAITerrain>(AIInterfaceTable::IAITerrain))
        return terrain;
    // The game makes its terrain when the level is prepared (as the AI's
    // main object does when the level's AI starts).
    if (auto* courier = AIInterfaceTable::get<IQVModuleCourier>(AIInterfaceTable::IQVModuleCourier)) {
        courier->prepareLevel();
        // Must follow prepareLevel: the refresh is what lets the second lookup below see a terrain
        // that did not exist at the first.
        AIInterfaceTable::refresh();
    }
    return AIInterfaceTable::get<IAITerrain>(AIInterfaceTable::IAITerrain);
}

void LibraryPathFindingServices::infantryKeyPoints(std::vector<math::Vec3>& out)
{
    // Cleared before the game is looked up, so without a game the caller gets an empty list and
    // not its old points.
    out.clear();
    if (IAIGame* game = AIInterfaceTable::get<IAIGame>(AIInterfaceTable::IAIGame))
        game->getInfantrySpawnPositions(out);
}

IDPStaticCreator* LibraryPathFindingServices::debugLines()
{
    return AIInterfaceTable::get<IDPStaticCreator>(AIInterfaceTable::IDPStaticCreator);
}

AIRandomGenerator* LibraryPathFindingServices::random()
{
    return aiRandom();
}

void LibraryPathFindingServices::navigationLoaded()
{
    if (AIStrategicObjectManager* areas = AIStrategicObjectManager::getInstance())
        areas->linkNeighboursAndRefresh();
}

PathFindingServices* libraryPathFindingServices()
{
    // Built on the first call and kept until the program ends; callers must not delete it.
    static LibraryPathFindingServices services;
    return &services;
}

} // namespace ai
