#pragma once
// What the game server tests share: a temporary mod folder served by a real
// file manager, the main console with the statistics and game module
// commands of the game server registered, a settings repository, fresh
// server settings, and a stand-in game server that can be switched to
// "running".

#include "Game/Common/IGameLogic.h"
#include "Game/Common/IGameServer.h"
#include "Scene/Object/IPlayer.h"
#include "../../Scene/Object/NeutralPlayer.h"
#include "../../Scene/Object/NeutralPlayerManager.h"
#include "../GameLogic/NeutralGameLogic.h"
#include "NeutralGameServer.h"
#include "Scene/Object/IPlayerManager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
class StandInGameServer final : public gametest::NeutralGameServer {
public:
    std::string getGameModeName() override { return gameMode; }
    // Records the map; the game logic's own load runs when one is given.
    bool loadLevel(const std::string& mapName) override;
    bool unloadLevel() override;
    bool update(int steps, float) override
    {
        if (steps == 0)
            ++pumps;
        return true;
    }
    void resetConnectionFlags() override { ++connectionResets; }
    int getMapSize() override { return mapSize; }
    int getLoadedMapSize() override { return loadedMapSize; }
    void setLoadedMapSize(int size) override { loadedMapSize = size; }
    bool isPlayingDemo() override { return playingDemo; }
    bool isInitialized() override { return initialized; }
    // Records {channel, name, team}.
    bool postRadioMessage(int channel, const std::string& name, int team, int) override
    {
        radioPosts.push_back({channel, name, team});
        return true;
    }
    // Records {player index, request}.
    void radioRequest(int playerIndex, int request) override { radioRequests.emplace_back(playerIndex, request); }
    // Records {channel, name, player index, value, forced}.
    bool sendRadioMessage(int channel, const std::string& name, int playerIndex, int value, bool forced) override
    {
        radioSends.push_back({channel, name, playerIndex, value, forced});
        return true;
    }
    // Records the type id of each event sent (-1 for none).
    void sendEventToAll(NetworkEvent* event) override;
    // Lock warnings as the game rules hand them over.
    void targetWarning(world::IObject* object, const std::array<std::uint8_t, 16>& record) override
    {
        targetWarnings.emplace_back(object, record);
    }
    std::vector<std::pair<world::IObject*, std::array<std::uint8_t, 16>>> targetWarnings;
    void sendEventToReadyClients(NetworkEvent* event) override { sendEventToAll(event); }
    void sendEventToReadyPlayer(int, NetworkEvent*) override { ++eventsSent; }
    // Recorded as above (in sent, with the receiver in sentTo) and, with
    // the player's index, in sentToPlayer.
    void sendEventToConnectedPlayer(NetworkEvent* event, int playerIndex) override;
    // The control-object and creation operations run the test's functions
    // when given (refused otherwise).
    bool setPlayerControlObject(world::IPlayer* player, world::IObject* object, bool makeDefault,
                                bool quiet) override
    {
        return onSetControl && onSetControl(player, object, makeDefault, quiet);
    }
    bool exitVehicle(world::IPlayer* player, bool sendEvent, bool notifyScripts) override
    {
        return onExit && onExit(player, sendEvent, notifyScripts);
    }
    world::IObject* createObject(const ObjectCreationRecord& record) override
    {
        return onCreate ? onCreate(record) : nullptr;
    }
    bool destroyObject(world::IObject* object) override { return onDestroy && onDestroy(object); }
    bool isPlayerConnected(int playerIndex) override;
    bool getPlayerAddress(int playerIndex, std::string& out) override;
    // Records the kick and tells the ban list, as the server's kick does.
    void kickPlayer(int playerIndex, int reason, const std::string& text) override;
    std::string kickPlayerByNameOrIndex(const std::string& text) override;
    std::string listPlayers() override { return "players\n"; }
    IRoundRecorder* getAutoRecorder() override { return recorder; }

    struct Kick {
        int playerIndex;
        int reason;
        std::string text;
    };

    bool initialized = false;
    std::string gameMode = "gpm_cq";
    int eventsSent = 0;
    std::vector<int> sentTypes;
    // Every event sent, each with a reference of its own (released by the
    // stand-in's destructor).
    std::vector<NetworkEvent*> sent;
    // Recorded as above, with the receiver in sentTo (-1 for the sends to
    // all).
    std::vector<int> sentTo;
    // Events sent to one connected player: {player index, event}, each with
    // a reference of its own.
    std::vector<std::pair<int, NetworkEvent*>> sentToPlayer;
    struct RadioPost {
        int channel;
        std::string name;
        int team;
        bool operator==(const RadioPost&) const = default;
    };
    std::vector<RadioPost> radioPosts;
    std::vector<std::pair<int, int>> radioRequests;
    struct RadioSend {
        int channel;
        std::string name;
        int playerIndex;
        int value;
        bool forced;
        bool operator==(const RadioSend&) const = default;
    };
    std::vector<RadioSend> radioSends;
    std::function<bool(world::IPlayer*, world::IObject*, bool, bool)> onSetControl;
    std::function<bool(world::IPlayer*, bool, bool)> onExit;
    std::function<world::IObject*(const ObjectCreationRecord&)> onCreate;
    std::function<bool(world::IObject*)> onDestroy;
    ~StandInGameServer();
    // Drops what was kept of the sends (long runs forget them now and then).
    void forgetSends();
    std::vector<std::string> loads;
    int unloads = 0;
    int pumps = 0;
    int connectionResets = 0;
    int mapSize = 16;
    int loadedMapSize = 16;
    // What the real server's load and unload would do with the game logic.
    std::function<bool(const std::string&)> onLoad;
    std::function<bool()> onUnload;
    bool playingDemo = false;
    // Connected players and their address texts (without the port; "" for
    // a player whose address the server does not know).
    std::map<int, std::string> addresses;
    std::vector<Kick> kicks;
    // The automatic demo recorder the game logic drives (none unless set).
    IRoundRecorder* recorder = nullptr;
};

// A server game logic in a given round state, with the unlock levels, fog
// and voice values the server's settings and events read and write.
class StandInGameLogic final : public gametest::NeutralGameLogic {
public:
    int getGameStatus() override { return status; }
    int getRoundPhase() override { return phase; }
    void setRoundPhase(int p) override { phase = p; }
    int getPhaseEndTick() override { return endTick; }
    void setPhaseEndTick(int tick) override { endTick = tick; }
    // The game logic keeps upper levels at 4 or below.
    void setMaxUnlockLevel(int level) override { maxLevel = level > 4 ? 4 : level; }
    int getMaxUnlockLevel() override { return maxLevel; }
    void setMinUnlockLevel(int level) override { minLevel = level; }
    int getMinUnlockLevel() override { return minLevel; }
    math::Vec4 getFog() override { return fog; }
    void setFog(const math::Vec4& f) override { fog = f; }
    void getVoipServerInfo(VoipServerInfo& out) override { out = voip; }
    void setVoipServerInfo(const VoipServerInfo& info) override { received = info; }

    int status = 1;
    int phase = 3;
    int endTick = 900;
    int maxLevel = -1;
    int minLevel = 0;
    math::Vec4 fog;
    VoipServerInfo voip;
    VoipServerInfo received;
};

// A player of the stand-in roster: a name and an index.
class NamedPlayer final : public worldtest::NeutralPlayer {
public:
    NamedPlayer(std::string name, int index) : NeutralPlayer(std::move(name), index, 1) { kit = 0; }
    int getSpawnGroup() override { return spawnGroup; }
    void setSgr(int group) override { spawnGroup = group; }
    // The object the game server seats the player in, and his soldier.
    bool setVehicle(world::IObject* object, int, bool) override
    {
        vehicle = object;
        return true;
    }
    world::IObject* getDefaultVehicle() override { return soldier; }
    void setDefaultVehicle(world::IObject* object) override { soldier = object; }

    int spawnGroup = 0;
    world::IObject* soldier = nullptr;
};

// The players of a test, published as the player manager while it lives.
class NamedPlayerRoster final : public worldtest::NeutralPlayerManager {
public:
    NamedPlayerRoster();
    ~NamedPlayerRoster() override;
    NamedPlayerRoster(const NamedPlayerRoster&) = delete;
    NamedPlayerRoster& operator=(const NamedPlayerRoster&) = delete;

    world::IPlayer* add(const std::string& name, int index);

    world::IPlayer* createPlayer(const std::string&, const std::string& name, int index) override
    {
        return add(name, index);
    }
    world::IPlayer* findPlayer(const std::string& name) override;

private:
    std::vector<std::unique_ptr<NamedPlayer>> m_owned;
    world::IPlayerManager* m_previous;
};

// Registers the object that *pointer holds as the external singleton of the
// name for the interface (the class manager reads the pointer when asked).
void publishSingleton(core::ClassManager& classes, const char* name, void** pointer, int interfaceId);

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
