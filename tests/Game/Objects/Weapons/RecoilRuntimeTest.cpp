// The recoil runtimes on a real soldier and firearm: the graphs built when
// the component is filed, the forces drawn from the applied input's
// sequence number, the recoil of the steps after a shot, and the weapon's
// kick and return with the push on its root.

#include "AimTestSupport.h"

#include "Game/Objects/Weapons/AimComponents/RecoilCompRuntime.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using game::SoldierBasedRecoilCompRuntime;
using game::WeaponBasedRecoilCompRuntime;

class RecoilRuntimeTest : public aimtest::AimFixture {
protected:
    template <class Runtime>
    Runtime* weapon(bool held = true)
    {
        return weaponWith<Runtime, game::IRecoilComp>(game::kIdRecoilComp, held, nullptr);
    }
    // The recoil component of a weapon object made elsewhere.
    template <class Runtime>
    static Runtime* recoilOf(world::IObject* object)
    {
        auto* family = static_cast<game::IRecoilComp*>(object->getExtension(game::kIdRecoilComp, game::kIdRecoilComp));
        return static_cast<Runtime*>(family);
    }
};

TEST_F(RecoilRuntimeTest, GraphsAreBuiltWhenTheComponentIsFiled)
{
    gun("SoldierBasedRecoilComp", "");
    auto* component = static_cast<game::SoldierBasedRecoilComp*>(
        templates->findTemplate("gun")->getComponent(game::SoldierBasedRecoilComp::kFamilyId));
    ASSERT_NE(component, nullptr);
    const std::vector<float>& graph = component->getRecoilGraph();
    ASSERT_EQ(graph.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(graph[i], -2.0f / 204.0f * static_cast<float>((i + 1) * (i + 1)), 1e-6f) << i;
    const std::vector<float>& goBack = component->getGoBackGraph();
    ASSERT_EQ(goBack.size(), 10u);
    EXPECT_NEAR(std::accumulate(goBack.begin(), goBack.end(), 0.0f), 0.0f, 1e-5f) << "the return balances the kick";

    // Later changes do not rebuild; a new component takes them.
    run("ObjectTemplate.recoil.recoilGraphFrameCount 3");
    EXPECT_EQ(component->getRecoilGraph().size(), 8u);
    gun("SoldierBasedRecoilComp", "ObjectTemplate.recoil.goBackOnRecoil 0\n"
                                  "ObjectTemplate.recoil.recoilGraphFrameCount 1");
    component = static_cast<game::SoldierBasedRecoilComp*>(
        templates->findTemplate("gun")->getComponent(game::SoldierBasedRecoilComp::kFamilyId));
    component->buildGraphs();
    EXPECT_EQ(component->getRecoilGraph(), std::vector<float>{-2.0f});
    EXPECT_TRUE(component->getGoBackGraph().empty());
}

TEST_F(RecoilRuntimeTest, AShotRecoilsAlongTheGraphForTheStepsAfterIt)
{
    gun("SoldierBasedRecoilComp", "");
    run("ObjectTemplate.recoil.hasRecoilForce 1\n"
        "ObjectTemplate.recoil.goBackOnRecoil 0\n"
        "ObjectTemplate.recoil.recoilForceUp CRD_NONE/3/0/0\n"
        "ObjectTemplate.recoil.recoilForceLeftRight CRD_NONE/-1/0/0");
    auto* component = static_cast<game::SoldierBasedRecoilComp*>(
        templates->findTemplate("gun")->getComponent(game::SoldierBasedRecoilComp::kFamilyId));
    component->buildGraphs();
    const std::vector<float> graph = component->getRecoilGraph();
    game::GenericFireArm* arm = nullptr;
    auto* recoil = weaponWith<SoldierBasedRecoilCompRuntime, game::IRecoilComp>(game::kIdRecoilComp, true, &arm);
    ASSERT_NE(recoil, nullptr);
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(recoil->getRecoilUp(), 0.0f) << "no shot yet";
    core::setTick(100);
    recoil->onProjectileLaunched(shot(nullptr));
    EXPECT_FLOAT_EQ(recoil->getRecoilUp(), 3.0f * graph[7]);
    EXPECT_FLOAT_EQ(recoil->getRecoilLeftRight(), -1.0f * graph[7]);
    // The firearm answers its holder with the same kick.
    EXPECT_FLOAT_EQ(arm->getRecoilFloat71(), 3.0f * graph[7]);
    EXPECT_FLOAT_EQ(arm->getRecoilFloat72(), -1.0f * graph[7]);
    core::setTick(106);
    EXPECT_FLOAT_EQ(recoil->getRecoilUp(), 3.0f * graph[1]);
    core::setTick(107);
    EXPECT_EQ(recoil->getRecoilUp(), 0.0f);
    core::setTick(500);
    EXPECT_EQ(recoil->getRecoilUp(), 0.0f);

    // A weapon in no soldier's hands records nothing; without the force
    // nothing answers.
    auto* loose = weapon<SoldierBasedRecoilCompRuntime>(false);
    loose->onProjectileLaunched(shot(nullptr));
    EXPECT_EQ(loose->getRecoilUp(), 0.0f);
    recoil->onProjectileLaunched(shot(nullptr));
    run("ObjectTemplate.recoil.hasRecoilForce 0");
    EXPECT_EQ(recoil->getRecoilUp(), 0.0f);
    EXPECT_FALSE(recoil->hasRecoilForce());
}

TEST_F(RecoilRuntimeTest, ForcesRepeatForOneInputSequenceNumberAndZoomScalesThem)
{
    gun("SoldierBasedRecoilComp", "ObjectTemplate.recoil.hasRecoilForce 1\n"
                                  "ObjectTemplate.recoil.zoomModifier 0.5\n"
                                  "ObjectTemplate.recoil.recoilForceUp CRD_NORMAL/1/0.5/0\n"
                                  "ObjectTemplate.recoil.recoilForceLeftRight CRD_UNIFORM/-1/1/1");
    auto* recoil = weapon<SoldierBasedRecoilCompRuntime>();
    struct Draw {
        float up, leftRight;
    };
    auto drawAt = [&](int sequence) {
        game::setAppliedInputSequence(sequence);
        recoil->onProjectileLaunched(shot(nullptr));
        return Draw{recoil->getForceUp(), recoil->getForceLeftRight()};
    };
    const Draw first = drawAt(5);
    math::RandomGenerator elsewhere(77);
    elsewhere.normal(); // leaves half a pair pending
    const Draw again = drawAt(5);
    EXPECT_EQ(first.up, again.up);
    EXPECT_EQ(first.leftRight, again.leftRight);
    EXPECT_NE(drawAt(6).up, first.up);
    // Sequence numbers whose seed would be a fixed point still draw.
    for (int sequence : {0, 0x7fffffff, -1})
        EXPECT_TRUE(std::isfinite(drawAt(sequence).up)) << sequence;

    recoil->setZoomed(2);
    EXPECT_FLOAT_EQ(recoil->getZoomModifier(), 0.5f);
    const Draw zoomed = drawAt(5);
    EXPECT_FLOAT_EQ(zoomed.up, first.up * 0.5f);
    EXPECT_FLOAT_EQ(zoomed.leftRight, first.leftRight * 0.5f);
    recoil->deactivate(false);
    EXPECT_FLOAT_EQ(recoil->getZoomModifier(), 1.0f);
}

TEST_F(RecoilRuntimeTest, AMountedWeaponKicksFifteenStepsReturnsOverThirtyAndPushesItsRoot)
{
    gun("WeaponBasedRecoilComp", "ObjectTemplate.recoil.recoilSpeed 3.14\n"
                                 "ObjectTemplate.recoil.recoilSpeedGB 1.57\n"
                                 "ObjectTemplate.recoil.recoilSize 2\n"
                                 "ObjectTemplate.recoil.recoilForce 20");
    // A weapon mounted on a root with a node; its rest position.
    world::IObject* root = projectile(math::Vec3(0.0f, 0.0f, 0.0f));
    world::IObject* object = templates->findTemplate("gun")->createObject();
    object->initialize();
    root->addChild(object);
    math::Mat4 local = object->getTransformation();
    local.m[12] = 1.0f;
    local.m[13] = 2.0f;
    local.m[14] = 3.0f;
    object->setTransformation(local);
    auto* recoil = recoilOf<WeaponBasedRecoilCompRuntime>(object);
    ASSERT_NE(recoil, nullptr);
    core::setTick(10);
    recoil->onProjectileLaunched(shot(nullptr));
    EXPECT_EQ(recoil->getKickEndTick(), 25u);
    EXPECT_EQ(recoil->getGoBackEndTick(), 55u);
    EXPECT_EQ(physics::getPhysicsNode(root)->getAcceleration(), math::Vec3(0.0f, 0.0f, -20.0f))
        << "the root is pushed back along the weapon's forward axis";

    // Full size back (0.05 along -z) at the end of the kick, half-way back
    // 15 steps later, at rest after the return.
    const auto zAt = [&](unsigned tick) {
        core::setTick(tick);
        recoil->update(1.0f / 30.0f, 0);
        return object->getTransformation().m[14];
    };
    EXPECT_NEAR(zAt(10), 3.0f, 1e-3f);
    EXPECT_NEAR(zAt(25), 3.0f - 0.05f, 1e-5f);
    EXPECT_NEAR(zAt(40), 3.0f - 0.025f, 1e-5f);
    EXPECT_FLOAT_EQ(zAt(56), 3.0f);
    EXPECT_EQ(recoil->getKickEndTick(), 0u);
    EXPECT_FLOAT_EQ(object->getTransformation().m[12], 1.0f) << "only along the forward axis";

    // A second shot during the kick restarts it but keeps the first rest.
    core::setTick(60);
    recoil->onProjectileLaunched(shot(nullptr));
    zAt(70);
    recoil->onProjectileLaunched(shot(nullptr));
    EXPECT_EQ(recoil->getRestPosition(), math::Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(recoil->getKickEndTick(), 85u);
}

} // namespace
