#pragma once
// The test hooks that give a bot of AIMain's bot manager a plan of its own
// and the interpreters to carry it out (see BotmindTestHooks).

namespace ai::test {

int botInterpreters(int playerId, const char* const* names, int count);
bool givePoseFireResetPlan(int playerId, int pose, int button, double delay, double hold);
int botPlanCursor(int playerId);

} // namespace ai::test
