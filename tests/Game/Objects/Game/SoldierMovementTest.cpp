// The soldier's input and per-step update in a small world: a content-built
// soldier with the soldier physics node, the soldier response and the
// built-in soldier collision mesh on a flat terrain whose water height the
// test chooses; each step runs the soldier's input, the response's terrain
// contacts, resolution and grip, the node and the soldier's update.

#include "SoldierTestSupport.h"

#include "SoldierWorld.h"

#include "../../GameLogic/PlayerTestObjects.h"
#include "../../../Scene/Object/NeutralPlayer.h"
#include "Game/Objects/Game/SoldierRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using game::Soldier;
using math::Vec3;
using soldierworld::kSoldierWorldStep;

class SoldierMovementTest : public soldiertest::SoldierFixture {
protected:
    void SetUp() override
    {
        SoldierFixture::SetUp();
        sw = std::make_unique<soldierworld::SoldierWorld>();
        ASSERT_TRUE(sw->meshLoaded);
        game::setSoldierRules(&rules);
        run("ObjectTemplate.create Soldier mover\nObjectTemplate.sprintLossAtJump 0.3");
        w = sw->add(templates->findTemplate("mover"));
        ASSERT_NE(w, nullptr);
        s = w->soldier;
        soldierObject = s;
        node = w->node;
        response = w->response;
        terrain = sw->terrain;
    }
    void TearDown() override
    {
        sw.reset();
        game::setSoldierRules(nullptr);
        SoldierFixture::TearDown();
    }

    void step(const io::PlayerInputFrame& record) { sw->step(*w, record); }
    void steps(int count, const io::PlayerInputFrame& record)
    {
        for (int i = 0; i < count; ++i)
            step(record);
    }
    float horizontalSpeed()
    {
        const Vec3 v = node->getVelocity();
        return std::sqrt(v.x * v.x + v.z * v.z);
    }

    std::unique_ptr<soldierworld::SoldierWorld> sw;
    soldierworld::WorldSoldier* w = nullptr;
    soldierworld::RecordingRules rules;
    soldierworld::FlatTerrain* terrain = nullptr;
    physics::SoldierPhysicsNode* node = nullptr;
    physics::SoldierResponse* response = nullptr;
    world::IObject* soldierObject = nullptr;
    Soldier* s = nullptr;
};

TEST_F(SoldierMovementTest, WalksAt3Point9AndSprintsAfterAQuarterSecond)
{
    const io::PlayerInputFrame forward = soldierworld::inputRecord({{3, 1.0f}});
    steps(90, forward);
    EXPECT_TRUE(response->isOnGround());
    EXPECT_NEAR(s->getSmoothedForward(), 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(s->getCurrentSpeed(), 3.9f);
    EXPECT_NEAR(horizontalSpeed(), 3.9f, 0.05f);
    EXPECT_GT(soldierObject->getAbsolutePosition().z, 5.0f) << "it walked along its forward axis";

    // The sprint: requested before every step.
    auto sprintStep = [&] {
        soldierObject->handleEvent(42, 0, 0);
        step(forward);
    };
    sprintStep(); // the boost starts in this step's update
    ASSERT_TRUE(s->isSprinting());
    sprintStep(); // the speed index follows in the next input
    EXPECT_EQ(s->getSpeedIndex(), 4);
    EXPECT_FLOAT_EQ(s->state().transitionDuration, 0.25f);
    EXPECT_NEAR(s->getCurrentSpeed(), 3.9f + 2.4f * (kSoldierWorldStep / 0.25f), 1e-4f);
    for (int i = 0; i < 6; ++i)
        sprintStep();
    EXPECT_LT(s->getCurrentSpeed(), 6.3f) << "7 steps are less than a quarter second";
    sprintStep();
    EXPECT_FLOAT_EQ(s->getCurrentSpeed(), 6.3f);
    steps(1, forward); // no request: the boost stops
    EXPECT_FALSE(s->isSprinting());
}

// A player held still after his weapon's launch does not walk; once free
// he does.
TEST_F(SoldierMovementTest, APlayerHeldStillByHisWeaponDoesNotWalk)
{
    class HeldPlayer final : public worldtest::NeutralPlayer {
    public:
        bool setVehicle(world::IObject* object, int, bool) override
        {
            vehicle = object;
            return true;
        }
        bool isHeldStill() override { return held; }
        bool held = true;
    } player;
    ASSERT_TRUE(s->enter(&player));
    const io::PlayerInputFrame forward = soldierworld::inputRecord({{3, 1.0f}, {0, 1.0f}});
    const Vec3 start = soldierObject->getAbsolutePosition();
    steps(30, forward);
    const Vec3 held = soldierObject->getAbsolutePosition();
    EXPECT_NEAR(held.x, start.x, 0.01f);
    EXPECT_NEAR(held.z, start.z, 0.01f);
    player.held = false;
    steps(30, forward);
    EXPECT_GT((soldierObject->getAbsolutePosition() - held).length(), 1.0f) << "free, it walks";
    s->exit(&player);
}

// The look turns the body once it passes the 40 degrees a look may turn
// alone, and the soldier's transformation faces where it turned; walking
// on, it walks that way.
TEST_F(SoldierMovementTest, TheBodyTurnsWithTheLookAndItsTransformationFacesThatWay)
{
    steps(5, soldierworld::inputRecord({}));
    steps(30, soldierworld::inputRecord({{4, 1.0f}}));
    const float yaw = s->getYaw();
    EXPECT_GT(std::fabs(yaw), 45.0f) << "the body turned past the look's own 40 degrees";
    const float radians = yaw * 3.14159265f / 180.0f;
    const Vec3 facing = soldierObject->getAbsoluteTransformation().getRow(2);
    EXPECT_NEAR(facing.x, std::sin(radians), 1e-3f);
    EXPECT_NEAR(facing.z, std::cos(radians), 1e-3f);
    const Vec3 start = soldierObject->getAbsolutePosition();
    steps(30, soldierworld::inputRecord({{3, 1.0f}}));
    const Vec3 walked = soldierObject->getAbsolutePosition() - start;
    const Vec3 now = soldierObject->getAbsoluteTransformation().getRow(2);
    ASSERT_GT(std::sqrt(walked.x * walked.x + walked.z * walked.z), 1.0f);
    EXPECT_GT((walked.x * now.x + walked.z * now.z) / std::sqrt(walked.x * walked.x + walked.z * walked.z), 0.99f)
        << "it walks the way it faces";
}

// A bot walks a soldier by splitting the way it wants to go along the
// soldier's transformation: its forward row into the throttle, its right row
// into the strafe, each as the signed square root the soldier squares back.
// After the body turned, such a split walks the soldier the wanted way, for
// ways ahead, aside and behind it.
TEST_F(SoldierMovementTest, StickInputsSplitAlongTheTransformationWalkTheWantedWayAfterATurn)
{
    steps(5, soldierworld::inputRecord({}));
    steps(30, soldierworld::inputRecord({{4, 1.0f}}));
    ASSERT_GT(std::fabs(s->getYaw()), 45.0f) << "the body turned away from its spawn heading";
    // A few steps ahead let the body catch up with the look.
    steps(30, soldierworld::inputRecord({{3, 1.0f}}));
    steps(20, soldierworld::inputRecord({}));
    for (const float offset : {50.0f, -90.0f, 160.0f}) {
        SCOPED_TRACE(offset);
        const math::Mat4 facing = soldierObject->getAbsoluteTransformation();
        const Vec3 forward = facing.getRow(2);
        const Vec3 right = facing.getRow(0);
        const float heading = std::atan2(forward.x, forward.z) + offset * 3.14159265f / 180.0f;
        const Vec3 wanted(std::sin(heading), 0.0f, std::cos(heading));
        const auto stick = [](float share) {
            return share < 0.0f ? -std::sqrt(-share) : std::sqrt(share);
        };
        const float ahead = forward.x * wanted.x + forward.z * wanted.z;
        const float aside = right.x * wanted.x + right.z * wanted.z;
        const Vec3 start = soldierObject->getAbsolutePosition();
        steps(40, soldierworld::inputRecord({{3, stick(ahead)}, {0, stick(aside)}}));
        const Vec3 walked = soldierObject->getAbsolutePosition() - start;
        const float length = std::sqrt(walked.x * walked.x + walked.z * walked.z);
        ASSERT_GT(length, 1.0f);
        EXPECT_GT((walked.x * wanted.x + walked.z * wanted.z) / length, 0.97f);
        steps(20, soldierworld::inputRecord({}));
    }
}

TEST_F(SoldierMovementTest, LyingDownTakesHalfASecondAndLiftsTheSoldier)
{
    steps(5, soldierworld::inputRecord({}));
    const float y = soldierObject->getAbsolutePosition().y;
    sw->applyPoseChanges = false;
    step(soldierworld::inputRecord({{37, 1.0f}}));
    EXPECT_EQ(s->getWantedPose(), game::SPLying);
    EXPECT_FLOAT_EQ(s->state().timers[3], 1.0f - kSoldierWorldStep) << "T4 runs";
    EXPECT_GT(soldierObject->getAbsolutePosition().y, y + 0.2f) << "lifted by 0.3 as it lies down";
    physics::getResponseGameServices()->applyPoseChange(soldierObject);
    EXPECT_EQ(s->getPose(), game::SPLying);
    EXPECT_EQ(s->getSpeedIndex(), 0);
    EXPECT_FLOAT_EQ(s->state().transitionDuration, 0.5f);
    // A held lie key is one press.
    sw->applyPoseChanges = true;
    steps(40, soldierworld::inputRecord({{37, 1.0f}}));
    EXPECT_EQ(s->getPose(), game::SPLying);
    // Released and pressed again after T4: it gets up.
    step(soldierworld::inputRecord({}));
    step(soldierworld::inputRecord({{37, 1.0f}}));
    EXPECT_EQ(s->getPose(), game::SPStanding);
    EXPECT_GT(s->state().timers[2], 0.0f) << "T3 blocks jumping after getting up";
}

TEST_F(SoldierMovementTest, AJumpCostsEnergyButNeverBelowZeroAndRecoveryWaits)
{
    steps(5, soldierworld::inputRecord({}));
    ASSERT_TRUE(response->isOnGround());
    s->sprintState().setEnergy(0.1f);
    s->handlePlayerInput(nullptr, soldierworld::inputRecord({{9, 1.0f}}), kSoldierWorldStep, 0);
    EXPECT_EQ(s->getSprintEnergy(), 0.0f) << "0.1 less the 0.3 of a jump stops at 0";
    EXPECT_FLOAT_EQ(node->getVelocity().y, 6.0f) << "the jump's vertical speed";
    EXPECT_FLOAT_EQ(s->state().timers[0], 1.0f);
    EXPECT_FLOAT_EQ(s->state().jumpTimers[1], 2.0f);
    s->update(kSoldierWorldStep, 0);
    EXPECT_GT(s->state().timers[5], 0.0f) << "T6 holds the recovery";
    steps(20, soldierworld::inputRecord({}));
    EXPECT_EQ(s->getSprintEnergy(), 0.0f) << "no recovery while T6 runs";
    steps(30, soldierworld::inputRecord({}));
    EXPECT_GT(s->getSprintEnergy(), 0.0f);
    // No start without energy to spare: the limit is 0.2.
    soldierObject->handleEvent(42, 0, 0);
    step(soldierworld::inputRecord({}));
    EXPECT_FALSE(s->isSprinting());
}

TEST_F(SoldierMovementTest, LyingUnderWaterDrownsIn3Seconds)
{
    soldierObject->setExtension(world::kExtResponse, nullptr);
    soldierObject->setExtension(world::kExtPhysicsNode, nullptr);
    terrain->water = 5.0f;
    s->setWantedPose(game::SPLying);
    s->applyPoseChange();
    s->setWantedPose(game::SPStanding); // wants up, but the pose does not change here
    for (int i = 0; i < 90; ++i) {
        s->handlePlayerInput(nullptr, soldierworld::inputRecord({}), kSoldierWorldStep, 0);
        s->update(kSoldierWorldStep, 0);
    }
    EXPECT_NEAR(rules.totalDamage, 100.0f, 0.01f);
    EXPECT_EQ(static_cast<int>(rules.damage.size()), 90);
    // Above the water no damage.
    terrain->water = -100.0f;
    s->update(kSoldierWorldStep, 0);
    EXPECT_EQ(static_cast<int>(rules.damage.size()), 90);
}

TEST_F(SoldierMovementTest, ACriticalSoldierOnlyLooksAndHostileInputStaysFinite)
{
    sw->armor.state = 1;
    const Vec3 before = soldierObject->getAbsolutePosition();
    steps(10, soldierworld::inputRecord({{3, 1.0f}, {4, 1.0f}}));
    EXPECT_EQ(s->getSmoothedForward(), 0.0f) << "no movement";
    EXPECT_NE(s->getLookAccumulator(), 0.0f) << "the look still turns";
    EXPECT_NEAR(soldierObject->getAbsolutePosition().x, before.x, 1e-3f);

    sw->armor.state = 0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    io::PlayerInputFrame hostile;
    for (float& v : hostile.values)
        v = nan;
    hostile.values[3] = inf;
    hostile.values[4] = -inf;
    hostile.values[0] = 1e30f;
    hostile.validMask = ~std::uint64_t(0);
    steps(30, hostile);
    const Vec3 p = soldierObject->getAbsolutePosition();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_TRUE(std::isfinite(s->getYaw()));
    EXPECT_LE(std::fabs(s->getSmoothedStrafe()), 1.0f) << "an axis is clamped where it scales the speed";
}

TEST_F(SoldierMovementTest, TheBreathEffectShowsEveryFiveSecondsOnlyOnColdLevelsAtRest)
{
    auto* t = new worldtest::TestTemplate("breath");
    auto* effect = new worldtest::CountingObject(t);
    s->setBreathEffect(effect);
    ASSERT_EQ(effect->events, std::vector<int>{1}) << "kept switched off";
    const io::PlayerInputFrame still;
    step(still);
    EXPECT_EQ(effect->events.back(), 1) << "a level without cold breath";
    effect->events.clear();
    rules.coldBreath = true;
    steps(149, still);
    EXPECT_TRUE(effect->events.empty()) << "nothing between the five-second marks";
    step(still);
    EXPECT_EQ(effect->events, std::vector<int>{0}) << "cold, alive, at rest in the open";
    // Walking briskly: off at the next mark.
    effect->events.clear();
    steps(150, soldierworld::inputRecord({{3, 1.0f}}));
    EXPECT_EQ(effect->events, std::vector<int>{1});
    // Sprinting switches it off at once.
    effect->events.clear();
    s->setSprinting(true);
    EXPECT_EQ(effect->events, std::vector<int>{1});
    s->setSprinting(false);
    s->setBreathEffect(nullptr);
    EXPECT_EQ(s->getBreathEffect(), nullptr);
    effect->release();
    t->release();
}

TEST(SoldierAmmunitionGaugeTest, CarriedFirearmsAreAveragedPairwise)
{
    auto* t = new worldtest::TestTemplate("rifle");
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> firearms; // rounds left, magazine size (4 magazines)
        int gauge;
    };
    const Case cases[] = {
        {"none carried", {}, 15},
        {"0.2 and 1.0", {{24, 30}, {120, 30}}, 9},
        {"empty", {{0, 30}}, 0},
        {"full", {{120, 30}}, 15},
        {"0, 1, 1: the later ones weigh more", {{0, 30}, {120, 30}, {120, 30}}, 11},
        {"a firearm without magazines does not count", {{0, 0}, {120, 30}}, 15},
        {"a firearm reporting -1 does not count", {{-1, 30}, {24, 30}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<world::IObject*> carried;
        for (const auto& [left, size] : c.firearms) {
            auto* firearm = new playertest::StandInFireArm(t);
            firearm->totalRounds = left;
            firearm->magazineSize = size;
            carried.push_back(firearm);
        }
        EXPECT_EQ(Soldier::ammunitionGaugeOf(carried), c.gauge);
        for (world::IObject* o : carried)
            o->release();
    }
    // An object that is not a firearm is passed over.
    auto* other = new worldtest::CountingObject(t);
    EXPECT_EQ(Soldier::ammunitionGaugeOf({other}), 15);
    other->release();
    t->release();
}

} // namespace
