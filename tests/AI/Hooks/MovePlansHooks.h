#pragma once
// The test hook that gives many bots each a plan of one movement statement
// of its own, which the interpreters of their vehicle kinds carry out: the
// bot-frame benchmark's bots and the scenario cases where several bots of
// one kind move to different points (see BotmindTestHooks).

namespace ai::test {

// Each of the count players' bots gets a plan to its own point: orders
// holds six floats a bot (form, x, y, z, first, second), form 0 a
// MoveToFinding (arrival and slow-down radius), form 1 a plain MoveTo
// (speed and altitude offset). Every vehicle kind of those bots gets one
// default behaviour that builds each bot's plan once; calling again gives
// new plans. Answers the number of bots given a plan; -1 when a player has
// no bot or kind, a form is unknown or a value is not finite (then nothing
// is given).
int giveMovePlans(const int* playerIds, const float* orders, int count);
// 1 while the player's bot runs the plan of the last giveMovePlans, 0 once
// it has ended (or before it was built), -1 without a bot.
int movePlansRunning(int playerId);

} // namespace ai::test
