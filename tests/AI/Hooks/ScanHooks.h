#pragma once
// The test hooks for a bot that only scans: the flag that has its look
// controller run the scan-only update, and what its look statement is now
// (see BotmindTestHooks).

namespace ai::test {

// Sets or clears the player's bot's scan-only flag; false without a bot.
bool botScanOnly(int playerId, bool scanOnly);
// The type of the bot's look statement (-1 without one, -2 without a bot);
// for a sweep, its angle (radians) and direction (+1 or -1) in the out
// values, which are left alone otherwise.
int botLookStatement(int playerId, float* sweepAngle, int* sweepDirection);

} // namespace ai::test
