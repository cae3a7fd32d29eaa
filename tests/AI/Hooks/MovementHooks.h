#pragma once
// The test hook that gives a bot a plan of one movement statement, which
// the interpreters of its vehicle kind carry out (see BotmindTestHooks).

namespace ai::test {

// form 0: a MoveToFinding to the point (arrival radius, slow-down radius);
// form 1: a plain MoveTo to the point (speed in the first value, altitude
// offset in the second).
bool giveMovePlan(int playerId, int form, const float* point, float first, float second);
// 1 while the given movement plan runs, 0 once it has ended (or before it
// was built), -1 without a bot.
int movePlanRunning(int playerId);

} // namespace ai::test
