#pragma once
// The strategic AI's hooks: a side's strategic AI stands down (as when a
// player takes the side's commander role) or takes command again, and what
// it knows of a bot.

namespace ai::test {

// False when the side has no strategic AI.
bool saiSetDisabled(int side, bool disabled);
// The bot's home area for its side's strategic AI (-22 without a record, -1
// while it waits to spawn); -100 without a strategic AI.
int saiHomeArea(int playerId, int side);

} // namespace ai::test
