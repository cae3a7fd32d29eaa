// The server's projectile hit: the direct hit's damage, a bounce, or a
// ricochet or a penetration by the two materials' hardness and the impact
// angle, nothing for a projectile held by a parent, and the hit tick noted
// once.

#include "GameLogicTestSupport.h"
#include "RulesTestSupport.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/MaterialSystem/Material.h"
#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Common/IProjectile.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Physics/ResponseServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game::test {
namespace {

// A projectile that records the attempts it is asked for.
class HitRulesProjectile final : public world::Object, public IProjectile {
public:
    HitRulesProjectile() : world::Object(nullptr) {}
    void* queryInterface(int id) override
    {
        return id == physics::kIdProjectile ? static_cast<IProjectile*>(this) : world::Object::queryInterface(id);
    }
    void detonate(bool) override {}
    bool bouncesOffMaterial(int) override { return bounces; }
    bool tryRicochet(const math::Vec3&, const math::Vec3&, const math::Vec3&, float factor) override
    {
        attempts.push_back("ricochet " + std::to_string(factor));
        return true;
    }
    bool tryPenetrate(world::IObject*, const math::Vec3&, int, int, float factor) override
    {
        attempts.push_back("penetrate " + std::to_string(factor));
        return true;
    }
    void setFirstHitTick(unsigned tick) override { firstHitTick = tick; }
    unsigned getFirstHitTick() override { return firstHitTick; }
    bool getHasDetonated() override { return false; }
    int getDetonationMaterial() override { return 0; }
    math::Vec3 getDetonationPoint() override { return {}; }
    world::IObject* getHitObject() override { return nullptr; }
    void setDetonation(int, const math::Vec3&, unsigned, world::IObject*) override {}
    void stopFlight() override {}
    world::IObject* getLocalPrediction(float& spawnTimeMs) override
    {
        spawnTimeMs = 0.0f;
        return nullptr;
    }

    world::IPlayer* getOwningPlayer() override { return owner; }

    bool bounces = false;
    world::IPlayer* owner = nullptr;
    unsigned firstHitTick = 0;
    std::vector<std::string> attempts;

protected:
    ~HitRulesProjectile() override = default;
};

class ProjectileHitRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logic = &g.createServerGameLogic();
        materials = new MaterialManager();
        g_materialManager = materials;
        // A new manager numbers its materials from 0.
        materials->createMaterial("soft", nullptr);
        materials->createMaterial("hard", nullptr)->setProjectileCollisionHardness(1.0f);
        ASSERT_NE(materials->getMaterialPtr(1), nullptr);
        ASSERT_FLOAT_EQ(materials->getMaterialPtr(1)->getProjectileCollisionHardness(), 1.0f);
        shell = new HitRulesProjectile();
    }
    void TearDown() override
    {
        shell->setParent(nullptr);
        shell->destroy(false);
        shell->release();
        rulestest::releaseObjects(objects);
        g_materialManager = nullptr;
        materials->release();
    }
    bool hit(const math::Vec3& velocity, int material, int hitMaterial)
    {
        return projectileRules().handleProjectileHit(shell, nullptr, velocity, math::Vec3(0, 1, 0), math::Vec3(),
                                                     material, hitMaterial);
    }

    GameLogicEnvironment g;
    ServerGameLogic* logic = nullptr;
    MaterialManager* materials = nullptr;
    HitRulesProjectile* shell = nullptr;
    std::vector<rulestest::RulesObject*> objects;
    const int soft = 0;
    const int hard = 1;
};

TEST_F(ProjectileHitRulesTest, TheMaterialsAndTheAngleChooseRicochetOrPenetration)
{
    ASSERT_NE(getProjectileRules(), nullptr);
    core::setTick(12);
    // Straight down on two hard materials: no ricochet.
    EXPECT_FALSE(hit(math::Vec3(0, -100, 0), hard, hard));
    // Grazing on two hard materials: a ricochet with its strength.
    EXPECT_FALSE(hit(math::Vec3(100, -1, 0), hard, hard));
    // A soft material never ricochets.
    EXPECT_FALSE(hit(math::Vec3(100, -1, 0), hard, soft));
    ASSERT_EQ(shell->attempts.size(), 3u);
    EXPECT_EQ(shell->attempts[0], "penetrate 1.000000");
    EXPECT_EQ(shell->attempts[1].substr(0, 8), "ricochet");
    EXPECT_EQ(shell->attempts[2], "penetrate 1.000000");
    EXPECT_EQ(shell->firstHitTick, 12u);
    core::setTick(20);
    hit(math::Vec3(0, -100, 0), hard, hard);
    EXPECT_EQ(shell->firstHitTick, 12u) << "the first hit's tick stays";
}

// A hit on an object goes to the damage model once, at the projectile's
// position plus the contact offset, before the ricochet or penetration; a
// hit on the ground damages nothing.
TEST_F(ProjectileHitRulesTest, AHitOnAnObjectReachesTheDamageModel)
{
    rulestest::RulesDamageModel model;
    auto* target = new rulestest::RulesObject(rulestest::RulesObject::Soldier, 2);
    objects.push_back(target);
    shell->setAbsolutePosition(math::Vec3(1, 2, 3));
    EXPECT_FALSE(projectileRules().handleProjectileHit(shell, target, math::Vec3(0, 0, 100), math::Vec3(0, 0, -1),
                                                        math::Vec3(0, 0, 0.5f), hard, soft));
    ASSERT_EQ(model.projectileHits.size(), 1u);
    const HitRecord& record = model.projectileHits[0];
    EXPECT_EQ(record.projectile, shell);
    EXPECT_EQ(record.target, target);
    EXPECT_EQ(record.position, math::Vec3(1, 2, 3.5f));
    EXPECT_EQ(record.material, hard);
    EXPECT_EQ(record.targetMaterial, soft);
    EXPECT_EQ(shell->attempts, std::vector<std::string>{"penetrate 1.000000"}) << "the hit still goes on";
    hit(math::Vec3(0, -100, 0), hard, hard);
    EXPECT_EQ(model.projectileHits.size(), 1u) << "the ground takes no damage";
}

TEST_F(ProjectileHitRulesTest, ABouncingProjectileTriesItsRicochetAndAHeldOneIsLeftAlone)
{
    shell->bounces = true;
    EXPECT_TRUE(hit(math::Vec3(0, -100, 0), soft, soft)) << "the bounce's physics response follows";
    EXPECT_EQ(shell->attempts, std::vector<std::string>{"ricochet 1.000000"});
    auto* carrier = new rulestest::RulesObject(rulestest::RulesObject::Vehicle, 1);
    objects.push_back(carrier);
    carrier->addChild(shell);
    EXPECT_FALSE(hit(math::Vec3(0, -100, 0), soft, soft));
    EXPECT_EQ(shell->attempts.size(), 1u) << "nothing for a projectile with a parent";
    carrier->removeChild(shell);
}

// A reviving projectile: its hit on a part of a downed team mate's soldier
// goes to the damage model's soldier entry for the soldier, with the tool's
// damage and restored share, and the spent spark goes no further; a hit on
// a vehicle is an ordinary hit.
TEST_F(ProjectileHitRulesTest, AReviveHitOnADownedMateReachesTheSoldierEntryAndAVehicleHitIsOrdinary)
{
    rulestest::RulesDamageModel model;
    rulestest::RulesPlayer medic(1, 1);
    rulestest::RulesPlayer mate(2, 1);
    mate.manDown = true;
    shell->owner = &medic;
    auto* soldier = new rulestest::RulesObject(rulestest::RulesObject::Soldier, 1);
    auto* part = new rulestest::RulesObject(rulestest::RulesObject::Vehicle, 1);
    auto* tank = new rulestest::RulesObject(rulestest::RulesObject::Vehicle, 1);
    objects.insert(objects.end(), {soldier, part, tank});
    soldier->seat(&mate);
    soldier->addChild(part);
    EXPECT_FALSE(projectileRules().handleResurrectProjectileHit(shell, part, 20.0f, 0.3f, math::Vec3(0, 0, 30),
                                                                math::Vec3(0, 0, -1), math::Vec3(), hard, soft));
    ASSERT_EQ(model.soldierHitRecords.size(), 1u);
    const HitRecord& record = model.soldierHitRecords[0];
    EXPECT_EQ(record.target, soldier);
    EXPECT_EQ(record.shooter, &medic);
    EXPECT_FLOAT_EQ(record.damage, 20.0f);
    EXPECT_FLOAT_EQ(record.restoreShare, 0.3f);
    EXPECT_TRUE(model.projectileHits.empty());
    EXPECT_EQ(shell->attempts, std::vector<std::string>{"penetrate 1.000000"});

    projectileRules().handleResurrectProjectileHit(shell, tank, 20.0f, 0.3f, math::Vec3(0, 0, 30),
                                                   math::Vec3(0, 0, -1), math::Vec3(), hard, soft);
    EXPECT_EQ(model.soldierHitRecords.size(), 1u);
    ASSERT_EQ(model.projectileHits.size(), 1u);
    EXPECT_EQ(model.projectileHits[0].target, tank);
    soldier->removeChild(part);
}

} // namespace
} // namespace game::test
