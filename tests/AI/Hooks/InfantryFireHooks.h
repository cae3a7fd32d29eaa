#pragma once
// The test hooks over a bot's infantry fire behaviour: its weapon choice
// for a target and the objective it counts its targets against (see
// BotmindTestHooks).

namespace ai::test {

// The bot's fire behaviour chooses its weapon for the target at the
// distance: the armament index (-1 none), with the armament index of its
// first close-combat weapon in closeCombatIndex (-1 none); -2 without a
// bot or a fire behaviour bound for it.
int botFireWeaponChoice(int playerId, int targetHandle, float distance, int* closeCombatIndex);
// The index of the strategic area the bot's fire behaviour counts as its
// objective; -1 without one, -2 without a bot.
int botFireObjective(int playerId);

} // namespace ai::test
