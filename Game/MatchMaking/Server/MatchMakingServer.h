#pragma once
// The owner of the game server's listing back ends: it keeps the public
// flag (sv.internet), makes the listing back end and keeps it only when it
// started, and thinks the back ends once a frame, refreshing the listing's
// snapshot first on every 30th call.

#include "Game/GameServer/IOnlineBackends.h"
#include "Game/MatchMaking/Server/IMatchMakingBackend.h"
#include "Game/MatchMaking/Server/ServerInfo.h"

#include <memory>
#include <vector>

namespace game {
class GameServer;
}

namespace game::matchmaking {

class MatchMakingServer final : public IOnlineBackends {
public:
    static constexpr int kRefreshPeriod = 30;

    // game: what the snapshot reads of the server (may be null).
    MatchMakingServer(IListingGame* game, bool isPublic);
    ~MatchMakingServer() override;

    // The snapshot's source, owned from here on.
    void setOwnedGame(std::unique_ptr<IListingGame> game)
    {
        m_ownedGame = std::move(game);
        m_game = m_ownedGame.get();
    }
    // Makes the listing back end; false when it did not start.
    bool startReporting(bool startReporting);

    bool isPublic() const { return m_public; }
    bool isRunning() const override { return !m_backends.empty(); }
    // Every back end's think, the snapshot refreshed first on every 30th.
    void update() override;
    IMatchMakingBackend* getBackend(std::size_t index)
    {
        return index < m_backends.size() ? m_backends[index].get() : nullptr;
    }

private:
    std::unique_ptr<IListingGame> m_ownedGame;
    IListingGame* m_game;
    bool m_public;
    int m_calls = 0;
    std::vector<std::unique_ptr<IMatchMakingBackend>> m_backends;
};

// The maker the program hands to the game server.
std::unique_ptr<IOnlineBackends> createMatchMakingServer(GameServer& server, bool isPublic, bool startReporting);

} // namespace game::matchmaking
