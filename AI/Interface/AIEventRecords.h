#pragma once
// The events of the AI channel (event category 3, every id named "ECAIi"):
// what the game's subsystems post for the AI alone, and the record each id
// carries as the event's data. Posters fill the record by field name and
// send it at once; the game's AI event listener reads it by the same names.
// For the ids whose data is an object itself, the data pointer is that
// IAIObject or that game player.

#include "Core/Math/Vector.h"

#include <cstdint>

namespace world {
class IPlayer;
}

namespace ai {

class IAIObject;

enum AIEventId {
    AIEPlayerKilled = 0,
    AIEPlayerTookControl = 1,
    AIEPlayerLeftObject = 2,
    AIEPlayerExitedVehicle = 3,
    AIEDebugDrawing = 4,
    // Data: the soldier's IAIObject.
    AIEKitSetUp = 5,
    AIEManDown = 6,
    AIERevived = 7,
    AIESquadLeaderOrder = 8,
    AIECommanderOrder = 9,
    AIERadioMessage = 10,
    AIETeamKill = 11,
    // Data: the game player (world::IPlayer).
    AIEPlayerCreated = 12,
    AIEPlayerDestroyed = 13,
    // Data: the destroyed object's IAIObject.
    AIEObjectDestroyed = 14,
    AIESquadRecordStored = 15,
    AIESquadRequest = 16,
    AIEDestroyableDestroyed = 17,
    // Data: the destroyable object's IAIObject.
    AIEDestroyableChanged = 18,
    // Data: the launched projectile's IAIObject.
    AIEProjectileLaunched = 19,
    // Data: the IAIObject whose knowledge goes.
    AIEKnowledgeWithdrawn = 20,
    AIEDetonation = 21,
    AIEObjectSpotted = 22,
    AIEBotHit = 23,
    kAIEventCount = 24,
};

// The name every id of the AI channel carries.
inline constexpr const char* kAIEventName = "ECAIi";

// 0: a player was killed.
struct AIPlayerKilledRecord {
    std::int32_t team = 0;
    std::int32_t playerIndex = -1;
    // The AI object of the object the player controlled; null when none.
    IAIObject* object = nullptr;
};

// 1: a player took control of an object.
struct AIPlayerTookControlRecord {
    IAIObject* entered = nullptr;
    // The object left for it; null when none.
    IAIObject* left = nullptr;
    std::int32_t team = 0;
    std::int32_t playerIndex = -1;
    // The object entered is a ladder container or a parachute.
    std::uint8_t ladderOrParachute = 0;
};

// 2: a player left an object.
struct AIPlayerLeftObjectRecord {
    // The object the player returns to; null when none.
    IAIObject* returnedTo = nullptr;
    IAIObject* left = nullptr;
    std::int32_t team = 0;
    std::int32_t playerIndex = -1;
    std::uint8_t ignore = 0;
    // The object left gives up its team unless its group is still manned.
    std::uint8_t releaseTeam = 0;
};

// 3: a player got out of a vehicle.
struct AIPlayerExitedVehicleRecord {
    std::int32_t playerIndex = -1;
    IAIObject* object = nullptr;
};

// 6 and 7: a soldier went man down, was revived.
struct AISoldierStateRecord {
    IAIObject* object = nullptr;
    std::int32_t playerIndex = -1;
};

// 8 and 9: an order reached a squad member.
struct AIOrderRecord {
    std::int32_t playerIndex = -1;
    std::int32_t orderKind = 0;
};

// 10: a living AI player hears a radio message.
struct AIRadioMessageRecord {
    std::int32_t messageId = 0;
    std::int32_t sender = -1;
    std::int32_t receiver = -1;
};

// 11: a destroyed vehicle's occupant was on the attacker's team.
struct AITeamKillRecord {
    std::int32_t attacker = -1;
    std::int32_t victim = -1;
};

// 15: the squad manager stored a squad record.
struct AISquadRecordStoredRecord {
    // The stored record's kind (0-3 reach the AI).
    std::int32_t kind = 0;
    std::int32_t team = 0;
    std::int32_t squadId = 0;
    math::Vec3 position;
};

// 16: a squad's request reached its commander.
struct AISquadRequestRecord {
    std::int32_t team = 0;
    std::int32_t squadId = 0;
    std::int32_t values[3] = {};
};

// 17: a destroyable object was destroyed.
struct AIDestroyableDestroyedRecord {
    // -1 when none.
    std::int32_t attacker = -1;
    IAIObject* object = nullptr;
};

// 21: a projectile detonated.
struct AIDetonationRecord {
    std::uint32_t objectId = 0;
};

// 22: a team event named an object.
struct AIObjectSpottedRecord {
    IAIObject* object = nullptr;
    std::uint8_t team = 0;
};

// 23: an object an AI player controls was hit by an attacker.
struct AIBotHitRecord {
    std::int32_t playerIndex = -1;
};

} // namespace ai
