/*
 * Binds the script commands of the "AI" object to the console object, AIMain, the bot manager, the
 * height map, the placement lists and the game's timer. Each command is registered with a
 * condition that tests the objects its body dereferences, so the accessors below do no null
 * checks. The bodies convert the console's argument types and pass the call on; checks on names
 * and indices are left to the object called. The same builder is lent to buildAIStrategicCommands
 * halfway through, which places that group between the orders and the placements.
 */
#include "AI/Console/AICommands.h"

#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"
#include "AI/Console/AIConsole.h"
#include "AI/Console/AIConsoleTypes.h"
#include "AI/Console/AIStrategicCommands.h"
#include "AI/Interface/IAIGame.h"
#include "AI/Interface/IQVTimer.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotPlacementLists.h"
#include "AI/Main/LibraryAerialHeightSource.h"
#include "Core/DebugMessage.h"
#include "IO/Console/ConsoleBinding.h"

#include <string>

namespace ai {

namespace {

bool heightMapExists()
{
    return aerialHeightMap() != nullptr;
}
bool consoleExists()
{
    return AIConsole::instance() != nullptr;
}
bool consoleAndMainExist()
{
    // Needed by commands that call aiMain() directly. The console object alone is not enough,
    // since AIMain is made only when its init() runs.
    return AIConsole::instance() && AIMain::instance();
}
bool managerExists()
{
    return BotManager::instance() != nullptr;
}
bool placementsExist()
{
    return BotPlacementLists::getInstance() != nullptr;
}
bool timerExists()
{
    return AIInterfaceTable::timer() != nullptr;
}

// The accessors from here on dereference without a test. Use each one only in a command whose
// activeWhen condition covers the same object.
AIConsole& console()
{
    return *AIConsole::instance();
}
AIMain& aiMain()
{
    return *AIMain::instance();
}
BotManager& manager()
{
    return *BotManager::instance();
}

// Empty when the game interface is not registered; saving and loading the height map then receive
// an empty folder.
std::string levelFolder()
{
    auto* game = AIInterfaceTable::get<IAIGame>(AIInterfaceTable::IAIGame);
    return game ? game->getLevelPath() : std::string();
}

math::Vec3 vec(const ConsoleZumVec3& v)
{
    return math::Vec3(v.x, v.y, v.z);
}

// Clamps negative counts to 0 before the unsigned conversion: 7 stays 7, while -1 becomes 0 and
// not 4294967295.
ConsoleZumUint zumUint(int value)
{
    return ConsoleZumUint{value > 0 ? static_cast<std::uint32_t>(value) : 0u};
}

} // namespace

void buildAICommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder builder(list);
    builder.object("AI", 2, 0);
    // Returns the binding so that a caller can go on to chain optional() or declaredResult() to
    // it.
    const auto method = [&builder](const char* name, bool (*active)(), auto function) {
        return builder.method(name, function).activeWhen(active);
    };

    // Lifecycle and time budget.
    method("createHeightMap", &heightMapExists, [](int samples) {
        LibraryAerialHeightSource source;
        // A failed build returns before the save, so no file is written from a map that was not
        // built.
        if (!aerialHeightMap()->build(source, samples)) {
            QV_LOG << "Error: AI.createHeightMap: the height map could not be built with " << samples
                   << " samples";
            return;
        }
        aerialHeightMap()->save(levelFolder());
    }).optional({"4"});
    // Reads from the same folder that createHeightMap saves to.
    method("readHeightMapFromFile", &heightMapExists, [] { aerialHeightMap()->load(levelFolder()); });
    // Conditioned on the console object only: this command is what creates AIMain, so requiring
    // AIMain here would make it impossible to start the AI.
    method("init", &consoleExists, [](int number) { console().init(number); });
    method("debug", &consoleExists, [] { console().debug(); });
    method("writeBotPlans", &managerExists, [] { manager().writeBotPlans(); });
    builder
        .property(
            "aiSystemQuotient", [] { return aiMain().getAISystemQuotient(); },
            [](double quotient) { aiMain().setAISystemQuotient(quotient); })
        .activeWhen(&consoleAndMainExist);
    // The weights are passed on as plain integers; no fractions are formed here, unlike in the
    // quotient commands of AIBotManager.
    method("setAISystemComponentsQuotient", &consoleAndMainExist,
           [](ConsoleZumUint botManager, ConsoleZumUint strategic) {
               aiMain().setAISystemComponentsQuotient(botManager.value, strategic.value);
           });
    // These two answer nothing.
    method("getBotManagerQuotient", &consoleAndMainExist, [] {}).declaredResult("double");
    method("getSAIQuotient", &consoleAndMainExist, [] {}).declaredResult("double");
    builder
        .property(
            "botStatisticUpdateSpeed", [] { return aiMain().getBotStatisticUpdateSpeed(); },
            [](double speed) { aiMain().setBotStatisticUpdateSpeed(speed); })
        .activeWhen(&consoleAndMainExist);

    // Bots.
    method("getBotCount", &managerExists, [] { return zumUint(manager().getBotCount()); });
    method("getNumberOfActiveBots", &managerExists, [] { return zumUint(manager().getActiveBotCount()); });
    method("getNumberOfDeactivedBots", &managerExists, [] { return zumUint(manager().getDeactivatedBotCount()); });
    // AIMain is not part of the condition because AIConsole::addBot tests for it and answers -1
    // without it.
    method("addBot", &consoleExists,
           [](const std::string& name, int side, const std::string& modifierSet, const std::string& kit) {
               return console().addBot(name, side, modifierSet, kit);
           });
    method("addUnspawnedBot", &consoleExists, [](const std::string& name, int, const std::string& modifierSet) {
        return console().addUnspawnedBot(name, modifierSet);
    });
    // Goes to AIMain directly, past the console object's own checks, hence the stricter condition.
    method("deactivateBot", &consoleAndMainExist, [](int playerId) { return aiMain().deactivateBot(playerId); });
    method("updateBot", &consoleExists, [](int botIndex) { console().updateBot(botIndex); });
    method("botGiveOrder", &consoleExists,
           [](int bot, const std::string& behaviour, const std::string& modifierSet) {
               console().botGiveOrder(bot, behaviour, modifierSet);
           });

    // Orders.
    method("botSetWaypoints_Patrol", &consoleExists,
           [](int bot, float value, int count, ConsoleZumVec3 p1, ConsoleZumVec3 p2, ConsoleZumVec3 p3) {
               // count decides how many of the points are used. With count 2 the console object
               // drops p3, so a defaulted "0/0/0" does not become a waypoint.
               console().botSetWaypointsPatrol(bot, value, count, vec(p1), vec(p2), vec(p3));
           })
        .optional({"0/0/0"});
    method("botSetWaypoints_Patrol3d", &consoleExists,
           [](int bot, float value, int count, ConsoleZumVec3 p1, ConsoleZumVec3 p2, ConsoleZumVec3 p3) {
               console().botSetWaypointsPatrol3d(bot, value, count, vec(p1), vec(p2), vec(p3));
           })
        .optional({"0/0/0"});
    // The bot index comes last here but first in botFlyTo and the patrol commands; scripts depend
    // on this argument order.
    method("botMoveTo", &consoleExists, [](float value, ConsoleZumVec3 point, int bot) {
        console().botMoveTo(value, vec(point), bot);
    });
    method("botFlyTo", &consoleExists, [](int bot, float a, float b, float c, ConsoleZumVec3 point) {
        console().botFlyTo(bot, a, b, c, vec(point));
    });

    // Strategic AI and debugging (AIStrategicCommands.cpp).
    buildAIStrategicCommands(builder);

    // Placements and pause.
    method("addPlacement", &placementsExist,
           [](const std::string& name, ConsoleZumVec3 position, ConsoleZumVec3 rotation, const std::string& first,
              int side, const std::string& second) {
               return BotPlacementLists::getInstance()->addPlacement(name, vec(position), vec(rotation), first, side,
                                                                     second);
           });
    method("spawnBot", &placementsExist, [](int side) { return BotPlacementLists::getInstance()->spawnBot(side); });
    // Works on the game's timer alone, so it does not depend on AI.init having run.
    builder
        .property(
            "pause", [] { return AIInterfaceTable::timer()->isPaused(); },
            [](bool paused) { AIInterfaceTable::timer()->setPaused(paused); })
        .activeWhen(&timerExists);
}

} // namespace ai
