// The items hooks over the game's effector and player factory and the bot
// manager's bots.

#include "ItemsHooks.h"
#include "HookBots.h"

#include "AI/Interface/IAIGame.h"
#include "AI/Interface/IAIGameEffector.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotWorld.h"

#include <string>
#include <vector>

namespace ai::test {

// Creation takes the side the game gives the new player, then sets team, spawn group and kit
// before asking for a respawn. The other two hooks work on the bot manager's bot for a player id,
// so they answer false until a bot exists for the player. The items view mixes two sources: the
// world's item list for the vehicle, and the indexes the bot itself files. Updating the equipment
// changes the bot, so a view taken before it may no longer match.
int createKitBotPlayer(int* team, int kit)
{
    auto* effector = AIInterfaceTable::get<IAIGameEffector>(AIInterfaceTable::IAIGameEffector);
    auto* factory = AIInterfaceTable::get<IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
    auto* game = AIInterfaceTable::get<IAIGame>(AIInterfaceTable::IAIGame);
    if (!effector || !factory || !game)
        return -2;
    int index = -1;
    int side = 0;
    std::string name;
    effector->createBot(index, side, name);
    // The index starts at -1, so an effector that makes no player and leaves it alone is caught
    // here.
    if (index < 0)
        return -1;
    IAIPlayer* player = factory->getAIPlayer(index);
    if (!player)
        player = factory->createAIPlayerByIndex(index);
    if (!player)
        return -1;
    player->setTeam(side);
    // Spawn groups are asked for by the side createBot returned; if that side has none, the
    // player's group is left as it was.
    const std::vector<int>& groups = game->getSpawnGroups(side);
    if (!groups.empty())
        player->setSpawnGroup(groups.front());
    // The kit must be set before the respawn for the player to spawn with it.
    player->setKitIndex(kit);
    effector->respawn(player);
    if (team)
        *team = side;
    return index;
}

bool botItemsView(int playerId, BotItemsView* out)
{
    Bot* bot = botOf(playerId);
    if (!bot || !out)
        return false;
    *out = BotItemsView();
    BotWorld& world = botWorld();
    const int vehicle = bot->getVehicleHandle();
    out->vehicleHandle = vehicle;
    out->count = world.getItemCount(vehicle);
    out->current = world.getCurrentItem(vehicle);
    // Bounded by both the arrays and the list. The count is reported uncut, so a vehicle with 10
    // items shows 10 but only the first 8 are described.
    for (int i = 0; i < BotItemsView::kItems && i < out->count; ++i) {
        BotArmamentItem item;
        // An item the world does not answer leaves a gap: present stays false at that index and
        // later items keep their own positions.
        if (!world.getItem(vehicle, i, item))
            continue;
        out->present[i] = true;
        out->weaponType[i] = item.weaponType;
        out->selectInput[i] = item.selectInput;
        out->usable[i] = item.usable;
        out->ammunition[i] = item.ammunition;
        out->capacity[i] = item.capacity;
        out->magazines[i] = item.magazines;
        out->loaded[i] = item.loaded;
        out->magazineSize[i] = item.magazineSize;
    }
    // The indexes are refreshed before they are read, as they could otherwise describe an earlier
    // item list. This writes to the bot, so taking a view is not a pure read.
    bot->refreshItemIndexes();
    // Entries are placed by weapon type, so index 0 is unused and stays -1.
    out->itemByType[1] = bot->getItemType1();
    out->itemByType[2] = bot->getItemType2();
    out->itemByType[3] = bot->getItemType3();
    out->itemByType[4] = bot->getItemType4();
    out->itemByType[5] = bot->getItemType5();
    out->itemByType[6] = bot->getItemType6();
    out->switchItem = bot->getSwitchItem();
    return true;
}

bool botUpdateEquipment(int playerId)
{
    Bot* bot = botOf(playerId);
    if (!bot)
        return false;
    bot->updateEquipment();
    return true;
}

} // namespace ai::test
