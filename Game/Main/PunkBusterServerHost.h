#pragma once
// The running game server, its settings and the main console as the
// anti-cheat adapter sees them.

#include "Game/Main/PunkBusterAdapter.h"

#include <functional>

namespace game {

class GameServer;

class PunkBusterServerHost final : public PunkBusterHost {
public:
    // server answers the game server of the moment (null while none runs).
    PunkBusterServerHost(std::function<GameServer*()> server, PunkBusterStub& stub)
        : m_server(std::move(server)), m_stub(stub)
    {
    }

    bool hasGameServer() override;
    int getEffectiveMaxPlayers() override;
    bool getQueryablePlayer(int playerIndex, PlayerView& out) override;
    std::string getPlayerAddress(int playerIndex) override;
    std::string getMapName() override;
    std::string getServerAddressText() override;
    std::string getServerName() override;
    // A dedicated server has no local player.
    std::string getLocalPlayerName() override { return std::string(); }
    bool usesAntiCheat() override;
    void setPunkBuster(bool on) override;
    bool isLibraryLoaded() override;
    void kickPlayer(int playerIndex, int reason, const std::string& text) override;
    void sendDatagram(const std::string& address, int port, const std::uint8_t* bytes, std::uint32_t length) override;
    void runConsoleLine(const std::string& line) override;
    void writeConsoleOutput(const std::string& text) override;
    std::string getSetting(const char* name, const std::string& defaultValue) override;
    std::string getWorkingFolder() override;
    // Name lookups give up after kResolveTimeoutMs.
    std::string resolveHost(const std::string& text) override;

    static constexpr int kResolveTimeoutMs = 2000;

private:
    std::function<GameServer*()> m_server;
    PunkBusterStub& m_stub;
};

} // namespace game
