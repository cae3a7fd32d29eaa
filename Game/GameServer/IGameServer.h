#pragma once
// The game server as the settings, lists and information block reach it:
// the named singleton "Game" answers IGameServer (120000) and, when it is a
// server, IGameServerServices (120001). Until the game server registers its
// class, no "Game" singleton exists, the lookups below find nothing and the
// callers act as for a stopped server.

#include "Core/IRefCounted.h"

#include <string>

namespace game {

class NetworkEvent;
struct RadioMessage;

constexpr int kIdGameServer = 120000;
constexpr int kIdGameServerServices = 120001;

class IGameServer : public core::IRefCounted {
public:
    // The game mode of the loaded level ("" before a level is loaded).
    virtual std::string getGameModeName() = 0;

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

    // What the game events ask of the game server.
    // Sends the event to the player's connection when it is ready (the
    // server keeps no reference of its own beyond the call).
    virtual void sendEventToReadyPlayer(int playerIndex, NetworkEvent* event) = 0;
    // The connection type of the player's connection (6 is ignored, higher
    // types are clamped to the server's maximum).
    virtual bool setConnectionType(int playerIndex, int type) = 0;
    virtual int applyBandwidthChoke() = 0;
    // False when the player does not exist or already has the name.
    virtual bool changePlayerName(int playerIndex, const std::string& name) = 0;
    virtual void renewPlayerKit(int kitIndex, int playerIndex) = 0;
    // The player's client now knows the object: its state is sent.
    virtual void forceObjectUpdate(int playerIndex, int networkId) = 0;
    // Keeps the record for later posting (the server applies its own limits).
    virtual void queueRadioMessage(const RadioMessage& message) = 0;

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
