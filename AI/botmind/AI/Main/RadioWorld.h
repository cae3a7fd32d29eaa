#pragma once
// What the bots' radio reads of and does to the game: the clock, the data
// of each radio message kind (whether the game knows it, the lifetime of a
// received message and the cooldown between two sends), the game radio
// that broadcasts a message to a side, the players (AI or human, their
// bots, where they look), the vehicle state behind a bot's calls for help,
// and the game's spotted-enemy report. The library's world answers through
// the module courier, the game radio and the player factory; tests and the
// fuzz target give their own.

#include "Core/Math/Vector.h"

#include <cstdint>
#include <vector>

namespace ai {

class IAIObject;

class Bot;

// The game's data for one radio message kind.
struct RadioKindData {
    int code = 0;
    // Seconds a received message of the kind is kept.
    float lifetime = 0.0f;
    // Seconds between two sends of the kind.
    float cooldown = 0.0f;
    float third = 0.0f;
};

// What a bot's health check reads of its vehicle.
struct RadioVehicleState {
    bool exists = false;
    bool isStatic = false;
    float speed = 0.0f;
    bool canBeDamaged = true;
    // The physical component's health fraction.
    float health = 1.0f;
    // Not 0: a vehicle rather than a soldier.
    int armourType = 0;
    // One of its items has weapon type 1 (its own aid).
    bool carriesAid = false;
    // Flag bit 14 of its information: a vehicle with a horn.
    bool hasHorn = false;
    // The AI drives it.
    bool drivenByAI = false;
};

// A target the radio may report as spotted.
struct RadioSpottedTarget {
    bool attackable = false;
    bool hasPhysical = false;
    int armourType = 0;
    math::Vec3 position;
};

class RadioWorld {
public:
    virtual ~RadioWorld() = default;

    virtual double getGameTime() = 0;
    // False when the game knows no such kind.
    virtual bool getKind(int kind, RadioKindData& data) = 0;
    // The game radio: queues the message for the side's players.
    virtual void broadcast(int speaker, int constant, int messageInt, const RadioKindData& data, int subject,
                           int side, std::uint8_t flag) = 0;
    virtual bool playerExists(int playerIndex) = 0;
    virtual bool isAIPlayer(int playerIndex) = 0;
    // The bot of an AI player; null when the player has none.
    virtual Bot* getBotOfPlayer(int playerIndex) = 0;
    // Where the player's vehicle is and where the player looks.
    virtual bool getPlayerView(int playerIndex, math::Vec3& position, math::Vec3& direction) = 0;
    // Tells the seats of the player's vehicle the value (0 or 1).
    virtual void tellSeats(int playerIndex, int value) = 0;
    virtual bool getVehicleState(const Bot& bot, RadioVehicleState& state) = 0;
    // The player's vehicle says it reports nothing.
    virtual bool suppressesReports(int) { return false; }
    virtual bool getSpottedTarget(int handle, int side, RadioSpottedTarget& target) = 0;
    // The strategic objects in the strategic object manager's order.
    virtual void getStrategicObjectPositions(std::vector<math::Vec3>& out) = 0;
    virtual void reportSpotted(int reporterPlayer, int targetHandle, int side) = 0;
    // The side's record of the game object (made when it has none), and
    // its certainty at the time; false when the side has no record of it.
    virtual bool getCertaintyAt(IAIObject*, int /*side*/, double /*time*/, float& /*certainty*/) { return false; }
};

} // namespace ai
