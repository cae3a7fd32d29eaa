// Death and revival of a content-built soldier: event 24 turns it into a
// ragdoll (of a small definition over the sample third-person skeleton)
// pushed on the bone of the body part hit, an explosion's push reaches the
// new ragdoll within half a second, a seated soldier gets none, and event 25
// brings it back lying.

#include "SoldierTestSupport.h"
#include "SoldierWorld.h"

#include "Animation/BoneAnimation/RagDoll.h"
#include "Animation/BoneAnimation/RagDollDefinition.h"
#include "Animation/BoneAnimation/RagDollManager.h"
#include "Game/Objects/Game/Soldier.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using game::Soldier;
using math::Vec3;

constexpr float kBodyStep = 1.0f / 30.0f;

class SoldierBodyTest : public soldiertest::SoldierFixture {
protected:
    void SetUp() override
    {
        SoldierFixture::SetUp();
        ragdolls = std::make_unique<anim::RagDollManager>();
        saved = anim::g_ragDollManager;
        anim::g_ragDollManager = ragdolls.get();
        ASSERT_TRUE(ragdolls->loadSkeleton(skeletons + "soldier_3p.skeleton"));
        for (int bone : {0, 2, 3, 6, 15, 16, 31, 47})
            ASSERT_TRUE(ragdolls->addParticle(bone, 1.0f)) << bone;
        run("ObjectTemplate.create Soldier sol\nObjectTemplate.skeleton3P " + skeletons + "soldier_3p.skeleton");
        soldierObject = objects->createObject(templates->findTemplate("sol"), 0, nullptr);
        ASSERT_NE(soldierObject, nullptr);
        s = static_cast<Soldier*>(game::asGameSoldier(soldierObject));
        soldierObject->setAbsolutePosition(Vec3(5.0f, 1.0f, 5.0f));
        soldierObject->setExtension(world::kExtArmor, &armor);
    }
    void TearDown() override
    {
        soldierObject->setExtension(world::kExtArmor, nullptr);
        objects->deleteObject(soldierObject);
        objects->processDestroyedObjects();
        anim::g_ragDollManager = saved;
        ragdolls.reset();
        SoldierFixture::TearDown();
    }

    // The force on the ragdoll particle of a bone.
    Vec3 forceOn(int bone)
    {
        anim::RagDoll* r = s->getRagdoll();
        const int index = r ? r->particleOfBone(bone) : -1;
        return index >= 0 ? r->particles()[static_cast<std::size_t>(index)].force : Vec3();
    }

    std::unique_ptr<anim::RagDollManager> ragdolls;
    anim::RagDollManager* saved = nullptr;
    soldierworld::StandInArmor armor;
    world::IObject* soldierObject = nullptr;
    Soldier* s = nullptr;
};

TEST_F(SoldierBodyTest, TheKillingHitPushesTheMappedBone)
{
    // Body parts and the bones they push; 255 (no part) and unknown parts
    // push the head.
    const std::pair<int, int> parts[] = {{1, 1}, {3, 2}, {17, 16}, {33, 32}, {255, 47}, {99, 47}};
    for (const auto& [part, bone] : parts)
        EXPECT_EQ(Soldier::ragdollBoneOfBodyPart(part), bone) << part;

    armor.hit.hasDirection = true;
    armor.hit.direction = Vec3(1.0f, -0.5f, 0.0f); // from above: the downward part is cut
    armor.hit.bodyPart = 255;
    armor.hit.strength = 0.5f;
    soldierObject->handleEvent(24, 0, 0);
    EXPECT_EQ(s->getRagdoll(), nullptr) << "the death waits for the update";
    s->update(kBodyStep, 0);
    ASSERT_NE(s->getRagdoll(), nullptr);
    EXPECT_TRUE(s->isDead());
    const Vec3 head = forceOn(47);
    EXPECT_FLOAT_EQ(head.x, 9000.0f * 0.5f) << "rd_hitForce times the hit's strength, along the hit";
    EXPECT_FLOAT_EQ(head.y, 0.0f) << "rd_hitUp 0: horizontal only";
    EXPECT_EQ(forceOn(0).x, 0.0f) << "only the mapped bone";
    EXPECT_FALSE(s->isRagdollSettled());
    // A dead soldier ignores hits and a second death changes nothing.
    const Vec3 zero;
    EXPECT_FALSE(soldierObject->onHit(nullptr, zero, zero, zero, 0, 0, nullptr, nullptr));
    anim::RagDoll* first = s->getRagdoll();
    s->die();
    EXPECT_EQ(s->getRagdoll(), first);

    // Revival: no ragdoll, lying, revived, and the physics side awake.
    soldierObject->handleEvent(25, 0, 0);
    EXPECT_EQ(s->getRagdoll(), nullptr);
    EXPECT_EQ(s->getPose(), game::SPLying);
    EXPECT_TRUE(s->isRevived());
    EXPECT_TRUE(s->isRagdollSettled());
}

TEST_F(SoldierBodyTest, WithoutAHitDirectionTheHeadIsPushedForwardAndAnExplosionReachesTheRagdoll)
{
    soldierObject->handleEvent(24, 0, 0);
    s->update(kBodyStep, 0);
    ASSERT_NE(s->getRagdoll(), nullptr);
    const Vec3 head = forceOn(47);
    EXPECT_FLOAT_EQ(head.z, 1.0f) << "yaw 0 faces +z";
    soldierObject->handleEvent(25, 0, 0);

    // An explosion just before death pushes the whole new ragdoll.
    s->addExplosionForce(Vec3(0.0f, 10.0f, 0.0f));
    soldierObject->handleEvent(24, 0, 0);
    s->update(kBodyStep, 0);
    ASSERT_NE(s->getRagdoll(), nullptr);
    EXPECT_GT(forceOn(0).y, 0.0f);
    soldierObject->handleEvent(25, 0, 0);

    // One older than half a second is dropped.
    s->addExplosionForce(Vec3(0.0f, 10.0f, 0.0f));
    for (int i = 0; i < 16; ++i)
        s->update(kBodyStep, 0);
    soldierObject->handleEvent(24, 0, 0);
    s->update(kBodyStep, 0);
    ASSERT_NE(s->getRagdoll(), nullptr);
    EXPECT_EQ(forceOn(0).y, 0.0f);
}

TEST_F(SoldierBodyTest, TheBodyFollowsAMovingRagdollAndAtRestStaysOutOfTheCullerQueue)
{
    // Constraints give the ragdoll something to simulate when it is stepped.
    for (auto [a, b] : {std::pair{0, 2}, {2, 3}, {3, 47}, {0, 6}, {0, 15}, {0, 16}, {16, 31}})
        ragdolls->addConstraint(a, b);
    soldierObject->handleEvent(24, 0, 0);
    s->update(kBodyStep, 0);
    anim::RagDoll* r = s->getRagdoll();
    ASSERT_NE(r, nullptr);
    const auto middle = [r] {
        return r->particles()[static_cast<std::size_t>(r->particleOfBone(anim::RagDollDefinition::kMiddleBone))].position;
    };
    const auto followsMiddle = [&] {
        const math::Mat4& m = soldierObject->getAbsoluteTransformation();
        const Vec3 p = middle();
        return m.m[12] == p.x && m.m[13] == p.y && m.m[14] == p.z && m.m[0] == 1.0f && m.m[5] == 1.0f &&
               m.m[10] == 1.0f;
    };
    EXPECT_TRUE(followsMiddle());
    objects->processCullerUpdates();
    ASSERT_FALSE(soldierObject->isCullerUpdateQueued());
    // Nothing steps the ragdoll: the body stays where it is and is not
    // queued for its cullers again.
    for (int i = 0; i < 3; ++i) {
        s->update(kBodyStep, 0);
        EXPECT_FALSE(soldierObject->isCullerUpdateQueued()) << i;
        EXPECT_TRUE(followsMiddle()) << i;
    }
    // A stepped ragdoll falls: the body follows it and is queued each step.
    for (int i = 0; i < 3; ++i) {
        const Vec3 before = middle();
        ragdolls->update(false, Vec3(), Vec3(0.0f, 0.0f, 1.0f), kBodyStep);
        ASSERT_NE(middle().y, before.y) << i;
        s->update(kBodyStep, 0);
        EXPECT_TRUE(followsMiddle()) << i;
        EXPECT_TRUE(soldierObject->isCullerUpdateQueued()) << i;
        objects->processCullerUpdates();
    }
}

TEST_F(SoldierBodyTest, ASeatedSoldierGetsNoRagdoll)
{
    auto* t = new worldtest::TestTemplate("seat");
    auto* seat = new worldtest::CountingObject(t);
    seat->addChild(soldierObject);
    soldierObject->handleEvent(24, 0, 0);
    s->update(kBodyStep, 0);
    EXPECT_EQ(s->getRagdoll(), nullptr);
    EXPECT_EQ(s->getCharacterMode(), game::CMThirdPerson);
    seat->removeChild(soldierObject);
    seat->release();
    t->release();
}

} // namespace

namespace {

TEST(SoldierHitReactionTest, BodyPartsAndSidesChooseTheTrigger)
{
    struct Row {
        int part;
        bool front;
        const char* trigger;
    } rows[] = {
        {15, true, "hitFrontLeft"},   {17, false, "hitBackLeft"},  {31, true, "hitFrontRight"},
        {33, false, "hitBackRight"},  {47, true, "hitFrontHead"},  {47, false, "hitBackHead"},
        {255, true, "hitFrontBody"},  {3, false, "hitBackBody"},
    };
    for (const Row& r : rows)
        EXPECT_STREQ(game::Soldier::hitReactionTrigger(r.part, r.front), r.trigger) << r.part << " " << r.front;
}

} // namespace
