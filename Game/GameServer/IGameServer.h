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

    // --- players and kicks (the administration and the ban list)
    // The player's connected mark (cleared while it loads a new level).
    virtual bool isPlayerConnected(int playerIndex) = 0;
    // The address text of the player's connection without the port (the
    // text up to the first ':'); false when the player has none.
    virtual bool getPlayerAddress(int playerIndex, std::string& out) = 0;
    // Tells the ban list of the kick (BanList::notifyKick), then queues
    // {reason, text} as the player's pending kick when it has a connection.
    virtual void kickPlayer(int playerIndex, int reason, const std::string& text) = 0;
    // Kicks the player named, or numbered by the decimal text
    // (findPlayerByNameOrIndex: an empty text names nobody), with reason 21
    // and an empty text: "" then, else "Player not found.".
    virtual std::string kickPlayerByNameOrIndex(const std::string& text) = 0;
    // One line per player: "Id:%3d - <name>", how it plays, a line feed.
    virtual std::string listPlayers() = 0;

protected:
    ~IGameServerServices() = default;
};

// The kick reason of an administrator's kick or ban, and a vote kick.
constexpr int kKickReasonAdmin = 21;

// Makes the round event (round phase, phase end tick, apply-now flag,
// players needed or -1) that tells clients of a changed round; set by the
// owner of the game events. While none is set no round event is sent.
using BeginRoundEventMaker = NetworkEvent* (*)(int roundPhase, int phaseEndTick, bool applyNow, int playersNeeded);
extern BeginRoundEventMaker g_makeBeginRoundEvent;
// Makes the kick or ban notice (player index, ban flag, value) that tells
// clients a player was kicked or banned; set by the owner of the game
// events. While none is set no notice is sent.
using KickBanEventMaker = NetworkEvent* (*)(int playerIndex, bool ban, int value);
extern KickBanEventMaker g_makeKickBanEvent;
// Sends such an event to every client of the running server; nothing
// without a server or a maker.
void sendBeginRoundEventToAll(int roundPhase, int phaseEndTick, bool applyNow, int playersNeeded);

// The "Game" singleton's interfaces, or null when no game runs.
IGameServer* findGameServer();
IGameServerServices* getGameServerServices();

} // namespace game
