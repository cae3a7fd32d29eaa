// The soldier's body between steps: the inputs its animation system reads
// while it walks and strafes, the jump and landing marks, the look pose of
// the upper body, the first-person weapon springs, the camera object placed
// at the pose's eye height, the camera transform and the dead camera.

#include "SoldierTestSupport.h"

#include "SoldierWorld.h"
#include "../../../Scene/Object/NeutralPlayer.h"

#include "Animation/BoneAnimation/AnimationSystem.h"
#include "Animation/BoneAnimation/AnimationSystemInstance.h"
#include "Animation/BoneAnimation/RagDoll.h"
#include "Animation/BoneAnimation/RagDollManager.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Core/SettingsRepository.h"
#include "Game/Objects/Base/RotationalBundle.h"
#include "Game/Objects/Game/Soldier.h"
#include "Scene/Object/ICamera.h"
#include "Scene/Object/IPlayerControlObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using game::Soldier;
using math::Vec3;
using soldierworld::kSoldierWorldStep;

// The turn about the up axis and the tilt of a rotation's forward row.
float animYawOf(const math::Mat4& m)
{
    return std::atan2(m.r(2, 0), m.r(2, 2)) * 57.29578f;
}
float animPitchOf(const math::Mat4& m)
{
    return std::asin(std::clamp(m.r(2, 1), -1.0f, 1.0f)) * 57.29578f;
}

class SoldierAnimationTest : public soldiertest::SoldierFixture {
protected:
    void SetUp() override
    {
        SoldierFixture::SetUp();
        sw = std::make_unique<soldierworld::SoldierWorld>();
        ASSERT_TRUE(sw->meshLoaded);
        run("ObjectTemplate.create Soldier animated\n"
            "ObjectTemplate.skeleton1P " + skeletons + "soldier_1p.skeleton\n"
            "ObjectTemplate.skeleton3P " + skeletons + "soldier_3p.skeleton\n"
            "ObjectTemplate.animationSystem1P Animations/Soldier1P.con\n"
            "ObjectTemplate.animationSystem3P Animations/Soldier3P.con\n"
            "ObjectTemplate.poseCameraPosition 0 0/1.6/0\n"
            "ObjectTemplate.poseCameraPosition 2 0/0.4/0");
        w = sw->add(templates->findTemplate("animated"));
        ASSERT_NE(w, nullptr);
        s = w->soldier;
    }
    void TearDown() override
    {
        sw.reset();
        SoldierFixture::TearDown();
    }

    std::unique_ptr<soldierworld::SoldierWorld> sw;
    soldierworld::WorldSoldier* w = nullptr;
    Soldier* s = nullptr;
};

TEST_F(SoldierAnimationTest, WalkingAndStrafingReachTheAnimationSystem)
{
    struct Case {
        const char* what;
        int action;
        float value;
        float speed;      // the speed the system reads, 0 for standing
        float forward;    // direction.z
        float sideways;   // direction.x
    };
    const Case cases[] = {
        {"walking forward", 3, 1.0f, 3.9f, 1.0f, 0.0f},
        {"walking backward", 3, -1.0f, 3.9f, -1.0f, 0.0f},
        {"strafing right", 0, 1.0f, 3.9f, 0.0f, 1.0f},
        {"standing", 3, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w->node->setVelocity(Vec3());
        const io::PlayerInputFrame record = soldierworld::inputRecord({{c.action, c.value}});
        for (int i = 0; i < 90; ++i)
            sw->step(*w, record);
        const game::SoldierAnimationState& b = s->bodyState();
        EXPECT_NEAR(b.speed, c.speed, 0.15f);
        EXPECT_NEAR(b.direction.z, c.forward, 0.05f);
        EXPECT_NEAR(b.direction.x, c.sideways, 0.05f);
        anim::AnimationSystemInstance* system = s->getAnimationSystem(game::CMThirdPerson);
        ASSERT_NE(system, nullptr);
        EXPECT_FLOAT_EQ(system->getSpeed(), b.speed) << "the system reads what was fed";
    }
    // A moving floor carries the soldier (the velocity of what is below his
    // node): only the speed over the floor counts. The walk he asks his
    // response for is not the floor's.
    w->node->setReferenceVelocity(Vec3(0.0f, 0.0f, 2.0f));
    w->node->setVelocity(Vec3(0.0f, 0.0f, 2.0f));
    s->updateAnimation(kSoldierWorldStep);
    EXPECT_EQ(s->bodyState().speed, 0.0f);
    w->node->setReferenceVelocity(Vec3());
    w->response->setGroundVelocity(Vec3(0.0f, 0.0f, 2.0f));
    s->updateAnimation(kSoldierWorldStep);
    EXPECT_FLOAT_EQ(s->bodyState().speed, 2.0f);
}

TEST_F(SoldierAnimationTest, TheMovementInputsReachTheThirdPersonSystem)
{
    anim::AnimationSystem* system = soldier("animated")->getAnimationSystem3PHandle();
    ASSERT_NE(system, nullptr);
    w->node->setVelocity(Vec3(3.0f, 0.0f, 0.0f));
    s->state().pose = game::SPCrouching;
    s->updateAnimation(kSoldierWorldStep);
    EXPECT_FLOAT_EQ(s->bodyState().speed, 3.0f);
    EXPECT_FLOAT_EQ(s->bodyState().direction.x, 1.0f) << "yaw 0: +x is the right";
    EXPECT_EQ(s->getAnimationSystem(game::CMThirdPerson)->getPose(), game::SPCrouching);
    // Sprinting keeps no sideways part.
    s->sprintState().setEnergy(1.0f);
    s->setSprinting(true);
    s->updateAnimation(kSoldierWorldStep);
    EXPECT_EQ(s->bodyState().direction.x, 0.0f);
    // First person: crouching speeds the animation up, limited to the
    // standing speed.
    s->setSprinting(false);
    w->node->setVelocity(Vec3(0.0f, 0.0f, 2.0f));
    s->setCharacterMode(game::CMFirstPerson);
    s->updateAnimation(kSoldierWorldStep);
    EXPECT_FLOAT_EQ(s->bodyState().speed, 3.4f);
    w->node->setVelocity(Vec3(0.0f, 0.0f, 3.0f));
    s->updateAnimation(kSoldierWorldStep);
    EXPECT_FLOAT_EQ(s->bodyState().speed, 3.9f);
    // Nothing is fed while dead: non-finite physics leaves the inputs finite.
    w->node->setVelocity(Vec3(NAN, 0.0f, INFINITY));
    s->updateAnimation(kSoldierWorldStep);
    EXPECT_EQ(s->bodyState().speed, 0.0f);
}

TEST_F(SoldierAnimationTest, JumpAndLandingMarks)
{
    // Each row starts from a soldier neither jumping nor landing; a landing
    // records the material of the ground it comes down on.
    sw->terrain->groundMaterial = 7;
    struct Case {
        const char* what;
        float height;
        Vec3 velocity;
        float vertical;
        bool jumping;
        bool landing;
    };
    const Case cases[] = {
        {"rising fast starts a jump", 1.0f, Vec3(0.0f, 3.0f, 0.0f), 1.0f, true, false},
        {"rising slowly is no jump", 1.0f, Vec3(0.0f, 2.0f, 0.0f), 0.0f, false, false},
        {"a slow drop reads its speed", 1.0f, Vec3(0.0f, -0.3f, 0.0f), -0.3f, false, false},
        {"falling high above the ground", 10.0f, Vec3(0.0f, -3.0f, 0.0f), -3.0f, false, false},
        {"falling just above the ground lands", 1.5f, Vec3(0.0f, -3.0f, 0.0f), 0.0f, false, true},
        {"a slow fall tests straight down", 1.5f, Vec3(0.2f, -0.6f, 0.0f), 0.0f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s->bodyState() = game::SoldierAnimationState();
        s->setAbsolutePosition(Vec3(0.0f, c.height, 0.0f));
        EXPECT_FLOAT_EQ(s->detectJumpAndLanding(c.velocity), c.vertical);
        EXPECT_EQ(s->bodyState().jumping, c.jumping);
        EXPECT_EQ(s->bodyState().landing, c.landing);
        EXPECT_EQ(s->bodyState().lastContactMaterial, c.landing ? 7 : -1);
    }
    // While landing nothing changes, not even a new jump.
    EXPECT_FLOAT_EQ(s->detectJumpAndLanding(Vec3(0.0f, 5.0f, 0.0f)), 0.0f);
    EXPECT_FALSE(s->bodyState().jumping);
    // A soldier whose feet touch the ground has neither mark.
    s->setAbsolutePosition(Vec3(0.0f, 1.0f, 0.0f));
    for (int i = 0; i < 10; ++i)
        sw->step(*w, io::PlayerInputFrame());
    ASSERT_TRUE(w->response->isOnGround());
    EXPECT_FALSE(s->bodyState().landing);
}

TEST_F(SoldierAnimationTest, TheLookPoseTurnsTheSpineWithinThePoseLimits)
{
    struct Case {
        const char* what;
        int pose;
        float pitch;
        float expected;
    };
    const Case cases[] = {
        {"standing within limits", game::SPStanding, 30.0f, 30.0f},
        {"standing looking far down", game::SPStanding, 80.0f, 70.0f},
        {"lying looking down", game::SPLying, 30.0f, 5.0f},
        {"lying looking up", game::SPLying, -60.0f, -30.0f},
        {"swimming", game::SPSwimming, 30.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s->state().pitch = c.pitch;
        s->state().lookYawOffset = 24.0f;
        s->state().pose = c.pose;
        s->updateSkeleton(0.0f, false);
        anim::Skeleton* skeleton = s->getSkeleton3P();
        ASSERT_NE(skeleton, nullptr);
        EXPECT_FLOAT_EQ(s->bodyState().lookPitch, c.expected);
        EXPECT_FLOAT_EQ(s->bodyState().lookYaw, 24.0f);
        // A spine bone takes a third of the yaw: its forward row turns by 8
        // degrees about the up axis.
        const math::Mat4* spine = skeleton->getBone(3).override.get();
        ASSERT_NE(spine, nullptr);
        EXPECT_NEAR(std::fabs(animYawOf(*spine)), 8.0f, 0.01f);
        EXPECT_NEAR(std::fabs(animPitchOf(*spine)), std::fabs(c.expected) / 4.0f, 0.01f);
    }
    // The collision response asks for a pose: posed once per tick and pose.
    s->state().pose = game::SPStanding;
    s->state().pitch = 0.0f;
    ASSERT_NE(s->updateAnimatedPose(game::SPLying), nullptr);
    EXPECT_EQ(s->getPose(), game::SPStanding) << "the pose is put back";
    const float angle = s->bodyState().lookAngle;
    s->updateAnimatedPose(game::SPLying);
    EXPECT_EQ(s->bodyState().lookAngle, angle);
}

TEST_F(SoldierAnimationTest, TheHeadLooksAroundTowardsTheLookAndStaysWithinEightyDegrees)
{
    s->state().lookYawOffset = 40.0f;
    float previous = 0.0f;
    for (int i = 0; i < 10; ++i) {
        s->updateSkeleton(kSoldierWorldStep, false);
        const float angle = s->bodyState().lookAngle;
        EXPECT_GT(angle, previous) << "moves towards the look";
        EXPECT_LE(angle, 80.0f);
        previous = angle;
    }
    EXPECT_GT(previous, 20.0f) << "7 per second of the distance";
    // Idle choices over a long time: an offset of 0 or the idle angle,
    // a timer within the idle period.
    for (int i = 0; i < 600; ++i) {
        s->updateSkeleton(kSoldierWorldStep, false);
        const game::SoldierAnimationState& b = s->bodyState();
        ASSERT_TRUE(b.idleOffset == 0.0f || std::fabs(b.idleOffset) == 8.0f) << b.idleOffset;
        ASSERT_LE(b.idleTimer, 3.5f);
        ASSERT_LE(std::fabs(b.lookAngle), 80.0f);
    }
    // Death resets it.
    s->die();
    EXPECT_EQ(s->bodyState().lookAngle, 0.0f);
}

TEST_F(SoldierAnimationTest, WeaponSpringsDecayWithoutCrossingZeroAndStayInRange)
{
    anim::AnimationSystem* system = soldier("animated")->getAnimationSystem1PHandle();
    ASSERT_NE(system, nullptr);
    system->setCameraSpringEnabled(true);
    system->getCameraSpring()->stiffness = Vec3(4.0f, 4.0f, 4.0f);
    system->getCameraSpring()->amplitude = Vec3(10.0f, 10.0f, 10.0f);
    s->setCharacterMode(game::CMFirstPerson);
    game::SoldierAnimationState& b = s->bodyState();
    b.springs[0] = 0.5f;
    b.springs[1] = -0.5f;
    float last0 = b.springs[0];
    for (int i = 0; i < 200; ++i) {
        s->updateSkeleton(kSoldierWorldStep, false);
        ASSERT_GE(b.springs[0], 0.0f);
        ASSERT_LE(b.springs[1], 0.0f);
        ASSERT_LE(b.springs[0], last0);
        last0 = b.springs[0];
    }
    EXPECT_EQ(b.springs[0], 0.0f) << "the least step brings it to rest";
    EXPECT_EQ(b.springs[1], 0.0f);
    // A push turns the hand bone; a huge one stays within -1..1.
    system->getCameraSpring()->move = Vec3(1.0e6f, 0.0f, 0.0f);
    b.direction = Vec3(1.0f, 0.0f, 0.0f);
    b.speed = 3.0f;
    s->updateSkeleton(kSoldierWorldStep, false);
    EXPECT_FLOAT_EQ(b.springs[0], 1.0f);
    const math::Mat4* hand = s->getSkeleton1P()->getBone(54).override.get();
    ASSERT_NE(hand, nullptr);
    EXPECT_NEAR(std::fabs(animYawOf(*hand)), 10.0f, 0.01f);
}

TEST_F(SoldierAnimationTest, TheCameraObjectSitsAtThePoseHeightAndFollowsTheLook)
{
    auto* t = new worldtest::TestTemplate("cam", 38002);
    auto* camera = new worldtest::CountingObject(t);
    s->addChild(camera);
    s->state().pitch = 10.0f;
    s->state().lookYawOffset = 60.0f; // beyond the 40 degrees a look may turn
    s->updateCamera();
    EXPECT_FLOAT_EQ(s->state().lookYawOffset, 40.0f);
    const math::Mat4& placed = camera->getTransformation();
    EXPECT_FLOAT_EQ(placed.getTranslation().y, 1.6f) << "placed at once the first time";
    EXPECT_NEAR(animYawOf(placed), 40.0f, 0.01f) << "yaw turns the forward axis the way the body turns";
    EXPECT_NEAR(std::fabs(animPitchOf(placed)), 10.0f, 0.01f);
    // Lying: a fifth of the way down each time.
    s->state().pose = game::SPLying;
    s->updateCamera();
    EXPECT_NEAR(camera->getTransformation().getTranslation().y, 1.6f - 0.2f * 1.2f, 1e-5f);
    for (int i = 0; i < 60; ++i)
        s->updateCamera();
    EXPECT_NEAR(camera->getTransformation().getTranslation().y, 0.4f, 1e-4f);
    s->removeChild(camera);
    camera->release();
    t->release();
}

TEST_F(SoldierAnimationTest, CameraShakeAndTheDeadCamera)
{
    core::SettingsRepository* saved = core::g_settingsRepository;
    auto* settings = new core::SettingsRepository();
    core::SettingsRepository& repository = *settings;
    core::g_settingsRepository = settings;
    repository.getBool("GSCameraShake", true);

    math::Mat4 in;
    in.setTranslation(Vec3(1.0f, 2.0f, 3.0f));
    math::Mat4 out;
    out.setTranslation(Vec3(9.0f, 9.0f, 9.0f));
    EXPECT_FALSE(s->applyCameraShake(in, out)) << "third person alive";
    repository.setBool("GSCameraShake", false);
    s->setCharacterMode(game::CMFirstPerson);
    EXPECT_FALSE(s->applyCameraShake(in, out));
    EXPECT_EQ(out.getTranslation().x, 9.0f) << "switched off: the output untouched";
    repository.setBool("GSCameraShake", true);
    // First person: the camera bone, the template's camera offset and the
    // transform handed in.
    s->updateSkeleton(0.0f, true);
    ASSERT_TRUE(s->applyCameraShake(in, out));
    math::Mat4 expected;
    expected.multiplyAffine(s->getSkeleton1P()->getAbsolute(1), soldier("animated")->getRootTransform1P());
    expected.multiplyAffine(expected, in);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(out.m[i], expected.m[i], 1e-5f) << i;
    EXPECT_EQ(s->getLastCameraTransform().getTranslation().z, 3.0f) << "where a dead camera starts";

    // Dead: the camera starts where it was and turns to look down while it
    // follows the ragdoll's head.
    anim::RagDollManager ragdolls;
    anim::RagDollManager* savedRagdolls = anim::g_ragDollManager;
    anim::g_ragDollManager = &ragdolls;
    ASSERT_TRUE(ragdolls.loadSkeleton(skeletons + "soldier_3p.skeleton"));
    for (int bone : {0, 3, 47})
        ASSERT_TRUE(ragdolls.addParticle(bone, 1.0f));
    s->handleEvent(game::SEDestroyed, 0, 0);
    s->update(kSoldierWorldStep, 0);
    ASSERT_TRUE(s->isDead());
    EXPECT_EQ(s->getCharacterMode(), game::CMThirdPerson);
    const Vec3 start = s->bodyState().deadPosition;
    for (int i = 0; i < 90; ++i)
        s->update(kSoldierWorldStep, 0);
    const game::SoldierAnimationState& b = s->bodyState();
    EXPECT_NEAR(b.deadAngles.y, -90.0f, 5.0f) << "turned to look down";
    EXPECT_TRUE(math::isFiniteVector(b.deadPosition));
    EXPECT_NE(b.deadPosition.y, start.y) << "follows the ragdoll";
    // Asked as the object the player controls.
    auto* control = static_cast<world::IPlayerControlObject*>(s->queryInterface(world::kIdPlayerControlObject));
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->applyCameraShake(in, out));
    EXPECT_FLOAT_EQ(out.getTranslation().y, b.deadPosition.y);
    s->handleEvent(game::SERevived, 0, 0);
    anim::g_ragDollManager = savedRagdolls;
    core::g_settingsRepository = saved;
    settings->release();
}

// A player looks through the camera of what he controls, and his soldier
// answers with its occupant's camera: while he looks through the soldier
// itself the question comes back to the soldier, which then answers with
// its own camera object.
TEST_F(SoldierAnimationTest, AnOccupantLookingThroughItsSoldierGetsTheSoldiersCamera)
{
    class LookingPlayer final : public worldtest::NeutralPlayer {
    public:
        bool setVehicle(world::IObject* object, int, bool) override
        {
            vehicle = object;
            return true;
        }
        // As a player without his free camera active: the camera of the
        // controlled object's player-control part.
        world::IObject* getCamera() override
        {
            auto* control = vehicle ? static_cast<world::IPlayerControlObject*>(
                                          vehicle->queryInterface(world::kIdPlayerControlObject))
                                    : nullptr;
            return control ? control->getCamera() : camera;
        }
    } player;
    auto* t = new worldtest::TestTemplate("cam", 38002);
    auto* camera = new worldtest::CountingObject(t);
    s->addChild(camera);
    ASSERT_TRUE(s->enter(&player));
    EXPECT_EQ(player.getCamera(), camera);
    EXPECT_EQ(s->getCamera(), camera);
    // Looking through another camera (a free camera) the soldier reports it.
    auto* other = new worldtest::CountingObject(t);
    player.vehicle = nullptr;
    player.camera = other;
    EXPECT_EQ(s->getCamera(), other);
    player.vehicle = s;
    s->exit(&player);
    s->removeChild(camera);
    camera->release();
    other->release();
    t->release();
}

// A zoom narrows the occupant's field of view below his camera's own, and
// the soldier's look turns slower by the same ratio; an unnarrowed view
// (or none) leaves it whole.
TEST_F(SoldierAnimationTest, AZoomedOccupantsLookTurnsSlowerByHisFieldOfView)
{
    class ZoomedPlayer final : public worldtest::NeutralPlayer {
    public:
        bool setVehicle(world::IObject* object, int, bool) override
        {
            vehicle = object;
            return true;
        }
        float getFieldOfView() override { return fieldOfView; }
        float fieldOfView = 0.0f;
    } player;
    run("ObjectTemplate.create Camera eye");
    world::IObject* eye = templates->findTemplate("eye")->createObject();
    ASSERT_NE(eye, nullptr);
    eye->initialize();
    player.camera = eye;
    ASSERT_TRUE(s->enter(&player));
    const float own = static_cast<world::ICamera*>(eye->queryInterface(world::kIdCamera))->getFOV();
    ASSERT_GT(own, 0.0f);
    struct Case {
        float fieldOfView;
        float factor;
    };
    for (const Case& c : {Case{0.0f, 1.0f}, Case{own, 1.0f}, Case{own * 0.25f, 0.25f}, Case{own * 2.0f, 1.0f}}) {
        player.fieldOfView = c.fieldOfView;
        EXPECT_FLOAT_EQ(s->getZoomFactor(), c.factor) << c.fieldOfView;
    }
    s->exit(&player);
    eye->destroy(true);
}

// Seated, the soldier's turn inputs come from the position's parts turned
// by a player input (within their limits as -1..1, without limits in half
// turns) and the seat's yaw; parts no input drives count for nothing.
TEST_F(SoldierAnimationTest, ASeatedSoldiersTurnInputsFollowThePartsOfItsPosition)
{
    run("ObjectTemplate.create RotationalBundle turret\n"
        "ObjectTemplate.setMinRotation -90/-10/0\n"
        "ObjectTemplate.setMaxRotation 90/30/0\n"
        "ObjectTemplate.inputToYaw PIMouseLookX\n"
        "ObjectTemplate.create RotationalBundle gun\n"
        "ObjectTemplate.setMinRotation 0/-10/0\n"
        "ObjectTemplate.setMaxRotation 0/30/0\n"
        "ObjectTemplate.inputToPitch PIMouseLookY\n"
        "ObjectTemplate.create RotationalBundle wheel\n"
        "ObjectTemplate.create RotationalBundle hatch\n"
        "ObjectTemplate.inputToRoll PIThrottle");
    const auto make = [this](const char* name) {
        auto* part = dynamic_cast<world::RotationalBundle*>(templates->findTemplate(name)->createObject());
        EXPECT_NE(part, nullptr) << name;
        return part;
    };
    world::RotationalBundle* turret = make("turret");
    world::RotationalBundle* gun = make("gun");
    world::RotationalBundle* wheel = make("wheel");
    world::RotationalBundle* hatch = make("hatch");
    ASSERT_TRUE(turret && gun && wheel && hatch);
    turret->addChild(gun);
    gun->addChild(wheel);
    turret->addChild(hatch);
    turret->setRotation(Vec3(45.0f, 0.0f, 0.0f));
    gun->setRotation(Vec3(0.0f, -5.0f, 0.0f));
    wheel->setRotation(Vec3(90.0f, 90.0f, 90.0f));
    hatch->setRotation(Vec3(0.0f, 0.0f, -45.0f));
    const Vec3 turn = s->seatedTurnInputs(turret);
    EXPECT_FLOAT_EQ(turn.x, 0.5f) << "45 of 90";
    EXPECT_FLOAT_EQ(turn.y, -0.5f) << "-5 of -10";
    EXPECT_FLOAT_EQ(turn.z, -0.25f) << "no limits: half turns";
    gun->setRotation(Vec3(0.0f, 400.0f, 0.0f));
    EXPECT_FLOAT_EQ(s->seatedTurnInputs(turret).y, 1.0f) << "beyond the limit";

    // The seat's yaw adds a whole turn's share; the animation reads it.
    turret->addChild(s);
    s->state().yaw = 36.0f;
    s->updateAnimation(kSoldierWorldStep);
    EXPECT_FLOAT_EQ(s->bodyState().turn.x, 0.6f);
    EXPECT_EQ(s->bodyState().speed, 0.0f) << "a seated soldier does not walk";
    turret->removeChild(s);
    gun->removeChild(wheel);
    turret->removeChild(gun);
    turret->removeChild(hatch);
    for (world::RotationalBundle* part : {turret, gun, wheel, hatch})
        part->destroy(true);
}

} // namespace
