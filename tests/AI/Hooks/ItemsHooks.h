#pragma once
// The items hooks: a bot player made with a kit of the caller's choice, and
// a bot's items as it reads them through the installed bots' world (the
// library's, over its vehicle's information record) with the indexes it
// files them under.

namespace ai::test {

// A bot's items as the bots' world answers them for its vehicle.
struct BotItemsView {
    static constexpr int kItems = 8;
    int vehicleHandle = -1;
    // Items in the vehicle's list and the one in use (-1 for none).
    int count = 0;
    int current = -1;
    // Per item of the first kItems: whether the world answers one, with its
    // weapon type, select input, usable flag and ammunition.
    bool present[kItems] = {};
    int weaponType[kItems] = {};
    int selectInput[kItems] = {};
    bool usable[kItems] = {};
    float ammunition[kItems] = {};
    float capacity[kItems] = {};
    int magazines[kItems] = {};
    float loaded[kItems] = {};
    float magazineSize[kItems] = {};
    // The bot's item indexes by weapon type 1 to 6 and its switch item, as
    // its refresh files them (-1 for none).
    int itemByType[7] = {-1, -1, -1, -1, -1, -1, -1};
    int switchItem = -1;
};

// A bot player of the game's effector whose kit is the index (the kit type
// the level names kits by) when it spawns; its player id (team in *team),
// -2 without the game's interfaces, -1 when no player was made.
int createKitBotPlayer(int* team, int kit);
// Refreshes the bot's item indexes and fills the view; false without a bot
// or a view.
bool botItemsView(int playerId, BotItemsView* out);
// The bot's equipment rules of one update (item switch and reload); false
// without a bot.
bool botUpdateEquipment(int playerId);

} // namespace ai::test
