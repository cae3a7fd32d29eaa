// Scoping of the server connection: priorities by closeness, view cone and
// speed, the projectile bonus and larger radius, teammates, enemies around
// a reconnaissance source, the enclosing-vehicle rule, the demo recording
// scoping everything, the pass limits of the send step, the pass that
// visits only the owner groups near the view against the walk of them all,
// and the passes that read the step's collected values against each
// object's own priority read from the object itself.

#include "GhostTestSupport.h"
#include "NetworkTestSupport.h"

#include "Core/Math/Matrix.h"
#include "Core/Vars.h"
#include "Game/Common/GhostManager.h"
#include "Game/Common/GhostingServices.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/ServerConnection.h"
#include "Physics/PointPhysicsNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>

namespace {

using namespace game;
using ghosttest::GhostWorld;

struct Services final : ghosttest::StandInGhostingServices {
    void getPlayers(std::vector<IPlayer*>& out) override { out = players; }
    bool hasReconnaissance() override { return recon; }
    bool getReconnaissanceSource(int team, math::Vec3& position) override
    {
        if (team != reconTeam)
            return false;
        position = reconAt;
        return true;
    }
    float getReconnaissanceRadius() override { return 50.0f; }
    bool usesLargerRadius(world::IObject*) override { return true; }
    world::IObject* getEnclosingObject(world::IObject* soldier) override
    {
        auto it = enclosed.find(soldier);
        return it == enclosed.end() ? nullptr : it->second;
    }
    int getOwnerPlayerIndex(world::IObject* owner) override
    {
        auto it = owners.find(owner);
        return it == owners.end() ? -1 : it->second;
    }

    std::vector<IPlayer*> players;
    std::map<world::IObject*, world::IObject*> enclosed;
    std::map<world::IObject*, int> owners;
    bool recon = false;
    int reconTeam = 0;
    math::Vec3 reconAt;
};

class ScopingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_networkManager = &nm;
        setGhostingServices(&services);
        player.camera = &view; // at the origin, looking along +z
        player.fieldOfView = 1.0f;
        player.index = 1;
        connection.setPlayer(&player);
        services.players.push_back(&player);
        *core::Vars::getInt("OptimizeEnclosingObjectsNetworking", 1) = 1;
        *core::Vars::getInt("GhostNotEnclosed", 0) = 0;
    }
    void TearDown() override
    {
        setGhostingServices(nullptr);
        g_networkManager = nullptr;
    }

    // Two passes: the first makes the ghosts (at 10000), the second sets
    // the priorities it computes.
    void scope()
    {
        nm.updateStates();
        connection.updateScoping(500.0f);
        connection.updateScoping(500.0f);
    }
    // The priority of the object's ghost; -1 when it has none in scope.
    float priorityOf(world::IObject* o)
    {
        GhostManager::Ghost* g = connection.getGhostStream()->findGhost(networkableOf(o)->id);
        return g && g->state == GhostManager::StateInScope ? g->priority : -1.0f;
    }

    NetworkManager nm;
    GhostWorld world{nm};
    Services services;
    ServerConnection connection;
    nettest::TestPlayer player;
    math::Mat4 view;
};

TEST_F(ScopingTest, PriorityGrowsWithClosenessViewAndSpeed)
{
    world::IObject* here = world.make(math::Vec3(0, 0, 0), 0.5f);
    world::IObject* edge = world.make(math::Vec3(0, 0, 500), 0.5f);
    world::IObject* behind = world.make(math::Vec3(0, 0, -250), 1.0f);
    world::IObject* beyond = world.make(math::Vec3(0, 0, 501), 1.0f);
    scope();
    EXPECT_NEAR(priorityOf(here), (1.0f + 1.0f + 0.0f) * 0.5f, 1e-4f);
    EXPECT_NEAR(priorityOf(edge), (0.0f + 1.0f + 0.0f) * 0.5f, 1e-5f);
    EXPECT_NEAR(priorityOf(behind), 0.5f, 1e-5f); // half the radius, outside the cone
    EXPECT_EQ(priorityOf(beyond), -1.0f);
}

TEST_F(ScopingTest, ProjectilesGetABonusAndTheLargerRadius)
{
    world::IObject* shell = world.make(math::Vec3(0, 0, 900), 1.0f, 0, nullptr, true);
    world::IObject* plainFar = world.make(math::Vec3(0, 0, 900), 1.0f);
    world::IObject* near = world.make(math::Vec3(0, 0, 0), 1.0f);
    scope();
    EXPECT_EQ(priorityOf(plainFar), -1.0f);
    EXPECT_NEAR(priorityOf(shell), (1.0f - 0.9f) + 1.0f + 0.3f, 1e-4f);
    EXPECT_NEAR(priorityOf(near), 2.0f, 1e-4f);
}

TEST_F(ScopingTest, TeammatesAreAlwaysKnownAndEnemiesAroundReconnaissance)
{
    nettest::TestPlayer mate, enemy, farEnemy;
    mate.team = 1;
    enemy.team = 2;
    farEnemy.team = 2;
    mate.vehicle = world.make(math::Vec3(4000, 0, 0));
    enemy.vehicle = world.make(math::Vec3(2000, 0, 40));
    farEnemy.vehicle = world.make(math::Vec3(2000, 0, 400));
    services.players = {&player, &mate, &enemy, &farEnemy};
    services.recon = true;
    services.reconTeam = 1;
    services.reconAt = math::Vec3(2000, 0, 0);
    scope();
    EXPECT_FLOAT_EQ(priorityOf(mate.vehicle), 0.03f);
    EXPECT_FLOAT_EQ(priorityOf(enemy.vehicle), 0.5f);
    EXPECT_EQ(priorityOf(farEnemy.vehicle), -1.0f);
    mate.alive = false;
    scope();
    EXPECT_EQ(priorityOf(mate.vehicle), -1.0f);
}

TEST_F(ScopingTest, EnclosedPlayerDoesNotGetDistantSoldiers)
{
    worldtest::TestTemplate* soldiers = world.makeTemplate(world::kClassIdSoldierTemplate);
    world::IObject* tank = world.make(math::Vec3(0, 0, 5));
    world::IObject* own = world.make(math::Vec3(0, 0, 0), 1.0f, 0, soldiers);
    world::IObject* crew = world.make(math::Vec3(0, 0, 60), 1.0f, 0, soldiers);
    world::IObject* outside = world.make(math::Vec3(0, 0, 50), 1.0f, 0, soldiers);
    world::IObject* close = world.make(math::Vec3(0, 0, 10), 1.0f, 0, soldiers);
    world::IObject* crate = world.make(math::Vec3(0, 0, 150));
    player.vehicle = own;
    services.enclosed[own] = tank;
    services.enclosed[crew] = tank;
    scope();
    EXPECT_GT(priorityOf(crew), 0.0f);
    EXPECT_GT(priorityOf(close), 0.0f);
    EXPECT_GT(priorityOf(tank), 0.0f);
    EXPECT_EQ(priorityOf(outside), -1.0f);
    EXPECT_EQ(priorityOf(crate), -1.0f); // the radius is 100 for the whole pass
    *core::Vars::getInt("GhostNotEnclosed", 0) = 1;
    scope();
    EXPECT_FLOAT_EQ(priorityOf(outside), 0.01f);
    *core::Vars::getInt("OptimizeEnclosingObjectsNetworking", 1) = 0;
    scope();
    EXPECT_GT(priorityOf(outside), 0.01f);
    EXPECT_GT(priorityOf(crate), 0.0f);
}

TEST_F(ScopingTest, SendStepLimitsPassesAndDemoScopesEverything)
{
    world.make(math::Vec3(0, 0, 10));
    world.make(math::Vec3(0, 0, 5000));
    nm.updateStates();
    connection.state = 4;
    int passes = 0;
    ASSERT_TRUE(connection.buildPacket(1, 500.0f, passes));
    EXPECT_EQ(passes, 1);
    EXPECT_FLOAT_EQ(connection.scopingTimer, 0.1f);
    ASSERT_TRUE(connection.buildPacket(2, 500.0f, passes));
    EXPECT_EQ(passes, 1); // the timer has not run out
    connection.scopingTimer = 0.0f;
    passes = ServerConnection::kMaxPassesPerStep;
    ASSERT_TRUE(connection.buildPacket(3, 500.0f, passes));
    EXPECT_EQ(passes, ServerConnection::kMaxPassesPerStep);
    EXPECT_EQ(connection.getGhostCount(), 1);

    ServerConnection demo(true);
    demo.state = 4;
    ASSERT_TRUE(demo.buildPacket(1, 500.0f, passes));
    EXPECT_EQ(demo.getGhostCount(), 2);
    EXPECT_EQ(ServerConnection::scopingRadius(100), 500.0f);
}

// In scope by the rules of the pass (radius 500, 3-D distance; at exactly
// the radius only in the view cone) or not, for a view at the origin looking
// along +z; the level reaches 4 km so that the view sees only part of it.
TEST_F(ScopingTest, ThePassFindsWhatIsNearTheViewAndDropsWhatLeft)
{
    struct Case {
        math::Vec3 at;
        bool projectile;
        bool inScope;
    };
    const Case cases[] = {
        {{0, 0, 0}, false, true},        {{0, 0, 500}, false, true},     {{0, 0, 501}, false, false},
        {{0, 0, -499}, false, true},     {{-500, 0, 0}, false, false},    {{501, 0, 0}, false, false},
        {{353, 0, 353}, false, true},    {{354, 0, 354}, false, false},  {{0, 300, 400}, false, true},
        {{0, 300, 401}, false, false},   {{0, -499, 0}, false, true},    {{1000, 0, 1000}, false, false},
        {{4000, 0, 4000}, false, false}, {{-4000, 0, 10}, false, false}, {{0, 0, 900}, true, true},
        {{700, 0, 700}, true, true},     {{0, 0, 1001}, true, false},
    };
    std::vector<world::IObject*> objects;
    for (const Case& c : cases)
        objects.push_back(world.make(c.at, 1.0f, 0, nullptr, c.projectile));
    scope();
    for (std::size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(priorityOf(objects[i]) > 0.0f, cases[i].inScope)
            << "object at " << cases[i].at.x << "/" << cases[i].at.y << "/" << cases[i].at.z;

    // What moves away leaves, what comes near is found, and a view that
    // moves takes its scope with it.
    objects[0]->setAbsolutePosition(math::Vec3(2500, 0, 0));
    objects[12]->setAbsolutePosition(math::Vec3(100, 0, 100));
    scope();
    EXPECT_EQ(priorityOf(objects[0]), -1.0f);
    EXPECT_GT(priorityOf(objects[12]), 0.0f);
    view.setTranslation(math::Vec3(2500, 0, 0));
    scope();
    EXPECT_GT(priorityOf(objects[0]), 0.0f);
    EXPECT_EQ(priorityOf(objects[12]), -1.0f);
    EXPECT_EQ(priorityOf(objects[1]), -1.0f);
}

// On a small level every pass holds every group, and the groups are no
// longer placed for a while; a view that leaves the level, or objects that
// spread over it, are still scoped by the rules.
TEST_F(ScopingTest, ASmallLevelIsWalkedWholeAndWhatSpreadsIsStillFound)
{
    std::vector<world::IObject*> objects;
    for (int i = 0; i < 20; ++i)
        objects.push_back(world.make(math::Vec3(static_cast<float>(i), 0, static_cast<float>(i)), 1.0f));
    for (int step = 0; step < 5; ++step)
        scope();
    EXPECT_EQ(nm.getOwnerGroupGrid().placedCount(), 0u);
    for (world::IObject* o : objects)
        EXPECT_GT(priorityOf(o), 0.0f);
    objects[3]->setAbsolutePosition(math::Vec3(3000, 0, 0));
    view.setTranslation(math::Vec3(2900, 0, 0));
    for (int step = 0; step < 70; ++step) {
        scope();
        ASSERT_GT(priorityOf(objects[3]), 0.0f) << "step " << step;
        ASSERT_EQ(priorityOf(objects[4]), -1.0f) << "step " << step;
    }
    EXPECT_GT(nm.getOwnerGroupGrid().placedCount(), 0u);
}

// Many objects and views over a large level, and two connections: one
// visiting the groups near its view, one walking every group. Both must
// hold the same ghosts with the same priorities, made in the same order.
TEST_F(ScopingTest, TheNearPassScopesExactlyWhatTheWholeWalkScopes)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(-3000.0f, 3000.0f);
    std::uniform_real_distribution<float> height(-50.0f, 300.0f);
    std::vector<world::IObject*> objects;
    for (int i = 0; i < 600; ++i)
        objects.push_back(world.make(math::Vec3(across(random), height(random), across(random)), 0.5f + (i % 3),
                                     0, nullptr, i % 17 == 0));
    ServerConnection whole;
    whole.setPlayer(&player);
    whole.setNearGroupsOnly(false);
    for (int round = 0; round < 40; ++round) {
        math::Mat4 at = math::Mat4::identity();
        at.setTranslation(math::Vec3(across(random), height(random), across(random)));
        view = at;
        if (round % 5 == 4)
            for (int i = 0; i < 60; ++i)
                objects[static_cast<std::size_t>(random() % objects.size())]->setAbsolutePosition(
                    math::Vec3(across(random), height(random), across(random)));
        nm.updateStates();
        connection.updateScoping(500.0f);
        whole.updateScoping(500.0f);
        for (world::IObject* o : objects) {
            const std::uint16_t id = networkableOf(o)->id;
            GhostManager::Ghost* near = connection.getGhostStream()->findGhost(id);
            GhostManager::Ghost* all = whole.getGhostStream()->findGhost(id);
            ASSERT_EQ(near != nullptr, all != nullptr) << "round " << round << " id " << id;
            if (!near)
                continue;
            ASSERT_EQ(near->state, all->state) << "round " << round << " id " << id;
            ASSERT_EQ(near->priority, all->priority) << "round " << round << " id " << id;
            ASSERT_EQ(near->index, all->index) << "round " << round << " id " << id;
        }
        connection.getGhostStream()->removeLeavingGhosts(true);
        whole.getGhostStream()->removeLeavingGhosts(true);
    }
    EXPECT_GT(connection.getGhostCount(), 0);
    EXPECT_LT(connection.getGhostCount(), static_cast<int>(objects.size()));
}

// Passes read what the state collection left (positions, speeds, owners,
// projectile marks) once per step. Over a seeded level where objects move,
// change speed and change owner between steps, every object's ghost must
// carry exactly the priority the object's own reading gives at that step,
// and an object owned by the viewing player or out of reach must have none.
TEST_F(ScopingTest, EachStepsPassesGiveThePrioritiesTheObjectsThemselvesGive)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(-800.0f, 800.0f);
    std::uniform_real_distribution<float> height(-20.0f, 120.0f);
    std::uniform_real_distribution<float> pace(-45.0f, 45.0f);
    std::vector<world::IObject*> objects;
    std::vector<physics::PointPhysicsNode*> nodes;
    for (int i = 0; i < 300; ++i) {
        world::IObject* o = world.make(math::Vec3(across(random), height(random), across(random)), 0.5f + (i % 4),
                                       0, nullptr, i % 13 == 0);
        physics::PointPhysicsNode* node = nullptr;
        if (i % 3 == 0) {
            node = new physics::PointPhysicsNode();
            o->setExtension(world::kExtPhysicsNode, node);
            node->release();
        }
        objects.push_back(o);
        nodes.push_back(node);
    }
    const float viewCone = player.getFieldOfView() * 0.5f * 1.3333334f;
    int scoped = 0, owned = 0, fast = 0;
    for (int round = 0; round < 30; ++round) {
        math::Mat4 at = math::Mat4::identity();
        at.setTranslation(math::Vec3(across(random) * 0.5f, height(random), across(random) * 0.5f));
        view = at;
        for (int i = 0; i < 40; ++i) {
            const std::size_t k = static_cast<std::size_t>(random() % objects.size());
            objects[k]->setAbsolutePosition(math::Vec3(across(random), height(random), across(random)));
            if (nodes[k])
                nodes[k]->setVelocity(math::Vec3(pace(random), pace(random), pace(random)));
        }
        services.owners.clear();
        for (int i = 0; i < 20; ++i)
            services.owners[objects[static_cast<std::size_t>(random() % objects.size())]] = 1 + (i % 2);
        scope();
        for (std::size_t k = 0; k < objects.size(); ++k) {
            world::IObject* o = objects[k];
            OwnerGroupMember item;
            item.owner = o;
            item.entry = world.entry(o);
            const float expected =
                connection.computePriority(item, viewCone, &player, view, 500.0f, 500.0f * 500.0f, false);
            if (expected > 0.0f) {
                ASSERT_EQ(priorityOf(o), expected) << "round " << round << " object " << k;
                ++scoped;
                if (nodes[k] && nodes[k]->getVelocity().lengthSquared() > 0.0f)
                    ++fast;
            } else {
                ASSERT_EQ(priorityOf(o), -1.0f) << "round " << round << " object " << k;
                owned += services.owners.count(o) && services.owners[o] == 1 ? 1 : 0;
            }
        }
    }
    // The level exercised what it is meant to: speeds, owners, reach.
    EXPECT_GT(scoped, 1000);
    EXPECT_GT(fast, 100);
    EXPECT_GT(owned, 50);
}

// Between steps the network is pumped without a state collection (the end
// of a round waits so for its clients): an object removed there leaves the
// owner groups and the step's scoping values at once, and the pumped pass
// scopes the rest as before.
TEST_F(ScopingTest, AnObjectRemovedBetweenCollectionsLeavesTheGroupsAtOnce)
{
    world::IObject* stays = world.make(math::Vec3(0.0f, 0.0f, 20.0f));
    world::IObject* goes = world.make(math::Vec3(5.0f, 0.0f, 30.0f));
    world::IObject* alsoStays = world.make(math::Vec3(-5.0f, 0.0f, 40.0f));
    scope();
    const float staysPriority = priorityOf(stays);
    const float alsoStaysPriority = priorityOf(alsoStays);
    ASSERT_GT(staysPriority, 0.0f);
    ASSERT_GT(priorityOf(goes), 0.0f);
    const auto removed = reinterpret_cast<std::uintptr_t>(world.entry(goes));
    world.destroy(goes);
    auto holds = [&](const RegistrationEntry* entry) { return reinterpret_cast<std::uintptr_t>(entry) == removed; };
    for (const auto& group : nm.getOwnerGroups())
        for (const OwnerGroupMember& member : group.second)
            EXPECT_FALSE(holds(member.entry)) << "an owner group still names the removed entry";
    const ScopingSnapshot& snapshot = nm.getScopingSnapshot(&services);
    for (const ScopingSnapshot::Group& group : snapshot.groups())
        for (std::uint32_t k = 0; k < group.count; ++k)
            EXPECT_FALSE(holds(snapshot.members(group)[k].entry)) << "the scoping values still name the removed entry";
    // The pumped pass, with no collection before it.
    connection.updateScoping(500.0f);
    EXPECT_EQ(priorityOf(stays), staysPriority);
    EXPECT_EQ(priorityOf(alsoStays), alsoStaysPriority);
    // The next step's collection finds the groups as they are.
    scope();
    EXPECT_EQ(priorityOf(stays), staysPriority);
    EXPECT_EQ(priorityOf(alsoStays), alsoStaysPriority);
}

} // namespace
