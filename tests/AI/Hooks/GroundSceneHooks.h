#pragma once
// The test hooks' view of a driven bot's ground steering: what its path
// analysis reads of its own object and of the objects its path follower
// lists, and the steering memory the analysis keeps in the bot.

#include "TestHooks.h"

namespace ai::test {

bool groundSceneView(int playerId, GroundSceneView* out);

} // namespace ai::test
