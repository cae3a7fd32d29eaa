#pragma once
// The rule every behaviour pattern follows when a bot asks it for a plan:
// while the pattern is inactive for the bot it clears the bot's squad
// activity and side statements, deletes the bot's running plan and gives
// none; while it is active and the bot is not forced to choose again, a
// running plan that carries the pattern's tag is handed back unchanged;
// otherwise it clears the squad activity and side statements, deletes the
// running plan and builds a new one.

namespace ai {

class BAPStatement;
class BehaviourPattern;
class Bot;

// Clears what the bot's squad member holds for the running plan (its
// activity). The side plan is not kept by the bot; there is nothing of it
// to clear.
void clearSquadActivity(Bot& bot);
// Deletes the bot's running plan and leaves it none.
void deleteRunningPlan(Bot& bot);
// The inactive case: true (plan cleared, the pattern gives null) when the
// pattern is inactive for the bot.
bool clearWhenInactive(const BehaviourPattern& pattern, Bot& bot);
// The running plan when the bot is not forced to choose again and the plan
// carries the tag; else null.
BAPStatement* keptPlan(Bot& bot, int tag);
// Clearing for a new plan: squad activity, side statements, running plan.
void clearForNewPlan(Bot& bot);

} // namespace ai
