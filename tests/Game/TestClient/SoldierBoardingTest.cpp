// A client's soldier boarding the level's crew carrier on the whole server
// (the client over UDP on 127.0.0.1): the game server's move tells the
// soldier he sits in the carrier, his body rides in it through a second of
// steps, and leaving puts him back on his feet, out of the carrier.

#include "InProcessApp.h"

#include "Game/Common/NetworkManager.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/GameLogic/SpawnSystem/SpawnPoint.h"
#include "Game/Objects/GameLogicComp/ArmorGLComp.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/Game/Soldier.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>

namespace {

class SoldierBoardingTest : public testclient::InProcessAppTest {
protected:
    SoldierBoardingTest() : InProcessAppTest("qv_soldier_boarding") {}
};

float horizontalDistance(const math::Vec3& a, const math::Vec3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

TEST_F(SoldierBoardingTest, TheSoldierRidesInTheCarrierAndStandsOnHisOwnAfterLeavingIt)
{
    testclient::TestClient& client = join("Rae", false, 1);
    world::IPlayer* player = spawnedPlayer(client);
    ASSERT_NE(player, nullptr);
    auto* soldier = dynamic_cast<game::Soldier*>(player->getDefaultVehicle());
    ASSERT_NE(soldier, nullptr);
    game::PlayerControlObject* carrier = levelCarrier();
    ASSERT_NE(carrier, nullptr);
    game::IGameServer* server = game::findGameServer();
    ASSERT_NE(server, nullptr);

    ASSERT_TRUE(server->setPlayerControlObject(player, carrier, false, false));
    ASSERT_EQ(player->getVehicle(), carrier);
    EXPECT_EQ(soldier->getUsedVehicle(), static_cast<world::IObject*>(carrier)) << "told of boarding";
    ASSERT_EQ(world::getRoot(soldier), static_cast<world::IObject*>(carrier));
    physics::IPhysicsNode* body = physics::getPhysicsNode(soldier);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isDisabled()) << "the carrier carries him";
    const math::Mat4 seated = soldier->getTransformation();
    run([] { return false; }, 1.0);
    const math::Vec3 still = soldier->getTransformation().getTranslation();
    EXPECT_NEAR(still.x, seated.getTranslation().x, 1e-3f);
    EXPECT_NEAR(still.y, seated.getTranslation().y, 1e-3f) << "a second of steps leaves him in his seat";
    EXPECT_NEAR(still.z, seated.getTranslation().z, 1e-3f);

    ASSERT_TRUE(server->exitVehicle(player, true, true));
    EXPECT_EQ(player->getVehicle(), static_cast<world::IObject*>(soldier));
    EXPECT_EQ(soldier->getParent(), nullptr);
    EXPECT_EQ(soldier->getUsedVehicle(), nullptr) << "told of leaving";
    EXPECT_FALSE(soldier->isHiddenInVehicle());
    EXPECT_EQ(carrier->getOccupingPlayer(), nullptr);

    // Out on his own: enabled, at rest, and still where he got out a second
    // later (the soldier's step, not the carrier, holds him now).
    EXPECT_EQ(soldier->getFlags() & world::OFIsDisabled, 0u);
    EXPECT_FLOAT_EQ(body->getVelocity().y, 0.0f);
    const math::Vec3 out = soldier->getAbsolutePosition();
    run([] { return false; }, 1.0);
    const math::Vec3 later = soldier->getAbsolutePosition();
    EXPECT_TRUE(std::isfinite(later.x) && std::isfinite(later.y) && std::isfinite(later.z));
    EXPECT_LT(horizontalDistance(later, out), 0.5f);
    EXPECT_GT(later.y, out.y - 1.0f) << "not through the ground";
}

} // namespace

namespace {

class SpawnPoseTest : public testclient::InProcessAppTest {
protected:
    SpawnPoseTest() : InProcessAppTest("qv_spawn_pose") {}
};

// Team 1's spawn points ask for the low pose: Rae (human) spawns there in
// pose 2 and stays in it, and her soldier's armor knows the height she came
// in at.
TEST_F(SpawnPoseTest, AHumanSpawnsInThePointsPoseAndHisArmorKnowsTheSpawnHeight)
{
    for (const auto& entry : world::g_objectManager->getRegisteredObjects())
        if (auto* point = dynamic_cast<game::SpawnPoint*>(entry.second))
            point->setLowPoseRequested(true);
    testclient::TestClient& client = join("Rae", false, 1);
    world::IPlayer* player = spawnedPlayer(client);
    ASSERT_NE(player, nullptr);
    auto* soldier = dynamic_cast<game::Soldier*>(player->getDefaultVehicle());
    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(soldier->getPose(), 2);
    const float spawnHeight = soldier->getAbsolutePosition().y;
    run([] { return false; }, 1.0);
    EXPECT_EQ(soldier->getPose(), 2) << "the pose holds";
    auto* armor = dynamic_cast<game::ArmorGLComp*>(game::findArmor(soldier));
    ASSERT_NE(armor, nullptr);
    EXPECT_NEAR(armor->getHitHeight(), spawnHeight, 0.05f);
    EXPECT_GT(armor->getHitHeight(), 0.5f) << "not the armor's start value";
}

} // namespace
