#pragma once
// The game server behind the console objects Game and demo: chat from the
// server, the time scale, and the game server as the source of the demos
// the operator records. The server has no local player, so a radio message
// typed at its console goes nowhere.

#include "Game/Demo/DemoConsole.h"

namespace game {

class GameServer;

class ServerConsoleGame final : public IDemoConsoleGame {
public:
    explicit ServerConsoleGame(GameServer& server) : m_server(server) {}

    void sendRadioMessage(int channel, const std::string& text) override;
    int getTimeScale() override;
    void setTimeScale(int percent) override;
    void sayAll(const std::string& text) override;
    void sayTeam(int team, const std::string& text) override;
    bool shutdownDemo() override { return false; }
    bool hasServerGameLogic() override;
    IDemoRecordingSource& getRecordingSource() override;

private:
    GameServer& m_server;
};

} // namespace game
