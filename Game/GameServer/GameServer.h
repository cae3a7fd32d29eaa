#pragma once
// The dedicated server's game object (class 121002, the singleton "Game"):
// it owns the network server and the connection of every client, admits
// clients and creates their players, runs the server's share of each frame
// (receive, simulation steps, delivery, send and the periodic chores), queues
// and carries out kicks, shares the bandwidth among the connections, and
// sends game events, chat text and radio to chosen clients.

#include "Core/EventManager.h"
#include "Core/Math/Random.h"
#include "Core/Profiler.h"
#include "Game/Common/NetworkGameServer.h"
#include "Game/Common/LevelInformation.h"
#include "Game/GameServer/AutoRecorder/AutoRecorderHost.h"
#include "Game/GameServer/ContentCheck.h"
#include "Game/GameServer/GameServerSeams.h"
#include "Game/Common/IGameServer.h"
#include "Game/GameServer/IOnlineBackends.h"
#include "Game/Persistence/IStatsManager.h"
#include "Game/GameServer/ServerGhostingServices.h"
#include "Game/GameServer/ServerJoinState.h"
#include "Game/GameServer/StatsRequestQueue.h"
#include "Game/GameServer/TargetChannel.h"

#include "Game/Common/RadioMessage.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace net {
class BitStream;
class NetServer;
} // namespace net
namespace world {
class IObject;
class IPlayer;
class ObjectRegistry;
} // namespace world

namespace game {

class StuckProjectileRegistry;

class AutoRecorder;
class Demo;
class DemoController;
class IDemoConsoleGame;
class IServerPlayer;
class RemoteSettings;
class OnlineServices;
class ServerConnection;
class ServerNetStatistics;
struct PlayerInfo;
struct SquadRadarRecord;
struct PlayerInput;

// The record of data block 9 that tells clients where a finished demo can
// be downloaded: the address (demoDownloadAddress) and the map name, each
// as its 32-bit little-endian length and its bytes.
std::vector<std::uint8_t> makeDemoNotice(const std::string& url, const std::string& fileName,
                                         const std::string& mapName);

// The record of the game events 18 and 19 (channel 2) that the game
// server passes on to one player: a 32-bit value and the player's index
// (255: nobody).
struct PlayerValueNotice {
    std::int32_t value = 0;
    std::uint8_t player = 255;
};

// Input values that are not finite become 0 before anything reads them.
void sanitizePlayerInput(PlayerInput& input);

// The input control map of a seat: infantry controls, else by vehicle kind
// (1 sea, 2 air, 3 helicopter, any other land; a first kind of 4 defers to
// the second).
const char* inputControlMapFor(bool infantry, int firstKind, int secondKind);

// The lock warning a weapon sends the occupants of its target: four 32-bit
// words (flags; target id, -1 when withdrawn; firearm id; target type).
using TargetWarningRecord = std::array<std::uint8_t, 16>;
constexpr int kTargetWarningEvent = 47;

constexpr int kClassIdGameServerObject = 121002;
// The script events raised when a player comes and goes.
constexpr int kScriptEventPlayerConnect = 15;
constexpr int kScriptEventPlayerDisconnect = 16;
constexpr int kScriptEventPrePlayerConnect = 58;
constexpr std::uint32_t kNetworkProtocolVersion = 0x16001900;

// Kick and refusal reasons beside the network result codes.
enum KickReason : int {
    KRServerFull = 2,
    KRTimeOut = 10,
    KRDisconnect = 13,
    KRAdminKick = 21,
    KRContentCheck = 27,
    KRSendFailed = 28,
    KRReceiveFailed = 29,
    KRSameProfile = 32,
    KRReservedSlot = 35,
};

// What the game server asks of the game events and the game logic when a
// player comes or goes and a connection moves on; an empty hook is skipped.
struct GameServerHooks {
    // The player was created (joiner: the index of the joining client, -1
    // for a player without a client): the creation events go out. Unset:
    // the game event and the CreatePlayerEvents (announcePlayerCreated).
    std::function<void(IServerPlayer* player, int joiner)> playerCreated;
    // The player is about to be removed: the destruction events go out.
    // Unset: the game event and the DestroyPlayerEvent.
    std::function<void(IServerPlayer* player)> playerDestroyed;
    // Sends every connection the end-of-round guard; their answers come
    // back through acknowledgeEndOfRoundGuard.
    std::function<void()> sendEndOfRoundGuard;
    // The initial game state to a connection whose client loaded the level.
    std::function<void(ServerConnection* connection)> sendInitialState;
    // The client plays: the start of the simulation and the game status.
    std::function<void(int playerIndex)> startSimulation;
    // Whether the anti-cheat library runs; when it answers false, init
    // switches sv.punkBuster off. Unset: the setting stays.
    std::function<bool()> antiCheatLoaded;
    // An out-of-band datagram of the game port (bytes, length, sender
    // "a.b.c.d:port"), while anti-cheat runs for this server.
    std::function<void(const std::uint8_t* bytes, std::uint32_t length, const std::string& sender)> antiCheatPacket;
};

class GameServer final : public IGameServer, public IGameServerServices, public core::IEventHandler,
                         public INetworkGameServer, public IAutoRecorderHost {
public:
    static constexpr int kMaxStepsPerFrame = 10;
    static constexpr int kMaxNameLength = 23;
    static constexpr float kChokeInterval = 10.0f;
    static constexpr int kMinChokedPacketSize = 260;
    static constexpr int kMapListPeriod = 900;
    static constexpr int kServerInfoPeriod = 30;
    static constexpr int kInputQueueKeep = 4;
    static constexpr int kScopingBudget = 20;
    static constexpr int kRadioPerFrame = 2;
    static constexpr int kInputIdleSteps = 30;
    static constexpr int kStatsRequestPeriod = 30;
    // How often startDemoRecording lets the demo connection write before it
    // gives up waiting for it to run dry.
    static constexpr int kDemoFlushLimit = 4096;
    // How far around a playing client a newly scoped object is looked for.
    static constexpr float kNewEntryScopeRadius = 500.0f;

    GameServer();
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // The class record of the game module.
    static void* create(int interfaceId, core::IRefCounted* outer);

    // IRefCounted (both interfaces share the count).
    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    // IGameServer (and the demo header)
    std::string getGameModeName() override { return m_gameModeName; }
    // Loads the current map-list entry through the game logic (the name is
    // used when the map list has no entry); false when the load failed or
    // was aborted.
    bool loadLevel(const std::string& mapName) override;
    bool unloadLevel() override;
    bool update(int steps, float stepLength) override;
    void resetConnectionFlags() override;
    int getMapSize() override { return m_levelInfo.mapSize; }
    // The game server never plays a demo back.
    bool isPlayingDemo() override { return false; }
    int getLoadedMapSize() override { return m_loadedMapSize; }
    void setLoadedMapSize(int size) override { m_loadedMapSize = size; }
    bool setPlayerControlObject(world::IPlayer* player, world::IObject* object, bool makeDefault,
                                bool quiet) override;
    bool exitVehicle(world::IPlayer* player, bool sendEvent, bool notifyScripts) override;
    world::IObject* createObject(const ObjectCreationRecord& record) override;
    void registerObject(world::IObjectTemplate* objectTemplate) override;
    bool destroyObject(world::IObject* object) override;
    bool sendRadioMessage(int channel, const std::string& name, int playerIndex, int value, bool forced) override;
    bool postRadioMessage(int channel, const std::string& name, int team, int value) override;
    // Squads (GameServerSquads.cpp).
    void joinSquad(int squadId) override;
    void leaveSquad(int squadId) override;
    std::string listSquadMembers(int team, int squadId) override;
    std::string listSquads(int team) override;
    void changeSquadName(const std::string& name) override;
    void makeMeCommander() override;
    void popNextCommanderApplicant(int team) override;
    // IGameServerServices
    bool isInitialized() override { return m_initialized; }
    void sendEventToAll(NetworkEvent* event) override;
    void sendEventToReadyClients(NetworkEvent* event) override;
    void sendEventToAllConnections(NetworkEvent* event) override;
    void sendEventToConnectedPlayer(NetworkEvent* event, int playerIndex) override;
    void sendEventToPlayerAnyState(NetworkEvent* event, int playerIndex) override;
    world::IObject* findObject(int networkId) override;
    void sendEventToReadyPlayer(int playerIndex, NetworkEvent* event) override;
    bool setConnectionType(int playerIndex, int type) override;
    int applyBandwidthChoke() override;
    bool changePlayerName(int playerIndex, const std::string& name) override;
    // Kits are renewed with the player's soldier, which this server does
    // not have yet: nothing happens.
    void renewPlayerKit(int kitIndex, int playerIndex) override;
    void forceObjectUpdate(int playerIndex, int networkId) override;
    // Keeps a client's radio record for the per-frame posting: records on
    // channels 12, 13 or above 19 and a third waiting record of one player
    // are dropped.
    void queueRadioMessage(const RadioMessage& message) override;
    void setPlayerValue(int playerIndex, bool voiceOn) override;
    void toggleFreeCamera(world::IPlayer* player) override;
    void checkClientContent(int playerIndex, const std::uint8_t* digestA, const std::uint8_t* digestB,
                            const std::uint8_t* digestC) override;
    // The online services are not part of this server: no query is made.
    void queueUnlockQuery(int playerIndex, std::uint32_t profileId) override;

    // INetworkGameServer
    Connection* getConnection(int playerId) override;
    void onNetworkEntryAdded(RegistrationEntry* entry) override;
    void onNetworkEntryScoped(RegistrationEntry* entry) override;
    void onNetworkEntryRemoved(RegistrationEntry* entry) override;
    // The ghosts the connections hold, together.
    int sumOverConnections();
    // The status lines of the information dump: the heading, the playing
    // clients and the active ghosts.
    void collectSystemInfo(core::SystemInfoList& list);

    // IEventHandler
    void handleEvent(int category, int eventId, core::Event* event, void* data) override;

    // Statistics requests (IGameServerServices).
    bool queueStatsRequest(IStatsRequest* request) override;
    bool completeStatsRequest(IStatsRequest* request) override;
    void setPersistenceManager(IStatsRequest* request) override { m_persistence = request; }
    IStatsRequest* getPersistenceManager() override { return m_persistence; }
    const StatsRequestQueue& getStatsRequests() const { return m_statsRequests; }

    // Demos. The application hands in its demo controller before init;
    // without one there is no automatic recorder.
    void setDemoController(DemoController* controller) { m_demoController = controller; }
    IRoundRecorder* getAutoRecorder() override;
    AutoRecorder* getAutoRecorderObject() { return m_autoRecorder.get(); }
    // Makes the demo connection (player index 129), takes it through the
    // stages of a joining client writing its packets into the demo, marks
    // the start and lets it run dry; from then on the send step writes its
    // packets stamped with the tick.
    void startDemoRecording(Demo& demo) override;
    // Queues the demo connection's kick (13) and forgets the demo.
    void stopDemoRecording() override;
    // A demo is being written now.
    bool isRecordingDemo() const;
    std::string getServerName() override;
    std::string getMapName() override { return m_levelInfo.mapName; }
    void sendDataBlockToAll(int kind, const std::uint8_t* bytes, std::uint32_t length) override;
    // Remote console feedback: for player -1 a line of the server console,
    // else a data block of kind 7 to the player's connection (state above
    // 0).
    void deliverConsoleFeedback(const RemoteConsoleFeedback& feedback);
    void handleRankChallenge(int playerIndex, int rank) override;
    bool hasLocalPlayer() override { return false; }
    int getRoundState() override;
    bool getAutoRecord() override;
    std::string getAutoDemoHook() override;
    // Data block 9 to every connected client: the download address and the
    // map, each as a 32-bit length and its bytes.
    void announceDemo(const std::string& fileName, const std::string& mapName) override;

    // Life: runs the settings files, reads the map list, takes the
    // connection-type limit; always true.
    bool init();
    // Opens the game port and loads the first map; false when a network
    // server exists already, the port cannot be opened, the password is
    // refused or the map list is empty.
    bool start(const std::string& address, int port);
    // Opens the voice-server link from the settings (with the embedded
    // voice server unless it is remote) and tells the game logic where
    // clients find the voice server; start does it once a level is due.
    void startVoiceLink(const std::string& address);
    // Unloads, destroys every player, closes the port; once.
    void shutdown();
    // The maker of the online back ends init uses (the program hands in
    // the listing's; without one the server runs unlisted).
    void setOnlineBackendsFactory(OnlineBackendsFactory factory) { m_onlineBackendsFactory = std::move(factory); }
    IOnlineBackends* getOnlineBackends() { return m_onlineBackends.get(); }
    // The statistics service made at init (null when its class is not
    // registered).
    IStatsManager* getStatsManager() { return m_statsManager; }
    // The network server start makes (tests hand in their own).
    void setNetServerFactory(std::function<net::NetServer*()> factory) { m_netServerFactory = std::move(factory); }

    // The tick (update): receive, steps, delivery, send and chores. A step
    // length below 0 only pumps the network.
    void receiveStep();
    // The anti-cheat datagrams the game port parked, to the anti-cheat hook
    // while anti-cheat runs (dropped otherwise).
    void handOutOfBandDatagrams();
    void deliveryStep(float frameTime);
    void sendStep(float frameTime);
    // The per-frame input trimming: at most four queued inputs per player.
    void trimInputQueues();
    // One simulation step's hook (the game logic, objects and physics);
    // tests count steps through it.
    void setSimulationHook(std::function<void(float)> hook) { m_simulationHook = std::move(hook); }
    // One player's input for a step: the oldest queued record, else the
    // last one again; after 30 steps without input a neutral one.
    void updatePlayerInput(IServerPlayer* player, float stepLength);
    // The object a player controls while its physics is held out of the
    // world's step (every controlled object from the moment a player takes
    // it): its update after the player's input, then its physics nodes
    // before the world's and its collision responses after them. The
    // players updated in this step are marked for the two physics passes.
    void stepControlledObject(int playerIndex, float stepLength);
    void controlledObjectPhysicsPass(bool responses, float stepLength);
    int getLastInputSequence() const { return m_lastInputSequence; }
    int getOverrunFrames() const { return m_overrunFrames; }
    int getExtraSteps() const { return m_extraSteps; }
    std::uint32_t getStepCounter() const { return m_stepCounter; }

    net::NetServer* getNetServer() { return m_netServer; }
    // The network server's own address text and its password; empty
    // without a network server.
    std::string getServerAddressText();
    std::string getServerPassword();
    // One datagram to the address and port through the game port's socket;
    // false without a network server, for an empty or oversized datagram,
    // a port outside 1..65535 or a failed send.
    bool sendRawBytes(const std::string& address, int port, const void* bytes, std::uint32_t length);
    // Each connection's per-stream totals to the main console.
    void printConnectionStatistics();
    void printToConsole(const std::string& text);
    // The system clock's speed in per cent (100 without a system object).
    int getTimeScalePercent();
    // Set by the core event 15 (a level load in progress gives up).
    bool getAbortFlag() const { return m_abortFlag; }
    // The network transport's view of the server and the runtime
    // statistics' frame log.
    ServerNetStatistics& getNetStatistics() { return *m_netStatistics; }

    // Connections and players.
    ServerConnection* getServerConnection(int playerIndex);
    int getConnectionState(int playerIndex) override;
    bool isConnectionReady(int playerIndex);
    // The port the game socket bound (0 while not started).
    int getPort() const { return m_port; }
    int countConnections();
    int countConnectionsNotPlaying();
    bool createConnection(int playerIndex);
    void admitPlayer(int playerIndex, const PlayerInfo& info);
    // Connections whose clients have not sent their player information
    // yet: at most this many at once (the oldest makes room for a newcomer
    // once it has had this long), each for the join deadline of the
    // settings from its accept.
    static constexpr int kMaxUnjoinedConnections = 16;
    static constexpr std::uint32_t kUnjoinedGraceMs = 1000;
    void admitUnjoined(int playerIndex);
    void dropLateJoiners();
    void onLoadComplete(int playerIndex);
    // A client's spawn group (6/6), team (6/7) and suicide (6/12) posts,
    // handed to the game logic for the sending player.
    void onPlayerChoice(int eventId, int playerIndex, const std::uint8_t* payload, int length);
    // A player's suicide: a living player's death goes to the scripts
    // (PlayerKilled, the player as victim and attacker), then the game
    // logic kills the player.
    void onSuicide(int playerIndex);
    void onDatabaseComplete(int playerIndex);
    void makeReady(int playerIndex);
    // The level's networked objects become sendable on a connection whose
    // client has loaded the level (add), or stop being so (the level goes).
    void releaseLevelObjects(ServerConnection* connection, bool add);
    // The player object for the name at a free index: the name cut to 23
    // characters, then "_<index>", then "_0", "_1" ... while it is taken.
    IServerPlayer* createPlayerObject(const std::string& name, int index);
    int createPlayer(const std::string& name, bool isAI) override;
    // A player that drives an object on its own (index 256 + the number of
    // such players), marked AI and remote; its index, or -1.
    int createAutoControllerPlayer() override;
    // Kills the player when it lives or sits in anything but its free
    // camera, takes it out of what it sits in, leaves its squad and
    // command, tells the scripts, removes its free camera, announces the
    // removal and deletes it.
    void destroyPlayer(IServerPlayer* player);
    // The same for the player manager's player (its server face).
    void destroyPlayer(world::IPlayer* player) override;
    // The game event (channel 1, id 4, the world player) at once, the
    // player's CreatePlayerEvent with remote flag 1 to every connected
    // client and, for a joiner, one with flag 0 to the joiner.
    void announcePlayerCreated(IServerPlayer* player, int joiner);
    // The game event (channel 1, id 2) at once and a DestroyPlayerEvent to
    // every connected client.
    void announcePlayerDestroyed(IServerPlayer* player);
    void kickPlayer(int playerIndex, int reason, const std::string& text) override;
    std::string kickPlayerByNameOrIndex(const std::string& text) override;
    bool isPlayerConnected(int playerIndex) override;
    bool getPlayerAddress(int playerIndex, std::string& out) override;
    void carryOutKicks();
    std::string listPlayers() override;
    void markConnectionDirty(int playerIndex);
    void setAbortedConnection(int playerIndex) override { m_abortedConnection = playerIndex; }
    int getHighestConnectionType() const { return m_highestConnectionType; }
    // Anti-cheat runs for this server (an internet server, ranked or with
    // sv.punkBuster, whose anti-cheat library is loaded).
    bool runsAntiCheat() const { return m_antiCheat; }
    // The pending kick's reason for a player, -1 without one.
    int getPendingKickReason(int playerIndex) const;


    // A player's radio request: with a networked controlled object, its
    // team is told of the request pointed at that object (SpottedEvent);
    // then 51 to 55 send "medic", "need_ammo", "need_repair", "revive" on
    // their channels (others nothing).
    void radioRequest(int playerIndex, int request) override;
    // A weapon's lock on the object (or its withdrawal): every occupant of
    // the player-controlled object it belongs to gets the 16-byte record as
    // game event 47 (channel 2).
    void targetWarning(world::IObject* object, const TargetWarningRecord& record) override;
    // A squad radar report carried out at once as the server's own (the
    // event decides whom it reaches).
    void sendSmallEvent(const SquadRadarRecord& record);

    // Text: posts the record on the network channel; it is delivered in the
    // same frame's dispatch.
    bool sendTextMessage(const std::string& text, int channel, int type, int receiver, int flag) override;
    void sendTextMessageTo(const std::string& text, int receiver);
    void sendDefaultTextMessage(const std::string& text);
    void sayAll(const std::string& text);
    void sayTeam(int team, const std::string& text);
    int getTextChannel() const { return m_textChannel; }
    void setTextChannel(int channel) { m_textChannel = channel; }
    int getTextType() const { return m_textType; }
    void setTextType(int type) { m_textType = type; }
    void setTextFlag(int flag) { m_textFlag = flag; }
    // A chat text a client sent (sender: the client's player): channels 12,
    // 13 and above 19 are dropped.
    void onClientText(int playerIndex, int channel, int receiver, int flag, int type, const std::string& text);
    // Delivers a text record to the clients by the channel rules; the
    // connections reached, in index order (tests read it).
    std::vector<int> deliverText(int sender, int channel, int receiver, int flag, int type, const std::string& text);
    // The players that a message of the sender on the channel reaches.
    std::vector<int> receiversOf(int sender, int channel, int value, std::vector<int>* airAlerts = nullptr);
    // Where a delivered text goes (tests and the text event's owner).
    void setTextSink(std::function<void(int playerIndex, const std::string& text, int channel, int type)> sink)
    {
        m_textSink = std::move(sink);
    }

    GameServerHooks& hooks() { return m_hooks; }
    // Whether the AI system runs (AI players need it).
    void setAIAvailable(bool available) { m_aiAvailable = available; }
    bool isAIAvailable() const { return m_aiAvailable; }
    // A voice number that no current player has (0 without a player
    // manager).
    std::uint16_t pickUniquePlayerNumber();
    // Seeds the voice numbers' generator.
    void seedVoiceNumbers(std::uint32_t seed) { m_voiceNumbers.seed(seed); }
    void setLevelState(int state) { m_levelState = state; }

    // Levels and the content check.
    const LevelInformation& getLevelInfo() const { return m_levelInfo; }
    int getLevelState() const { return m_levelState; }
    void sendLevelInfo(ServerConnection* connection);
    void sendLevelInfoToAll();
    // Waits (pumping the network) until every connection acknowledged the
    // guard, at most 10 seconds.
    void runEndOfRoundGuard();
    void acknowledgeEndOfRoundGuard();
    ContentCheck& getContentCheck() { return m_contentCheck; }
    // Redraws the status screen while the guard waits.
    void setStatusRefresh(std::function<void()> refresh) { m_statusRefresh = std::move(refresh); }

    // Radio: up to two waiting records posted per frame while a round is
    // played (others wait; outside play the list is emptied); a posted
    // record reaches the players the channel rules name, the sender taken
    // from the record's player when its sender byte is 255.
    void postWaitingRadioMessages();
    std::vector<int> deliverRadio(const RadioMessage& message);
    // The same with the sender given (-1: nobody).
    std::vector<int> deliverRadioFrom(const RadioMessage& message, int sender);
    // A medal (player, medal, value, extra) and a rank change (player, rank,
    // score) to every ready client.
    void sendMedalEvent(int playerIndex, int medal, int value, int extra) override;
    void sendRankEvent(int playerIndex, int rank, int score) override;
    int getWaitingRadioCount() const { return static_cast<int>(m_waitingRadio.size()); }

    const MessageDistances& getMessageDistances() const { return m_distances; }
    // The game status as the event sends read it (3: pregame).
    int getGameStatus() const;

    // The registry of weapon-held objects, made with the server and freed
    // by shutdown.
    world::ObjectRegistry* getObjectRegistry() { return m_objectRegistry.get(); }

    // A networked object is going: the game event, its ghosts leave every
    // connection, the ready clients are told, and a root's id is freed.
    void onNetworkableDestroyed(world::IObject* object);

private:
    void announceCreatedObject(const ObjectCreationRecord& record, world::IObject* object);
    // Level-load step 8: loads the AI library and initialises its object.
    void initLevelAI();
    struct PendingKick {
        int playerIndex = 0;
        int reason = 0;
        std::string text;
    };

    bool sendsAllowed(NetworkEvent* event) const;
    template <class Test>
    void sendToConnections(NetworkEvent* event, Test test);
    void sendToPlayer(int playerIndex, NetworkEvent* event, int minimumState);
    void sendBlock(ServerConnection* connection, int kind, const std::uint8_t* bytes, std::uint32_t length);
    void sendServerInfo(ServerConnection* connection);
    void sendMapList(ServerConnection* connection);
    void simulationStep(float stepLength);
    void playerUpdates(float stepLength);
    void handleNetworkEvent(int eventId, core::Event* event, void* data);
    // Channel 2: events 18 and 19 (a PlayerValueNotice) go on to the player
    // they name; event 71 sets the level record's flag from its first byte.
    void handleGameEvent(int eventId, void* data);
    IServerPlayer* playerAt(int index);
    // destroyPlayer's first steps: the death and the way out of the seat.
    void unseatLeavingPlayer(IServerPlayer* player);
    void destroyLeavingPlayersCamera(IServerPlayer* player);
    // The object is the player's free camera (or any free camera).
    bool isFreeCameraOf(world::IPlayer* player, world::IObject* object);
    bool isReservedName(const std::string& name) const;
    void refreshNetworkStates();
    int drawContentKey();
    // The per-frame network work: the state refresh (unless only pumping),
    // the frame time, the delivery and the send step.
    void serveConnections(bool refreshStates);
    // Writes the demo connection's packets into the demo until it has
    // nothing left (at most kDemoFlushLimit packets), stamped with tick.
    void flushDemoConnection(int tick);
    // Whether the spam limits let the player's radio through now (forced
    // skips them); a refused message counts a spam flag.
    bool radioSpamAllows(IServerPlayer* player, bool forced);
    void countRadioMessage(IServerPlayer* player);
    // The id of a radio message name in the game logic's tables; -1 when
    // unknown or without tables.
    static int radioMessageId(const std::string& name);

    int m_refs = 1;
    bool m_initialized = false;
    bool m_shutDown = false;
    bool m_listening = false;
    bool m_internet = false;
    bool m_antiCheat = false;
    double m_initTime = 0.0;
    double m_lastFrameTime = 0.0;
    std::string m_gameModeName;

    std::function<net::NetServer*()> m_netServerFactory;
    net::NetServer* m_netServer = nullptr;
    std::unique_ptr<net::BitStream> m_receiveStream;
    std::vector<std::uint8_t> m_receiveBuffer;
    int m_port = 0;
    std::uint32_t m_netTime = 0;

    std::map<int, PendingKick> m_pendingKicks;
    // Accept times (milliseconds32) of the connections not yet joined.
    std::map<int, std::uint32_t> m_unjoinedSince;
    std::map<int, ServerConnection*> m_connections;
    int m_highestConnectionType = 5;
    int m_lastChoke = 0;
    float m_chokeTimer = 0.0f;
    int m_abortedConnection = -1;
    int m_levelState = 0;
    bool m_abortFlag = false;
    // The network ids of the loaded level's networked objects (every
    // object of each registered tree that carries network state).
    std::vector<std::uint16_t> m_levelObjectIds;

    std::uint32_t m_stepCounter = 0;
    int m_overrunFrames = 0;
    int m_extraSteps = 0;
    int m_mapListCounter = 0;
    int m_serverInfoCounter = 0;
    std::function<void(float)> m_simulationHook;

    MessageDistances m_distances;
    int m_textChannel = TCGlobal;
    int m_textType = 1;
    int m_textFlag = 0;
    // While the scripts hear a chat text: what they say then is not passed
    // back to them.
    bool m_chatDispatching = false;
    std::function<void(int, const std::string&, int, int)> m_textSink;
    GameServerHooks m_hooks;
    // What a joining client is told once it has loaded the level.
    ServerJoinState m_joinState;
    ServerGhostingServices m_ghostingServices;
    std::deque<RadioMessage> m_waitingRadio;
    LevelInformation m_levelInfo;
    int m_loadedMapSize = 0;
    ContentCheck m_contentCheck;
    math::CLibraryRandom m_contentKeys{0};
    math::CLibraryRandom m_voiceNumbers{0};
    bool m_guardWaiting = false;
    int m_guardAcknowledgements = 0;
    std::function<void()> m_statusRefresh;
    std::map<int, int> m_stepsWithoutInput;
    // The players marked for this step's physics passes, in update order.
    std::vector<int> m_physicsPassPlayers;
    int m_lastInputSequence = 0;
    bool m_aiAvailable = false;

    std::unique_ptr<world::ObjectRegistry> m_objectRegistry;
    std::unique_ptr<StuckProjectileRegistry> m_stuckProjectiles;
    // The answers registered for the world and the network transport, and
    // what was registered before them.
    GameServerWorldGame m_worldGame{*this};
    world::IWorldGame* m_previousWorldGame = nullptr;

    // The scripts' online services; outlives the requests queued below.
    std::unique_ptr<OnlineServices> m_onlineServices;
    StatsRequestQueue m_statsRequests;
    // The back-end information, refreshed before each level load of a ranked
    // server.
    std::unique_ptr<RemoteSettings> m_remoteSettings;
    IStatsRequest* m_persistence = nullptr;
    int m_statsRequestCounter = 0;

    Demo* m_demo = nullptr;
    DemoController* m_demoController = nullptr;
    std::unique_ptr<AutoRecorder> m_autoRecorder;
    std::unique_ptr<IDemoConsoleGame> m_consoleGame;
    OnlineBackendsFactory m_onlineBackendsFactory;
    std::unique_ptr<IOnlineBackends> m_onlineBackends;
    // The statistics service (one reference owned), made at init.
    IStatsManager* m_statsManager = nullptr;
    std::unique_ptr<ServerNetStatistics> m_netStatistics;
};

} // namespace game
