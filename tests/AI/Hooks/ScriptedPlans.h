#pragma once
// How every hook that gives a bot a scripted plan installs it: the plan's
// behaviour becomes the only behaviour and the default behaviour of the
// bot's vehicle kind, so the plan a test scripts is what the bot runs
// whatever behaviours the level's AI scripts bound to that kind.

#include <memory>

namespace ai {
class Behaviour;
class Bot;
} // namespace ai

namespace ai::test {

// The vehicle kind (equipment type) of the bot's vehicle; -1 without one.
int scriptedKindOf(Bot& bot);

// Empties every behaviour slot of the kind in the settings, stores the
// behaviour (when given) in the slot (the settings' last slot when -1) as
// the kind's default, and has every bot of that kind bind its slots afresh
// and ask for a new plan (the plan a content behaviour built for it is
// dropped). Without a behaviour the kind keeps none and no default, so
// nothing of the bots' own writes their inputs. False without settings or
// for a kind or slot the settings refuse.
bool installScriptedBehaviour(int kind, std::unique_ptr<Behaviour> behaviour, int slot = -1);

// The hook: the vehicle kind of the player's bot holds no behaviour
// (installScriptedBehaviour without one); answers the kind, -1 without a
// bot or a kind.
int scriptedKindOnly(int playerId);

} // namespace ai::test
