#pragma once
// A game client for tests, benchmarks and the test client program: the
// client end of the transport tests (ClientEnd over the packet layer) with
// a game connection that executes the server's events, puts data blocks
// together and reads ghost entries, and a game client object (interface
// 120002). It joins as a client does: its player information (data block
// 1) after the server information, "level loaded" (6/2) after the level
// information, and its content digests and "ready" (6/4) after the
// server's "complete" notice. Every event, block and ghost entry it
// receives becomes one line of text.
//
// Many clients live in one process: a ClientGroup steps them and answers
// the network layer's "which connection" question for the client being
// stepped. Beside a server in the same process the clients get an event
// manager of their own, so what they post never reaches the server's
// handlers.
//
// While it is stepped a client is the process's game client
// (game::g_gameClient), so the events it executes act on it.
//
// The engine-event posts and the content check answer are the game's own
// events; a test may make them differently through clientEventMakers()
// (a maker that returns null sends nothing, and a line says so).

#include "Game/Common/Connection.h"
#include "Game/Common/GhostManager.h"
#include "Game/Common/IGameClient.h"
#include "Game/Common/NetworkGameServer.h"
#include "Game/Common/PlayerInfo.h"
#include "Game/Common/PlayerInput.h"
#include "Game/GameLogic/ClientGameLogic.h"
#include "Game/Common/EndOfRoundReader.h"

#include "Core/EventManager.h"
#include "Core/IRefCounted.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <vector>

namespace nettest {
class ClientEnd;
}
namespace game {
class ITitanWorld;
class NetworkManager;
class ScoreManager;
class SpawnManager;
class TitanManager;
}

namespace testclient {

using Digest16 = std::uint8_t[16];

struct ClientEventMakers {
    // An engine event (channel, id, payload) for the server to post.
    std::function<game::NetworkEvent*(int channel, int eventId, const void* data, int length)> postRemote;
    // The content check answer: the three digests.
    std::function<game::NetworkEvent*(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c)>
        contentCheck;
};
// The process's makers (unset at start: the game's events).
ClientEventMakers& clientEventMakers();

// The level information a server sends as data block 2.
struct LevelRecord {
    std::string gameMode;
    std::string levelDirectory;
    std::string mapName;
    int mapSize = 0;
    bool flag = false;
    int contentKey = 0;
    // False for a record that is cut short or has an overlong text.
    bool read(const std::uint8_t* data, int length);
};

struct ClientOptions {
    game::PlayerInfo player;
    // Join by itself (player information, level loaded, digests, ready).
    bool autoJoin = true;
    std::uint32_t networkVersion = 0x16001900;
    std::string password;
    // The local address the client sends from ("" chooses by the server's).
    std::string localAddress;
    // Whether the connection request says the client runs the anti-cheat kit.
    bool antiCheat = false;
    // Keep copies of the players (and of objects the test names) that the
    // ghost stream reads into (ClientCopies.h); without, ghost states are
    // only counted.
    bool keepCopies = false;
    // Load the level each level record names with the client's own game
    // logic, as a client (the process must have the world's services: an
    // object and template manager and the console), and keep copies of
    // its networked objects (implies keepCopies). A record without a level
    // unloads it. Each copy that moved prints a "copy" line after a step.
    bool loadLevel = false;
    // Once playing (the server's "start", 6/3): ask for this team (1 or 2;
    // below 1 asks for none), then for this spawn group (below 1: none).
    // With spawnAtTeamGroup and no group given, the lowest group of the
    // team that the server announced is asked for. The server spawns a
    // player who has a team and a group when his spawn time has come.
    int team = 0;
    int spawnGroup = 0;
    bool spawnAtTeamGroup = false;
    // With a team: the kit (an index of the team's kits, as "kit N") asked
    // for after the team and before the group, so that the first spawn
    // carries it; below 0 asks for none (the server's default kit).
    int kit = -1;
    // The events it executes find objects by network id among its copies
    // (as in a client program), not among the objects of a server in the
    // same process (needs keepCopies).
    bool eventsOnCopies = false;
};

class ClientGroup;
class ClientCopies;
class ClientWorldGame;

class TestClient final : public game::Connection,
                         public core::IRefCounted,
                         public game::IGameClient,
                         public game::IGhostEntryObserver {
public:
    static constexpr int kDataBlockServerInfo = 0;
    static constexpr int kDataBlockLevel = 2;
    static constexpr int kDataBlockMapList = 5;
    static constexpr int kDataBlockRemoteCommand = 6;
    static constexpr int kDataBlockRemoteConsoleFeedback = 7;
    static constexpr int kDataBlockEndOfRound = 8;
    // The client's choices posted on the network channel.
    static constexpr int kPostSelectSpawnGroup = 6;
    static constexpr int kPostSelectTeam = 7;
    static constexpr int kPostSuicide = 12;
    // The wait before asking for another spawn group after a refusal.
    static constexpr std::uint32_t kGroupRetryMs = 1000;
    // ... and once every group of the team refused twice.
    static constexpr std::uint32_t kGroupPatienceMs = 5000;

    TestClient(ClientGroup& group, ClientOptions options);
    ~TestClient() override;

    // Connects to the server (dotted IPv4 host); false on refusal or time-out.
    bool connect(const std::string& host, int port);
    // Reads what arrived, executes it, and sends one packet. False once the
    // server disconnected the client or the stream broke.
    bool step(std::uint32_t nowMs);

    void sendPlayerInfo();
    void sendLoadComplete();
    void sendReady();
    // Digests of this process's mounted content for the level's content key.
    void sendContentCheck();
    void sendPostRemote(int channel, int eventId);
    // An engine event with a 32-bit value (a client's choice of team or
    // spawn group).
    void sendPostRemote(int channel, int eventId, std::int32_t value);
    // The team, kit and spawn group of the options, as chosen at the start.
    void sendSpawnChoices();
    // The kit of the options, when it names one and a team.
    void sendKitChoice();
    // The spawn group of the options, or the team's next one after the
    // group last asked for.
    void sendSpawnGroupChoice();
    // A chat text on a channel (the server takes the sender from the
    // connection).
    void sendText(int channel, int receiver, const std::string& text);
    // The connection type the client chose.
    void sendConnectionType(int type);
    // A remote administration line (data block 6); the server's answers
    // come back as block 7 lines with their text.
    void sendRemoteCommand(const std::string& text);
    // Asks the server to rename the client's player.
    void sendName(const std::string& name);
    // A vote request or ballot (the server takes the voter from the
    // connection).
    void sendVote(int type, int kind, int subject, int choice);
    // Founds (or renames) a squad of the client's team, and sets the
    // beacon of the client's squad (the server acts for the sender).
    void sendSquadName(int squad, const std::string& name);
    void sendBeacon(int squad, const math::Vec3& position);
    // The player's radio message of the game's id on the target channel,
    // as a player's radio menu sends it.
    void sendRadio(int messageId, int channel);
    // A commander's request for a supply drop at (x, z) for the client's
    // team (the server drops only for its team's commander).
    void sendSupplyDrop(float x, float z);
    // An out-of-band datagram from the client's own port: FF FF FF FF and
    // the text (the anti-cheat kit's kind).
    void sendMarkedDatagram(const std::string& text);
    // A squad or commander request (join, leave, invite, apply, order)
    // through the client's own squad manager, for the team the client
    // asked for; false without a player yet.
    bool squadRequest(const std::function<void(game::ClientSquadManager&, int team, int player)>& request);
    // The team the client asks for (the "team" command changes it).
    void setTeam(int team) { m_options.team = team; }
    // Asks the server to kill the client's own player.
    void sendSuicide();
    // The kit the player spawns with next (an index of his team's kits),
    // with no unlocks.
    void sendKit(int kit);
    // Leaves the server (the program's end of --seconds).
    void disconnect();
    // Flips the player's view between his free camera and the object he
    // controls (every player starts looking through his free camera, and
    // his input then steers that camera).
    void sendFreeCameraToggle();
    // One input record; the input stream repeats the newest three in every
    // packet.
    void sendInput(const game::PackedPlayerInput& input);

    // The "Game" singleton of a client process.
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int id) override;

    // IGameClient: what the server's events do on a client, one line each.
    game::Connection* getConnection() override { return this; }
    int getLocalPlayerIndex() override { return m_localPlayer; }
    bool createPlayer(const game::PlayerCreation& player) override;
    bool removePlayer(int index) override;
    bool renamePlayer(int index, const std::string& name) override;
    bool createObject(int templateId, int networkId, const math::Vec3& position, const math::Vec3& rotation,
                      int team) override;
    bool removeObject(int networkId, bool keep) override;
    bool createKit(const game::KitCreation& kit) override;
    bool enterVehicle(int playerIndex, int vehicleId, bool flag) override;
    bool exitVehicle(int playerIndex, bool dead) override;
    bool pickupKit(const game::PickupRecord& pickup) override;
    bool dropKit(int playerIndex, int objectId, int soldierId, const math::Vec3& position) override;
    void startSound(const std::string& name) override;
    void stopSound(const std::string& name) override;

    // Connection and ghost hooks.
    void onEventReceived(game::NetworkEvent& event) override;
    void onGhostEntry(int kind, std::uint16_t networkId, bool full, std::uint32_t bits) override;
    // From the group: a block or an engine event for this client.
    void onBlock(int blockId, const std::uint8_t* data, int length);
    // A payload of one or two 32-bit values is printed as numbers.
    void onEngineEvent(int channel, int eventId, const std::uint8_t* payload = nullptr, int length = 0);

    // Reads the round state the server ghosts under network id 513 into a
    // score manager of the client's own (through a network manager of its
    // own, which knows no other id); each time both teams' tickets or
    // rounds won change a "score" line follows.
    void decodeScoreState();
    game::ScoreManager* scores() const { return m_scores; }
    // A titan manager of the client's own over the given world, fed the
    // server's channel-9 events (orders and state syncs); the caller steps
    // it with update(tick).
    game::TitanManager& decodeTitans(game::ITitanWorld* world);
    game::TitanManager* titans() const { return m_titans.get(); }

    void setLocalPlayer(int index) { m_localPlayer = index; }
    // The network id of the object the local player entered last (his
    // soldier once spawned), -1 while he controls none the server named.
    int enteredObject() const { return m_enteredObject; }
    // The client's game logic: the choices it sends go through this
    // client's connection, and the game-logic posts this client receives
    // reach it.
    game::ClientGameLogic& gameLogic() { return *m_logic; }
    // The copies the ghost stream reads into (null unless kept).
    ClientCopies* copies() { return m_copies.get(); }
    // The lines so far; a callback sees each as it comes.
    const std::vector<std::string>& lines() const { return m_lines; }
    std::function<void(const std::string&)> onLine;
    const std::map<int, std::vector<std::uint8_t>>& blocks() const { return m_blocks; }
    const LevelRecord& level() const { return m_level; }
    // The end-of-round data of the last block 8 that read (null before).
    const game::EndOfRoundData* endOfRound() const { return m_endOfRound.get(); }
    bool hasLevel() const { return m_hasLevel; }
    // The server's disconnect or refusal reason, -1 while connected.
    int endReason() const;
    std::uint64_t bytesReceived() const;
    // The largest game message received since the start or the last reset,
    // in bytes.
    std::uint32_t largestMessage() const;
    void resetLargestMessage();
    int countLines(const std::string& prefix) const;

    // What the client's own soldier aims at: the nearest soldier copy (on
    // the ground plane) of a team other than his own soldier's, that has hit
    // points left by its ghost (or none received yet). With --level only.
    struct EnemySight {
        std::uint16_t target = 0;
        math::Vec3 targetAt;
        math::Vec3 ownAt;
        // The heading the own soldier's copy faces, in degrees about the
        // vertical (0 along +z, growing towards +x): a look turn input
        // turns it.
        float ownHeading = 0.0f;
        // The own soldier's look pitch as his ghost last gave it (his
        // weapon's kick moves it); ownPitchKnown once a ghost gave one.
        float ownPitch = 0.0f;
        bool ownPitchKnown = false;
    };
    bool nearestEnemySoldier(EnemySight& out) const;

private:
    friend class ClientGroup;
    void line(const std::string& text);
    void queuePost(int channel, int eventId, const void* data, int length, const std::string& what);

    ClientGroup& m_group;
    ClientOptions m_options;
    std::unique_ptr<nettest::ClientEnd> m_end;
    std::vector<std::string> m_lines;
    std::map<int, std::vector<std::uint8_t>> m_blocks;
    LevelRecord m_level;
    std::unique_ptr<game::EndOfRoundData> m_endOfRound;
    bool m_hasLevel = false;
    int m_localPlayer = -1;
    int m_enteredObject = -1;
    // Made by the first input record.
    class InputPlayer;
    std::unique_ptr<InputPlayer> m_inputPlayer;
    // The client's own player as the ghost stream sees it: it reads the
    // head of the player's part of the control-object update.
    class ControlPlayer;
    std::unique_ptr<ControlPlayer> m_controlPlayer;
    // A "zoom LEVEL" line whenever the zoom level of the weapon in the
    // first position of what the player controls changed (-1: none there).
    void reportControlZoom(int level);
    int m_reportedZoom = -1;
    game::ClientGameLogic* m_logic = nullptr;
    std::unique_ptr<ClientCopies> m_copies;
    // The copies follow the players the server announces, and are placed
    // for the newest ghost time after each step.
    void keepPlayerCopy(const game::PlayerCreation& player);
    void dropPlayerCopy(int index);
    void placeCopies();
    // The level of the newest level record, loaded and its objects copied
    // (the one before unloaded first).
    void loadLevelCopies();
    void reportLevelCopies();
    // The copies of the soldiers and window bundles the server created
    // leave with the level.
    void dropCreatedCopies();
    // One created copy leaves, with what was reported of it.
    void forgetCreatedCopy(std::uint16_t id);
    void forgetReports(std::uint16_t id);
    // An object of this client's world was destroyed: a copy among them
    // leaves the copies with what was reported of it.
    void onObjectDestroyed(world::IObject* object);
    // A "health ID FRACTION" line when a soldier copy's received hit-point
    // fraction changed.
    void reportSoldierHealth(std::uint16_t id, int fraction);
    // A "ladder ID id LADDER at FRACTION" line when the ladder a soldier
    // copy is on, or its place along it, changed (none before its first
    // ladder).
    void reportSoldierLadder(std::uint16_t id, int ladderId, float fraction);
    std::map<std::uint16_t, std::pair<int, float>> m_reportedLadders;
    // A "firearm ID values A B" line whenever the two values of the firearm
    // in a soldier's hands change (none while they stay 0 0 from the start).
    void reportSoldierFireArm(std::uint16_t id, int a, int b);
    std::map<std::uint16_t, std::pair<int, int>> m_reportedFireArms;
    std::vector<std::uint16_t> m_soldierCopies;
    // The team each soldier copy was created with.
    std::map<std::uint16_t, int> m_soldierCopyTeams;
    // The vehicles the server created (a spawner's), copied whole: their
    // roots move from their ghosts, and their engines' states show in
    // "engine" lines.
    std::vector<std::uint16_t> m_vehicleCopies;
    // An "engine ID gear G input I turn R" line when the gear, the throttle's
    // direction or the turn of an engine copy's newest received state
    // changed.
    void reportEngineState(std::uint16_t id, int gear, int input, float turn);
    struct ReportedEngine {
        int gear, input;
        float turn;
    };
    std::map<std::uint16_t, ReportedEngine> m_reportedEngines;
    // A "bundle ID part K yaw Y" line when the yaw (degrees) of a turning
    // part's copy changed; its state travels with the tree of entry ID, K
    // its place among the tree's networked parts.
    void reportBundleYaw(std::uint16_t id, int part, float yaw);
    std::map<std::pair<std::uint16_t, int>, float> m_reportedBundles;
    // The supply crates and destroyable objects the server created, copied
    // whole: their roots move from their ghosts ("copy" lines), and a
    // "hitpoints ID N" line follows whenever the hit points their network
    // state gave their copy's armor changed.
    std::vector<std::uint16_t> m_objectCopies;
    std::map<std::uint16_t, int> m_reportedHitPoints;
    void reportObjectHitPoints();
    // A window bundle's copy shows its window mask whenever it changes.
    std::vector<std::uint16_t> m_windowCopies;
    std::map<std::uint16_t, std::uint32_t> m_reportedMasks;
    void reportWindowMasks();
    struct ReportedCopy {
        float x, y, z, yaw;
        std::string received;
    };
    std::map<std::uint16_t, ReportedCopy> m_reportedCopies;
    // The hit-point fraction last reported for each soldier copy.
    std::map<std::uint16_t, int> m_reportedHealth;
    std::map<std::uint16_t, int> m_reportedPointTeams;
    // Each control point's capture progress last shown, in hundredths.
    std::map<std::uint16_t, int> m_reportedPointProgress;
    // Loading levels: the client's copies of the server's spawn groups,
    // made from its group events and read from the ghost stream; a "group"
    // line whenever one's team changed.
    class SpawnScope;
    game::SpawnManager* m_spawns = nullptr;
    std::map<std::uint32_t, int> m_reportedGroupTeams;
    void reportSpawnGroups();
    std::unique_ptr<ClientWorldGame> m_worldGame;
    std::unique_ptr<game::NetworkManager> m_ownNetworks;
    game::ScoreManager* m_scores = nullptr;
    std::string m_lastScoreLine;
    std::unique_ptr<game::TitanManager> m_titans;
    // The spawn groups the server announced: group id -> team and whether
    // the group held spawn points then.
    struct AnnouncedGroup {
        int team = 0;
        bool hasMembers = false;
    };
    std::map<int, AnnouncedGroup> m_spawnGroups;
    // A group the client's player may choose: one of his team with spawn
    // points (a squad's group holds none until its leader has spawned).
    bool mayChooseGroup(const AnnouncedGroup& group) const
    {
        return group.team == m_options.team && group.hasMembers;
    }
    // The spawn group last asked for (0: none yet): a refusal moves on to
    // the team's next group.
    int m_chosenGroup = 0;
    // Refusals since the last choice of team: once every group of the team
    // was refused twice the client asks less often.
    int m_groupRefusals = 0;
    // When the next choice after a refusal goes out (0: none pending), and
    // the time of the current step.
    std::uint32_t m_groupRetryAt = 0;
    std::uint32_t m_nowMs = 0;
    // The squad manager that sends this client's squad requests when its
    // game logic has none (a client program without --level).
    game::ClientSquadManager* m_requestSquads = nullptr;
};

// Steps a set of clients and routes what the network layer and the event
// manager report to the client concerned. Registers itself as the network
// layer's game server answer (passing other questions to the answer
// registered before it, so make it after an in-process server has
// registered) and as a network event handler while it lives.
class ClientGroup final : public game::INetworkGameServer, public core::IEventHandler {
public:
    // The notices a player sees (squads, supply drops, commander): posted
    // on this category, printed as "post 2/<id> [value]".
    static constexpr int kHudNoticeCategory = 2;
    // Sent on the network channel with the object whose networkable goes.
    static constexpr int kNetworkableDestroyedEvent = 17;

    // clientEvents: the event manager the clients post on while stepped
    // (null: the process's one).
    explicit ClientGroup(core::EventManager* clientEvents = nullptr);
    ~ClientGroup();
    ClientGroup(const ClientGroup&) = delete;
    ClientGroup& operator=(const ClientGroup&) = delete;

    TestClient& add(ClientOptions options);
    std::vector<std::unique_ptr<TestClient>>& clients() { return m_clients; }
    // Steps every client that is still connected; returns how many are.
    int step(std::uint32_t nowMs);
    TestClient* current() const { return m_current; }

    game::Connection* getConnection(int playerId) override;
    // The server's entries reach the server in the same process; the
    // clients' copies stay with their clients.
    void onNetworkEntryAdded(game::RegistrationEntry* entry) override;
    void onNetworkEntryScoped(game::RegistrationEntry* entry) override;
    void onNetworkEntryRemoved(game::RegistrationEntry* entry) override;
    void handleEvent(int category, int eventId, core::Event* event, void* data) override;

    // The network layer's answer that was registered before (a server in
    // the same process); its connections answer non-negative ids.
    game::INetworkGameServer* previous() const { return m_previous; }

private:
    friend class TestClient;
    // The entry is one of a client's copies.
    bool isClientEntry(game::RegistrationEntry* entry) const;
    std::vector<std::unique_ptr<TestClient>> m_clients;
    TestClient* m_current = nullptr;
    game::INetworkGameServer* m_previous = nullptr;
    core::EventManager* m_events = nullptr;
    core::EventManager* m_clientEvents = nullptr;
};

} // namespace testclient
