// Scoping of the server connection: priorities by closeness, view cone and
// speed, the projectile bonus and larger radius, teammates, enemies around
// a reconnaissance source, the enclosing-vehicle rule, the demo recording
// scoping everything, and the pass limits of the send step.

#include "GhostTestSupport.h"
#include "NetworkTestSupport.h"

#include "Core/Math/Matrix.h"
#include "Core/Vars.h"
#include "Game/Common/GhostManager.h"
#include "Game/Common/GhostingServices.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/ServerConnection.h"

#include <gtest/gtest.h>

#include <map>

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

    std::vector<IPlayer*> players;
    std::map<world::IObject*, world::IObject*> enclosed;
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

} // namespace
