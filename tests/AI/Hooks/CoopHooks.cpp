// The level's own bots through AIMain's bot manager: their players, their
// waypoint orders and positions, and their removal by the game.

#include "CoopHooks.h"
#include "TestHooks.h"

#include "AI/AIBotBehaviourPattern/WaypointOrder.h"
#include "AI/Interface/IAIGameEffector.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/LibrarySquadWorld.h"

#include <vector>

namespace ai::test {

namespace {

// The hooks here share one idea of a level bot: enabled, not an auto controller, and holding a
// player index of zero or more. This helper collects the player ids of such bots from AIMain's bot
// manager, and both the listing and the removal work from its result. The view looks up a single
// bot by player id without that filter, so it can also answer for a bot the list leaves out.
// Without AIMain the list is empty, which is why the listing tests for AIMain itself to tell that
// case from a level without bots.
std::vector<int> botPlayers()
{
    std::vector<int> ids;
    ai::AIMain* main = ai::AIMain::instance();
    if (!main)
        return ids;
    ai::BotManager& manager = main->getBotManager();
    for (int i = 0; i < manager.getBotCount(); ++i) {
        ai::Bot* bot = manager.getBot(i);
        if (bot && !bot->isAutoController() && bot->isEnabled() && bot->getPlayerIndex() >= 0)
            ids.push_back(bot->getPlayerIndex());
    }
    return ids;
}

} // namespace

int levelBotPlayers(int* out, int capacity)
{
    if (!ai::AIMain::instance())
        return -1;
    const std::vector<int> ids = botPlayers();
    // The result is the full number even when the array is too small: with 5 bots and a capacity
    // of 3, three ids are written and 5 is returned.
    for (std::size_t i = 0; i < ids.size() && static_cast<int>(i) < capacity; ++i)
        out[i] = ids[i];
    return static_cast<int>(ids.size());
}

bool levelBotView(int playerId, LevelBotView* out)
{
    ai::AIMain* main = ai::AIMain::instance();
    ai::Bot* bot = main ? main->getBotManager().getBotByPlayerId(playerId) : nullptr;
    if (!bot || !out)
        return false;
    *out = LevelBotView{};
    out->botIndex = bot->getBotIndex();
    out->team = bot->getTeam();
    out->spawnPending = bot->isSpawnPending();
    out->inactive = bot->isInactive();
    out->vehicleHandle = bot->getVehicleHandle();
    ai::BotWorld& world = ai::botWorld();
    // A bot without a spawned vehicle may have no record; its position then keeps the view's
    // default.
    if (world.hasRecord(out->vehicleHandle)) {
        const math::Vec3 p = world.getPosition(out->vehicleHandle);
        out->position[0] = p.x;
        out->position[1] = p.y;
        out->position[2] = p.z;
    }
    if (ai::WaypointOrder* order = bot->getWaypointOrder()) {
        out->orderKind = order->getKind();
        out->arrivalRadius = order->getArrivalRadius();
        math::Vec3 waypoint;
        // An order can exist without a current waypoint, so hasWaypoint is set only when one was
        // answered.
        if (order->getCurrentWaypoint(waypoint)) {
            out->waypoint[0] = waypoint.x;
            out->waypoint[1] = waypoint.y;
            out->waypoint[2] = waypoint.z;
            out->hasWaypoint = true;
        }
    }
    return true;
}

int removeLevelBotPlayers()
{
    auto* game = ai::AIInterfaceTable::get<ai::IAIGameEffector>(ai::AIInterfaceTable::IAIGameEffector);
    if (!game)
        return 0;
    // The ids are copied out first, so the loop does not walk the manager's bots while the game is
    // removing their players.
    const std::vector<int> ids = botPlayers();
    for (int id : ids)
        game->removePlayerByIndex(id);
    return static_cast<int>(ids.size());
}

bool dropAIMain()
{
    ai::AIMain* main = ai::AIMain::instance();
    if (!main)
        return false;
    // In the order of the AI's shutdown.
    ai::destroyLibrarySquads();
    // Any pointer to AIMain, its bot manager or its bots taken before this call dangles
    // afterwards.
    delete main;
    return true;
}

} // namespace ai::test
