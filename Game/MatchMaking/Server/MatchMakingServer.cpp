/*
 * Ties the running game server to its listing: an adapter exposes the server as the snapshot's
 * source, and update() refreshes the shared snapshot before the back ends answer from it. The
 * adapter holds only a reference, so the game server must outlive the matchmaking object.
 */
#include "Game/MatchMaking/Server/MatchMakingServer.h"

#include "Game/GameServer/GameServer.h"
#include "Game/Common/ServerInfo.h"
#include "Game/MatchMaking/Server/GameSpyBackend.h"

namespace game::matchmaking {

namespace {

// The running game server as the snapshot reads it.
class GameServerListing final : public IListingGame {
public:
    explicit GameServerListing(GameServer& server) : m_server(server) {}
    // Connections that are not playing yet count too, so the number can exceed the player rows.
    int getConnectionCount() override { return m_server.countConnections() + m_server.countConnectionsNotPlaying(); }
    std::string getMapName() override { return m_server.getMapName(); }
    std::string getGameModeName() override { return m_server.getGameModeName(); }
    int getMapSize() override { return m_server.getMapSize(); }
    bool getPureContent() override { return game::ServerInfo::getInstance().getContentCheck(); }
    int getGamePort() override { return m_server.getPort(); }

private:
    GameServer& m_server;
};

} // namespace

MatchMakingServer::MatchMakingServer(IListingGame* game, bool isPublic) : m_game(game), m_public(isPublic) {}

MatchMakingServer::~MatchMakingServer()
{
    // The back ends go first: the last heartbeat may still read the game.
    m_backends.clear();
}

bool MatchMakingServer::startReporting(bool startReporting)
{
    auto backend = std::make_unique<GameSpyBackend>(*this, startReporting);
    // A back end that did not start is destroyed on return and never thought.
    if (!backend->isInitialized())
        return false;
    m_backends.push_back(std::move(backend));
    return true;
}

void MatchMakingServer::update()
{
    // The old count is tested, so calls 1, 31 and 61 refresh and the first think already finds a
    // filled snapshot.
    if (m_calls++ % kRefreshPeriod == 0)
        ServerInfo::getInstance().refresh(m_game);
    for (auto& backend : m_backends)
        backend->think();
}

std::unique_ptr<IOnlineBackends> createMatchMakingServer(GameServer& server, bool isPublic, bool startReporting)
{
    auto matchMaking = std::make_unique<MatchMakingServer>(nullptr, isPublic);
    matchMaking->setOwnedGame(std::make_unique<GameServerListing>(server));
    // The result is not passed on: the caller gets an object either way and can ask isRunning().
    matchMaking->startReporting(startReporting);
    return matchMaking;
}

} // namespace game::matchmaking
