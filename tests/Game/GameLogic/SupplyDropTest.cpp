// Supply drops on the game server: one crate per 2 seconds of game time
// (also after a round reset set the clock back), the crate started at the
// drop height above the terrain or a roof over it, the team told where,
// crates kept only once their parachute touched something and removed when
// they expire, disappear or land on a vehicle that just moved.

#include "Core/ClassManager.h"
#include "Core/SimulationClock.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/GameLogic/ClientGameLogic.h"
#include "Game/GameLogic/SupplyDropManager.h"
#include "Physics/HeightmapCluster.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/Object.h"
#include "Scene/Object/ObjectManager.h"
#include "../../Scene/Object/NeutralControlObject.h"
#include "../../Scene/Object/NeutralPlayer.h"
#include "../../Scene/Object/NeutralPlayerManager.h"
#include "../../Scene/Object/NeutralTemplateManager.h"
#include "../../Scene/Object/WorldTestObjects.h"
#include "../GameServer/NeutralGameServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace game;

// A terrain with one height and a second query that may lie above it.
class DropTerrain final : public physics::HeightmapCluster {
public:
    float getHeight(float, float) override { return ground; }
    float getSurfaceHeight(const physics::Vec3&) override { return surface; }
    float ground = 10.0f;
    float surface = 0.0f;
};

// An object manager whose ray from above hits a roof when one is set.
class RoofObjects final : public world::ObjectManager {
public:
    // Each ray is noted even when it hits nothing, so a test can check where it started. On a hit
    // the position keeps the ray's x and z and takes roofHeight as its y.
    bool rayCast(world::IObject** object, math::Vec3* position, math::Vec3*, int*, const math::Vec3& start,
                 const math::Vec3& delta, world::ObjectFilter*, bool, int, bool, int, bool) override
    {
        rays.push_back({start, delta});
        if (!roof)
            return false;
        *object = nullptr;
        *position = math::Vec3(start.x, roofHeight, start.z);
        return true;
    }
    bool roof = false;
    float roofHeight = 0.0f;
    std::vector<std::pair<math::Vec3, math::Vec3>> rays;
};

class DropTemplates final : public worldtest::NeutralTemplateManager {
public:
    ~DropTemplates() override
    {
        // The three templates are made with new as members, and this gives up the fixture's hold
        // on them.
        for (worldtest::TestTemplate* t : {crate, parachute, vehicle})
            t->release();
    }
    world::IObjectTemplate* findTemplate(const std::string& name) override
    {
        // Only the two supply names are known; the jeep's template is handed over directly by the
        // test that needs it, and any other name gives null.
        return name == "supply_crate" ? crate : name == "supply_parachute" ? parachute : nullptr;
    }
    worldtest::TestTemplate* crate = new worldtest::TestTemplate("supply_crate");
    worldtest::TestTemplate* parachute = new worldtest::TestTemplate("supply_parachute");
    worldtest::TestTemplate* vehicle = new worldtest::TestTemplate("jeep", 50370);
};

class DropServer final : public gametest::NeutralGameServer {
public:
    world::IObject* createObject(const ObjectCreationRecord& record) override
    {
        // Crates are real objects, so that children, ids and destruction work as in the game. The
        // position is only noted in the list and not set on the object.
        auto* object = new world::Object(record.objectTemplate);
        created.push_back(object);
        positions.push_back(record.position);
        return object;
    }
    bool destroyObject(world::IObject* object) override
    {
        // Notes the call before destroying, so a test can tell a crate removed through the server
        // from one that was destroyed directly.
        destroyed.push_back(object);
        object->destroy(true);
        return true;
    }
    void sendEventToConnectedPlayer(NetworkEvent* event, int player) override
    {
        auto* notice = dynamic_cast<PostRemoteEvent*>(event);
        if (!notice)
            return;
        float xyz[3];
        // Copies three floats, 12 bytes, whatever the notice's length says, so each notice sent
        // here must carry at least that much.
        std::memcpy(xyz, notice->getPayload(), sizeof xyz);
        notices.push_back({player, notice->getEngineEventId(), notice->getLength(), xyz[0], xyz[1], xyz[2]});
    }
    struct Notice {
        int player, id, length;
        float x, y, z;
    };
    std::vector<world::IObject*> created;
    std::vector<math::Vec3> positions;
    std::vector<world::IObject*> destroyed;
    std::vector<Notice> notices;
};

class DropVehicle final : public worldtest::NeutralControlObject {
public:
    using NeutralControlObject::NeutralControlObject;
    // A settable time stamp, which the test compares with the game clock to make the vehicle one
    // that has just moved.
    float getTimeStamp() override { return stamp; }
    float stamp = 0.0f;
};

class SupplyDropTest : public ::testing::Test {
protected:
    // Publishes the server, objects, templates and terrain before the game logic is made, then the
    // players. Everything lives in globals, so the destructor has to undo each step.
    SupplyDropTest()
    {
        classes = new core::ClassManager();
        core::g_classManager = classes;
        gamePointer = static_cast<core::IRefCounted*>(static_cast<IGameServer*>(&server));
        core::SingletonInfo info;
        info.name = "Game";
        info.pptr = reinterpret_cast<void**>(&gamePointer);
        info.interfaceId = kIdGameServer;
        info.flags = core::SRFExternal;
        classes->registerSingleton(info);
        objects = new RoofObjects();
        world::g_objectManager = objects;
        world::g_objectTemplateManager = &templates;
        terrain = new DropTerrain();
        physics::g_heightmapCluster = terrain;
        logic = new ClientGameLogic();
        // These two numbers drive the results below: crates start 50 above the surface found and
        // live for 30 seconds.
        logic->setSupplyDropHeight(50.0f);
        logic->setSupplyDropNumSecsToLive(30.0f);
        g_gameLogic = logic;
        players.players = {&p1, &p2, &p3};
        world::g_playerManager = &players;
        // The clock starts far from 0 because a fresh manager refuses a request in its first 2
        // seconds.
        core::setGameTime(100.0);
    }
    ~SupplyDropTest() override
    {
        world::g_playerManager = nullptr;
        g_gameLogic = nullptr;
        logic->release();
        physics::g_heightmapCluster = nullptr;
        terrain->release();
        // Crates still alive are destroyed while the object manager is published. Those that a
        // test or the server already destroyed are skipped, so none is destroyed twice.
        for (world::IObject* o : server.created)
            if (!o->isObjectDestroyed())
                o->destroy(true);
        world::g_objectTemplateManager = nullptr;
        world::g_objectManager = nullptr;
        objects->shutdown();
        objects->release();
        classes->unregisterSingleton("Game");
        classes->release();
        core::g_classManager = nullptr;
        // The clock is global too and would otherwise carry this test's time into the next one.
        core::setGameTime(0.0);
    }

    SupplyDropManager drops;
    DropServer server;
    DropTemplates templates;
    RoofObjects* objects = nullptr;
    DropTerrain* terrain = nullptr;
    ClientGameLogic* logic = nullptr;
    worldtest::NeutralPlayer p1{"a", 1, 1}, p2{"b", 2, 2}, p3{"c", 3, 1};
    worldtest::NeutralPlayerManager players;
    core::ClassManager* classes = nullptr;
    core::IRefCounted* gamePointer = nullptr;
};

TEST_F(SupplyDropTest, OneCrateEveryTwoSecondsAlsoAfterTheClockWentBack)
{
    EXPECT_TRUE(drops.requestSupplyDrop(1, 10.0f, 20.0f));
    core::setGameTime(101.5);
    // Only 1.5 seconds have passed since the drop at 100, so the request is refused and no crate
    // is made. At 102.1 the gap is 2.1 seconds and the next one is served.
    EXPECT_FALSE(drops.requestSupplyDrop(1, 10.0f, 20.0f));
    EXPECT_EQ(server.created.size(), 1u);
    core::setGameTime(102.1);
    EXPECT_TRUE(drops.requestSupplyDrop(2, 10.0f, 20.0f));
    // A round reset set the clock back: the next request is served.
    core::setGameTime(3.0);
    // The clock reads 3.0 while the last drop was at 102.1. Taken as a plain difference, -99.1
    // would block all drops until the clock had caught up.
    EXPECT_TRUE(drops.requestSupplyDrop(1, 10.0f, 20.0f));
    EXPECT_EQ(server.created.size(), 3u);
    // In the first 2 seconds of a fresh manager's game nothing drops.
    SupplyDropManager fresh;
    core::setGameTime(1.0);
    EXPECT_FALSE(fresh.requestSupplyDrop(1, 0.0f, 0.0f));
}

TEST_F(SupplyDropTest, TheCrateStartsAboveTheGroundOrTheRoofAndTheTeamHearsWhere)
{
    // Calls dropSupplies directly, which does not apply the 2-second gap: this test drops three
    // times with the clock standing at 100.
    drops.dropSupplies(1, 10.0f, 20.0f);
    ASSERT_EQ(server.created.size(), 1u);
    // No roof is set and the second terrain query gives 0, so the ground at 10 counts: 10 + 50 =
    // 60.
    EXPECT_EQ(server.positions[0].y, 60.0f);
    ASSERT_EQ(objects->rays.size(), 1u);
    // The ray starts at height 500 and runs 500 down, so it ends at height 0.
    EXPECT_EQ(objects->rays[0].first.y, 500.0f);
    EXPECT_EQ(objects->rays[0].second.y, -500.0f);
    // Team 1's players hear of it, with the position in 12 bytes.
    ASSERT_EQ(server.notices.size(), 2u);
    // Players 1 and 3 are on team 1; player 2 is on team 2 and gets nothing.
    EXPECT_EQ(server.notices[0].player, 1);
    EXPECT_EQ(server.notices[1].player, 3);
    EXPECT_EQ(server.notices[0].id, 83);
    EXPECT_EQ(server.notices[0].length, 12);
    EXPECT_EQ(server.notices[0].x, 10.0f);
    // The height told is that of the crate's start, 60, and not that of the ground, 10.
    EXPECT_EQ(server.notices[0].y, 60.0f);
    EXPECT_EQ(server.notices[0].z, 20.0f);

    objects->roof = true;
    objects->roofHeight = 35.0f;
    drops.dropSupplies(2, 10.0f, 20.0f);
    // The roof at 35 lies above the ground at 10, so the crate starts at 35 + 50 = 85.
    EXPECT_EQ(server.positions[1].y, 85.0f);
    // A roof below the ground does not count; the second terrain query does.
    objects->roofHeight = 5.0f;
    terrain->surface = 12.5f;
    drops.dropSupplies(2, 10.0f, 20.0f);
    // Of roof 5, ground 10 and surface 12.5 the highest counts: 12.5 + 50 = 62.5.
    EXPECT_EQ(server.positions[2].y, 62.5f);
}

TEST_F(SupplyDropTest, CratesAreKeptOnlyWithTheirParachuteAndExpire)
{
    ASSERT_TRUE(drops.spawnSupplyCrate(1, 0.0f, 60.0f, 0.0f));
    ASSERT_TRUE(drops.spawnSupplyCrate(1, 5.0f, 60.0f, 0.0f));
    world::IObject* bare = server.created[0];
    world::IObject* withChute = server.created[1];
    auto* chute = new world::Object(templates.parachute);
    // The parachute is attached as a child by hand, as the objects made by this server have no
    // parts of their own.
    withChute->addChild(chute);
    world::IObject* ground = new world::Object(nullptr);

    // Without its parachute part a crate is never registered, so it never
    // expires.
    EXPECT_FALSE(drops.onSupplyObjectContact(bare, ground));
    EXPECT_TRUE(drops.onSupplyObjectContact(withChute, ground));
    // The contact also sets the lowest flag bit on the parachute object itself.
    EXPECT_TRUE(chute->getFlags() & 1u);
    EXPECT_EQ(drops.getCrates().size(), 1u);
    // The crate is already registered by the contact, so a second try is refused and the list does
    // not hold it twice.
    EXPECT_FALSE(drops.registerCrate(static_cast<int>(withChute->getObjectId())));
    // Registered at 100 with 30 seconds to live, the crate is due at 130: it is still there at 129
    // and gone at 131.
    core::setGameTime(129.0);
    drops.update();
    EXPECT_EQ(drops.getCrates().size(), 1u);
    core::setGameTime(131.0);
    drops.update();
    EXPECT_TRUE(drops.getCrates().empty());
    ASSERT_EQ(server.destroyed.size(), 1u);
    // Only the registered crate is removed, and through the server; the bare one stays in the
    // world although it is just as old.
    EXPECT_EQ(server.destroyed[0], withChute);
    EXPECT_FALSE(bare->isObjectDestroyed());
    // The test made this object itself, so it is not in server.created and the fixture's
    // destructor would not destroy it.
    ground->destroy(true);
}

TEST_F(SupplyDropTest, ACrateGoneElsewhereIsForgottenAndOneOnAMovingVehicleGoesAtOnce)
{
    ASSERT_TRUE(drops.spawnSupplyCrate(1, 0.0f, 60.0f, 0.0f));
    world::IObject* crate = server.created[0];
    crate->addChild(new world::Object(templates.parachute));
    world::IObject* ground = new world::Object(nullptr);
    ASSERT_TRUE(drops.onSupplyObjectContact(crate, ground));
    ground->destroy(true);
    // Destroyed directly and not through the server, so the manager learns of it only in its next
    // update.
    crate->destroy(true);
    drops.update();
    EXPECT_TRUE(drops.getCrates().empty());
    // The update only drops the entry; asking the server to destroy a crate that is already gone
    // would show up here.
    EXPECT_TRUE(server.destroyed.empty());

    ASSERT_TRUE(drops.spawnSupplyCrate(1, 0.0f, 60.0f, 0.0f));
    world::IObject* second = server.created[1];
    auto* jeep = new DropVehicle(templates.vehicle);
    // The clock stands at 100, so a stamp of 99 means that the jeep moved one second ago.
    jeep->stamp = 99.0f;
    // This crate has no parachute child, yet the contact returns true: landing on a moving vehicle
    // is handled without one, and the crate goes at once, with no update in between.
    EXPECT_TRUE(drops.onSupplyObjectContact(second, jeep));
    ASSERT_EQ(server.destroyed.size(), 1u);
    EXPECT_EQ(server.destroyed[0], second);
    jeep->destroy(true);
}

} // namespace
