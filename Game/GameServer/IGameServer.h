#pragma once
// The game server as the settings, lists and information block reach it:
// the named singleton "Game" answers IGameServer (120000) and, when it is a
// server, IGameServerServices (120001). Until the game server registers its
// class, no "Game" singleton exists, the lookups below find nothing and the
// callers act as for a stopped server.

#include "Core/IRefCounted.h"

#include <cstdint>
#include <string>

namespace world {
class IObject;
class IPlayer;
} // namespace world

namespace game {

class NetworkEvent;

constexpr int kIdGameServer = 120000;
constexpr int kIdGameServerServices = 120001;

class IGameServer : public core::IRefCounted {
public:
    // The game mode of the loaded level ("" before a level is loaded).
    virtual std::string getGameModeName() = 0;
    // Loads the named map of the map list (unloading the level first when
    // one is loaded); false when the load failed.
    virtual bool loadLevel(const std::string& mapName) = 0;
    // Unloads the level; the game logic's unload result.
    virtual bool unloadLevel() = 0;
    // The tick: steps simulation steps of stepLength seconds; 0 steps with
    // -1.0 only serves the connections (used while a level loads).
    virtual bool update(int steps, float stepLength) = 0;
    // Clears every connection's dirty flag and resets its ghosts.
    virtual void resetConnectionFlags() = 0;
    // The map size the level information asks for (the map list entry's).
    virtual int getMapSize() = 0;
    // The size of the layout the level load chose.
    virtual int getLoadedMapSize() = 0;
    virtual void setLoadedMapSize(int size) = 0;

protected:
    ~IGameServer() = default;
};

class IGameServerServices : public core::IRefCounted {
public:
    // Set at the end of the game server's init: from then on the settings
    // that must not change during a game refuse changes.
    virtual bool isInitialized() = 0;
    // Sends the event to every connected client (the server keeps no
    // reference of its own beyond the call).
    virtual void sendEventToAll(NetworkEvent* event) = 0;

    // The sends and services the game events use. The event stays the
    // caller's: each send takes its own references.
    virtual void sendEventToAllConnections(NetworkEvent* event) = 0;
    virtual void sendEventToReadyClients(NetworkEvent* event) = 0;
    virtual void sendEventToConnectedPlayer(NetworkEvent* event, int playerIndex) = 0;
    virtual void sendEventToPlayerAnyState(NetworkEvent* event, int playerIndex) = 0;
    // The networked object of a network id; null for 0 or an unknown id.
    virtual world::IObject* findObject(int networkId) = 0;
    // Stores a player's voice-on value and tells every connected client.
    virtual void setPlayerValue(int playerIndex, bool voiceOn) = 0;
    // Switches the player's free camera from the object it controls.
    virtual void toggleFreeCamera(world::IPlayer* player) = 0;
    // Compares a client's three content digests with the server's.
    virtual void checkClientContent(int playerIndex, const std::uint8_t* first, const std::uint8_t* second,
                                    const std::uint8_t* third) = 0;
    // Queues and starts an unlock query of the online services for a
    // player and a profile id.
    virtual void queueUnlockQuery(int playerIndex, std::uint32_t profileId) = 0;

protected:
    ~IGameServerServices() = default;
};

// Makes the round event (round phase, phase end tick, apply-now flag,
// players needed or -1) that tells clients of a changed round; set by the
// owner of the game events. While none is set no round event is sent.
using BeginRoundEventMaker = NetworkEvent* (*)(int roundPhase, int phaseEndTick, bool applyNow, int playersNeeded);
extern BeginRoundEventMaker g_makeBeginRoundEvent;
// Sends such an event to every client of the running server; nothing
// without a server or a maker.
void sendBeginRoundEventToAll(int roundPhase, int phaseEndTick, bool applyNow, int playersNeeded);

// The "Game" singleton's interfaces, or null when no game runs.
IGameServer* findGameServer();
IGameServerServices* getGameServerServices();

} // namespace game
