#pragma once
// What the game event tests share: stand-ins for everything an event's
// executor reaches (the game server's services, the game logic, the squad
// manager, the game client, the player manager and its players, the
// connections of players) that write each call they receive into one log,
// and an environment that publishes them and takes them down again.

#include "NetworkTestSupport.h"

#include "Core/EventManager.h"
#include "Game/Common/Connection.h"
#include "Game/Common/IGameClient.h"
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

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace core {
class ClassManager;
}
namespace net {
class BitStream;
}

namespace gameevents {

// Every call a stand-in received, as text ("joinSquad 1 3 4").
std::vector<std::string>& calls();

class StandInPlayer final : public worldtest::NeutralPlayer {
public:
    StandInPlayer() { kit = 0; }
    bool hasFlags(world::PlayerFlagMasks m) override { return ((ai ? world::PFIsAi : 0u) & m.first) == m.first; }
    int getSpawnGroup() override { return spawnGroup; }
    int getNetworkId() override { return networkId; }
    void setKitVariantFlag(bool flag) override;
    int getTotalDogtagCount() override { return dogtags; }
    void setTotalDogtagCount(int count) override { dogtags = count; }
    int getKitSlotValue(int, int, int slot) override { return kitSlots[slot & 3]; }
    void setKitSlotValue(int, int, int slot, int value) override { kitSlots[slot & 3] = value; }
    int getTeamSlotValue(int, int slot) override { return teamSlots[slot & 3]; }
    void setTeamSlotValue(int, int slot, int value) override { teamSlots[slot & 3] = value; }
    int getRadarValue() override { return radarValue; }
    bool getRadarFlag() override { return radarFlag; }
    world::IObject* getDefaultVehicle() override { return soldier; }

    world::IObject* soldier = nullptr;
    bool ai = false;
    int spawnGroup = 0;
    int networkId = 0;
    int dogtags = 0;
    int kitSlots[4] = {};
    int teamSlots[4] = {};
    int radarValue = 0;
    bool radarFlag = false;
};

class StandInPlayerManager final : public worldtest::NeutralPlayerManager {
public:
    std::string getPlayerClassName(int) override { return ""; }

    // A player of that index, team and squad in the list.
    StandInPlayer& add(int index, int team = 1, int squad = 0);

    std::vector<std::unique_ptr<StandInPlayer>> owned;
};

class StandInServer final : public gametest::NeutralGameServer {
public:
    void sendEventToAll(game::NetworkEvent*) override;
    void sendEventToReadyPlayer(int playerIndex, game::NetworkEvent* event) override;
    bool setConnectionType(int playerIndex, int type) override;
    int applyBandwidthChoke() override;
    bool changePlayerName(int playerIndex, const std::string& name) override;
    void renewPlayerKit(int kitIndex, int playerIndex) override;
    void forceObjectUpdate(int playerIndex, int networkId) override;
    void queueRadioMessage(const game::RadioMessage& message) override;
    // The sends of the round and request events are recorded as calls
    // ("sendEventToConnectedPlayer <player> <type id>"); the events are not
    // kept.
    void sendEventToAllConnections(game::NetworkEvent* event) override;
    void sendEventToReadyClients(game::NetworkEvent* event) override;
    void sendEventToConnectedPlayer(game::NetworkEvent* event, int playerIndex) override;
    void sendEventToPlayerAnyState(game::NetworkEvent* event, int playerIndex) override;
    void setPlayerValue(int playerIndex, bool on) override;
    void toggleFreeCamera(world::IPlayer* player) override;
    void checkClientContent(int playerIndex, const std::uint8_t*, const std::uint8_t*, const std::uint8_t*) override;
    void queueUnlockQuery(int playerIndex, std::uint32_t profileId) override;

    // Events handed to sendEventToReadyPlayer, with their receivers.
    std::vector<std::pair<int, game::NetworkEvent*>> sent;
    ~StandInServer();
};

class StandInLogic final : public gametest::NeutralGameLogic {
public:
    void selectPlayerKit(int playerIndex, int kit, const int masks[4]) override;
    void useFieldUnlock(world::IPlayer* player, int branch, int type) override;
};

class StandInSquads final : public game::ISquadManager {
public:
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int) override { return nullptr; }
    bool joinSquad(int team, int squadId, int playerIndex) override;
    bool leaveSquad(int team, int squadId, int playerIndex, bool kicked) override;
    bool setSquadLeader(int team, int squadId, int playerIndex, bool fromNetwork) override;
    int getSquadLeader(int team, int squadId) override;
    bool acceptCommand(int team, int playerIndex) override;
    bool offerCommand(int team, int playerIndex) override;
    bool resignCommander(int team) override;
    bool applyForCommander(int playerIndex, int team) override;
    void setCommander(int team, int playerIndex) override;
    void leaveOverheadView(int playerIndex) override;
    void enterOverheadView(int playerIndex) override;
    void setOverheadViewFlag(int playerIndex, bool on) override;
    int getCommander(int team) override;
    world::IObject* getOverheadCamera(int) override { return nullptr; }
    bool changeSquadName(int team, int squadId, int playerIndex, const std::string& name, bool fromNetwork) override;
    bool setSquadPrivate(int team, int squadId, bool isPrivate, bool fromNetwork) override;
    bool setOrderAccepted(int team, int squadId, bool value, int kind, int slot, bool fromNetwork) override;
    bool invite(int team, int squadId, int playerIndex, bool invited, bool fromNetwork) override;
    void setCommanderOrder(int team, int squadId, const game::SquadOrder& order, bool fromNetwork) override;
    void setSquadLeaderOrder(int team, int squadId, const game::SquadOrder& order, bool fromNetwork) override;
    void setCommanderMarker(int team, int squadId, const game::SquadOrder& order, bool fromNetwork) override;
    void setSquadBeacon(bool on, int playerIndex, int team, int squadId, const math::Vec3& position,
                        bool fromNetwork) override;
    void createLeaderSpawnPoint(int playerIndex) override;

    // (team, squad) -> leader.
    std::map<std::pair<int, int>, int> leaders;
    // team -> commander.
    std::map<int, int> commanders;
};

class StandInClient final : public game::IGameClient {
public:
    game::Connection* getConnection() override { return connection; }
    int getLocalPlayerIndex() override { return -1; }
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

    game::Connection* connection = nullptr;
};

// The connections of players: a player id has a connection when one was
// added; -1 asks for the client's connection to the server.
class StandInDirectory final : public game::INetworkGameServer {
public:
    game::Connection* getConnection(int playerId) override;
    void onNetworkEntryAdded(game::RegistrationEntry*) override {}
    void onNetworkEntryScoped(game::RegistrationEntry*) override {}
    void onNetworkEntryRemoved(game::RegistrationEntry*) override {}

    // A connection for the player id, with a player when withPlayer.
    game::Connection& add(int playerId, bool withPlayer = true);

    std::map<int, std::unique_ptr<game::Connection>> connections;
    std::map<int, std::unique_ptr<nettest::TestPlayer>> netPlayers;
    game::Connection* client = nullptr;
};

// Engine events as the handlers see them: the id, the sender and payload of
// a remote engine event, the object of a radar mark, the fields of a radio
// record. Other engine events (the block receivers') are not recorded.
class EngineEventCatcher final : public core::IEventHandler {
public:
    void handleEvent(int category, int eventId, core::Event* event, void* data) override;
    std::vector<std::string> seen;
};

// Publishes every stand-in (server and client side at once) and takes them
// down again; the event registry holds every game event.
class Environment {
public:
    explicit Environment(bool withServer = true);
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    StandInPlayerManager players;
    StandInServer server;
    StandInLogic logic;
    StandInSquads squads;
    StandInClient client;
    StandInDirectory directory;
    EngineEventCatcher catcher;
    core::EventManager* events = nullptr;

    // Every log line the events wrote.
    std::vector<std::string> log;

private:
    core::ClassManager* m_classes = nullptr;
    core::EventManager* m_savedEvents = nullptr;
    core::IRefCounted* m_gamePointer = nullptr;
};

// Writes the event into a fresh stream; the bits after the type id.
std::uint32_t writtenBits(game::NetworkEvent& event, net::BitStream& stream);
// Reads an event back from the stream through the registry (type id
// first); null when no event results.
game::NetworkEvent* readBack(net::BitStream& stream);

} // namespace gameevents
