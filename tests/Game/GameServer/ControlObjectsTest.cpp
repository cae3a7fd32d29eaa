// The game server seating players in objects and making and removing world
// objects for the game: the events the clients get, the game and script
// events, the registry of weapon-held objects and the answers the server
// registers for the world and the network transport.
#include "ScriptedNetServer.h"

#include "Core/EventManager.h"
#include "Core/Profiler.h"
#include "Core/Math/Matrix.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/GhostManager.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/ObjectEvents.h"
#include "Game/Common/PlayerEvents.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/ServerConnection.h"
#include "Game/Common/ITitanManager.h"
#include "Game/GameServer/GameServer.h"
#include "Game/Objects/GameLogicComp/GameLogicRuntimes.h"
#include "Game/Objects/GameLogicComp/PythonTemplate.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "IO/Network/NetServices.h"
#include "IO/Network/NetworkableInfo.h"
#include "Scene/Object/ISoldier.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerControlObjectTemplate.h"
#include "Scene/Object/ObjectRegistry.h"
#include "Scene/Object/WorldServices.h"

#include "../../Scene/Object/NeutralControlObject.h"
#include "../../Scene/Object/NeutralPlayer.h"
#include "../../Scene/Object/WorldTestObjects.h"
#include "../Common/GhostTestSupport.h"
#include "../../Scene/Object/NeutralPlayerManager.h"
#include "StandInServerPlayers.h"
#include "../GameLogic/NeutralGameLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace game {
namespace {

using servertest::ScriptedNetServer;

// A world player that takes any vehicle and keeps its default one.
class SeatedPlayer final : public worldtest::NeutralPlayer {
public:
    SeatedPlayer() : NeutralPlayer("rider", 1, 2) {}
    // Accepts whatever it is given and records it, so player.vehicle shows what the server's
    // seating led to. The two other arguments play no part.
    bool setVehicle(world::IObject* object, int, bool) override
    {
        vehicle = object;
        return true;
    }
    world::IObject* getDefaultVehicle() override { return defaultVehicle; }
    void setDefaultVehicle(world::IObject* object) override { defaultVehicle = object; }
    bool isAutoController() override { return automatic; }

    world::IObject* defaultVehicle = nullptr;
    bool automatic = false;
};

// A template whose objects are seats; with a category it has a vehicle
// component.
class SeatTemplate final : public worldtest::TestTemplate, public world::IPlayerControlObjectTemplate {
public:
    // A negative category means no vehicle component: queryInterface then does not offer the
    // control object template. Soldiers, cameras, ladders and kits below use -1.
    SeatTemplate(int classId, int templateId, int category) : TestTemplate("seat", classId, templateId), kind(category)
    {
    }
    // Both bases declare the reference counting calls; forwarding them to TestTemplate leaves one
    // counter for the object.
    int addRef() override { return TestTemplate::addRef(); }
    int getRefCount() override { return TestTemplate::getRefCount(); }
    int release() override { return TestTemplate::release(); }
    void* queryInterface(int id) override
    {
        // The result travels as void*, so the cast to the exact interface comes first; that base
        // may lie at another address than the object.
        if (id == world::kIdPlayerControlObjectTemplate && kind >= 0)
            return static_cast<world::IPlayerControlObjectTemplate*>(this);
        return TestTemplate::queryInterface(id);
    }
    world::IObject* createObject() override;
    int getVehicleCategory() override { return kind; }
    bool getExitFlag() override { return exitFlag; }
    void setExitFlag(bool flag) override { exitFlag = flag; }
    bool exitsWithFlagOnSwitch() override { return flagOnSwitch; }
    float getBoardingDistance() override { return boarding; }
    bool getMaintainCameraOnEnter() override { return keepsCamera; }

    int kind;
    float boarding = 0.0f;
    bool keepsCamera = false;
    bool exitFlag = false;
    bool flagOnSwitch = false;
    // Objects made without a networkable.
    bool networked = true;
    // The script events its objects carry (none when null).
    game::PythonTemplate* scripted = nullptr;
    // One info per networked object made, released with the template. The fixture releases its own
    // templates after the object manager has shut down.
    std::vector<net::NetworkableInfo*> infos;

private:
    ~SeatTemplate() override
    {
        for (auto* info : infos)
            info->release();
    }
};

// A seat that records what the game server asks of it.
class Seat final : public worldtest::NeutralControlObject, public world::IItem {
public:
    explicit Seat(SeatTemplate* t) : NeutralControlObject(t), m_template(t) {}
    void* queryInterface(int id) override
    {
        // Only a template with the kit class id makes the seat an item; others fall through to the
        // base.
        if (id == world::kIdItem && m_template->getClassId() == kClassIdKitTemplate)
            return static_cast<world::IItem*>(this);
        return NeutralControlObject::queryInterface(id);
    }
    // As a kit: unlock index 2 and four masks.
    int getItemIndex() override { return -1; }
    int getItemTeam() override { return 0; }
    bool isKit() override { return true; }
    bool getKitUnlocks(int& unlockIndex, int* masks) override
    {
        unlockIndex = 2;
        // Gives the masks 1, 2, 4 and 8, four different values, so a swapped or dropped one shows
        // in the kit event.
        for (int i = 0; i < 4; ++i)
            masks[i] = 1 << i;
        return true;
    }
    // Does the seating itself: it takes the player as occupant and calls back into his setVehicle,
    // so player and seat agree when it returns.
    bool seatPlayer(world::IPlayer* player, bool quiet) override
    {
        log.push_back(quiet ? "quiet entry" : "entry");
        occupant = player;
        player->setVehicle(this, -1, false);
        return true;
    }
    bool unseatPlayer(world::IPlayer*) override
    {
        // The flag is read at the moment of the call. The server sets it for a switch and puts it
        // back afterwards, so a later look at the template would miss it.
        log.push_back(std::string("exit, flag ") + (m_template->exitFlag ? "set" : "clear"));
        occupant = nullptr;
        return false;
    }
    void onPlayerMovingTo(world::IObject*) override { log.push_back("moving on"); }
    world::IObject* getCamera() override { return camera; }

    std::vector<std::string> log;
    world::IObject* camera = nullptr;

private:
    ~Seat() override = default;
    SeatTemplate* m_template;
};

world::IObject* SeatTemplate::createObject()
{
    ++created;
    auto* seat = new Seat(this);
    if (networked) {
        // The networkable gets its info before it is attached. The template keeps the info's
        // reference in infos, while the networkable's creating reference is dropped once the seat
        // has it as an extension.
        auto* info = new net::NetworkableInfo();
        infos.push_back(info);
        auto* n = new ghosttest::ValueNetworkable();
        n->setInfo(info);
        n->attach(seat);
        seat->setExtension(world::kExtNetworkable, n);
        n->release();
    }
    if (scripted) {
        auto* events = new game::ScriptEventRuntime(scripted);
        // Both marks start set, so a test can see that the server clears them when it makes an
        // object.
        events->setFirstFlag(true);
        events->setSecondFlag(true);
        seat->setExtension(game::kClassIdScriptEventRuntime, events);
        events->release();
    }
    return seat;
}

class StatusLogic final : public gametest::NeutralGameLogic {
public:
    bool isServer() override { return true; }
    int getGameStatus() override { return status; }
    int status = 1;
};

// Records the script events.
class ScriptLog final : public IPythonHost {
public:
    bool isEnabled() override { return true; }
    void dispatchEvent(int id, const ScriptArguments& arguments) override
    {
        // Arguments are flattened to ints, so a whole event compares as one pair of id and
        // numbers.
        events.push_back({id, scriptArgumentInts(arguments)});
    }
    void dispatchTriggerEvents(world::IObject* object) override { triggerTests.push_back(object); }
    std::vector<std::pair<int, std::vector<int>>> events;
    std::vector<world::IObject*> triggerTests;
};

// Records the ids of the game events (channel 1).
class GameEventLog final : public core::IEventHandler {
public:
    void handleEvent(int, int id, core::Event*, void*) override { ids.push_back(id); }
    std::vector<int> ids;
};

class ControlObjectsTest : public ::testing::Test {
protected:
    // The order counts: the event manager, settings, game logic, script host, object manager and
    // network manager are in place before the GameServer is made and started, and the templates
    // and the soldier follow once both connections exist.
    void SetUp() override
    {
        m_previousEvents = core::g_eventManager;
        core::g_eventManager = new core::EventManager();
        core::g_eventManager->registerEventHandler(core::kEventCategoryGame, &gameEvents, 0);
        m_previousSettings = g_serverSettings;
        g_serverSettings = &settings;
        g_gameLogic = &logic;
        g_pythonHost = &scripts;
        objects = new world::ObjectManager();
        world::g_objectManager = objects;
        g_networkManager = &network;
        server = new GameServer();
        // The factory leaves a plain pointer in net, through which the tests script results; the
        // fixture does not delete it. The check after start() shows that the server has called the
        // factory.
        server->setNetServerFactory([this] {
            net = new ScriptedNetServer();
            return net;
        });
        server->init();
        server->start("", 0);
        ASSERT_NE(net, nullptr);
        // Player 1's client plays; player 2's client is still loading.
        for (int index : {1, 2}) {
            // A scripted new-connection result followed by one receive step gives the server a
            // connection with this index.
            net->results.push_back({net::PRNewConnection, index});
            server->receiveStep();
        }
        // In these tests a client in state 3 has the level and hears of vehicle events, while
        // state 1 is loading. A later test raises client 1 to 4, playing.
        server->getServerConnection(1)->state = 3;
        server->getServerConnection(2)->state = 1;

        soldierTemplate = new SeatTemplate(world::kClassIdSoldierTemplate, 7, -1);
        vehicleTemplate = new SeatTemplate(50370, 8, 0);
        soldier = make(soldierTemplate);
        // The player starts in the soldier, which is also the vehicle he falls back to when he
        // leaves another.
        player.vehicle = soldier;
        player.defaultVehicle = soldier;
    }
    void TearDown() override
    {
        // The server goes first, while the managers it works with still exist; then the objects,
        // then the globals, then the templates, which outlive their objects, and the event manager
        // last.
        server->release();
        objects->shutdown();
        objects->release();
        world::g_objectManager = nullptr;
        g_networkManager = nullptr;
        g_pythonHost = nullptr;
        g_gameLogic = nullptr;
        g_serverSettings = m_previousSettings;
        soldierTemplate->release();
        vehicleTemplate->release();
        core::g_eventManager->release();
        core::g_eventManager = m_previousEvents;
    }

    // Goes through the server, so making an object already queues client events and raises game
    // events. Tests call forgetQueued afterwards to leave the setup out of their expectations. The
    // cast holds for a SeatTemplate, whose objects are seats.
    Seat* make(SeatTemplate* t, const math::Vec3& position = math::Vec3())
    {
        ObjectCreationRecord record;
        record.objectTemplate = t;
        record.position = position;
        return static_cast<Seat*>(server->createObject(record));
    }
    static int idOf(world::IObject* object)
    {
        NetworkableBase* n = networkableOf(object);
        return n ? n->id : 0;
    }
    // What a connection has queued since the last call: the type ids.
    std::vector<int> takeQueued(int index)
    {
        // The send queue is not emptied; m_seen remembers how much was reported. With 5 events
        // queued and 3 seen the last 2 come back. The min keeps the start inside the list should
        // the queue have become shorter.
        std::vector<int> out;
        EventStreamManager* stream = server->getServerConnection(index)->getEventStream();
        for (NetworkEvent* e : stream->getSendQueue())
            out.push_back(e->getTypeId());
        std::vector<int> fresh(out.begin() + static_cast<long>(std::min(out.size(), m_seen[index])), out.end());
        m_seen[index] = out.size();
        return fresh;
    }
    template <class Event>
    Event* lastQueued(int index)
    {
        // The last match wins, over the whole queue and not just the part takeQueued has not
        // shown. The event stays in the queue, so the caller does not own it.
        Event* found = nullptr;
        for (NetworkEvent* e : server->getServerConnection(index)->getEventStream()->getSendQueue())
            if (auto* typed = dynamic_cast<Event*>(e))
                found = typed;
        return found;
    }
    void forgetQueued()
    {
        // Taking and dropping the results moves m_seen to the end of both queues. triggerTests is
        // not cleared.
        takeQueued(1);
        takeQueued(2);
        gameEvents.ids.clear();
        scripts.events.clear();
    }

    ServerSettings settings;
    StatusLogic logic;
    ScriptLog scripts;
    GameEventLog gameEvents;
    NetworkManager network;
    world::ObjectManager* objects = nullptr;
    GameServer* server = nullptr;
    ScriptedNetServer* net = nullptr;
    SeatTemplate* soldierTemplate = nullptr;
    SeatTemplate* vehicleTemplate = nullptr;
    Seat* soldier = nullptr;
    SeatedPlayer player;

private:
    core::EventManager* m_previousEvents = nullptr;
    ServerSettings* m_previousSettings = nullptr;
    std::map<int, std::size_t> m_seen;
};

TEST_F(ControlObjectsTest, AMadeObjectRaisesItsTemplatesSpawnEventAndItsOnceOnlyMarksStartAfresh)
{
    auto* scripted = new PythonTemplate();
    vehicleTemplate->scripted = scripted;
    struct Case {
        const char* what;
        int spawnEvent;
        bool networked;
        bool raised;
    };
    // 61 here stands for a template without a spawn event, so no script event may follow, though
    // the marks are still reset.
    const Case cases[] = {
        {"a networked object", GEVehicleSpawn, true, true},
        {"an object without a networkable", GEVehicleSpawn, false, true},
        {"no spawn event", 61, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scripted->setOnSpawnEvent(c.spawnEvent);
        vehicleTemplate->networked = c.networked;
        forgetQueued();
        Seat* jeep = make(vehicleTemplate);
        ASSERT_NE(jeep, nullptr);
        // The argument is the object's own id and not its network id, so it is there for an object
        // without a networkable as well.
        const std::vector<std::pair<int, std::vector<int>>> expected{
            {GEVehicleSpawn, {static_cast<int>(jeep->getObjectId())}}};
        EXPECT_EQ(scripts.events, c.raised ? expected : decltype(expected){});
        ScriptEventRuntime* events = findScriptEventsUp(jeep);
        ASSERT_NE(events, nullptr);
        EXPECT_FALSE(events->getFirstFlag());
        EXPECT_FALSE(events->getSecondFlag());
    }
    // The vehicle template outlives this test's scripted one and must not keep the pointer.
    vehicleTemplate->scripted = nullptr;
    vehicleTemplate->networked = true;
    scripted->release();
}

// The titans of both teams, where a test puts them.
class PlacedTitans final : public ITitanManager {
public:
    ITitanPhysicsSync* getTitan(int) override { return nullptr; }
    world::IObject* getTitanObject(int team) override { return team == 1 ? first : team == 2 ? second : nullptr; }
    world::IObject* first = nullptr;
    world::IObject* second = nullptr;
};

// Where an object looks (its forward row).
math::Vec3 forwardOf(world::IObject* object)
{
    // Row 2 of an untouched transformation is (0, 0, 1), the direction expected wherever nothing
    // turned the object.
    return object->getAbsoluteTransformation().getRow(2);
}

void expectNear(const math::Vec3& a, const math::Vec3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(ControlObjectsTest, BoardingNearATitanFacesTheNearerOneWithTheSeatCamera)
{
    PlacedTitans titans;
    // From the jeep at (0, 2, 0) team 1's titan is 50 away in the plane and team 2's 30. With its
    // height of 40 the second is about 48.4 away in space, beyond the reach of 40, so the turn in
    // the first case shows that height is left out.
    titans.first = make(soldierTemplate, {0.0f, 0.0f, 50.0f});
    titans.second = make(soldierTemplate, {30.0f, 40.0f, 0.0f});
    g_titanManager = &titans;
    struct Case {
        const char* what;
        float boarding;
        bool turned;
    };
    const Case cases[] = {
        {"the nearer titan within reach", 40.0f, true},
        {"the nearer titan beyond reach", 25.0f, false},
        {"no boarding distance", 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A reach of 40 covers the 30 units, 25 falls short, and 0 switches the turning off.
        vehicleTemplate->boarding = c.boarding;
        Seat* jeep = make(vehicleTemplate, {0.0f, 2.0f, 0.0f});
        Seat* camera = make(soldierTemplate, {0.0f, 3.0f, 0.0f});
        jeep->camera = camera;
        ASSERT_TRUE(server->setPlayerControlObject(&player, jeep, false, true));
        const math::Mat4& placed = jeep->getAbsoluteTransformation();
        const math::Vec3 position = placed.getTranslation();
        EXPECT_FLOAT_EQ(position.y, 2.0f) << "it turns where it stands";
        // Horizontally toward the titan of team 2 (30 m away in the plane;
        // team 1's is 50 m away), its camera with it.
        const math::Vec3 expected = c.turned ? math::Vec3(1.0f, 0.0f, 0.0f) : math::Vec3(0.0f, 0.0f, 1.0f);
        expectNear(forwardOf(jeep), expected);
        expectNear(forwardOf(camera), expected);
        ASSERT_TRUE(server->exitVehicle(&player, false, false));
    }
    g_titanManager = nullptr;
}

TEST_F(ControlObjectsTest, ASeatCameraThatKeepsTheViewTakesTheSoldiersHeading)
{
    // The soldier looks down and to his left.
    math::Mat4 facing;
    // Looking at (-1, -1, 1) from the origin points down and left. Levelled, the heading is (-1,
    // 0, 1) divided by the square root of 2, or about (-0.71, 0, 0.71), which is where half comes
    // from.
    ASSERT_EQ(facing.setLookAt(math::Vec3(), math::Vec3(-1.0f, -1.0f, 1.0f), math::Vec3(0.0f, 1.0f, 0.0f)), 0);
    soldier->setAbsoluteTransformation(facing);
    const float half = std::sqrt(0.5f);
    for (bool keeps : {false, true}) {
        SCOPED_TRACE(keeps ? "keeps the view" : "its own view");
        vehicleTemplate->keepsCamera = keeps;
        Seat* jeep = make(vehicleTemplate);
        Seat* camera = make(soldierTemplate, {0.0f, 3.0f, 0.0f});
        jeep->camera = camera;
        ASSERT_TRUE(server->setPlayerControlObject(&player, jeep, false, true));
        // His heading, looking level.
        expectNear(forwardOf(camera), keeps ? math::Vec3(-half, 0.0f, half) : math::Vec3(0.0f, 0.0f, 1.0f));
        // The heading is taken over, the camera's place is not: it stays at height 3.
        EXPECT_FLOAT_EQ(camera->getAbsoluteTransformation().getTranslation().y, 3.0f);
        ASSERT_TRUE(server->exitVehicle(&player, false, false));
    }
}

TEST_F(ControlObjectsTest, EnteringTellsReadyClientsAndLeavingReturnsToTheSoldier)
{
    Seat* jeep = make(vehicleTemplate);
    ASSERT_NE(idOf(jeep), 0);
    forgetQueued();

    ASSERT_TRUE(server->setPlayerControlObject(&player, jeep, false, false));
    EXPECT_EQ(player.vehicle, jeep);
    EXPECT_EQ(player.defaultVehicle, soldier);
    EXPECT_EQ(jeep->log, (std::vector<std::string>{"entry"}));
    // The soldier is told that its player moves on; it does not get an exit, and it stays his
    // default vehicle.
    EXPECT_EQ(soldier->log, (std::vector<std::string>{"moving on"}));
    EXPECT_EQ(takeQueued(1), (std::vector<int>{EnterVehicleEvent::kTypeId}));
    EXPECT_TRUE(takeQueued(2).empty()) << "a loading client hears nothing of it";
    auto* entered = lastQueued<EnterVehicleEvent>(1);
    ASSERT_NE(entered, nullptr);
    EXPECT_EQ(entered->playerIndex, 1);
    EXPECT_EQ(entered->vehicleId, idOf(jeep));
    // False for a plain entry; the return to the soldier as default vehicle, in the test of free
    // cameras, sets it.
    EXPECT_FALSE(entered->enter);
    EXPECT_EQ(gameEvents.ids, (std::vector<int>{9}));
    ASSERT_EQ(scripts.events.size(), 1u);
    EXPECT_EQ(scripts.events[0].first, 22);

    ASSERT_TRUE(server->exitVehicle(&player, true, true));
    EXPECT_EQ(player.vehicle, soldier);
    EXPECT_EQ(takeQueued(1), (std::vector<int>{ExitVehicleEvent::kTypeId}));
    auto* exited = lastQueued<ExitVehicleEvent>(1);
    ASSERT_NE(exited, nullptr);
    EXPECT_EQ(exited->playerIndex, 1);
    EXPECT_FALSE(exited->dead);
    // The log was not cleared in between, so it holds the entry's 9 followed by the exit's 11.
    EXPECT_EQ(gameEvents.ids, (std::vector<int>{9, 11}));
    ASSERT_EQ(scripts.events.size(), 2u);
    EXPECT_EQ(scripts.events[1].first, 23);
    // The script triggers test the soldier the player is back in at once.
    EXPECT_EQ(scripts.triggerTests, (std::vector<world::IObject*>{soldier}));
}

TEST_F(ControlObjectsTest, SwitchingVehiclesLeavesTheFirstWithItsExitFlagForTheSwitch)
{
    SeatTemplate* boatTemplate = new SeatTemplate(50370, 9, 1);
    // Makes exitsWithFlagOnSwitch() true, so the server sets the exit flag around the unseating
    // when the player goes straight to another vehicle.
    boatTemplate->flagOnSwitch = true;
    Seat* boat = make(boatTemplate);
    Seat* jeep = make(vehicleTemplate);
    ASSERT_TRUE(server->setPlayerControlObject(&player, boat, false, false));
    forgetQueued();

    ASSERT_TRUE(server->setPlayerControlObject(&player, jeep, false, false));
    EXPECT_EQ(player.vehicle, jeep);
    // No "moving on" here: the boat logs a real exit, unlike the soldier in the entry test.
    EXPECT_EQ(boat->log, (std::vector<std::string>{"entry", "exit, flag set"}));
    EXPECT_FALSE(boatTemplate->exitFlag) << "the flag is back as it was";
    // Exit comes before entry, for the clients and for the game events alike; the reverse would
    // put the player in two vehicles at once.
    EXPECT_EQ(takeQueued(1), (std::vector<int>{ExitVehicleEvent::kTypeId, EnterVehicleEvent::kTypeId}));
    EXPECT_EQ(gameEvents.ids, (std::vector<int>{11, 9}));
    boatTemplate->release();
}

TEST_F(ControlObjectsTest, QuietDefaultAndFreeCameraEntries)
{
    // The last two arguments of the calls below decide whether the seat becomes the default
    // vehicle and whether the clients are left untold.
    SeatTemplate* cameraTemplate = new SeatTemplate(38027, 10, -1);
    Seat* camera = make(cameraTemplate);
    Seat* parachute = make(vehicleTemplate);
    forgetQueued();

    // A free camera: no client event, no script event.
    ASSERT_TRUE(server->setPlayerControlObject(&player, camera, false, false));
    EXPECT_EQ(player.vehicle, camera);
    EXPECT_TRUE(takeQueued(1).empty());
    EXPECT_TRUE(scripts.events.empty());
    EXPECT_EQ(gameEvents.ids, (std::vector<int>{9}));

    // Quiet: the seat's quiet entry and no client event, the scripts hear.
    ASSERT_TRUE(server->setPlayerControlObject(&player, parachute, true, true));
    EXPECT_EQ(parachute->log.back(), "quiet entry");
    EXPECT_TRUE(takeQueued(1).empty());
    EXPECT_EQ(player.defaultVehicle, parachute) << "made the default vehicle";
    // One event in all: the free camera raised none and the quiet entry one.
    ASSERT_EQ(scripts.events.size(), 1u);

    // Back to the soldier: a spawn for the scripts, the flag for the clients.
    ASSERT_TRUE(server->setPlayerControlObject(&player, soldier, true, false));
    EXPECT_EQ(takeQueued(1), (std::vector<int>{EnterVehicleEvent::kTypeId}));
    EXPECT_TRUE(lastQueued<EnterVehicleEvent>(1)->enter);
    // Going back into the soldier raises 24, where entering the jeep raised 22; the values are the
    // player's index and the object's id.
    EXPECT_EQ(scripts.events.back().first, 24);
    EXPECT_EQ(scripts.events.back().second, (std::vector<int>{1, static_cast<int>(soldier->getObjectId())}));
    cameraTemplate->release();
}

TEST_F(ControlObjectsTest, RefusedTargetsChangeNothing)
{
    // An object with neither a vehicle component nor the class id of a soldier or free camera, so
    // the server refuses to seat anyone in it.
    SeatTemplate* ladderTemplate = new SeatTemplate(40006, 11, -1);
    Seat* ladder = make(ladderTemplate);
    forgetQueued();
    EXPECT_FALSE(server->setPlayerControlObject(&player, ladder, false, false));
    EXPECT_FALSE(server->setPlayerControlObject(&player, nullptr, false, false));
    EXPECT_FALSE(server->setPlayerControlObject(nullptr, ladder, false, false));
    EXPECT_FALSE(server->exitVehicle(nullptr, true, true));
    EXPECT_EQ(player.vehicle, soldier);
    EXPECT_TRUE(ladder->log.empty());
    // A refusal must come before anything is sent or moved: the player keeps his soldier and the
    // ladder's log stays empty.
    EXPECT_TRUE(takeQueued(1).empty());
    EXPECT_TRUE(gameEvents.ids.empty());
    ladderTemplate->release();
}

TEST_F(ControlObjectsTest, AnAutomaticPlayerLeavesSilentlyIntoNothing)
{
    Seat* jeep = make(vehicleTemplate);
    player.automatic = true;
    ASSERT_TRUE(server->setPlayerControlObject(&player, jeep, false, false));
    forgetQueued();
    ASSERT_TRUE(server->exitVehicle(&player, true, true));
    // His default vehicle is still the soldier, yet he is not put back into it. Of the three logs
    // checked here, the game events alone show the exit.
    EXPECT_EQ(player.vehicle, nullptr);
    EXPECT_TRUE(takeQueued(1).empty());
    EXPECT_TRUE(scripts.events.empty());
    EXPECT_EQ(gameEvents.ids, (std::vector<int>{11}));
}

TEST_F(ControlObjectsTest, CreatedObjectsArePlacedTeamedRegisteredAndAnnounced)
{
    forgetQueued();
    // A record without a template is answered with null before anything is made or announced.
    ObjectCreationRecord none;
    EXPECT_EQ(server->createObject(none), nullptr);
    EXPECT_TRUE(takeQueued(1).empty());
    EXPECT_TRUE(gameEvents.ids.empty());

    ObjectCreationRecord record;
    record.objectTemplate = vehicleTemplate;
    record.position = math::Vec3(10.0f, 2.0f, -30.0f);
    record.rotation = math::Vec3(5.0f, -20.0f, 90.0f);
    record.team = 2;
    auto* made = static_cast<Seat*>(server->createObject(record));
    ASSERT_NE(made, nullptr);
    const int id = idOf(made);
    ASSERT_NE(id, 0);
    EXPECT_EQ(server->findObject(id), made);
    EXPECT_EQ(made->team, 2);
    EXPECT_NE(made->getFlags() & 0x20000u, 0u);
    const math::Mat4& placed = made->getAbsoluteTransformation();
    EXPECT_NEAR(placed.m[12], 10.0f, 1e-4f);
    EXPECT_NEAR(placed.m[14], -30.0f, 1e-4f);
    math::Vec3 turned;
    placed.getRotation(turned);
    EXPECT_NEAR(turned.x, 5.0f, 1e-3f);
    EXPECT_NEAR(turned.y, -20.0f, 1e-3f);
    EXPECT_NEAR(turned.z, 90.0f, 1e-3f);
    EXPECT_EQ(gameEvents.ids, (std::vector<int>{3}));

    // Every client past state 0 hears of it, the loading one too.
    EXPECT_EQ(takeQueued(1), (std::vector<int>{CreateObjectEvent::kTypeId}));
    EXPECT_EQ(takeQueued(2), (std::vector<int>{CreateObjectEvent::kTypeId}));
    auto* created = lastQueued<CreateObjectEvent>(2);
    // The record's values are carried over as given, with the template sent as its id, 8 from
    // SetUp.
    EXPECT_EQ(created->templateId, 8);
    EXPECT_EQ(created->networkId, id);
    EXPECT_EQ(created->team, 2);
    EXPECT_EQ(created->position, record.position);
    EXPECT_EQ(created->rotation, record.rotation);

    // Ready clients only, and kits (always for ready clients).
    record.readyClientsOnly = true;
    ASSERT_NE(server->createObject(record), nullptr);
    EXPECT_EQ(takeQueued(1), (std::vector<int>{CreateObjectEvent::kTypeId}));
    EXPECT_TRUE(takeQueued(2).empty());
    SeatTemplate* kitTemplate = new SeatTemplate(kClassIdKitTemplate, 12, -1);
    record.objectTemplate = kitTemplate;
    // The flag is off again, so it is the kit class alone that holds the event back from the
    // loading client.
    record.readyClientsOnly = false;
    ASSERT_NE(server->createObject(record), nullptr);
    EXPECT_EQ(takeQueued(1), (std::vector<int>{CreateKitEvent::kTypeId}));
    EXPECT_TRUE(takeQueued(2).empty());
    // The kit's own unlocks travel with it.
    auto* kitEvent = lastQueued<CreateKitEvent>(1);
    EXPECT_EQ(kitEvent->unlockIndex, 2);
    EXPECT_EQ(std::vector<int>(kitEvent->masks, kitEvent->masks + 4), (std::vector<int>{1, 2, 4, 8}));

    // An object without a networkable is made but not announced.
    kitTemplate->networked = false;
    ASSERT_NE(server->createObject(record), nullptr);
    EXPECT_TRUE(takeQueued(1).empty());
    kitTemplate->release();
}

TEST_F(ControlObjectsTest, DestroyedObjectsLeaveTheClientsAndTheirIdIsFreed)
{
    Seat* jeep = make(vehicleTemplate);
    const int id = idOf(jeep);
    ASSERT_NE(id, 0);
    forgetQueued();
    // Sendable to client 1: the id must not outlive the object there, or the
    // set grows with every death and a later object given the id counts as
    // sendable before its client knows it.
    GhostManager* ghosts = server->getServerConnection(1)->getGhostStream();
    server->forceObjectUpdate(1, id);
    ASSERT_TRUE(ghosts->isReleased(static_cast<std::uint16_t>(id)));

    EXPECT_FALSE(server->destroyObject(nullptr));
    ASSERT_TRUE(server->destroyObject(jeep));
    EXPECT_EQ(takeQueued(1), (std::vector<int>{DestroyObjectEvent::kTypeId}));
    EXPECT_TRUE(takeQueued(2).empty());
    auto* destroyed = lastQueued<DestroyObjectEvent>(1);
    EXPECT_EQ(destroyed->networkId, id);
    EXPECT_TRUE(destroyed->keep);
    EXPECT_EQ(gameEvents.ids, (std::vector<int>{1}));
    EXPECT_EQ(server->findObject(id), nullptr);
    // The id is free in both places: the server's lookup no longer finds an object, and client 1's
    // ghost manager no longer holds it as sendable.
    EXPECT_FALSE(ghosts->isReleased(static_cast<std::uint16_t>(id)));
}

TEST_F(ControlObjectsTest, RegisteringATemplateMakesAndRemovesOneObject)
{
    SeatTemplate* tankTemplate = new SeatTemplate(50370, 13, 0);
    forgetQueued();
    server->registerObject(tankTemplate);
    server->registerObject(nullptr);
    EXPECT_EQ(tankTemplate->created, 1);
    // The object made on the way is destroyed again. The client gets the destroy event and no
    // create event, and the id is read from that event as the object itself is gone.
    EXPECT_EQ(takeQueued(1), (std::vector<int>{DestroyObjectEvent::kTypeId}));
    const int id = lastQueued<DestroyObjectEvent>(1)->networkId;
    EXPECT_NE(id, 0);
    EXPECT_EQ(server->findObject(id), nullptr);
    tankTemplate->release();
}

TEST_F(ControlObjectsTest, TheWorldAndTheTransportAskTheServer)
{
    world::IWorldGame* game = world::getWorldGame();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->isServer());
    logic.status = 1;
    Seat* jeep = make(vehicleTemplate);
    EXPECT_EQ(game->getNetworkId(jeep->getNetworkable()), idOf(jeep));
    EXPECT_EQ(game->getDriverObject(jeep), nullptr);
    ASSERT_TRUE(server->setPlayerControlObject(&player, jeep, false, false));
    // Has to reach the seat's unseatPlayer, where the occupant is cleared.
    game->releaseOccupant(jeep, soldier);
    EXPECT_EQ(jeep->occupant, nullptr);
    EXPECT_TRUE(game->destroyObject(jeep));

    net::INetGameServer* transport = net::netServices().gameServer;
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->getGameModeName(), server->getGameModeName());
}

TEST(ControlObjectsSeams, TheServerRegistersItsAnswersWhileItLivesAndTheFirstRegistryIsTheProgramOne)
{
    worldtest::TestGame before;
    // A game registered beforehand: the server takes its place while it lives and has to put it
    // back when it ends.
    world::setWorldGame(&before);
    EXPECT_EQ(world::getObjectRegistry(), nullptr);
    {
        GameServer first;
        world::ObjectRegistry* registry = first.getObjectRegistry();
        ASSERT_NE(registry, nullptr);
        EXPECT_EQ(world::getObjectRegistry(), registry);
        EXPECT_NE(world::getWorldGame(), &before);
        EXPECT_NE(net::netServices().gameServer, nullptr);
        {
            // A second server must not replace the first one's registry, neither while it lives
            // nor when it ends.
            GameServer second;
            EXPECT_EQ(world::getObjectRegistry(), registry) << "the first registry stays the program's";
        }
        EXPECT_EQ(world::getObjectRegistry(), registry);

        // A made-up address to file; the test itself does not follow it.
        world::IObject* const a = reinterpret_cast<world::IObject*>(0x10);
        EXPECT_TRUE(registry->add(4, a));
        EXPECT_FALSE(registry->add(4, a)) << "a key is filed once";
        EXPECT_FALSE(registry->add(5, nullptr));
        EXPECT_EQ(registry->find(4), a);
        EXPECT_EQ(registry->find(5), nullptr);
        EXPECT_TRUE(registry->remove(4));
        EXPECT_FALSE(registry->remove(4));

        // shutdown() gives up the registry ahead of the destructor, and the program's pointer to
        // it goes with it.
        first.shutdown();
        EXPECT_EQ(first.getObjectRegistry(), nullptr);
        EXPECT_EQ(world::getObjectRegistry(), nullptr);
    }
    EXPECT_EQ(world::getWorldGame(), &before);
    EXPECT_EQ(net::netServices().gameServer, nullptr);
    // before is a local, so the global must let go of it.
    world::setWorldGame(nullptr);
}

TEST(ControlObjectsMaps, TheInputMapFollowsTheSeatAndTheVehicleKind)
{
    struct Case {
        bool infantry;
        int first;
        int second;
        const char* map;
    };
    // On foot the kind does not matter: 2 gives the infantry map, while 2 in a vehicle gives the
    // air map. Kind 4 is settled by the second number, sea for 1 and land for 4, and 7 gives the
    // land map.
    const Case cases[] = {
        {true, 2, 0, "InfantryPlayerInputControlMap"},  {false, 0, 3, "LandPlayerInputControlMap"},
        {false, 1, 0, "SeaPlayerInputControlMap"},      {false, 2, 0, "AirPlayerInputControlMap"},
        {false, 3, 0, "HelicopterPlayerInputControlMap"}, {false, 4, 1, "SeaPlayerInputControlMap"},
        {false, 4, 4, "LandPlayerInputControlMap"},     {false, 7, 2, "LandPlayerInputControlMap"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(inputControlMapFor(c.infantry, c.first, c.second), c.map) << c.first << " " << c.second;
}

TEST_F(ControlObjectsTest, NewNetworkEntriesReachTheConnectionsThatCanTakeThem)
{
    ghosttest::GhostWorld world(network);
    // Null means that this connection's client does not know the object yet.
    auto ghostOf = [&](int index, world::IObject* object) {
        return server->getServerConnection(index)->getGhostStream()->findGhost(static_cast<std::uint16_t>(idOf(object)));
    };
    // Outside scoping: every client that has the level knows it at once.
    world::IObject* everywhere = world.make(math::Vec3(), -1.0f);
    // The -1 passed to make puts the object outside scoping, so distance does not count and state
    // 3 is enough.
    EXPECT_NE(ghostOf(1, everywhere), nullptr);
    EXPECT_EQ(ghostOf(2, everywhere), nullptr) << "a loading client waits";
    // Scoped objects go to playing clients only, within 500 units.
    world::IObject* early = world.make(math::Vec3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(ghostOf(1, early), nullptr);
    // In state 3 the scoped object at 10 units was held back, so distance was not the reason. In
    // state 4, 100 units is inside the limit of 500 and 600 is not.
    server->getServerConnection(1)->state = 4;
    world::IObject* near = world.make(math::Vec3(100.0f, 0.0f, 0.0f));
    world::IObject* far = world.make(math::Vec3(600.0f, 0.0f, 0.0f));
    EXPECT_NE(ghostOf(1, near), nullptr);
    EXPECT_EQ(ghostOf(1, far), nullptr);
    EXPECT_EQ(ghostOf(2, near), nullptr);
    // Client 1 has two ghosts, everywhere and near; client 2 has none.
    EXPECT_EQ(server->sumOverConnections(), 2);

    // The information dump: one playing client, its two ghosts.
    core::SystemInfoList info;
    // The list is a local passed by pointer and is compared right after, so the event has to be
    // handled before sendEvent returns.
    core::g_eventManager->sendEvent(core::kEventCategoryCore, core::ECCoreCECollectSystemInfo, &info);
    const core::SystemInfoList expected = {
        {"- GameServer -", ""}, {"# Connected Clients", "1"}, {"# Active Ghosts", "2"}};
    EXPECT_EQ(info, expected);
}

// A server game logic that kills the players it is asked to.
class KillingLogic final : public gametest::NeutralGameLogic {
public:
    bool isServer() override { return true; }
    int getGameStatus() override { return 1; }
    bool killPlayer(world::IPlayer* player, bool deathEvent, bool flag) override
    {
        kills.push_back({player->getIndex(), deathEvent, flag});
        // Marks the player dead at once, so later steps of the same call can see it. The cast
        // holds because the test's world player is a NeutralPlayer.
        static_cast<worldtest::NeutralPlayer*>(player)->alive = false;
        return true;
    }
    struct Kill {
        int index;
        bool deathEvent;
        bool flag;
        // Lets a vector of kills be compared as a whole.
        bool operator==(const Kill&) const = default;
    };
    std::vector<Kill> kills;
};

TEST_F(ControlObjectsTest, AGoingPlayerDiesLeavesItsSeatAndTakesItsFreeCamera)
{
    KillingLogic killer;
    // Replaces the fixture's logic for this test; it is put back at the end, before killer goes
    // out of scope.
    g_gameLogic = &killer;
    worldtest::NeutralPlayerManager worldPlayers;
    worldPlayers.players.push_back(&player);
    world::g_playerManager = &worldPlayers;
    gametest::StandInRoster roster;
    setPlayerRoster(&roster);
    SeatTemplate* cameraTemplate = new SeatTemplate(38027, 20, -1);

    struct Case {
        const char* what;
        bool alive;
        bool inVehicle; // else in the free camera
        bool killed;
        bool exitEvent;
    };
    // Being alive decides the kill and the jeep decides the exit event: the free camera is left
    // without telling the clients, and the dead player is not killed again.
    const Case cases[] = {
        {"alive in a jeep", true, true, true, true},
        {"alive in the free camera", true, false, true, false},
        {"dead in the free camera", false, false, false, false},
    };
    for (const Case& c : cases) {
        Seat* jeep = make(vehicleTemplate);
        Seat* camera = make(cameraTemplate);
        // Same index 1 as the world player, which ties the two together.
        gametest::StandInPlayer* going = static_cast<gametest::StandInPlayer*>(roster.createPlayer("rider", 1));
        ASSERT_NE(going, nullptr);
        going->freeCamera = camera;
        player.alive = c.alive;
        ASSERT_TRUE(server->setPlayerControlObject(&player, c.inVehicle ? jeep : camera, false, true));
        // The ids are noted now, since the camera no longer exists after destroyPlayer.
        const int jeepId = idOf(jeep);
        const int cameraId = idOf(camera);
        killer.kills.clear();
        forgetQueued();

        server->destroyPlayer(going);

        const std::vector<KillingLogic::Kill> kills =
            c.killed ? std::vector<KillingLogic::Kill>{{1, true, false}} : std::vector<KillingLogic::Kill>{};
        EXPECT_EQ(killer.kills, kills) << c.what;
        const std::vector<int> queued = takeQueued(1);
        EXPECT_EQ(std::count(queued.begin(), queued.end(), ExitVehicleEvent::kTypeId), c.exitEvent ? 1 : 0)
            << c.what;
        EXPECT_EQ(std::count(queued.begin(), queued.end(), DestroyPlayerEvent::kTypeId), 1) << c.what;
        // The free camera goes; the jeep stays for whoever else uses it.
        EXPECT_EQ(server->findObject(cameraId), nullptr) << c.what;
        EXPECT_EQ(server->findObject(jeepId), jeep) << c.what;
        // The pointer is compared and not followed; the camera is gone by now.
        EXPECT_NE(player.vehicle, camera) << c.what;
        EXPECT_EQ(roster.getPlayer(1), nullptr) << c.what;
        // Clears up for the next case: the jeep goes and the player is back in his soldier.
        server->destroyObject(jeep);
        player.vehicle = soldier;
    }
    setPlayerRoster(nullptr);
    world::g_playerManager = nullptr;
    g_gameLogic = &logic;
    cameraTemplate->release();
}

TEST_F(ControlObjectsTest, ALockWarningReachesEveryHumanOccupantOfTheVehicle)
{
    gametest::StandInRoster roster;
    setPlayerRoster(&roster);
    roster.createPlayer("rider", 1);
    gametest::StandInPlayer* gunnerFace = static_cast<gametest::StandInPlayer*>(roster.createPlayer("gunner", 2));
    // The world side of roster player 2; the shared index leads from the seat's occupant to his
    // client.
    worldtest::NeutralPlayer gunner("gunner", 2, 2);
    Seat* tank = make(vehicleTemplate);
    Seat* gun = make(vehicleTemplate);
    tank->occupant = &player;
    gun->occupant = &gunner;
    // The tank is listed among its own positions, so its driver turns up twice and must still be
    // warned once.
    tank->positions = {tank, gun};
    TargetWarningRecord record{};
    // Values in the first, a middle and the last of the 16 bytes, so a shortened payload is
    // noticed.
    record[0] = 1;
    record[4] = 0xff;
    record[15] = 9;
    // Filters the whole send queue, so the counts grow from one warning to the next.
    auto warnings = [&](int index) {
        std::vector<PostRemoteEvent*> out;
        for (NetworkEvent* e : server->getServerConnection(index)->getEventStream()->getSendQueue())
            if (auto* post = dynamic_cast<PostRemoteEvent*>(e); post && post->getEngineEventId() == kTargetWarningEvent)
                out.push_back(post);
        return out;
    };

    server->targetWarning(tank, record);
    // Client 2 is still in the loading state and gets the warning all the same.
    for (int index : {1, 2}) {
        const std::vector<PostRemoteEvent*> got = warnings(index);
        ASSERT_EQ(got.size(), 1u) << index << " (the driver is counted once)";
        EXPECT_EQ(got[0]->getChannel(), 2);
        ASSERT_EQ(got[0]->getLength(), 16);
        EXPECT_TRUE(std::equal(record.begin(), record.end(), got[0]->getPayload()));
    }
    // An AI gunner hears nothing here; a loose object has no occupants.
    gunnerFace->ai = true;
    server->targetWarning(tank, record);
    // Client 1 has the second warning, client 2 stays at one because its player now counts as AI.
    EXPECT_EQ(warnings(1).size(), 2u);
    EXPECT_EQ(warnings(2).size(), 1u);
    worldtest::TestTemplate* rock = new worldtest::TestTemplate("rock");
    auto* loose = new worldtest::CountingObject(rock);
    server->targetWarning(loose, record);
    server->targetWarning(nullptr, record);
    EXPECT_EQ(warnings(1).size(), 2u);
    loose->release();
    rock->release();
    // gunner is a local and ends before TearDown destroys the seats, so no seat may still point at
    // him.
    tank->positions.clear();
    tank->occupant = nullptr;
    gun->occupant = nullptr;
    setPlayerRoster(nullptr);
}

} // namespace
} // namespace game
