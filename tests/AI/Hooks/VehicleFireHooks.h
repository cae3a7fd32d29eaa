#pragma once
// The test hook that gives a bot's vehicle kind a plan of one RunOverObject
// statement at a target, which the bot itself steps (see
// BotmindTestHooks).

namespace ai::test {

// False without a bot, its kind or a free last behaviour slot.
bool giveRunOverPlan(int playerId, int targetHandle);
// 1 while that plan runs, 0 once it has ended (or before it was built), -1
// without a bot.
int runOverPlanRunning(int playerId);

} // namespace ai::test
