// What a server connection tells a joining client: the other players when
// it is admitted, and the initial state once it has loaded the level (the
// dynamic objects the level does not bring, each player's soldier, kit,
// vehicle, voice and commander flags, the round, the permanent ghosts, and
// the "complete" notice last).

#include "GhostTestSupport.h"
#include "NetworkTestSupport.h"

#include "Game/Common/CommanderEvents.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/GhostManager.h"
#include "Game/Common/GhostingServices.h"
#include "Game/Common/ISiloList.h"
#include "Game/Common/IStuckProjectileRegistry.h"
#include "Game/Common/JoinState.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Common/ServerConnection.h"
#include "IO/Network/NetworkableInfo.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace game;
using ghosttest::GhostWorld;

// Records each event asked for, in order, and hands out a small event.
struct RecordingJoinState final : IJoinState {
    // Only player 2 has voice on, which gives "voice 2 1" in the expected logs and 0 for the
    // others.
    bool isVoiceOn(IPlayer* player) override { return player->getIndex() == 2; }
    // The log text starts with the kind of event, followed by its arguments in call order. The
    // object pointer is left out, so tests tell objects apart by network id.
    NetworkEvent* makeCreateKitEvent(world::IObject*, int id) override { return made("kit " + std::to_string(id)); }
    NetworkEvent* makeCreateObjectEvent(world::IObject*, int id) override
    {
        return made("object " + std::to_string(id));
    }
    NetworkEvent* makeEnterVehicleEvent(int player, int id, bool makeDefault) override
    {
        // The last number is makeDefault: 1 when the player enters its own soldier, 0 for a
        // vehicle entered after that.
        return made("enter " + std::to_string(player) + " " + std::to_string(id) + " " + (makeDefault ? "1" : "0"));
    }
    NetworkEvent* makeHandlePickupEvent(int player, int kit, int soldier) override
    {
        return made("pickup " + std::to_string(player) + " " + std::to_string(kit) + " " + std::to_string(soldier));
    }
    NetworkEvent* makeVoipOnOffEvent(int player, bool on) override
    {
        return made("voice " + std::to_string(player) + " " + (on ? "1" : "0"));
    }
    NetworkEvent* makeCommanderEvent(int kind, int team, int player) override
    {
        return made("commander " + std::to_string(kind) + " " + std::to_string(team) + " " + std::to_string(player));
    }
    NetworkEvent* makeRoundEvent() override { return made("round"); }
    NetworkEvent* makePostRemoteEvent(int channel, int id, const void*, int length) override
    {
        // The payload is not recorded, only its length, so an empty notice ends in 0.
        return made("post " + std::to_string(channel) + "/" + std::to_string(id) + " " + std::to_string(length));
    }
    NetworkEvent* makeCreatePlayerEvent(IPlayer* player, bool remote) override
    {
        return made("player " + std::to_string(player->getIndex()) + " " + (remote ? "1" : "0"));
    }
    NetworkEvent* makeUnlockEvent(IPlayer* player) override { return made("unlocks " + std::to_string(player->getIndex())); }

    // Every make method ends here, so the log holds the order of the requests. The event carries
    // its place in the log, 1 for the first, and all of them share the ValueEvent type, which the
    // test on event kinds relies on.
    NetworkEvent* made(const std::string& what)
    {
        log.push_back(what);
        return new nettest::ValueEvent(static_cast<std::uint32_t>(log.size()));
    }
    std::vector<std::string> log;
};

struct JoinGhostServices final : ghosttest::StandInGhostingServices {
    void getPlayers(std::vector<IPlayer*>& out) override { out = players; }
    // Any soldier other than kitOwner has no kit. With both pointers left null nobody has one, and
    // no pickup is expected.
    world::IObject* getKit(world::IObject* soldier) override { return soldier == kitOwner ? kit : nullptr; }
    std::vector<IPlayer*> players;
    world::IObject* kitOwner = nullptr;
    world::IObject* kit = nullptr;
};

// Three players with indices 1 to 3, of whom players[1], index 2, is the one joining. Each test
// gets a new fixture, so the logs and queues start empty.
class JoinStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nettest::registerTestEvents();
        // The manager, services and join state are reached through globals that point into this
        // fixture, so TearDown must clear them before the members are destroyed.
        g_networkManager = &nm;
        setGhostingServices(&services);
        setJoinState(&join);
        connection.setConnectionId(2);
        for (int i = 0; i < 3; ++i) {
            players[i].index = i + 1;
            services.players.push_back(&players[i]);
        }
        connection.setPlayer(&players[1]);
    }
    void TearDown() override
    {
        setJoinState(nullptr);
        setGhostingServices(nullptr);
        g_networkManager = nullptr;
    }
    // These tests never write a packet, so nothing leaves the queue and its size counts all events
    // queued so far.
    int queued() { return connection.getEventStream()->getSendQueueSize(); }

    // Must be declared before the world, whose destructor unregisters its objects here; members
    // are destroyed in reverse order.
    NetworkManager nm;
    GhostWorld world{nm};
    JoinGhostServices services;
    RecordingJoinState join;
    nettest::TestPlayer players[3];
    ServerConnection connection;
};

TEST_F(JoinStateTest, AdmittedClientLearnsTheOtherPlayersAndItsUnlocks)
{
    connection.sendPlayers();
    // The joiner, player 2, is left out of the player events and gets its own unlocks last.
    EXPECT_EQ(join.log, (std::vector<std::string>{"player 1 1", "player 3 1", "unlocks 2"}));
    EXPECT_EQ(queued(), 3);

    // Without the game's answers nothing goes out.
    setJoinState(nullptr);
    connection.sendPlayers();
    // Still the 3 events of the first call, so the second one added none.
    EXPECT_EQ(queued(), 3);
}

TEST_F(JoinStateTest, InitialStateInOrderEndingWithTheCompleteNotice)
{
    worldtest::TestTemplate* soldierTemplate = world.makeTemplate(world::kClassIdSoldierTemplate);
    worldtest::TestTemplate* kitTemplate = world.makeTemplate(kClassIdKitTemplate);
    worldtest::TestTemplate* cameraTemplate = world.makeTemplate(38027);
    worldtest::TestTemplate* tankTemplate = world.makeTemplate(38014);

    // Dynamic objects: only registered roots from id 642 on, not in the
    // object cache, without a forced id.
    world::IObject* levelObject = world.make({}, 1.0f, 100, tankTemplate);
    // The first object expected in the log: 700 is past the limit of 642, while the level object's
    // 100 is below it.
    world::IObject* tank = world.make({}, 1.0f, 700, tankTemplate);
    world::IObject* cached = world.make({}, 1.0f, 701, tankTemplate);
    cached->updateFlags(world::OFIsLocatedInObjectCache, 0);
    world::IObject* forced = world.make({}, 1.0f, 702, tankTemplate);
    // The flag sits on the info, which make() creates anew for each object, so no other object is
    // affected.
    GhostWorld::net(forced)->info->setForceNetworkableId(true);
    world::IObject* soldier = world.make({}, 1.0f, 703, soldierTemplate);
    // Has the kit template's class, so it is announced as "kit 704" and not as "object 704".
    world::IObject* kit = world.make({}, 1.0f, 704, kitTemplate);
    world::IObject* camera = world.make({}, 1.0f, 705, cameraTemplate);
    // An entry nobody scopes becomes a permanent ghost.
    world.make({}, -1.0f, 706, tankTemplate);
    (void)levelObject;

    // Player 1 in a tank with a soldier and kit; player 2 (the joiner, voice
    // on) in a free camera; player 3 a commander with nothing.
    players[0].defaultVehicle = soldier;
    // Vehicle and soldier differ, so two enter events are expected: the soldier as default, then
    // the tank. The pickup comes between them, as it names both the kit and the soldier.
    players[0].vehicle = tank;
    services.kitOwner = soldier;
    services.kit = kit;
    players[1].defaultVehicle = nullptr;
    // The camera is announced as object 705, but no enter event is expected for player 2.
    players[1].vehicle = camera;
    players[2].commander = true;
    // Expected as "commander 3 2 3", where the last two numbers are this team and the player's
    // index.
    players[2].team = 2;

    connection.sendInitialState();
    // Objects come before the events that refer to their ids: 703 is announced before "enter 1 703
    // 1" uses it. Objects 100, 701 and 702 must not appear at all.
    const std::vector<std::string> expected = {
        "object 700",
        "object 703",
        "kit 704",
        "object 705",
        "object 706",
        "enter 1 703 1",
        "pickup 1 704 703",
        "enter 1 700 0",
        "voice 1 0",
        "voice 2 1",
        "voice 3 0",
        "commander 3 2 3",
        "round",
        "post 6/4 0",
    };
    EXPECT_EQ(join.log, expected);
    // All 14 requested events were queued, and nothing was queued that the join state did not
    // make.
    EXPECT_EQ(queued(), static_cast<int>(expected.size()));
    // Only object 706, made with priority -1, becomes a ghost here, and it is announced as an
    // object as well.
    EXPECT_EQ(connection.getGhostStream()->getGhostCount(), 1);
}

TEST_F(JoinStateTest, APlayerInAFreeCameraGetsOnlyItsSoldierAndBrokenStateStillEnds)
{
    worldtest::TestTemplate* soldierTemplate = world.makeTemplate(world::kClassIdSoldierTemplate);
    worldtest::TestTemplate* cameraTemplate = world.makeTemplate(38027);
    worldtest::TestTemplate* tankTemplate = world.makeTemplate(38014);
    // All three ids are below 642, so no object events are expected and the log starts with the
    // players.
    world::IObject* soldier = world.make({}, 1.0f, 100, soldierTemplate);
    world::IObject* camera = world.make({}, 1.0f, 101, cameraTemplate);
    world::IObject* tank = world.make({}, 1.0f, 102, tankTemplate);
    tank->updateFlags(world::OFIsLocatedInObjectCache, 0);
    // The joiner is not in this list, so there is no voice event for player 2.
    services.players = {&players[0], &players[2]};
    players[0].defaultVehicle = soldier;
    players[0].vehicle = camera;
    // Inconsistent: a vehicle without a soldier, and in the object cache.
    // It is reported and the state goes on.
    players[2].defaultVehicle = nullptr;
    players[2].vehicle = tank;

    connection.sendInitialState();
    // Player 1 gets one enter event, for the soldier and not for the camera. Player 3 still enters
    // 102, with default 0 and no pickup, as it has no soldier to hold a kit.
    EXPECT_EQ(join.log, (std::vector<std::string>{"enter 1 100 1", "voice 1 0", "enter 3 102 0", "voice 3 0", "round",
                                                  "post 6/4 0"}));
}

TEST_F(JoinStateTest, WithoutTheGamesAnswersOnlyTheGhostsGoOut)
{
    // Id 800 would be announced as a dynamic object if a join state were set. The negative
    // priority also makes it a permanent ghost.
    world.make({}, -1.0f, 800, world.templ());
    setJoinState(nullptr);
    connection.sendInitialState();
    EXPECT_EQ(queued(), 0);
    // Ghosts are counted in the ghost stream, not in the event queue, so one can exist while no
    // event is queued.
    EXPECT_EQ(connection.getGhostStream()->getGhostCount(), 1);
}

} // namespace

namespace {

struct JoinStuckProjectiles final : IStuckProjectileRegistry {
    void collectStuckProjectiles(std::vector<StuckProjectileRecord>& out) override
    {
        StuckProjectileRecord r;
        r.projectileId = 900;
        // Read back from the queued event below, which shows that the record's data reaches it.
        r.carrierId = 901;
        r.indexInTree = 2;
        out.push_back(r);
    }
};

struct JoinSilos final : ISiloList {
    void collectSilos(std::vector<SiloRecord>& out) override
    {
        // The first and last values, 1200 and 1, are read back below as the silo's id and state.
        out.push_back({1200, 2, 7, 1});
        out.push_back({1201, 1, 0, 2});
    }
};

TEST_F(JoinStateTest, StuckProjectilesComeBeforeTheRoundAndTheSilosAfterIt)
{
    JoinStuckProjectiles stuck;
    JoinSilos silos;
    // The globals point to locals of this test, so they are cleared right after the one call that
    // needs them.
    g_stuckProjectileRegistry = &stuck;
    g_siloList = &silos;
    // There are no objects and no player has a vehicle, so the players add only their voice
    // events.
    connection.sendInitialState();
    g_stuckProjectileRegistry = nullptr;
    g_siloList = nullptr;
    std::vector<int> kinds;
    for (NetworkEvent* e : connection.getEventStream()->getSendQueue())
        kinds.push_back(e->getTypeId());
    // Three players' voice events, the projectile, the round, two silos of
    // three events each, the complete notice.
    const int value = kinds.front();
    // 3 voices, 1 projectile, 1 round, 2 x 3 silo events and 1 notice make 12. For each silo the
    // sync event comes last.
    const std::vector<int> expected = {value, value, value, StickyProjectileEvent::kTypeId, value,
                                       ReloadUpdateEvent::kTypeId, ChangePcoTeamEvent::kTypeId, SiloSyncEvent::kTypeId,
                                       ReloadUpdateEvent::kTypeId, ChangePcoTeamEvent::kTypeId, SiloSyncEvent::kTypeId,
                                       value};
    EXPECT_EQ(kinds, expected);
    auto it = connection.getEventStream()->getSendQueue().begin();
    // Skips the three voice events to reach index 3, the projectile.
    std::advance(it, 3);
    EXPECT_EQ(static_cast<StickyProjectileEvent*>(*it)->carrierId, 901);
    // From index 3 on to 7, past the round at 4 and the first silo's reload and team events at 5
    // and 6. The cast below depends on this order.
    std::advance(it, 4);
    auto* sync = static_cast<SiloSyncEvent*>(*it);
    EXPECT_EQ(sync->getSiloId(), 1200);
    EXPECT_EQ(sync->getState(), 1);
}

} // namespace
