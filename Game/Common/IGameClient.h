#pragma once
// The game client object as the game events reach it on a client (interface
// 120002): it applies what the game server tells a client about players,
// objects, kits and vehicles. The dedicated server has none; there the
// client side of the events does nothing and reports false.

#include "Core/Math/Vector.h"

#include <string>

namespace game {

class Connection;

constexpr int kIdGameClient = 120002;

// A player the server tells the client about.
struct PlayerCreation {
    std::string name;
    int index = 0;
    int team = 0;
    // false: the receiver's own player, attached to its connection.
    bool remote = true;
    bool ai = false;
    int networkId = 0;
    int profileId = 0;
    bool spectator = false;
};

// A kit object the server created.
struct KitCreation {
    int templateId = 0;
    int networkId = 0;
    math::Vec3 position;
    int unlockIndex = -1;
    int masks[4] = {-1, -1, -1, -1};
};

// A kit picked up: the player's per-slot values and dogtag count to take.
struct PickupRecord {
    int playerIndex = 0;
    int objectId = 0;
    int soldierId = 0;
    int kitSlotValues[4] = {};
    int teamSlotValues[4] = {};
    int totalDogtagCount = 0;
};

class IGameClient {
public:
    // The client's connection to the server, or null while not connected.
    virtual Connection* getConnection() = 0;
    // The index of the client's own player, -1 before the server made one.
    virtual int getLocalPlayerIndex() = 0;
    // Creates the player through the player manager (player class 50154),
    // sets its flags, team, spawn group 0, profile id and spectator flag and
    // registers its network object.
    virtual bool createPlayer(const PlayerCreation& player) = 0;
    virtual bool removePlayer(int index) = 0;
    // False when no player has the index.
    virtual bool renamePlayer(int index, const std::string& name) = 0;
    // The object from the template; the first player-controlled object of
    // its parent chain gets the team.
    virtual bool createObject(int templateId, int networkId, const math::Vec3& position, const math::Vec3& rotation,
                              int team) = 0;
    // keep false: the flag of the root's AI description is cleared first.
    virtual bool removeObject(int networkId, bool keep) = 0;
    virtual bool createKit(const KitCreation& kit) = 0;
    virtual bool enterVehicle(int playerIndex, int vehicleId, bool flag) = 0;
    virtual bool exitVehicle(int playerIndex, bool dead) = 0;
    // False unless the player and both objects exist; then the player's
    // values are set and the client game logic performs the pickup.
    virtual bool pickupKit(const PickupRecord& pickup) = 0;
    // False unless the player and both objects exist; then the drop is
    // performed and the object moved to the position.
    virtual bool dropKit(int playerIndex, int objectId, int soldierId, const math::Vec3& position) = 0;
    // The client's sound manager.
    virtual void startSound(const std::string& name) = 0;
    virtual void stopSound(const std::string& name) = 0;

protected:
    ~IGameClient() = default;
};

// The client's game object; null on the game server.
extern IGameClient* g_gameClient;

} // namespace game
