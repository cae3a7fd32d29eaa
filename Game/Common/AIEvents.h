#pragma once
// How the game's subsystems reach the AI: the AI channel's records (see
// AI/Interface/AIEventRecords.h), sent at once to the step event manager
// while the AI runs (its "AI" object is initialised and not limited), and
// the AI library's event courier, found by its name while the AI runs.
// The player's own records (created, destroyed) go out while the "AI"
// object is registered at all.

#include "AI/Interface/AIEventRecords.h"

namespace ai {
class IAIEventCourier;
class IAIObject;
} // namespace ai

namespace world {
class IObject;
}

namespace game {

// Posts the record while the AI runs; false when it was not posted.
bool postAIEvent(ai::AIEventId id, void* record);
// Posts the record while the AI library's "AI" object is registered.
bool postAIEventWhileRegistered(ai::AIEventId id, void* record);
// The AI library's event courier while the AI runs, else null.
ai::IAIEventCourier* runningAIEventCourier();
// The AI object of a world object (its extension 9990001), or null.
ai::IAIObject* aiObjectOf(world::IObject* object);

} // namespace game
