/*
 * Puts its own event managers, settings, sockets and class manager behind the process-wide globals
 * while it lives, and runs a game server and its test clients by turns on the caller's thread. The
 * constructor sets the globals, start() makes the server and the client group, and the destructor
 * stops both before it puts back what it saved. start() must succeed before addClient(), join() or
 * a frame, which use the group and the port it sets.
 */
#include "InProcessServer.h"

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Game/Common/PlayerInput.h"
#include "Game/Common/ServerConnection.h"
#include "Game/Common/IGameLogic.h"
#include "IO/Network/NetServer.h"

#include <thread>

namespace testclient {

InProcessServer::InProcessServer()
{
    m_savedEvents = core::g_eventManager;
    m_serverEvents = new core::EventManager();
    m_clientEvents = new core::EventManager();
    core::g_eventManager = m_serverEvents;
    m_savedSettings = game::g_serverSettings;
    game::g_serverSettings = &settings;
    game::g_gameLogic = &logic;
    roster.networked = true;
    // The server's events carry the world's view of each player.
    roster.onCreate = [this](const std::string& name, int index) { world.add(name, index); };
    game::setPlayerRoster(&roster);
    m_savedSockets = net::g_socketFactory;
    net::g_socketFactory = &m_sockets;
    m_savedClasses = core::g_classManager;
    m_classes = new core::ClassManager();
    core::g_classManager = m_classes;
}

InProcessServer::~InProcessServer()
{
    // The server and clients end while the globals they ran under are still set; the managers are
    // released only after the globals point elsewhere.
    stop();
    game::setPlayerRoster(nullptr);
    game::g_gameLogic = nullptr;
    game::g_serverSettings = m_savedSettings;
    net::g_socketFactory = m_savedSockets;
    core::g_classManager = m_savedClasses;
    m_classes->release();
    core::g_eventManager = m_savedEvents;
    m_serverEvents->release();
    m_clientEvents->release();
}

bool InProcessServer::start(const std::function<void(game::ServerSettings&)>& configure)
{
    server = new game::GameServer();
    server->init();
    if (configure)
        configure(settings);
    // A void pointer loses its type, so the address stored must already be that of the IRefCounted
    // base, which can differ from the server's own; going through IGameServer fixes which base is
    // taken.
    m_gamePointer = static_cast<core::IRefCounted*>(static_cast<game::IGameServer*>(server));
    core::SingletonInfo info;
    info.name = "Game";
    info.pptr = &m_gamePointer;
    info.interfaceId = game::kIdGameServer;
    info.flags = core::SRFExternal;
    m_classes->registerSingleton(info);
    // Port 0 lets the system pick a free port, read back below.
    server->start("127.0.0.1", 0);
    // The server stays made and registered on failure; stop() clears it away.
    if (!server->getNetServer())
        return false;
    port = server->getNetServer()->getPort();
    group = std::make_unique<ClientGroup>(m_clientEvents);
    return true;
}

void InProcessServer::stop()
{
    group.reset();
    // A second stop(), such as the destructor's, ends here.
    if (!server)
        return;
    m_classes->unregisterSingleton("Game");
    m_gamePointer = nullptr;
    server->release();
    server = nullptr;
    roster.players.clear();
}

TestClient& InProcessServer::addClient(const std::string& name, int profileId, const std::string& localAddress)
{
    ClientOptions options;
    options.player.name = name;
    options.player.profileId = profileId;
    options.localAddress = localAddress;
    return group->add(options);
}

void InProcessServer::stepClients()
{
    m_now += 33;
    ++m_inputSequence;
    for (auto& client : group->clients()) {
        // A client without a player sends no input, but the group still steps it below.
        if (client->getLocalPlayerIndex() < 0)
            continue;
        game::PackedPlayerInput record;
        record.sequence = m_inputSequence;
        client->sendInput(record);
    }
    group->step(m_now);
}

void InProcessServer::stepServer()
{
    server->update(1, 1.0f / 30.0f);
}

void InProcessServer::frame()
{
    stepClients();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stepServer();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool InProcessServer::join(TestClient& client)
{
    if (!client.connect("127.0.0.1", port))
        return false;
    return run([&] { return client.getLocalPlayerIndex() >= 0; });
}

int InProcessServer::refusal(TestClient& client)
{
    if (!client.connect("127.0.0.1", port))
        return client.endReason();
    // A timeout needs no handling: the reason is then still negative.
    run([&] { return client.endReason() >= 0; });
    return client.endReason();
}

bool InProcessServer::play(TestClient& client)
{
    game::ServerConnection* connection = server->getServerConnection(client.getConnectionId());
    if (!connection)
        return false;
    connection->state = 4;
    connection->contentVerified = true;
    return true;
}

} // namespace testclient
