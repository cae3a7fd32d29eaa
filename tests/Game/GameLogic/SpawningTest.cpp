// Spawning, deaths and team changes of the server's game logic against a
// stand-in game server, spawn manager and template manager: the refusals of
// a spawn, the soldier's template and name, what clients are told, the
// spawn delays after a death, the automatic spawn and the checks of a
// chosen spawn group, team changes a script undoes, kit choices and the
// engine events about players.

#include "GameLogicTestSupport.h"
#include "RulesTestSupport.h"

#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "Core/SimulationClock.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/ObjectEvents.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/GameLogic/GameLogicCommands.h"
#include "Game/Common/ISpawnManager.h"
#include "Game/Common/ISquadManager.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "../../Scene/Object/NeutralControlObject.h"
#include "../../Scene/Object/NeutralTemplateManager.h"
#include "../../Scene/Object/WorldTestObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <mutex>

namespace game::test {
namespace {

// One step of the game logic in seconds. At this rate the fixture's 15 seconds of spawn time are
// 450 ticks, the unit the delay tests count in.
constexpr float kSpawnStep = 1.0f / 30.0f;

// Answers straight from its public fields, so a test changes the point by assigning them. The
// default position and rotation differ in every component that is checked later, for instance y 20
// and z 30, so a mixed-up axis shows.
class SpawnTestPoint final : public ISpawnPoint {
public:
    math::Vec3 getPosition(bool) override { return position; }
    math::Vec3 getRotation() override { return rotation; }
    bool getEnterOnSpawn() override { return enterOnSpawn; }
    bool getEnterOnSpawnAiOnly() override { return enterOnSpawnAiOnly; }
    bool getSetsPose() override { return false; }
    std::string getVehicleTemplate() override { return vehicle; }
    world::IObject* getRootObject() override { return nullptr; }

    math::Vec3 position{10.0f, 20.0f, 30.0f};
    math::Vec3 rotation{90.0f, 0.0f, 0.0f};
    std::string vehicle;
    bool enterOnSpawn = false;
    bool enterOnSpawnAiOnly = false;
};

// With its defaults this group admits a living or AI-driven member of team 1 and has a free point.
// Assigning a fresh SpawnTestGroup() is therefore how a test undoes whatever it changed.
class SpawnTestGroup final : public ISpawnGroup {
public:
    int getId() override { return id; }
    int getTeam() override { return team; }
    int getSquadId() override { return squad; }
    bool acceptsPlayerKind(bool ai) override { return ai ? takesAi : takesHumans; }
    // The pointer leads into the group itself, so it holds only as long as the group stays in the
    // manager's map. Null is the answer for a group whose points are all taken.
    ISpawnPoint* getFreeSpawnPoint(bool) override { return free ? &point : nullptr; }

    int id = 1;
    int team = 1;
    int squad = -1;
    bool takesAi = true;
    bool takesHumans = true;
    bool free = true;
    SpawnTestPoint point;
};

// Publishes itself as the global spawn manager while it lives. The destructor sets the global to
// null and restores no earlier manager, so two of these must not overlap.
class SpawnTestManager final : public ISpawnManager {
public:
    SpawnTestManager() { g_spawnManager = this; }
    ~SpawnTestManager() { g_spawnManager = nullptr; }
    ISpawnGroup* findSpawnGroup(int id) override
    {
        // Looks up with find, not with the index operator, so asking for an unknown id such as 9
        // answers null and does not quietly create a usable default group.
        auto it = groups.find(id);
        return it == groups.end() ? nullptr : &it->second;
    }
    // The key is what findSpawnGroup goes by; the group's own id field is separate and stays 1
    // unless a test sets it. Map nodes do not move, so pointers handed out survive the adding of
    // other groups.
    std::map<int, SpawnTestGroup> groups;
};

// A template that remembers the last object it made.
class SpawnTestTemplate final : public worldtest::TestTemplate {
public:
    using TestTemplate::TestTemplate;
    world::IObject* createObject() override
    {
        // Only the bare pointer is kept, with no reference of its own: it is good until whoever
        // received the object releases it.
        last = TestTemplate::createObject();
        return last;
    }
    world::IObject* last = nullptr;

private:
    ~SpawnTestTemplate() override = default;
};

// Templates by name, made on request; nothing else of the interface.
class SpawnTestTemplates final : public worldtest::NeutralTemplateManager {
public:
    // Takes the place of the current template manager and remembers it, so that the destructor can
    // put it back.
    SpawnTestTemplates() : m_previous(world::g_objectTemplateManager) { world::g_objectTemplateManager = this; }
    ~SpawnTestTemplates() override
    {
        // The former manager is put back before the templates go, so nothing that runs during
        // their release can look up a name in a map whose templates are being released.
        world::g_objectTemplateManager = m_previous;
        for (auto& item : m_templates)
            item.second->release();
    }
    // The map keeps the reference the template is born with, and the destructor gives it back, so
    // callers must not release the result. Add a name once per test, as the map has room for one
    // template under each name.
    SpawnTestTemplate* add(const std::string& name, int classId = 38014)
    {
        auto* made = new SpawnTestTemplate(name, classId);
        m_templates[name] = made;
        return made;
    }
    world::IObjectTemplate* findTemplate(const std::string& name) override
    {
        auto it = m_templates.find(name);
        return it == m_templates.end() ? nullptr : it->second;
    }

private:
    world::IObjectTemplateManager* m_previous;
    std::map<std::string, SpawnTestTemplate*> m_templates;
};

// A vehicle with an owner and an occupant.
class SpawnTestVehicle final : public worldtest::NeutralControlObject {
public:
    using NeutralControlObject::NeutralControlObject;

private:
    // Being private, the destructor forces the tests to make vehicles with new and to end them
    // with release().
    ~SpawnTestVehicle() override = default;
};

// The log lines written while it lives.
std::mutex g_spawnLogLock;
// The log callback is a plain function without an object behind it, so the text is gathered here.
// Both the callback and SpawnLogCapture::text() take the lock before touching it.
std::string g_spawnLog;

void spawnTestCollectLog(int, const std::string&, const std::string&, int, const std::string&,
                         const std::string& text, const std::string&, void*)
{
    // The lock lets a line be written on another thread while a test reads the text. Only the
    // message itself is kept, one per line; the severity, the file and the other arguments are
    // dropped.
    std::lock_guard<std::mutex> guard(g_spawnLogLock);
    g_spawnLog += text + "\n";
}

// Collects log text for the scope it is declared in. All captures share one string and one
// callback, so a second one would clear the first one's text and, on leaving, end its collecting:
// use one at a time.
class SpawnLogCapture {
public:
    SpawnLogCapture()
    {
        // Cleared before the callback is set: until then no line can arrive through it, which is
        // why the lock is not needed here.
        g_spawnLog.clear();
        core::setDebugCallback(core::DLLog, &spawnTestCollectLog, nullptr);
    }
    ~SpawnLogCapture() { core::setDebugCallback(core::DLLog, nullptr, nullptr); }
    std::string text() const
    {
        std::lock_guard<std::mutex> guard(g_spawnLogLock);
        return g_spawnLog;
    }
};

// A remote post's channel, id and 32-bit payload values.
struct SpawnPost {
    // Both numbers stay at -1 when the event was no remote post at all, which tells that case from
    // a post with an empty payload.
    int channel = -1;
    int eventId = -1;
    std::vector<int> values;
};

SpawnPost spawnTestPost(NetworkEvent* event)
{
    SpawnPost out;
    auto* post = dynamic_cast<PostRemoteEvent*>(event);
    if (!post)
        return out;
    out.channel = post->getChannel();
    out.eventId = post->getEngineEventId();
    // Only whole groups of four bytes are read: a payload of 10 bytes gives two values and its
    // last two bytes are left out. An empty payload gives no values.
    for (int at = 0; at + 4 <= post->getLength(); at += 4) {
        int value = 0;
        // Copied byte by byte because the payload is a byte buffer that need not be aligned for an
        // int.
        std::memcpy(&value, post->getPayload() + at, 4);
        out.values.push_back(value);
    }
    return out;
}

class SpawningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are made before the logic is created and the level is loaded. One needed
        // player and no start delay let openRound() reach an open round within its ten steps.
        g.env.settings->spawnTime = 15.0f;
        g.env.settings->numPlayersNeededToStart = 1;
        g.env.settings->startDelay = 0;
        g.env.settings->timeLimit = 0;
        // Tickets are indexed from 0 while teams count from 1: Ann's team 1 lives on tickets[0],
        // which is the entry the refusal test empties.
        g.scores.tickets[0] = 10;
        g.scores.tickets[1] = 10;
        templates.add("red_heavy_soldier");
        templates.add("nw_soldier");
        templates.add("nw_soldier_variant");
        templates.add("jeep");
        spawns.groups[1] = SpawnTestGroup();
        logic = &g.createServerGameLogic();
        // The level's script has to exist before loadLevel() is asked for that directory; a
        // comment line is content enough.
        g.env.write("Levels/t/Init.con", "rem empty level\n");
        ASSERT_TRUE(logic->loadLevel("Levels/t/"));
        player = g.addPlayer("Ann", 1);
        player->alive = false;
        player->spawnGroup = 1;
        g.env.server.onCreate = [this](const ObjectCreationRecord& record) -> world::IObject* {
            // Recorded before the refusal is decided, so creations counts the requests and not the
            // objects made: a refused soldier appears here as well.
            creations.push_back(record);
            if (refuseCreation || !record.objectTemplate)
                return nullptr;
            world::IObject* object = record.objectTemplate->createObject();
            object->setAbsolutePosition(record.position);
            // The reference that createObject() gave stays with this list, and TearDown releases
            // it. A test must not release these objects itself.
            made.push_back(object);
            return object;
        };
        g.env.server.onSetControl = [this](world::IPlayer* p, world::IObject* object, bool makeDefault, bool) {
            // The seating is only written down; the player's own vehicle is not touched. Tests
            // that need him to sit in the object use SpawnWithKitTest, which replaces this
            // handler.
            seats.push_back(Seat{p, object, makeDefault});
            return true;
        };
        g.env.server.onDestroy = [this](world::IObject* object) {
            // Nothing is released here, so an object the logic has destroyed is still valid for
            // the checks afterwards and its owner still has to release it.
            destroyed.push_back(object);
            return true;
        };
    }
    void TearDown() override
    {
        // The handlers capture the fixture and write to its lists. Those lists are declared after
        // the environment and so are destroyed before it; a handler left in place could be called
        // by the server on its way out and write to a dead list.
        g.env.server.onCreate = nullptr;
        g.env.server.onSetControl = nullptr;
        g.env.server.onDestroy = nullptr;
        for (world::IObject* object : made)
            object->release();
    }

    // Steps until the round is open; the player has no group meanwhile, so
    // the steps' spawn maintenance leaves him alone.
    void openRound()
    {
        const int group = player->spawnGroup;
        player->spawnGroup = 0;
        // Does nothing when the round is already open, so tests may call this again between cases.
        // The limit of ten steps turns a round that never opens into a failed check instead of an
        // endless loop.
        for (int i = 0; i < 10 && !(logic->getGameStatus() == 1 && logic->isRoundOpen()); ++i)
            logic->update(kSpawnStep);
        // The group is put back before the check, so the player is as he was even if the round did
        // not open. The ASSERT leaves only this helper, not the test that called it.
        player->spawnGroup = group;
        ASSERT_TRUE(logic->isRoundOpen());
    }

    // The remote posts sent to every client from the index `from` on.
    // The remote posts sent to one player's client (-1: to all) from the
    // index `from` on.
    std::vector<SpawnPost> postsTo(int index, std::size_t from = 0) const
    {
        std::vector<SpawnPost> out;
        // sent and sentTo run side by side: the entry at i in one is the receiver of the event at
        // i in the other. Events that are not remote posts are passed over, whoever they went to.
        for (std::size_t i = from; i < g.env.server.sent.size(); ++i)
            if (g.env.server.sentTo[i] == index && dynamic_cast<PostRemoteEvent*>(g.env.server.sent[i]))
                out.push_back(spawnTestPost(g.env.server.sent[i]));
        return out;
    }

    // The templates outlive the environment, whose server holds the
    // objects made of them.
    SpawnTestTemplates templates;
    // Declared before the environment, so the global spawn manager is in place when the
    // environment is built and still there while it is taken down.
    SpawnTestManager spawns;
    GameLogicEnvironment g;
    ServerGameLogic* logic = nullptr;
    StandInPlayer* player = nullptr;
    // What the stand-in server was asked to make, seat and remove.
    struct Seat {
        world::IPlayer* player;
        world::IObject* object;
        bool makeDefault;
    };
    std::vector<ObjectCreationRecord> creations;
    std::vector<world::IObject*> made;
    std::vector<Seat> seats;
    std::vector<world::IObject*> destroyed;
    bool refuseCreation = false;
};

// Refusals fall into two kinds. While the player may not spawn at all, his chosen group is kept
// for a later try; once the group or its point has failed him, or the soldier could not be made,
// the group is reset to 0 so that he has to choose again.
TEST_F(SpawningTest, RefusalsLeaveThePlayerDeadAndClearTheGroupOnlyWhereThePlaceFailed)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool groupCleared;
    };
    const Case cases[] = {
        {"round not open", [] {}, false},
        {"no tickets", [this] { g.scores.tickets[0] = 0; }, false},
        {"no spawn group chosen", [this] { player->spawnGroup = 0; }, false},
        {"no team", [this] { player->team = 0; }, false},
        {"missing position mark",
         [this] { spawns.groups[1].point.position = {-4000.0f, -4000.0f, -4000.01f}; }, true},
        {"group of the other team", [this] { spawns.groups[1].team = 2; }, true},
        {"group of another squad",
         [this] {
             spawns.groups[1].squad = 3;
             player->squad = 4;
         },
         true},
        {"group not for humans", [this] { spawns.groups[1].takesHumans = false; }, true},
        {"no free point", [this] { spawns.groups[1].free = false; }, true},
        {"unknown group", [this] { player->spawnGroup = 9; }, true},
        {"soldier not made", [this] { refuseCreation = true; }, true},
    };
    // The case of the closed round must stay first in the table: it is the only one run before
    // openRound(), and nothing closes the round again afterwards.
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first)
            openRound();
        first = false;
        c.arrange();
        // Read after arrange(), because some cases change the choice itself: for the unknown group
        // it is 9, and the check then sees it go to 0.
        const int group = player->spawnGroup;
        EXPECT_FALSE(logic->spawnPlayer(player));
        EXPECT_FALSE(player->alive);
        EXPECT_EQ(player->spawnGroup, c.groupCleared ? 0 : group);
        EXPECT_TRUE(seats.empty());
        // Back to a spawnable state for the next case.
        g.scores.tickets[0] = 10;
        // Everything a case may have touched is set back, whether this one did or not. A new case
        // that changes something else must have its reset added here, or it spoils the cases after
        // it.
        player->spawnGroup = 1;
        player->team = 1;
        player->squad = 0;
        spawns.groups[1] = SpawnTestGroup();
        refuseCreation = false;
    }
}

TEST_F(SpawningTest, ASoldierOfTheKitIsMadeAtThePointAndEveryClientHearsOfIt)
{
    // The arguments are team, kit index, kit template, soldier template and variant. No template
    // called nw_kit is registered in this fixture, so no kit is created and the soldier remains
    // the only creation.
    logic->setKit(1, 2, "nw_kit", "nw_soldier", "nw_soldier_variant");
    player->kit = 2;
    openRound();
    SpawnLogCapture log;
    // Taken after the round has opened, so that whatever was sent on the way there is not counted
    // among the posts of the spawn.
    const std::size_t mark = g.env.server.sent.size();
    ASSERT_TRUE(logic->spawnPlayer(player));

    ASSERT_EQ(creations.size(), 1u);
    const ObjectCreationRecord& made = creations[0];
    EXPECT_EQ(made.objectTemplate->getName(), "nw_soldier");
    EXPECT_FLOAT_EQ(made.position.y, 20.0f);
    EXPECT_FLOAT_EQ(made.rotation.x, 90.0f);
    EXPECT_EQ(made.team, 1);
    ASSERT_EQ(seats.size(), 1u);
    EXPECT_EQ(seats[0].player, player);
    EXPECT_TRUE(seats[0].makeDefault);
    // The soldier's object name is the player's name followed directly by the template's: Ann and
    // nw_soldier give Annnw_soldier.
    EXPECT_EQ(seats[0].object->getName(), "Annnw_soldier");
    EXPECT_TRUE(player->alive);
    EXPECT_TRUE(player->freeCameraMade);
    EXPECT_FLOAT_EQ(player->lastExitTime, -9999.0f);
    EXPECT_TRUE(logic->getSomeoneSpawned());
    EXPECT_NE(log.text().find("SpawnPlayer:  Player: Ann Id: " + std::to_string(player->index) + " SpawnGroup: 1"),
              std::string::npos)
        << log.text();
    const std::vector<SpawnPost> posts = postsTo(-1, mark);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].channel, 6);
    EXPECT_EQ(posts[0].eventId, 9);
    EXPECT_EQ(posts[0].values, std::vector<int>{player->index});
}

TEST_F(SpawningTest, TheSoldierTemplateFollowsTheKitVariantOrFallsBackToTheDefault)
{
    logic->setKit(1, 2, "nw_kit", "nw_soldier", "nw_soldier_variant");
    struct Case {
        int kit;
        bool variant;
        const char* templateName;
        const char* objectName;
    };
    // Kit 5 was never set for team 1, so the second case ends at the default soldier. His object
    // name does not follow the template there: red_heavy_soldier becomes AnnRED_soldier.
    const Case cases[] = {
        {2, true, "nw_soldier_variant", "Annnw_soldier_variant"},
        {5, false, "red_heavy_soldier", "AnnRED_soldier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateName);
        openRound();
        player->kit = c.kit;
        player->variant = c.variant;
        player->alive = false;
        // Emptied for each case because the check below looks at the first seat. The creations are
        // left to grow, since there the last entry is the one that counts.
        seats.clear();
        ASSERT_TRUE(logic->spawnPlayer(player));
        EXPECT_EQ(creations.back().objectTemplate->getName(), c.templateName);
        EXPECT_EQ(seats.front().object->getName(), c.objectName);
    }
}

// Two creations and two seats in a fixed order: the soldier comes first and becomes the player's
// default object, then the jeep, which he enters without its replacing that default.
TEST_F(SpawningTest, ASpawnPointWithAVehicleSeatsThePlayerInIt)
{
    spawns.groups[1].point.vehicle = "jeep";
    openRound();
    ASSERT_TRUE(logic->spawnPlayer(player));
    ASSERT_EQ(creations.size(), 2u);
    EXPECT_EQ(creations[1].objectTemplate->getName(), "jeep");
    ASSERT_EQ(seats.size(), 2u);
    EXPECT_FALSE(seats[1].makeDefault);
}

// The world of a spawn with kits and vehicles: soldiers that hold kits,
// kits, and vehicles with one seat, each made as the stand-in server is
// asked for its template.
class SpawnWithKitTest : public SpawningTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first: it creates the logic that setKit() needs, and it
        // installs the two handlers that are replaced below.
        SpawningTest::SetUp();
        templates.add("nw_kit", kClassIdKitTemplate);
        logic->setKit(1, 2, "nw_kit", "nw_soldier", "nw_soldier_variant");
        player->kit = 2;
        g.env.server.onCreate = [this](const ObjectCreationRecord& record) -> world::IObject* {
            creations.push_back(record);
            const std::string name = record.objectTemplate ? record.objectTemplate->getName() : "";
            if (name == "nw_kit" && refuseKit)
                return nullptr;
            auto kind = name == "nw_kit" ? rulestest::RulesObject::Kit
                        : name == "jeep" ? rulestest::RulesObject::Vehicle
                                         : rulestest::RulesObject::Soldier;
            // A kit knows its template: a renewal asks which kit is worn.
            return place(kind, record.position,
                         kind == rulestest::RulesObject::Kit ? record.objectTemplate : nullptr);
        };
        // Unlike the base handler this one really seats the player. The tests find the soldier
        // through defaultVehicle, which is set only for the default seat, so entering a jeep later
        // does not hide him.
        g.env.server.onSetControl = [this](world::IPlayer* p, world::IObject* object, bool makeDefault, bool) {
            seats.push_back(Seat{p, object, makeDefault});
            if (makeDefault)
                player->defaultVehicle = object;
            p->setVehicle(object, -1, false);
            return true;
        };
    }
    void TearDown() override
    {
        // These objects are kept in a list of their own. The handler above never fills the base
        // fixture's list, so nothing is released twice.
        rulestest::releaseObjects(objects);
        SpawningTest::TearDown();
    }
    rulestest::RulesObject* place(rulestest::RulesObject::Kind kind, const math::Vec3& at,
                                  world::IObjectTemplate* objectTemplate = nullptr)
    {
        auto* object = new rulestest::RulesObject(kind, 1, objectTemplate);
        object->setAbsolutePosition(at);
        objects.push_back(object);
        return object;
    }
    // The pick-up notices sent to the ready clients.
    int pickups() const
    {
        // Counts from the start of the test, not from the last spawn: after one spawn and one
        // renewal the answer is 2.
        return static_cast<int>(
            std::count(g.env.server.sentTypes.begin(), g.env.server.sentTypes.end(), HandlePickupEvent::kTypeId));
    }

    std::vector<rulestest::RulesObject*> objects;
    bool refuseKit = false;
};

// The kit is the second creation, made at the same spawn point as the soldier (z 30), and the
// pick-up is told both to the clients and to the scripts, the latter with the player's index and
// the kit's object id.
TEST_F(SpawnWithKitTest, TheSoldierIsGivenTheKitOfTheKitTable)
{
    openRound();
    ASSERT_TRUE(logic->spawnPlayer(player));
    ASSERT_EQ(creations.size(), 2u);
    EXPECT_EQ(creations[1].objectTemplate->getName(), "nw_kit");
    EXPECT_FLOAT_EQ(creations[1].position.z, 30.0f);
    auto* soldier = dynamic_cast<rulestest::RulesObject*>(player->defaultVehicle);
    ASSERT_NE(soldier, nullptr);
    ASSERT_EQ(soldier->kits.size(), 1u);
    EXPECT_EQ(pickups(), 1);
    EXPECT_EQ(g.scripts.count(GEPickupKit, {player->index, static_cast<int>(soldier->kits[0]->getObjectId())}), 1);
}

TEST_F(SpawnWithKitTest, AKitIsRenewedOnlyForTheKitTheSoldierWearsOfThatIndexOfHisTeam)
{
    templates.add("other_kit", kClassIdKitTemplate);
    logic->setKit(1, 3, "other_kit", "nw_soldier", "");
    logic->setKit(2, 2, "other_kit", "nw_soldier", "");
    openRound();
    ASSERT_TRUE(logic->spawnPlayer(player));
    auto* soldier = dynamic_cast<rulestest::RulesObject*>(player->defaultVehicle);
    ASSERT_NE(soldier, nullptr);
    ASSERT_EQ(soldier->kits.size(), 1u);
    // The spawn has made the soldier and his kit by now. Every refused renewal must leave this
    // number alone, and the one that is granted adds exactly one.
    const std::size_t made = creations.size();

    struct Case {
        const char* what;
        int team, kit;
    };
    // He wears nw_kit, which is index 2 of team 1. Index 2 of team 2 is other_kit, so the same
    // index is refused as soon as the team differs: the templates are compared, not the numbers.
    const Case refused[] = {
        {"another kit index of his team", 1, 3},
        {"an index with no kit", 1, 7},
        {"no kit index", 1, -1},
        {"another team, whose kit of that index is another", 2, 2},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        player->team = c.team;
        logic->renewPlayerKit(player, c.kit);
        EXPECT_EQ(creations.size(), made);
        EXPECT_EQ(soldier->kits.size(), 1u);
    }

    player->team = 1;
    logic->renewPlayerKit(player, 2);
    ASSERT_EQ(creations.size(), made + 1);
    // A renewed kit is created at the origin and not where the soldier stands, and for ready
    // clients only, as it goes straight to him.
    const ObjectCreationRecord& renewal = creations.back();
    EXPECT_EQ(renewal.objectTemplate->getName(), "nw_kit");
    EXPECT_TRUE(renewal.readyClientsOnly);
    EXPECT_EQ(renewal.team, 1);
    EXPECT_FLOAT_EQ(renewal.position.x, 0.0f);
    EXPECT_FLOAT_EQ(renewal.position.z, 0.0f);
    ASSERT_EQ(soldier->kits.size(), 2u);
    EXPECT_EQ(pickups(), 2);
    const auto pickedUp = std::count_if(g.scripts.events.begin(), g.scripts.events.end(),
                                        [](const RecordingScriptHost::Dispatched& d) { return d.event == GEPickupKit; });
    EXPECT_EQ(pickedUp, 2);
    EXPECT_EQ(soldier->kits[1]->getTemplate()->getName(), "nw_kit");

    // A soldier that wears no kit gets none.
    for (world::IObject* kit : std::vector<world::IObject*>(soldier->kits))
        soldier->dropKit(kit, player);
    logic->renewPlayerKit(player, 2);
    EXPECT_EQ(creations.size(), made + 1);
}

// The soldier is already made and seated when the kit fails. The call therefore answers false
// although the player is alive, and a caller must not take false to mean that he is still dead.
TEST_F(SpawnWithKitTest, AKitThatIsNotMadeEndsTheSpawnAfterTheSoldier)
{
    refuseKit = true;
    openRound();
    EXPECT_FALSE(logic->spawnPlayer(player));
    ASSERT_EQ(creations.size(), 2u);
    EXPECT_TRUE(player->alive);
    EXPECT_EQ(pickups(), 0);
    EXPECT_FALSE(logic->getSomeoneSpawned());
}

// The jeep template exists but is not of the kit class, so it is not even asked for: one creation,
// and the spawn itself still succeeds.
TEST_F(SpawnWithKitTest, AKitTableEntryThatIsNoKitTemplateGivesNothing)
{
    logic->setKit(1, 2, "jeep", "nw_soldier", "nw_soldier_variant");
    openRound();
    ASSERT_TRUE(logic->spawnPlayer(player));
    EXPECT_EQ(creations.size(), 1u);
    EXPECT_EQ(pickups(), 0);
}

// A point that seats on spawning puts the player into the nearest object
// within 5 m at once: for every player, or for AI players only.
TEST_F(SpawnWithKitTest, APointThatSeatsOnSpawnEntersTheNearestObject)
{
    struct Case {
        const char* what;
        bool everyone, aiOnly, ai;
        float distance;
        bool entered;
    };
    const Case cases[] = {
        {"every player, 4 m", true, false, false, 4.0f, true},
        {"every player, 6 m", true, false, false, 6.0f, false},
        {"AI only, a human", false, true, false, 4.0f, false},
        {"AI only, an AI", false, true, true, 4.0f, true},
        {"the point does not ask", false, false, false, 4.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openRound();
        spawns.groups[1].point.enterOnSpawn = c.everyone;
        spawns.groups[1].point.enterOnSpawnAiOnly = c.aiOnly;
        player->flags = c.ai ? static_cast<std::uint32_t>(world::PFIsAi) : 0u;
        // The point lies at x 10, so the jeep stands at 14 or at 16, on either side of the 5 m
        // limit.
        rulestest::RulesObject* jeep = place(rulestest::RulesObject::Vehicle, {10.0f + c.distance, 20.0f, 30.0f});
        // The nearest object is sought among those the logic has been told of, so the jeep has to
        // be registered by its id before the spawn.
        logic->addPlayerControlObject(static_cast<int>(jeep->getObjectId()), jeep);
        seats.clear();
        ASSERT_TRUE(logic->spawnPlayer(player));
        EXPECT_EQ(player->getVehicle() == jeep, c.entered);
        EXPECT_EQ(seats.size(), c.entered ? 2u : 1u);
        // Taken out again so that the next case finds only its own jeep. The object itself lives
        // on in the fixture's list until TearDown.
        logic->removePlayerControlObject(static_cast<int>(jeep->getObjectId()));
        player->alive = false;
        player->spawnGroup = 1;
    }
}

TEST_F(SpawningTest, OneTicketIsEnoughToSpawn)
{
    g.scores.tickets[0] = 1;
    openRound();
    EXPECT_TRUE(logic->spawnPlayer(player));
}

TEST_F(SpawningTest, TheSpawnDelayCountsTheTimeSpentManDown)
{
    // The time already spent man down is taken off the delay: 200 ticks leave 450 - 200 = 250, and
    // 500 ticks would give -50, which is raised to 0.
    struct Case {
        bool manDown;
        int downFor;
        int delay;
    };
    // sv.spawnTime 15: 450 ticks; less what was spent man down, at least 0.
    const Case cases[] = {{false, 0, 450}, {true, 200, 250}, {true, 500, 0}};
    openRound();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.downFor);
        core::setTick(1000);
        player->alive = true;
        player->manDown = c.manDown;
        player->manDownTick = 1000 - c.downFor;
        EXPECT_TRUE(logic->killPlayer(player, true, false));
        EXPECT_EQ(player->spawnTick, 1000 + c.delay);
        EXPECT_FALSE(player->manDown);
        EXPECT_EQ(player->lastAmmoTick, 0);
    }
    EXPECT_EQ(g.scripts.count(GEPlayerDeath, {player->index, -1}), 3);
    // A dead player is not killed again.
    EXPECT_FALSE(logic->killPlayer(player, true, false));
}

// The counterpart of the test above: 500 ticks man down would cancel the whole delay there, but
// this way of killing gives the full 1000 + 450 = 1450.
TEST_F(SpawningTest, TheAIsKillCountsNoManDownTime)
{
    openRound();
    core::setTick(1000);
    player->alive = true;
    player->manDown = true;
    player->manDownTick = 500;
    EXPECT_TRUE(logic->killPlayerNow(player));
    EXPECT_EQ(player->spawnTick, 1450);
    EXPECT_FALSE(player->manDown);
    EXPECT_FALSE(player->alive);
    EXPECT_FALSE(logic->killPlayerNow(nullptr));
}

TEST_F(SpawningTest, TheAutomaticSpawnRunsInEveryThirdCall)
{
    openRound();
    core::setTick(100);
    // Equal to the current tick: a player's time has come in that very tick, not in the one after
    // it.
    player->spawnTick = 100;
    // The countdown is process-wide: the first spawn comes within three
    // calls, the next one exactly three calls later.
    int calls = 0;
    while (!player->alive && calls < 3) {
        logic->checkSpawns(kSpawnStep);
        ++calls;
    }
    ASSERT_TRUE(player->alive);
    player->alive = false;
    logic->checkSpawns(kSpawnStep);
    logic->checkSpawns(kSpawnStep);
    EXPECT_FALSE(player->alive);
    logic->checkSpawns(kSpawnStep);
    EXPECT_TRUE(player->alive);

    // A player whose time has not come waits.
    player->alive = false;
    player->spawnTick = 200;
    for (int i = 0; i < 3; ++i)
        logic->checkSpawns(kSpawnStep);
    EXPECT_FALSE(player->alive);
}

TEST_F(SpawningTest, ThePlayingStepSpawnsAWaitingPlayer)
{
    // Here the spawn comes out of the ordinary update. Up to three steps are allowed because the
    // automatic spawn runs only in every third call.
    openRound();
    for (int i = 0; i < 3 && !player->alive; ++i)
        logic->update(kSpawnStep);
    EXPECT_TRUE(player->alive);
    EXPECT_EQ(seats.size(), 1u);
}

TEST_F(SpawningTest, AManDownPlayerWhoseTimeHasComeIsKilledAndSpawned)
{
    openRound();
    core::setTick(2000);
    player->alive = true;
    player->manDown = true;
    // Down for 1000 ticks against a delay of 450, so his death leaves nothing to wait for: the new
    // spawn time is the current tick, and he can be killed and spawned again without the clock
    // moving.
    player->manDownTick = 1000; // down for longer than the spawn time
    player->spawnTick = 2000;
    for (int i = 0; i < 3 && seats.empty(); ++i)
        logic->checkSpawns(kSpawnStep);
    EXPECT_EQ(player->deaths, 1);
    EXPECT_TRUE(player->alive);
    EXPECT_EQ(seats.size(), 1u);
}

TEST_F(SpawningTest, ADeadPlayerLosesAGroupTakenByTheEnemyAndHisClientIsTold)
{
    openRound();
    // Far in the future, so that no automatic spawn can bring him to life and only the check of
    // his group is seen.
    player->spawnTick = 1 << 30; // not yet
    logic->checkSpawns(kSpawnStep);
    EXPECT_EQ(player->spawnGroup, 1);
    EXPECT_TRUE(postsTo(player->index).empty());

    spawns.groups[1].team = 2;
    logic->checkSpawns(kSpawnStep);
    EXPECT_EQ(player->spawnGroup, 0);
    const std::vector<SpawnPost> posts = postsTo(player->index);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].channel, 6);
    EXPECT_EQ(posts[0].eventId, 6);
    EXPECT_TRUE(posts[0].values.empty());
}

TEST_F(SpawningTest, ATeamChangeThatAScriptUndoesIsRefusedToTheClient)
{
    openRound();
    EXPECT_TRUE(logic->changePlayerTeam(player, 2));
    EXPECT_EQ(player->team, 2);
    EXPECT_EQ(g.scripts.count(7, {player->index, 0}), 1);
    EXPECT_TRUE(postsTo(player->index).empty());

    // The script sets the team back while it is being told of the change. This works only because
    // the logic assigns the new team first and looks at the player again after the dispatch.
    g.scripts.onDispatch = [this](int event, const std::vector<int>&) {
        if (event == 7)
            player->team = 2;
    };
    // True even though the team is 2 again afterwards: the answer does not say that the change
    // lasted. The client learns it from the post, which carries -1 in place of a team.
    EXPECT_TRUE(logic->changePlayerTeam(player, 1));
    EXPECT_EQ(player->team, 2);
    const std::vector<SpawnPost> posts = postsTo(player->index);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].channel, 0);
    EXPECT_EQ(posts[0].eventId, ECGameLogicGLChangedTeam);
    EXPECT_EQ(posts[0].values, (std::vector<int>{player->index, -1}));
    g.scripts.onDispatch = nullptr;
    EXPECT_FALSE(logic->changePlayerTeam(nullptr, 1));
}

TEST_F(SpawningTest, AKitChoiceOutsideTheKitTablesSelectsNothing)
{
    logic->setKit(1, 3, "nw_kit", "nw_soldier", "");
    const int masks[4] = {1, 2, 3, 4};
    EXPECT_TRUE(logic->selectPlayerKit(player, 3, masks));
    EXPECT_EQ(player->kit, 3);
    EXPECT_EQ(player->maskKit, 3);
    EXPECT_EQ(player->maskTeam, 1);
    EXPECT_EQ(player->masks, (std::array<int, 4>{1, 2, 3, 4}));

    // A refused choice leaves the earlier one whole: the kit is still 3 after asking for 15.
    // Missing masks are refused as well, even for a kit that exists.
    EXPECT_FALSE(logic->selectPlayerKit(player, 15, masks));
    EXPECT_EQ(player->kit, 3);
    EXPECT_FALSE(logic->selectPlayerKit(player, 3, nullptr));
    // Through the game logic interface, by index.
    logic->setKit(1, 4, "nw_kit", "", "");
    // The interface takes the player's index where the class itself takes the player; the cast
    // selects that form.
    static_cast<IGameLogic*>(logic)->selectPlayerKit(player->index, 4, masks);
    EXPECT_EQ(player->kit, 4);
}

TEST_F(SpawningTest, ANewPlayerStartsDeadInTeamTwoAndAnImmediateCreationSpawnsHim)
{
    openRound();
    player->alive = true;
    // Event 4 announces a new player and overwrites whatever he had: he was alive in team 1 with
    // group 1, and ends dead in team 2 without a group and with kit 1.
    core::g_eventManager->sendEvent(core::kEventCategoryGame, 4, static_cast<world::IPlayer*>(player));
    EXPECT_EQ(player->team, 2);
    EXPECT_EQ(player->spawnGroup, 0);
    EXPECT_FALSE(player->alive);
    EXPECT_EQ(player->kit, 1);

    // The player is in team 2 now and has lost his group, so he needs one of that team before
    // event 5 can spawn him.
    spawns.groups[2] = SpawnTestGroup();
    spawns.groups[2].team = 2;
    player->spawnGroup = 2;
    core::g_eventManager->sendEvent(core::kEventCategoryGame, 5, static_cast<world::IPlayer*>(player));
    EXPECT_TRUE(player->alive);
}

TEST_F(SpawningTest, ATeamChangeClearsTheSquadInvitations)
{
    player->invites = 0x6;
    // The record of a team change is two 32-bit values, the player's index and the new team.
    const std::int32_t record[2] = {player->index, 2};
    core::g_eventManager->sendEvent(core::kEventCategoryGameLogic, ECGameLogicGLChangedTeam,
                                    const_cast<std::int32_t*>(record));
    EXPECT_EQ(player->invites, 0u);
}

TEST_F(SpawningTest, TheOccupantsOfADestroyedObjectDie)
{
    auto* vehicle = new SpawnTestVehicle(templates.findTemplate("jeep"));
    auto* seat = new SpawnTestVehicle(templates.findTemplate("jeep"));
    StandInPlayer* other = g.addPlayer("Bob", 1);
    player->alive = true;
    other->alive = true;
    vehicle->occupant = player;
    seat->occupant = other;
    // The second seat hangs on the vehicle as a further position. Only the vehicle is named in the
    // event, so Bob's death shows that the logic goes through the positions too.
    vehicle->positions.push_back(seat);
    core::g_eventManager->sendEvent(core::kEventCategoryGame, 1, static_cast<world::IObject*>(vehicle));
    EXPECT_FALSE(player->alive);
    EXPECT_FALSE(other->alive);
    EXPECT_EQ(g.scripts.count(GEPlayerDeath, {other->index, -1}), 1);
    seat->release();
    vehicle->release();
}

TEST_F(SpawningTest, AnAutoControllerLeavesTheObjectOfAPlayerWhoNoLongerLeadsASquad)
{
    auto* manager = dynamic_cast<PlayerManager*>(world::g_playerManager);
    ASSERT_NE(manager, nullptr);
    StandInPlayer controller;
    controller.index = 256;
    controller.autoController = true;
    controller.alive = true;
    auto* vehicle = new SpawnTestVehicle(templates.findTemplate("jeep"));
    // The object's owner is what ties the controller to a squad leader: the logic asks whether the
    // player with this index still leads one.
    vehicle->owner = player->index;
    controller.vehicle = vehicle;
    manager->addAutoControllerPlayer(&controller);

    player->squadLeader = true;
    logic->updateAutoControllers(kSpawnStep);
    EXPECT_EQ(controller.updates, 1);
    EXPECT_TRUE(controller.alive);
    EXPECT_TRUE(destroyed.empty());

    player->squadLeader = false;
    logic->updateAutoControllers(kSpawnStep);
    EXPECT_FALSE(controller.alive);
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0], vehicle);

    // The controller lives on the test's stack, so the manager must forget it before the test
    // returns. The vehicle was only noted as destroyed and still needs its release.
    manager->removeAutoControllerPlayer(&controller);
    vehicle->release();
}

TEST_F(SpawningTest, ADevelopersObjectIsPlacedInFrontOfThePlayersViewAndNeedsAPlayer)
{
    SpawnTestTemplate* crate = templates.add("crate");
    SpawnTestTemplate* soldier = templates.add("sol", 38035);
    SpawnTestTemplate* view = templates.add("view");
    world::IObject* camera = view->createObject();
    camera->setAbsolutePosition({5.0f, 0.0f, 0.0f}); // looking along +z
    player->camera = camera;
    // The distance depends on the class of the template: 10 m ahead for an ordinary object, 1 m
    // for one of class 38035. With the camera at x 5 looking along z, that is the z the object
    // must have.
    for (auto [made, distance] : {std::pair{crate, 10.0f}, std::pair{soldier, 1.0f}}) {
        SCOPED_TRACE(made->getName());
        ASSERT_NE(g_spawnObjectInFront, nullptr);
        g_spawnObjectInFront(made->getName(), player);
        ASSERT_NE(made->last, nullptr);
        EXPECT_FLOAT_EQ(made->last->getAbsolutePosition().x, 5.0f);
        EXPECT_FLOAT_EQ(made->last->getAbsolutePosition().z, distance);
        made->last->release();
    }
    g_spawnObjectInFront("no_such_template", player);
    g_spawnObjectInFront("crate", nullptr);
    // Neither an unknown template nor a missing player makes anything, so the crate's count is
    // still the one from the loop.
    EXPECT_EQ(crate->created, 1);
    player->camera = nullptr;
    camera->release();
}

// Records what spawning, deaths and departures ask of the squads.
class SpawnTestSquads final : public ISquadManager {
public:
    // Global squad manager for as long as it is in scope. It is meant for the stack: the reference
    // calls answer 1 and never delete it.
    SpawnTestSquads() { g_squadManager = this; }
    ~SpawnTestSquads() { g_squadManager = nullptr; }
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int) override { return nullptr; }
    bool joinSquad(int, int, int) override { return false; }
    bool leaveSquad(int team, int squad, int player, bool) override
    {
        calls.push_back("leave " + std::to_string(team) + " " + std::to_string(squad) + " " + std::to_string(player));
        return true;
    }
    bool setSquadLeader(int, int, int, bool) override { return false; }
    int getSquadLeader(int, int) override { return leader; }
    bool acceptCommand(int, int) override { return false; }
    bool offerCommand(int, int) override { return false; }
    bool resignCommander(int team) override
    {
        calls.push_back("resign " + std::to_string(team));
        return true;
    }
    bool applyForCommander(int, int) override { return false; }
    void setCommander(int, int) override {}
    int getCommander(int) override { return -1; }
    world::IObject* getOverheadCamera(int) override { return nullptr; }
    void leaveOverheadView(int) override {}
    void enterOverheadView(int) override {}
    void setOverheadViewFlag(int, bool) override {}
    bool hasBeacon(int, int) override { return beacon; }
    void updateLeaderBeacon(int player) override { calls.push_back("beacon " + std::to_string(player)); }
    void removeLeaderSpawnPoints(int team, int squad) override
    {
        calls.push_back("remove points " + std::to_string(team) + " " + std::to_string(squad));
    }
    void createLeaderSpawnPoint(int player) override { calls.push_back("point at " + std::to_string(player)); }
    void removeCommanderApplicant(int team, int player) override
    {
        calls.push_back("unapply " + std::to_string(team) + " " + std::to_string(player));
    }

    int leader = 7;
    bool beacon = false;
    // The requests in the order they came, as short texts. The tests compare the whole list, so an
    // extra call or another order fails too.
    std::vector<std::string> calls;
};

TEST_F(SpawningTest, SquadMembersSpawningAtTheirSquadTellTheScriptsAndLeadersGetASpawnPoint)
{
    SpawnTestSquads squads;
    // Group and player share squad 3, which makes this a spawn at his own squad. The scripts then
    // get event 13, or 14 when the squad has a beacon, each with the leader's index 7.
    spawns.groups[1].squad = 3;
    player->squad = 3;
    openRound();
    ASSERT_TRUE(logic->spawnPlayer(player));
    EXPECT_EQ(g.scripts.count(13, {7}), 1);
    player->alive = false;
    squads.beacon = true;
    ASSERT_TRUE(logic->spawnPlayer(player));
    EXPECT_EQ(g.scripts.count(14, {7}), 1);

    // A leader without a beacon gets his squad's spawn point at him.
    player->alive = false;
    player->squadLeader = true;
    squads.beacon = false;
    ASSERT_TRUE(logic->spawnPlayer(player));
    // The comparison covers the two earlier spawns as well: as an ordinary member he caused no
    // request to the squads.
    EXPECT_EQ(squads.calls, std::vector<std::string>{"point at " + std::to_string(player->index)});

    // His death removes the squad's spawn points (the beacon moves only
    // outside play).
    squads.calls.clear();
    logic->killPlayer(player, false, false);
    EXPECT_EQ(squads.calls, std::vector<std::string>{"remove points 1 3"});
}

TEST_F(SpawningTest, ADepartingOrTeamChangingPlayerLeavesHisSquadAndCommand)
{
    SpawnTestSquads squads;
    const std::string index = std::to_string(player->index);
    player->squad = 4;
    core::g_eventManager->sendEvent(core::kEventCategoryGame, 2, static_cast<world::IPlayer*>(player));
    EXPECT_EQ(squads.calls, (std::vector<std::string>{"leave 1 4 " + index, "unapply 1 " + index}));

    squads.calls.clear();
    player->commander = true;
    // Without a squad there is nothing to leave, so the list starts with the command. His
    // application is withdrawn in both the old team 1 and the new team 2, whereas a departing
    // player is taken off the list of his own team only.
    player->squad = 0;
    const std::int32_t record[2] = {player->index, 2};
    core::g_eventManager->sendEvent(core::kEventCategoryGameLogic, ECGameLogicGLChangedTeam,
                                    const_cast<std::int32_t*>(record));
    EXPECT_EQ(squads.calls, (std::vector<std::string>{"resign 1", "unapply 1 " + index, "unapply 2 " + index}));
}

} // namespace
} // namespace game::test
