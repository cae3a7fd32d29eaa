#pragma once
// What the network transport asks of the subsystems above it: the game
// server (game mode, connection and network figures), the ban list, the
// server settings' anti-cheat switch and the player manager. Their owners
// register an answer here; while none is registered the transport skips
// the question (no ban, no game mode, no anti-cheat kit, no players).
//
// The ban list and the anti-cheat switch are asked on the network thread
// while the network server's lock is held; what is registered for them must
// answer from any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// Received and sent rates (bytes per second) of one part of the traffic.
struct TrafficRates {
    float received = 0;
    float sent = 0;
};

// The network figures of one frame for the runtime statistics.
struct NetworkFigures {
    float sent = 0;
    float received = 0;
    std::vector<TrafficRates> streamManagers; // player input, events, ghosts
    std::vector<TrafficRates> networkables;   // one per networkable class
};

class INetGameServer {
public:
    virtual ~INetGameServer() = default;
    virtual std::string getGameModeName() = 0;
    // Sent, received and the two per-stream figures of the player's
    // connection; false when the player has none.
    virtual bool getConnectionFigures(int playerIndex, float figures[4]) = 0;
    virtual void fillNetworkFigures(NetworkFigures& figures) = 0;
};

class INetBanList {
public:
    virtual ~INetBanList() = default;
    // True when the IPv4 address (its four bytes in network order; the port
    // does not count) is banned.
    virtual bool isBanned(const std::uint8_t address[4]) = 0;
};

class INetAntiCheat {
public:
    virtual ~INetAntiCheat() = default;
    // Whether the anti-cheat kit runs on this server.
    virtual bool usesAntiCheat() = 0;
};

class INetPlayers {
public:
    virtual ~INetPlayers() = default;
    virtual int getPlayerCount() = 0;
    // The indices of the players of remote clients, in the manager's order.
    virtual void getRemotePlayerIndices(std::vector<int>& out) = 0;
};

struct NetServices {
    INetGameServer* gameServer = nullptr;
    INetBanList* banList = nullptr;
    INetAntiCheat* antiCheat = nullptr;
    INetPlayers* players = nullptr;
};

// The program-wide registrations (all null at start).
NetServices& netServices();

} // namespace net
