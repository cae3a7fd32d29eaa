#pragma once
// What the game event tests share: stand-in players and their manager, a
// stand-in game logic, a stand-in game server published as the "Game"
// singleton that records what it sends, a catcher of local notices, the log
// lines of refused events, and a round trip of an event through a pair of
// event streams that yields the event the receiver built and the bits its
// fields took after the type id.

#include "Game/Common/NetworkEvent.h"
#include "NetworkTestSupport.h"
#include "Game/Common/NetworkGameServer.h"
#include "Game/Common/IGameLogic.h"
#include "Game/Common/ISquadManager.h"
#include "Game/Common/IGameServer.h"
#include "Scene/Object/IPlayer.h"
#include "../../Scene/Object/NeutralPlayer.h"
#include "../../Scene/Object/NeutralPlayerManager.h"
#include "../GameLogic/NeutralGameLogic.h"
#include "../GameServer/NeutralGameServer.h"
#include "Scene/Object/IPlayerManager.h"

#include "Core/EventManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace core {
class ClassManager;
}

namespace eventtest {

class Player final : public worldtest::NeutralPlayer {
public:
    Player(int index, int team) : NeutralPlayer("player", index, team) {}
    void setVoipOn(bool on) override { voipOn = on; }
    void setVoipMuted(bool on) override { voipMuted = on; }
    void setVoipSession(std::uint16_t s) override { voipSession = s; }
    void setUnlockTables(const world::PlayerUnlockTables& t) override
    {
        unlockTables = t;
        ++unlockTablesSet;
    }
    void setUnlockCounter(int value) override { unlockCounter = value; }
    int getUnlockLevel(int kit, int team, int word) override;
    void setUnlockLevel(int kit, int team, int word, int level) override;

    bool voipOn = false;
    bool voipMuted = false;
    int voipSession = -1;
    world::PlayerUnlockTables unlockTables;
    int unlockTablesSet = 0;
    int unlockCounter = -1;
    // Unlock levels by kit 0..6, team 1..2, word 0..3.
    int unlockLevels[7][3][4] = {};
};

class PlayerManager final : public worldtest::NeutralPlayerManager {
public:
    std::string getPlayerClassName(int) override { return "UnknownPlayerClass"; }

    Player& add(int index, int team);

    std::vector<std::unique_ptr<Player>> owned;
};

class GameLogic final : public gametest::NeutralGameLogic {
public:
    bool isServer() override { return server; }
    int getRoundPhase() override { return phase; }
    void setRoundPhase(int p) override { phase = p; }
    int getPhaseEndTick() override { return endTick; }
    void setPhaseEndTick(int tick) override { endTick = tick; }
    int getMaxUnlockLevel() override { return 4; }
    void placeFreeCamera(world::IPlayer* player) override { placed.push_back(player); }
    void useFieldUnlock(world::IPlayer* player, int branch, int type) override
    {
        fieldUnlocks.push_back({player ? player->getIndex() : -1, branch, type});
    }

    bool server = false;
    int phase = -1;
    int endTick = -1;
    std::vector<world::IPlayer*> placed;
    std::vector<std::vector<int>> fieldUnlocks;
};

// A squad manager that knows each team's commander and overhead camera.
class Squads final : public game::ISquadManager {
public:
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int) override { return nullptr; }
    bool joinSquad(int, int, int) override { return false; }
    bool leaveSquad(int, int, int, bool) override { return false; }
    bool setSquadLeader(int, int, int, bool) override { return false; }
    int getSquadLeader(int, int) override { return -1; }
    bool acceptCommand(int, int) override { return false; }
    bool offerCommand(int, int) override { return false; }
    bool resignCommander(int) override { return false; }
    bool applyForCommander(int, int) override { return false; }
    void setCommander(int, int) override {}
    void leaveOverheadView(int) override {}
    void enterOverheadView(int) override {}
    void setOverheadViewFlag(int, bool) override {}
    // Team 1's; team 2 has none.
    int getCommander(int team) override { return team == 1 ? commander : -1; }
    world::IObject* getOverheadCamera(int team) override { return team == 1 ? camera : nullptr; }

    int commander = -1;
    world::IObject* camera = nullptr;
};

// What a sent event was, to whom and how.
struct SentEvent {
    std::string how;
    int player = -1;
    int typeId = 0;
    game::NetworkEvent* event = nullptr; // one reference held
};

class GameServer final : public gametest::NeutralGameServer {
public:
    ~GameServer();
    bool unloadLevel() override { return true; }
    bool isPlayingDemo() override { return playingDemo; }
    void sendEventToAll(game::NetworkEvent* event) override { record("all", -1, event); }
    void sendEventToReadyPlayer(int player, game::NetworkEvent* e) override { record("readyPlayer", player, e); }
    void sendEventToAllConnections(game::NetworkEvent* e) override { record("connections", -1, e); }
    void sendEventToReadyClients(game::NetworkEvent* e) override { record("ready", -1, e); }
    void sendEventToConnectedPlayer(game::NetworkEvent* e, int player) override { record("connected", player, e); }
    void sendEventToPlayerAnyState(game::NetworkEvent* e, int player) override { record("any", player, e); }
    world::IObject* findObject(int networkId) override;
    void setPlayerValue(int player, bool on) override { calls.push_back({"value", player, on ? 1 : 0}); }
    void toggleFreeCamera(world::IPlayer* player) override { calls.push_back({"freeCamera", player->getIndex()}); }
    void checkClientContent(int player, const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c) override
    {
        calls.push_back({"content", player, a[0], b[0], c[15]});
    }
    void queueUnlockQuery(int player, std::uint32_t profile) override
    {
        calls.push_back({"unlocks", player, static_cast<int>(profile)});
    }
    void kickPlayer(int player, int reason, const std::string&) override { calls.push_back({"kick", player, reason}); }

    void record(const char* how, int player, game::NetworkEvent* event);
    void clear();

    std::vector<SentEvent> sent;
    bool playingDemo = false;
    // Service calls: a name and the values given.
    struct Call {
        std::string what;
        int a = 0;
        int b = 0;
        int c = 0;
        int d = 0;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    // Objects by network id.
    std::map<int, world::IObject*> objects;
};

// Local notices of the HUD, game-logic, AI and physics categories.
struct Notice {
    int category = 0;
    int id = 0;
    void* data = nullptr;
    std::vector<std::int32_t> words; // the first words of the payload when asked for
};

class NoticeCatcher final : public core::IEventHandler {
public:
    void handleEvent(int category, int eventId, core::Event* event, void* data) override;
    // Words of the payload to copy, per category.
    int wordsToCopy[core::kEventCategoryCount] = {};
    std::vector<Notice> notices;
};

// The game server's connections as the event rules find them: one for
// every connection id asked for, made on first use; it carries a network
// player when the world has a player of that index.
class Connections final : public game::INetworkGameServer {
public:
    explicit Connections(PlayerManager& players) : m_players(players) {}
    ~Connections();
    game::Connection* getConnection(int playerId) override;
    void onNetworkEntryAdded(game::RegistrationEntry*) override {}
    void onNetworkEntryScoped(game::RegistrationEntry*) override {}
    void onNetworkEntryRemoved(game::RegistrationEntry*) override {}

private:
    PlayerManager& m_players;
    std::map<int, game::Connection*> m_connections;
    std::vector<std::unique_ptr<nettest::TestPlayer>> m_networkPlayers;
};

// The world an event executes in. Publishes the stand-ins on construction
// and withdraws them again; the game server only when asked.
class EventWorld {
public:
    EventWorld();
    ~EventWorld();
    EventWorld(const EventWorld&) = delete;
    EventWorld& operator=(const EventWorld&) = delete;

    void publishServer();
    void withdrawServer();
    // Lines logged since construction.
    const std::vector<std::string>& logLines() const;

    PlayerManager players;
    Connections connections{players};
    GameLogic logic;
    GameServer server;
    NoticeCatcher notices;
    core::EventManager* events = nullptr;

private:
    core::EventManager* m_savedEvents = nullptr;
    core::ClassManager* m_classes = nullptr;
    core::ClassManager* m_savedClasses = nullptr;
    void* m_gamePointer = nullptr;
    bool m_published = false;
};

// An event written by a sender's event stream and read by a receiver's:
// the received event (one reference, or null when the read failed) and the
// bits of the fields after the type id.
struct RoundTrip {
    game::NetworkEvent* received = nullptr;
    std::uint32_t fieldBits = 0;
    ~RoundTrip();
};
// Takes over the caller's reference of the event.
std::unique_ptr<RoundTrip> roundTrip(game::NetworkEvent* event);
// The bits after the type id of an event written alone; -1 when the write
// failed.
int fieldBits(game::NetworkEvent* event);

// Reads a raw stream of bits as an event of the given type id; null when
// the read fails.
game::NetworkEvent* readFields(int typeId, const std::vector<std::uint32_t>& fields,
                               const std::vector<int>& widths);

template <class T>
T* as(game::NetworkEvent* e)
{
    return static_cast<T*>(e);
}

} // namespace eventtest
