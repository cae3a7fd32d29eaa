#include "AI/Main/LibraryPathFindingServices.h"

#include "AI/Interface/IAIGame.h"
#include "AI/Interface/IAIMineManager.h"
#include "AI/Interface/IAISettings.h"
#include "AI/Interface/IQVTimer.h"
#include "AI/Main/AIInterfaceTable.h"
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
    if (auto* stat = static_cast<core::LoadStat*>(engineService(ESLoadStat)))
        stat->addProgress(0);
}

PathFindingServices* libraryPathFindingServices()
{
    static LibraryPathFindingServices services;
    return &services;
}

} // namespace ai
