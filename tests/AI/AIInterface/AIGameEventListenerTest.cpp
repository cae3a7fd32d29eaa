// The game's AI event listener: what each channel's events reach of the AI
// library's event courier, the AI objects and the knowledge records; the
// loading flag, the shutdown rule, the team ratio, the AI players of ids
// 12 and 13, and the names and registrations it takes back.

#include "AIObjectWorld.h"
#include "EventTestObjects.h"
#include "NeutralPlayer.h"
#include "NeutralPlayerManager.h"

#include "AI/AIInterface/AIEnumerations.h"
#include "AI/AIInterface/AIGame.h"
#include "AI/AIInterface/AIGameEventListener.h"
#include "AI/AIInterface/QVKnowledge/AIPlayerFactory.h"
#include "AI/Interface/AIEventRecords.h"
#include "AI/Interface/IAIMineManager.h"
#include "AI/Interface/IQVTimer.h"
#include "Core/EventManager.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/Player.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ObjectManager.h"
#include "WorldTestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace aieventtest {

using ai::test::EventTestObject;

// A player whose two answers are plain fields. A test can turn the same player into a bot or an
// auto-controlled one after it was made, as addPlayer does with bot and the side -1 test with
// autoController.
class EventPlayer final : public worldtest::NeutralPlayer {
public:
    using NeutralPlayer::NeutralPlayer;
    bool isAiPlayer() override { return bot; }
    bool isAutoController() override { return autoController; }
    bool bot = false;
    bool autoController = false;
};

// The step event manager of the test, made before the game's interfaces.
struct StepEvents {
    // The manager found here is kept and put back by the destructor, so a global that was set
    // before the test survives it.
    StepEvents() : saved(core::g_eventManager)
    {
        manager = new core::EventManager();
        core::g_eventManager = manager;
    }
    ~StepEvents()
    {
        // The global is put back before the release, so it does not point at a manager this struct
        // has already given up.
        core::g_eventManager = saved;
        manager->release();
    }
    core::EventManager* saved;
    core::EventManager* manager;
};

// Remembers the ids passed to removeMine and leaves the other calls without effect. The polygon
// list and the location are members because their getters return references, which must outlive
// the call.
class MineManager final : public ai::IAIMineManager {
public:
    void initMap(int, int) override {}
    void reset() override {}
    void update() override {}
    void removeMine(int id) override { removed.push_back(id); }
    void addMine(int, int, const math::Mat4&, float) override {}
    const std::vector<int>& getMarkedPolygons(int, int) override { return none; }
    const math::Vec3& getMineLocation(int, int& a, int& p) override
    {
        a = p = -1;
        return origin;
    }
    std::vector<int> removed;
    std::vector<int> none;
    math::Vec3 origin;
};

class AIGameEventListenerTest : public ::testing::Test {
protected:
    // The globals are set before the AI players are made. The two players get the indices 3 and 4,
    // and the event records name players by index: 3 is the human, 4 the bot, and an index such as
    // 9 has no AI player.
    void SetUp() override
    {
        world::g_playerManager = &players;
        game::g_serverSettings = &settings;
        // The handles map a side to a knowledge handle. The tens digit tells the object and the
        // last digit the side, so "link 21 11" reads as the soldier's knowledge of side 1 linked
        // to the tank's.
        tank.handles = {{1, 11}, {2, 12}};
        soldier.handles = {{1, 21}, {2, 22}};
        soldier.withUnit = false;
        human = addPlayer("human", 3, false);
        bot = addPlayer("bot", 4, true);
        factory().createAIPlayer(human);
        factory().createAIPlayer(bot);
        // The library writes these names into its courier lines, which lets a test compare "tank"
        // or "soldier" instead of an address.
        library().objectNames = {{&tank, "tank"}, {&soldier, "soldier"}};
    }
    // Both globals point at members of the fixture, so they are cleared before those members are
    // destroyed.
    void TearDown() override
    {
        world::g_playerManager = nullptr;
        game::g_serverSettings = nullptr;
    }

    // The fixture owns the player through m_players, while the player manager's list holds a bare
    // pointer. The returned pointer stays valid when more players are added, since the vector
    // moves its unique_ptrs and not the players themselves.
    EventPlayer* addPlayer(const std::string& name, int index, bool isBot)
    {
        m_players.push_back(std::make_unique<EventPlayer>(name, index, 1));
        m_players.back()->bot = isBot;
        players.players.push_back(m_players.back().get());
        return m_players.back().get();
    }
    // The tests read the courier and the objects right after this call, so they depend on the
    // listener having handled the event by the time it returns.
    void send(int category, int id, void* data) { core::g_eventManager->sendEvent(category, id, data); }
    ai::AIPlayerFactory& factory() { return *aiWorld.manager.getPlayerFactory(); }
    ai::test::RecordingKnowledgeLibrary& library() { return aiWorld.library; }
    std::vector<std::string>& courier() { return aiWorld.library.courierCalls; }
    // The knowledge courier's "link" and "clear" calls.
    std::vector<std::string> knowledgeCalls()
    {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match at the very start alone, which makes this
        // a prefix test. A line with "link " further along is left out.
        for (const std::string& line : library().calls)
            if (line.rfind("link ", 0) == 0 || line.rfind("clear ", 0) == 0)
                out.push_back(line);
        return out;
    }
    // Empties the three logs but not the state of the objects: sideTimes, activated, unit.empty
    // and autoController keep their values, so a test that needs them fresh resets them itself.
    void clear()
    {
        courier().clear();
        library().calls.clear();
        changes.clear();
    }

    // Members are built in the order of declaration and destroyed in reverse. The event manager
    // must stay ahead of aiWorld, so that it is in place when the AI world is built and still
    // there while it is torn down.
    StepEvents events;
    worldtest::NeutralPlayerManager players;
    game::ServerSettings settings;
    ai::test::AIObjectWorld aiWorld;
    // Both objects write into this one list, so a comparison also checks the order of steps across
    // the tank and the soldier. It has to be declared before them because their constructors
    // receive it.
    std::vector<std::string> changes;
    EventTestObject tank{"tank", changes};
    EventTestObject soldier{"soldier", changes};
    EventPlayer* human = nullptr;
    EventPlayer* bot = nullptr;

private:
    std::vector<std::unique_ptr<EventPlayer>> m_players;
};

using Lines = std::vector<std::string>;

// The three hit point values differ, so a test can tell whether the maximum (400), the current
// value (250) or the wreck limit (60) was read.
class LoadArmor final : public core::RefCounted<world::IArmorComponent> {
public:
    // Hands out the object without adding a reference, so the caller gets a borrowed pointer.
    void* queryInterface(int id) override { return id == world::kExtArmor ? this : nullptr; }
    int getEmpLevel() override { return 0; }
    bool takesEmpDamage() override { return false; }
    int getEmpDamageNumStep() override { return 0; }
    float getHitPoints() override { return 250.0f; }
    float getMaxHitPoints() override { return 400.0f; }
    float getWreckHitPoints() override { return 60.0f; }
};

TEST_F(AIGameEventListenerTest, AIChannelRecordsReachTheirCourierOperationsAndObjects)
{
    aiWorld.manager.setRadioMessageLookup([](const std::string& name) { return name == "medic" ? 5 : -1; });
    aiWorld.manager.addAIRadioMessage("medic", 1.0f, 2.0f, 3.0f);
    ai::AIPlayerKilledRecord killed{1, 3, &tank};
    ai::AIPlayerKilledRecord killedOnFoot{2, 4, nullptr};
    ai::AIPlayerExitedVehicleRecord exited{3, &tank};
    ai::AISoldierStateRecord down{&soldier, 3};
    ai::AIRadioMessageRecord heard{5, 3, 4};
    ai::AIRadioMessageRecord unbound{6, 3, 4};
    // 256 + 5 is 261, whose low byte is 5. If the id were cut to a byte it would pass for the
    // bound message, so the table expects nothing from it.
    ai::AIRadioMessageRecord wide{256 + 5, 3, 4};
    ai::AITeamKillRecord teamKill{3, 4};
    ai::AISquadRecordStoredRecord stored{2, 1, 3, math::Vec3(1.0f, 2.0f, 3.0f)};
    ai::AISquadRecordStoredRecord storedKind4{4, 1, 3, math::Vec3()};
    ai::AISquadRequestRecord request{2, 5, {}};
    ai::AIObjectSpottedRecord spotted{&tank, 2};
    ai::AIBotHitRecord hit{4};
    ai::AIDetonationRecord detonation{99};
    ai::AIDestroyableDestroyedRecord destroyed{3, &tank};
    struct Row {
        const char* what;
        int id;
        void* data;
        Lines courier;
        Lines changes;
        Lines knowledge;
    };
    // A row lists what must appear in all three logs, so an empty list is a check too: it demands
    // that nothing of that kind happened. The courier lines do not follow the order of the record
    // fields; the kill record {1, 3, tank}, for instance, becomes "onPlayerRemoved 3 1".
    const std::vector<Row> rows = {
        {"kill in an empty vehicle", ai::AIEPlayerKilled, &killed, {"courier onPlayerRemoved 3 1"},
         {"tank clearArmament"}, {"clear 11", "clear 12"}},
        {"kill without an object", ai::AIEPlayerKilled, &killedOnFoot, {"courier onPlayerRemoved 4 2"}, {}, {}},
        {"exit", ai::AIEPlayerExitedVehicle, &exited, {"courier onPlayerEnteredBotVehicle tank 3"}, {}, {}},
        {"kit set-up", ai::AIEKitSetUp, &soldier, {}, {"soldier update"}, {}},
        {"man down", ai::AIEManDown, &down, {"courier onPlayerEnteredObject 3 soldier"}, {}, {}},
        {"revive", ai::AIERevived, &down, {"courier onPlayerDown 3 soldier"}, {"soldier update"}, {}},
        {"bound radio message", ai::AIERadioMessage, &heard, {"courier onRadioMessage 3 3 4"}, {}, {}},
        {"unbound radio message", ai::AIERadioMessage, &unbound, {}, {}, {}},
        {"radio message id past a byte", ai::AIERadioMessage, &wide, {}, {}, {}},
        {"team kill", ai::AIETeamKill, &teamKill, {"courier onBotRadioRequest 3 4"}, {}, {}},
        {"destroyed object", ai::AIEObjectDestroyed, &tank, {}, {"tank clearArmament"}, {"clear 11", "clear 12"}},
        {"squad record kind 2", ai::AIESquadRecordStored, &stored, {"courier onStrategicEventC 1 3 1 2 3"}, {}, {}},
        {"squad record kind 4", ai::AIESquadRecordStored, &storedKind4, {}, {}, {}},
        {"squad request", ai::AIESquadRequest, &request, {"courier onSquadLeaderCleared 5 2"}, {}, {}},
        {"destroyable destroyed outside a round", ai::AIEDestroyableDestroyed, &destroyed, {}, {}, {}},
        {"destroyable changed", ai::AIEDestroyableChanged, &tank,
         {"courier onPathObstacleB 7", "courier findStrategicObjectByKey tank"}, {}, {}},
        {"projectile launched", ai::AIEProjectileLaunched, &soldier, {}, {"soldier announce"}, {}},
        {"knowledge withdrawn", ai::AIEKnowledgeWithdrawn, &soldier, {}, {"soldier withdraw"}, {}},
        {"detonation without mine manager", ai::AIEDetonation, &detonation, {}, {}, {}},
        {"spotted", ai::AIEObjectSpotted, &spotted, {"courier onCommanderRequest tank 2"}, {}, {}},
        {"bot hit", ai::AIEBotHit, &hit, {"courier onBotFlagged 4"}, {}, {}},
        {"id 24", 24, &hit, {}, {}, {}},
        {"id 200", 200, &hit, {}, {}, {}},
        {"no record", ai::AIEBotHit, nullptr, {}, {}, {}},
    };
    // The rows share one fixture, so the logs are emptied before each event. The trace puts the
    // row's description into a failure message, which would otherwise show the same line for every
    // row.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        clear();
        send(core::kEventCategoryAI, row.id, row.data);
        EXPECT_EQ(courier(), row.courier);
        EXPECT_EQ(changes, row.changes);
        EXPECT_EQ(knowledgeCalls(), row.knowledge);
    }
    // Channel 2 hears every id and does nothing.
    clear();
    // On the AI channel the kill record makes a courier line and clears the tank's armament.
    // Silence here shows that the channel decides and not the id by itself.
    for (int id = 0; id < 30; ++id)
        send(2, id, &killed);
    EXPECT_TRUE(courier().empty());
    EXPECT_TRUE(changes.empty());
}

TEST_F(AIGameEventListenerTest, OrdersReachTheirOperationsByKind)
{
    // A null operation means that the kind must not reach the courier.
    struct Row {
        int id;
        int kind;
        const char* operation;
    };
    // The number at the end of an operation is not the order of the kinds: 5, 6 and 4 lead to 0, 1
    // and 2. Kind 7 separates the two events, being ignored as a squad leader's order and reaching
    // onSquadOrderRefused3 as a commander's. The kinds 3 and 8 lie just outside the handled
    // ranges.
    const Row rows[] = {
        {ai::AIESquadLeaderOrder, 4, "onSquadOrderAccepted2"}, {ai::AIESquadLeaderOrder, 5, "onSquadOrderAccepted0"},
        {ai::AIESquadLeaderOrder, 6, "onSquadOrderAccepted1"}, {ai::AIESquadLeaderOrder, 7, nullptr},
        {ai::AIESquadLeaderOrder, 3, nullptr},                 {ai::AIECommanderOrder, 4, "onSquadOrderRefused2"},
        {ai::AIECommanderOrder, 5, "onSquadOrderRefused0"},    {ai::AIECommanderOrder, 6, "onSquadOrderRefused1"},
        {ai::AIECommanderOrder, 7, "onSquadOrderRefused3"},    {ai::AIECommanderOrder, 8, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.id) + " kind " + std::to_string(row.kind));
        clear();
        ai::AIOrderRecord order{4, row.kind};
        send(core::kEventCategoryAI, row.id, &order);
        if (row.operation)
            EXPECT_EQ(courier(), Lines{std::string("courier ") + row.operation + " 4"});
        else
            EXPECT_TRUE(courier().empty());
    }
}

TEST_F(AIGameEventListenerTest, TakingControlMovesTheKnowledgeOfTheObjectLeftToTheEmptyObjectEntered)
{
    // The record names the object entered first, then the object left, the side 1 and the player
    // index 3.
    ai::AIPlayerTookControlRecord entered{&tank, &soldier, 1, 3, 0};
    send(core::kEventCategoryAI, ai::AIEPlayerTookControl, &entered);
    // The order matters here: the tank gets its side, then borrows from the soldier, and the
    // soldier is withdrawn last. A handler that withdrew first would fail this comparison although
    // it made the same calls.
    EXPECT_EQ(changes, (Lines{"tank team 1", "tank borrow soldier", "soldier withdraw"}));
    EXPECT_EQ(tank.physical.activated, std::vector<int>{1});
    EXPECT_EQ(knowledgeCalls(), (Lines{"link 21 11", "link 22 12"}));
    EXPECT_EQ(courier(), Lines{"courier onPlayerKilled 3 tank soldier"});

    // An occupied vehicle keeps its own armament and knowledge.
    clear();
    // With the unit occupied, the borrowing and both links drop out, while the side is still set
    // and the soldier is still withdrawn.
    tank.unit.empty = false;
    send(core::kEventCategoryAI, ai::AIEPlayerTookControl, &entered);
    EXPECT_EQ(changes, (Lines{"tank team 1", "soldier withdraw"}));
    EXPECT_TRUE(knowledgeCalls().empty());
}

TEST_F(AIGameEventListenerTest, TakingControlStopsWithoutObjectOrAIPlayerAndNeverSetsSideMinusOne)
{
    // Index 9 belongs to no AI player. The tank in the record is valid, so the missing player must
    // be what stops the handler before it changes the tank.
    ai::AIPlayerTookControlRecord stranger{&tank, &soldier, 1, 9, 0};
    send(core::kEventCategoryAI, ai::AIEPlayerTookControl, &stranger);
    ai::AIPlayerTookControlRecord nothing{nullptr, &soldier, 1, 3, 0};
    send(core::kEventCategoryAI, ai::AIEPlayerTookControl, &nothing);
    EXPECT_TRUE(courier().empty());
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(tank.physical.activated.empty());

    // Side -1 is tried with both answers of isAutoController, since neither may let it through to
    // the object. The tank keeps team 1, yet the courier still hears of the entry, with "-"
    // standing for the missing object left.
    for (bool autoController : {false, true}) {
        clear();
        human->autoController = autoController;
        ai::AIPlayerTookControlRecord noSide{&tank, nullptr, -1, 3, 0};
        send(core::kEventCategoryAI, ai::AIEPlayerTookControl, &noSide);
        EXPECT_EQ(changes, Lines{}) << autoController;
        EXPECT_EQ(tank.team, 1);
        EXPECT_EQ(courier(), Lines{"courier onPlayerKilled 3 tank -"});
    }
}

TEST_F(AIGameEventListenerTest, LeavingAnObjectTimesTheSideClearsAndReleasesIt)
{
    // The tank and the soldier are tied to objects of the AI world for this test, before the first
    // event is sent.
    worldtest::CountingObject* tankObject = aiWorld.object("tankObject");
    worldtest::CountingObject* soldierObject = aiWorld.object("soldierObject");
    tank.worldObject = tankObject;
    soldier.worldObject = soldierObject;
    // The expected time is read from the timer in the interface cache. The pointer is checked
    // first because it is dereferenced below.
    auto* timer = ai::AIInterfaceCache::get<ai::IQVTimer>(ai::AIInterfaceCache::IQVTimer);
    ASSERT_NE(timer, nullptr);

    // This record differs from the next one in the fifth field alone, 1 instead of 0. With it set
    // the event is dropped whole, without a time, a change or a cleared handle.
    ai::AIPlayerLeftObjectRecord ignored{&soldier, &tank, 1, 3, 1, 1};
    send(core::kEventCategoryAI, ai::AIEPlayerLeftObject, &ignored);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(knowledgeCalls().empty());
    EXPECT_TRUE(tank.unit.sideTimes.empty());

    ai::AIPlayerLeftObjectRecord left{&soldier, &tank, 1, 3, 0, 1};
    send(core::kEventCategoryAI, ai::AIEPlayerLeftObject, &left);
    // The count is asserted before the value is read, because indexing with a missing side would
    // insert an entry and hide that no time was stored.
    ASSERT_EQ(tank.unit.sideTimes.count(1), 1u);
    EXPECT_DOUBLE_EQ(tank.unit.sideTimes[1], timer->getGameTime());
    // The tank's armament is cleared before its team falls to 0, and the soldier returned to is
    // announced last.
    EXPECT_EQ(changes, (Lines{"tank clearArmament", "tank team 0", "soldier announce"}));
    EXPECT_EQ(knowledgeCalls(), (Lines{"clear 11", "clear 12"}));
    EXPECT_TRUE(courier().empty());

    // A bot leaving does not time the side; without the release the team
    // stays; nothing is returned to.
    clear();
    tank.unit.sideTimes.clear();
    // Player 4 is the bot, the last field is 0 and the object returned to is null. Of the three
    // changes above, the clearing is therefore the one left.
    ai::AIPlayerLeftObjectRecord botLeft{nullptr, &tank, 1, 4, 0, 0};
    send(core::kEventCategoryAI, ai::AIEPlayerLeftObject, &botLeft);
    EXPECT_TRUE(tank.unit.sideTimes.empty());
    EXPECT_EQ(changes, Lines{"tank clearArmament"});
}

TEST_F(AIGameEventListenerTest, DetonationsReachTheMineManagerAndTheCourier)
{
    MineManager mines;
    // The cache holds the interfaces it found when it last fetched, so registering the singleton
    // has no effect on it until fetchAll runs again.
    aiWorld.m_world.classes().registerSimpleSingleton("IAIMineManager", static_cast<ai::IAIMineManager*>(&mines));
    ai::AIInterfaceCache::fetchAll();
    ai::AIDetonationRecord detonation{99};
    send(core::kEventCategoryAI, ai::AIEDetonation, &detonation);
    EXPECT_EQ(mines.removed, std::vector<int>{99});
    EXPECT_EQ(courier(), Lines{"courier onObjectGone 99"});
    // The mine manager is a local of this test. It is unregistered and the cache fetched anew
    // before it goes out of scope, or the cache would keep a pointer to a destroyed object.
    aiWorld.m_world.classes().unregisterSimpleSingleton("IAIMineManager");
    ai::AIInterfaceCache::fetchAll();
}

TEST_F(AIGameEventListenerTest, PlayersCreatedAndDestroyedGetAndLoseTheirAIPlayers)
{
    EventPlayer* newcomer = addPlayer("newcomer", 7, true);
    send(core::kEventCategoryAI, ai::AIEPlayerCreated, newcomer);
    ai::IAIPlayer* made = factory().getAIPlayer(7);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getPlayer(), newcomer);
    // Another player object of the same index (a client's copy of the
    // player in the same process) going leaves the AI player alone.
    EventPlayer* copy = addPlayer("newcomer copy", 7, true);
    send(core::kEventCategoryAI, ai::AIEPlayerDestroyed, copy);
    EXPECT_EQ(factory().getAIPlayer(7), made);
    send(core::kEventCategoryAI, ai::AIEPlayerDestroyed, newcomer);
    EXPECT_EQ(factory().getAIPlayer(7), nullptr);
    // A player without one destroys nothing.
    send(core::kEventCategoryAI, ai::AIEPlayerDestroyed, newcomer);
    EXPECT_EQ(factory().getAIPlayer(3)->getPlayer(), human);
}

TEST_F(AIGameEventListenerTest, CoreEventsKeepTheLoadingFlagAndShutdownStopsReportingHumans)
{
    ai::AIGame* game = aiWorld.manager.getGame();
    // The flag is checked both on the game object and through the free function, since the two
    // must agree. The courier stays silent until the resources are loaded.
    send(core::kEventCategoryCore, core::ECCoreCEPreLoad, nullptr);
    EXPECT_TRUE(game->getFlag());
    EXPECT_TRUE(ai::aiGameFlag());
    EXPECT_TRUE(courier().empty());
    send(core::kEventCategoryCore, core::ECCoreCEResourcesLoaded, nullptr);
    EXPECT_FALSE(game->getFlag());
    EXPECT_FALSE(ai::aiGameFlag());
    EXPECT_EQ(courier(), Lines{"courier onStrategicObjectsReady"});

    clear();
    // On the game channel id 4 reports a join with 0 for a human and 1 for a bot, while ids 6 and
    // 2 report the player's index.
    send(core::kEventCategoryGame, 4, human);
    send(core::kEventCategoryGame, 4, bot);
    send(core::kEventCategoryGame, 6, bot);
    send(core::kEventCategoryGame, 2, human);
    EXPECT_EQ(courier(), (Lines{"courier onPlayerJoined 0", "courier onPlayerJoined 1", "courier onPlayerSpawned 4",
                                "courier onPlayerLeft 3"}));
    clear();
    // After the shutdown event the same id 2 still passes for the bot but not for the human, who
    // was reported a few lines above.
    send(core::kEventCategoryCore, core::ECCoreCEShutdownGame, nullptr);
    EXPECT_TRUE(aiWorld.manager.getEventListener()->isShuttingDown());
    send(core::kEventCategoryGame, 2, human);
    send(core::kEventCategoryGame, 2, bot);
    EXPECT_EQ(courier(), Lines{"courier onPlayerLeft 4"});
}

// Objects the level makes while it loads are initialised under the loading
// flag and get their knowledge once its resources are loaded: a neutral
// vehicle's record for each side in that side's environment, a
// common-knowledge object's one record in the shared one; a neutral soldier
// stays unknown. Their Physical plug-ins are filled from them then, so they
// read their real hit points. A second end of load makes nothing more.
TEST_F(AIGameEventListenerTest, ObjectsMadeDuringTheLoadGetTheirKnowledgeWhenItEnds)
{
    // The world game and the object manager are put in place before the templates and objects are
    // made. Both are taken down by hand at the end of the test, since the fixture does not know of
    // them.
    worldtest::TestGame worldGame;
    world::setWorldGame(&worldGame);
    auto* objects = new world::ObjectManager();
    world::g_objectManager = objects;
    // The second flag sets the bridge apart from the vehicle and the trooper; its record is later
    // looked up in environment 0 instead of under sides 1 and 2. The trooper's template has no
    // Physical plug-in, so its hit points are not checked.
    aiWorld.aiTemplate("vehicle", false, false, 0, {ai::AITemplatePlugIn::Physical, ai::AITemplatePlugIn::Unit});
    aiWorld.aiTemplate("bridge", false, true, 0, {ai::AITemplatePlugIn::Physical});
    aiWorld.aiTemplate("trooper", false, false, 0, {ai::AITemplatePlugIn::Unit});
    auto* vehicleTemplate = new worldtest::TestTemplate("vehicle");
    auto* bridgeTemplate = new worldtest::TestTemplate("bridge");
    auto* trooperTemplate = new worldtest::TestTemplate("trooper", world::kClassIdSoldierTemplate);

    // What is made between this event and ECCoreCEResourcesLoaded counts as made during the load.
    // Moving an attach call out of that span would give its object knowledge at once.
    send(core::kEventCategoryCore, core::ECCoreCEPreLoad, nullptr);
    auto* vehicleObject = new worldtest::CountingObject(vehicleTemplate);
    auto* bridgeObject = new worldtest::CountingObject(bridgeTemplate);
    auto* armor = new LoadArmor();
    vehicleObject->setExtension(world::kExtArmor, armor);
    // The test drops its own reference. The vehicle's keeps the armor alive until its hit points
    // are read after the load.
    armor->release();
    auto* trooperObject = new ai::test::SoldierObject(trooperTemplate);
    ai::IAIObject* vehicle = aiWorld.attach(vehicleObject, "vehicle");
    ai::IAIObject* bridge = aiWorld.attach(bridgeObject, "bridge");
    ai::IAIObject* trooper = aiWorld.attach(trooperObject, "trooper");
    ASSERT_TRUE(vehicle && bridge && trooper);
    auto& lib = library();
    EXPECT_EQ(lib.created, 0) << "nothing is known while the level loads";
    EXPECT_TRUE(static_cast<ai::AIObject*>(vehicle)->isKnowledgeWaiting());
    // The Physical plug-ins wait for the load as well: a reference of 0 hit
    // points would make every side take the objects for wrecks.
    ASSERT_TRUE(vehicle->getPhysical() && bridge->getPhysical());
    EXPECT_EQ(vehicle->getPhysical()->getPhysicalValue1(), 0.0f);
    EXPECT_EQ(bridge->getPhysical()->getPhysicalValue1(), 0.0f);

    clear();
    send(core::kEventCategoryCore, core::ECCoreCEResourcesLoaded, nullptr);
    // A neutral vehicle needs a record for side 1 and one for side 2. Both are looked up, and
    // their handles must sit in the grid of the matching side.
    for (int side : {1, 2}) {
        const auto* record = lib.recordOf(vehicle, side);
        ASSERT_NE(record, nullptr) << "side " << side;
        EXPECT_TRUE(record->own) << "a neutral vehicle is its sides' own";
        EXPECT_TRUE(lib.inGrid(side, vehicle->getKnowledgeHandle(side))) << "side " << side;
    }
    EXPECT_TRUE(static_cast<ai::AIObject*>(vehicle)->isAnnounced());
    EXPECT_TRUE(lib.inGrid(0, bridge->getKnowledgeHandle(0)));
    EXPECT_TRUE(trooper->hasInformationType(ai::ITSoldier)) << "the soldier check ran at the end of the load";
    // The trooper has been recognised as a soldier by now, so a missing handle shows that its
    // knowledge was held back on purpose and not that it was passed over.
    EXPECT_EQ(trooper->getKnowledgeHandle(1), ai::kNoKnowledge);
    EXPECT_EQ(trooper->getKnowledgeHandle(2), ai::kNoKnowledge);
    EXPECT_FALSE(static_cast<ai::AIObject*>(vehicle)->isKnowledgeWaiting());
    EXPECT_EQ(courier(), Lines{"courier onStrategicObjectsReady"});
    // Their real hit points once the load has ended: the vehicle's armor's,
    // the bridge's (no armor, like a walker placed with the level) the
    // reference of an object that cannot be destroyed.
    EXPECT_EQ(vehicle->getPhysical()->getPhysicalValue1(), 400.0f);
    EXPECT_EQ(vehicle->getPhysical()->getHitPoints(), 250.0f);
    EXPECT_EQ(bridge->getPhysical()->getPhysicalValue1(), 1000000.0f);

    // The vehicle's team change keeps the side's own record in its grid.
    const int side1 = vehicle->getKnowledgeHandle(1);
    vehicle->setTeam(1);
    EXPECT_EQ(vehicle->getKnowledgeHandle(1), side1);
    EXPECT_TRUE(lib.inGrid(1, side1));

    // The count is taken before a complete second load, so that a record made twice would show as
    // a higher number.
    const int made = lib.created;
    send(core::kEventCategoryCore, core::ECCoreCEPreLoad, nullptr);
    send(core::kEventCategoryCore, core::ECCoreCEResourcesLoaded, nullptr);
    EXPECT_EQ(lib.created, made) << "knowledge already made is not made again";

    // An object made after the load has its knowledge at once and none waiting.
    auto* lateObject = new worldtest::CountingObject(vehicleTemplate);
    ai::IAIObject* late = aiWorld.attach(lateObject, "vehicle");
    EXPECT_TRUE(lib.inGrid(1, late->getKnowledgeHandle(1)));
    EXPECT_FALSE(static_cast<ai::AIObject*>(late)->isKnowledgeWaiting());

    // The objects are released first, then the templates they were made from, then the object
    // manager, and the globals are cleared last. Once the objects are gone, as many knowledge
    // records must have been released as were created.
    for (world::IObject* object : std::vector<world::IObject*>{vehicleObject, bridgeObject, trooperObject, lateObject})
        object->release();
    for (worldtest::TestTemplate* t : {vehicleTemplate, bridgeTemplate, trooperTemplate})
        t->release();
    objects->shutdown();
    objects->release();
    world::g_objectManager = nullptr;
    world::setWorldGame(nullptr);
    EXPECT_EQ(lib.created, lib.released);
}

TEST_F(AIGameEventListenerTest, RoundStatusAndResetReachTheCourier)
{
    // Four statuses lead to just two courier lines, so some of them must pass without a call. The
    // event carries the address of a local, which means the listener has to read the value during
    // the send.
    for (int status : {0, 3, 1, 2}) {
        int value = status;
        send(core::kEventCategoryGameLogic, game::ECGameLogicGLGameStatus, &value);
    }
    send(core::kEventCategoryGameLogic, game::ECGameLogicGLReset, nullptr);
    EXPECT_EQ(courier(), (Lines{"courier onFillUpBots", "courier unusedOperation11", "courier onLevelReset"}));
}

TEST_F(AIGameEventListenerTest, TheOnlyHumanChangingSideInvertsTheTeamRatio)
{
    players.players = {human, bot};
    players.local = human;
    // The ratio is inverted as 10000 divided by the percentage: 60 becomes 166.6667, and a second
    // change turns that back into 60. The same team is sent both times, so it is the event and not
    // a difference in team that triggers the inversion.
    settings.setTeamRatioPercent(60.0f);
    game::PlayerTeamChange change;
    change.playerIndex = 3;
    change.team = 2;
    send(core::kEventCategoryGameLogic, game::ECGameLogicGLChangedTeam, &change);
    EXPECT_NEAR(settings.getTeamRatioPercent(), 166.6667f, 1e-3f);
    EXPECT_EQ(courier(), Lines{"courier onPlayerChangedSide 2 3"});
    send(core::kEventCategoryGameLogic, game::ECGameLogicGLChangedTeam, &change);
    EXPECT_NEAR(settings.getTeamRatioPercent(), 60.0f, 1e-3f);

    // A bot's change, or a second human, leaves it.
    change.playerIndex = 4;
    send(core::kEventCategoryGameLogic, game::ECGameLogicGLChangedTeam, &change);
    EXPECT_NEAR(settings.getTeamRatioPercent(), 60.0f, 1e-3f);
    // A ratio of 0 has no inverse, as 10000 / 0 would not be finite. The human's change must leave
    // it at 0.
    EXPECT_TRUE(settings.setTeamRatioPercent(0.0f).empty());
    change.playerIndex = 3;
    send(core::kEventCategoryGameLogic, game::ECGameLogicGLChangedTeam, &change);
    EXPECT_EQ(settings.getTeamRatioPercent(), 0.0f);
}

TEST_F(AIGameEventListenerTest, TheListenerNamesTheAIChannelAndTakesEverythingBack)
{
    // All ids of the AI channel share one name, and id 24 has none. The names double as a sign of
    // the registration, since they must be gone after destroyGameInterfaces.
    for (int id = 0; id < ai::kAIEventCount; ++id)
        EXPECT_EQ(core::g_eventManager->getEventName(core::kEventCategoryAI, id), "ECAIi") << id;
    EXPECT_EQ(core::g_eventManager->getEventName(core::kEventCategoryAI, 24), "");
    aiWorld.manager.destroyGameInterfaces();
    EXPECT_EQ(core::g_eventManager->getEventName(core::kEventCategoryAI, 0), "");
    ai::AIBotHitRecord hit{4};
    send(core::kEventCategoryAI, ai::AIEBotHit, &hit);
    EXPECT_TRUE(courier().empty());
    // The next level's interfaces make a new one.
    aiWorld.manager.createGameInterfaces();
    // One line, not two, shows that a single listener is registered after the interfaces were made
    // again.
    send(core::kEventCategoryAI, ai::AIEBotHit, &hit);
    EXPECT_EQ(courier(), Lines{"courier onBotFlagged 4"});
}

} // namespace aieventtest
