#pragma once
// The game server's answers to the network transport's questions
// (net::netServices().gameServer): the game mode of the loaded level, asked
// on the network thread while clients connect (a copy kept under a lock),
// the figures of a player's connection, and the totals of a frame for the
// runtime statistics. It also keeps the runtime statistics' frame log,
// which is written only while the start-up setting GSShowNetGraph asks for
// network statistics: one element per frame would otherwise fill the disk
// of every server.

#include "Core/CriticalSection.h"
#include "IO/Network/NetServices.h"

#include <string>

namespace game {

class GameServer;

class ServerNetStatistics final : public net::INetGameServer {
public:
    // Registers itself with the network transport; the registration it
    // replaced comes back when it goes.
    explicit ServerNetStatistics(GameServer& server);
    // Withdraws; ends the frame log and frees the statistics object when
    // it made it.
    ~ServerNetStatistics() override;
    ServerNetStatistics(const ServerNetStatistics&) = delete;
    ServerNetStatistics& operator=(const ServerNetStatistics&) = delete;

    void setGameMode(const std::string& mode);
    std::string getGameModeName() override;
    // Bytes sent and received per second and packets sent and received per
    // second of the player's connection (averaged by the network server);
    // false without a connection.
    bool getConnectionFigures(int playerIndex, float figures[4]) override;
    // The sent and received bytes per second of all client connections.
    void fillNetworkFigures(net::NetworkFigures& figures) override;

    // When the game port opens: the runtime statistics object (made when
    // there is none, so its console commands work) and, with
    // GSShowNetGraph, its frame log.
    void start();
    // Once per frame: a frame of the log while the log is open. A log that
    // cannot be written, or that reached its limit, is closed and reported
    // by the statistics object; the frame goes on.
    void logFrame();
    // Ends the frame log and frees the statistics object when it was made
    // here.
    void stop();

private:
    GameServer& m_server;
    core::CriticalSection m_lock;
    std::string m_gameMode;
    bool m_ownsStatistics = false;
    net::INetGameServer* m_previous = nullptr;
};

} // namespace game
