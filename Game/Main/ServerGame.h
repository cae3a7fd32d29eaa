#pragma once
// The hosted game as the main loop and the status monitor see it: the game
// server's tick, the per-frame object, ragdoll and player work, the game
// status, and the figures of the status screen.

#include "Game/Common/MainLoopServices.h"
#include "Game/Main/StatusMonitor.h"

namespace game {

class GameServer;

class ServerGame final : public IMainLoopGame, public IServerStatusSource {
public:
    explicit ServerGame(GameServer& server) : m_server(server) {}

    // IMainLoopGame
    bool stopRequested() override { return false; }
    bool hasGameLogic() override;
    bool update(int steps, float stepLength) override;
    void preUpdateObjects() override;
    void updateRagdolls(float seconds) override;
    void updateObjects(float seconds) override;
    void updatePlayers(float seconds) override;
    int getTimeScaleValue() override;
    // The game server's answer: its anti-cheat frame runs in the main loop.
    bool runsAntiCheat() override;
    int getGameStatus() override;
    bool agreesToEndGame() override { return false; }

    // IServerStatusSource
    void getStatus(ServerStatusView& view) override;

private:
    GameServer& m_server;
};

} // namespace game
