// The start-up registrations of every library the program links, in module
// order (the order their consoles, templates and settings must exist in),
// and the program's tweak variables. They run once per process, before the
// first application builds its class manager.
#include "Game/Main/ApplicationInternal.h"

#include "Animation/BoneAnimation/AnimationModule.h"
#include "Core/Vars.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/ISupplyDropManager.h"
#include "Game/Demo/DemoConsole.h"
#include "Game/GameLogic/GameLogicCommands.h"
#include "Game/GameLogic/ScoreModule.h"
#include "Game/GameLogic/SpawnSystem/SpawnModule.h"
#include "Game/GameLogic/SupplyDropManager.h"
#include "Game/GameServer/AdminCommands.h"
#include "Game/GameServer/GameModule.h"
#include "Game/GameServer/RankSettings.h"
#include "Game/GameServer/ReservedSlots.h"
#include "Game/GameServer/ServerSettingsCommands.h"
#include "Game/Main/Version.h"
#include "Game/Objects/Base/EngineTemplateModule.h"
#include "Game/Objects/Game/WorldTemplateModule.h"
#include "Game/Objects/GameLogicComp/TemplateComponentModule.h"
#include "Game/Objects/MaterialSystem/MaterialModule.h"
#include "Game/Objects/Vehicle/VehiclePartTemplateModule.h"
#include "Game/Persistence/StatsModule.h"
#include "Game/Python/PythonHostCommands.h"
#include "Game/ServerSettings/MapList.h"
#include "IO/IoModules.h"
#include "Physics/PhysicsModule.h"
#include "Scene/Effects/EffectsModule.h"
#include "Scene/Object/WorldCommandLists.h"
#include "Scene/Sound/SoundModule.h"

namespace game {
namespace app {

float* g_sleepOverheadVar = nullptr;
int* g_screensaverTimeVar = nullptr;

void runStartupRegistrations()
{
    io::runIoStartupRegistrations();
    world::runWorldStartupRegistrations();
    physics::runPhysicsStartupRegistrations();
    anim::runAnimationStartupRegistrations();
    runMaterialStartupRegistrations();
    runScoreStartupRegistrations();
    // The script host exists for the whole program; it runs scripts once the
    // game server starts its interpreter.
    g_pythonHost = &pythonHostInstance();
    // So do the supply drops.
    g_supplyDropManager = &supplyDropManagerInstance();
    world::runEngineTemplateRegistrations();
    sound::runSoundStartupRegistrations();
    world::runEffectsStartupRegistrations();
    game::runVehiclePartTemplateRegistrations();
    game::runWorldTemplateRegistrations();
    game::runTemplateComponentRegistrations();
    game::runSpawnSystemRegistrations();
    runGameLogicStartupRegistrations();
    // The reserved-slots list lives until shutdown; a later application of
    // the same process gets a new one.
    createReservedSlots();
    if (!g_sleepOverheadVar) {
        // The game module's objects Game, Vars and demo (with the demo
        // camera's tweak variables), and the statistics module's renderer
        // commands.
        addGameModuleCommands(gameCommandList());
        addFogCommand(gameCommandList());
        addRendererCommands(statsCommandList());
        // The game server's settings objects, built before any script runs,
        // and their console objects in the statistics module's list.
        registerServerSettings();
        RankSettings::getInstance();
        addReservedSlotsCommands(statsCommandList());
        addServerSettingsCommands(statsCommandList());
        addRankSettingsCommands(statsCommandList());
        MapList::getInstance();
        addMapListCommands(statsCommandList());
        addAdminCommands(statsCommandList());
        addPythonHostCommands(statsCommandList());
        addMiscCommands(statsCommandList(), &getVersionString);
        // The sleep of a Linux frame does not overshoot: no overhead.
        g_sleepOverheadVar = core::Vars::getFloat("server-sleep-overhead-time", 0.0f);
        g_screensaverTimeVar = core::Vars::getInt("screensaver-time", 180);
    }
}

} // namespace app
} // namespace game
