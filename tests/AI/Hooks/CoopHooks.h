#pragma once
// The level's own bots: the bots the level's AI script adds when it loads
// (their players and orders), and taking them out again for the cases that
// start from an empty bot manager.

namespace ai::test {

struct LevelBotView;

// The player ids of AIMain's bots that are not auto controllers, in bot
// index order (at most capacity); their number, -1 without AIMain.
int levelBotPlayers(int* out, int capacity);
// The bot of the player as its world sees it now; false without one.
bool levelBotView(int playerId, LevelBotView* out);
// The game removes the players of AIMain's bots that are not auto
// controllers, as it removes players that leave; answers how many.
int removeLevelBotPlayers();
// Frees the squad manager and AIMain with its bots (what the AI's shutdown
// does); the level's information environment and maps stay. False without
// AIMain.
bool dropAIMain();

} // namespace ai::test
