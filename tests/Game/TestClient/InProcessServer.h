#pragma once
// The real game server with its real network server on a free 127.0.0.1
// port, in the process of its test clients, over stand-in players (each
// with a world twin and its own network face) and a game logic whose game
// status the caller sets. The server and the clients have event managers
// of their own. Without a map list the server opens its port and loads no
// level; play() puts a joined client's connection into the game by hand.
// For the tests and the benchmarks of the server's frame.

#include "TestClient.h"

#include "ServerTestSupport.h"
#include "StandInServerPlayers.h"

#include "Game/GameServer/GameServer.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "IO/Network/SocketFactory.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace core {
class ClassManager;
class EventManager;
} // namespace core

namespace testclient {

class InProcessServer {
public:
    InProcessServer();
    ~InProcessServer();
    InProcessServer(const InProcessServer&) = delete;
    InProcessServer& operator=(const InProcessServer&) = delete;

    // Makes the server, published as "Game", lets configure change the
    // settings its init read, and opens the port; then the clients' group.
    // False when the port did not open.
    bool start(const std::function<void(game::ServerSettings&)>& configure = {});
    void stop();

    // localAddress: the loopback address the client sends from ("": the
    // first; the network server takes at most eight connections from one
    // address).
    TestClient& addClient(const std::string& name, int profileId = 0, const std::string& localAddress = "");
    // Every joined client sends an input record (its packets then carry
    // the acknowledgements, as a playing client's do) and is stepped.
    void stepClients();
    // One server frame of one step.
    void stepServer();
    // Both, with a millisecond between.
    void frame();
    // Frames until done() holds or the seconds pass; done()'s last answer.
    template <class Done>
    bool run(Done done, double seconds = 10.0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // done() is asked once after each frame: its answer may rest on what
        // it stepped or recorded itself, so it is not asked again.
        bool answer = false;
        while (!(answer = done()) && std::chrono::steady_clock::now() < deadline)
            frame();
        return answer;
    }
    // Connects the client and runs until the server created its player.
    bool join(TestClient& client);
    // Connects the client and runs until the server refused or dropped it;
    // its reason (-1 for none).
    int refusal(TestClient& client);
    // Puts a joined client's connection into play (state 4, content
    // verified); false without a connection.
    bool play(TestClient& client);
    gametest::StandInPlayer* player(TestClient& client) { return roster.at(client.getConnectionId()); }

    game::ServerSettings settings;
    gametest::StatusLogic logic;
    gametest::StandInRoster roster;
    game::test::NamedPlayerRoster world;
    game::GameServer* server = nullptr;
    int port = 0;
    std::unique_ptr<ClientGroup> group;

private:
    core::EventManager* m_savedEvents = nullptr;
    core::EventManager* m_serverEvents = nullptr;
    core::EventManager* m_clientEvents = nullptr;
    game::ServerSettings* m_savedSettings = nullptr;
    core::ClassManager* m_classes = nullptr;
    core::ClassManager* m_savedClasses = nullptr;
    void* m_gamePointer = nullptr;
    net::SocketFactory m_sockets;
    net::SocketFactory* m_savedSockets = nullptr;
    std::uint32_t m_now = 0;
    int m_inputSequence = 0;
};

} // namespace testclient
