// The test hooks' view of a driven bot's ground steering (GroundSceneHooks.h).

#include "GroundSceneHooks.h"
#include "HookBots.h"

#include "AI/AIBotActionPlan/GroundScene.h"
#include "AI/Main/Bot.h"

#include <algorithm>

namespace ai::test {

// The view is built from a fresh read: the scene, the steering memory and the services are made on
// the stack for this call and dropped at its end. readGroundScene fills the first two from the
// bot, and selected fields are then copied into the caller's plain struct.
bool groundSceneView(int playerId, GroundSceneView* out)
{
    Bot* bot = botOf(playerId);
    if (!bot || !out)
        return false;
    GroundScene scene;
    GroundMemory memory;
    BotGroundServices services(*bot);
    // A failed read returns before the view is reset, so the caller's old contents remain.
    if (!readGroundScene(*bot, scene, memory, services))
        return false;
    *out = GroundSceneView{};
    out->ownRadius = scene.own.radius;
    out->ownLength = scene.own.length;
    out->spaceNeededTweak = scene.mobile.spaceNeededTweak;
    out->tankState = memory.tankState;
    out->avoidSide = memory.avoidSide;
    out->blocker = memory.blocker;
    out->blockerConfirmed = memory.blockerConfirmed;
    out->nearbyCount = static_cast<int>(scene.nearbyCount);
    // Only the first kNearby bodies are copied while nearbyCount keeps the full number, so readers
    // must limit their loops to kNearby as well.
    const int kept = std::min(out->nearbyCount, GroundSceneView::kNearby);
    for (int i = 0; i < kept; ++i) {
        const GroundBody& body = scene.nearby[i];
        out->nearby[i].handle = body.handle;
        out->nearby[i].radius = body.radius;
        out->nearby[i].length = body.length;
        out->nearby[i].soldier = body.isSoldier();
        out->nearby[i].position[0] = body.position.x;
        out->nearby[i].position[1] = body.position.y;
        out->nearby[i].position[2] = body.position.z;
    }
    return true;
}

} // namespace ai::test
