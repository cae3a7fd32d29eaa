#pragma once
// What the game server tests share: a temporary mod folder served by a real
// file manager, the main console with the statistics and game module
// commands of the game server registered, a settings repository, fresh
// server settings, and a stand-in game server that can be switched to
// "running".

#include "Game/GameServer/IGameServer.h"

#include <string>

namespace core {
class ClassManager;
class SettingsRepository;
} // namespace core
namespace io {
class ConsoleMethodList;
class IFileManager;
} // namespace io

namespace game {
class RankSettings;
class ServerSettings;
} // namespace game

namespace game::test {

// The "Game" singleton as these Parts see it.
class StandInGameServer final : public IGameServer, public IGameServerServices {
public:
    int addRef() override { return ++m_refs; }
    int getRefCount() override { return m_refs; }
    int release() override { return --m_refs; }
    void* queryInterface(int id) override;
    std::string getGameModeName() override { return gameMode; }
    bool isInitialized() override { return initialized; }
    void sendEventToAll(NetworkEvent*) override { ++eventsSent; }

    bool initialized = false;
    std::string gameMode = "gpm_cq";
    int eventsSent = 0;

private:
    int m_refs = 1;
};

class ServerEnvironment {
public:
    // Registers the commands the given function adds (the server settings,
    // misc and fog commands when null).
    explicit ServerEnvironment(void (*addCommands)(io::ConsoleMethodList&) = nullptr);
    ~ServerEnvironment();
    ServerEnvironment(const ServerEnvironment&) = delete;
    ServerEnvironment& operator=(const ServerEnvironment&) = delete;

    // The mod folder ("<temp>/mods/qv7300"); the current folder is <temp>.
    const std::string& folder() const { return m_folder; }
    // The working folder (holding "mods").
    const std::string& root() const { return m_root; }
    bool exists(const std::string& name) const;
    void write(const std::string& name, const std::string& text) const;
    std::string read(const std::string& name) const;
    // Runs a line as typed at the server console (access mask 1); the
    // result text, or "error: " + message.
    std::string typed(const std::string& line);
    // Runs a line with the access of a script (mask 7).
    std::string scripted(const std::string& line);

    // Publishes the stand-in as the "Game" singleton.
    void startServer(bool initialized = true);
    void stopServer();

    core::SettingsRepository* repository = nullptr;
    ServerSettings* settings = nullptr;
    // The environment's own rank table (g_rankSettings while it lives).
    RankSettings* ranks = nullptr;
    StandInGameServer server;

private:
    std::string run(const std::string& line, int mask);

    std::string m_root;
    std::string m_folder;
    std::string m_oldCwd;
    io::IFileManager* m_files = nullptr;
    io::ConsoleMethodList* m_commands = nullptr;
    core::ClassManager* m_classes = nullptr;
    void* m_gamePointer = nullptr;
    bool m_published = false;
    ServerSettings* m_previousSettings = nullptr;
    RankSettings* m_previousRanks = nullptr;
};

} // namespace game::test
