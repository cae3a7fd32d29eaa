// Climbing in a ladder container: a soldier walking into a ladder is put in
// a container made from the "LadderContainer" template (or refused), climbs
// with the throttle while its networked state carries the ladder and its
// place along it, and is set down at the top, at the side on the action
// input, or where it is when ejected. In a world with the object grid, the
// soldier's own body test keeps it off a ladder whose side is taken by a
// moving object.

#include "PcoTestSupport.h"
#include "SoldierCrateRoom.h"

#include "Core/Vars.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Game/Ladder.h"
#include "Game/Objects/Game/LadderContainer.h"
#include "IO/Input/InputFrame.h"
#include "IO/Input/InputNames.h"
#include "Physics/CollisionMesh.h"
#include "Physics/ResponsePhysics.h"
#include "Physics/SoldierResponse.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using game::Ladder;
using game::LadderContainer;

// A player whose own soldier is its default vehicle, and which takes the
// vehicle it is handed.
using ClimbingPlayer = pcotest::SeatPlayer;

// A ladder whose geometry spans 0 to 10 above its place.
class ClimbedLadder final : public Ladder {
public:
    explicit ClimbedLadder(game::LadderTemplate* t) : Ladder(t)
    {
        m_box.min = math::Vec3(-0.3f, 0.0f, -0.05f);
        m_box.max = math::Vec3(0.3f, 10.0f, 0.05f);
    }
    const world::BoundingBox* getBoundingBox(bool) override { return &m_box; }

private:
    world::BoundingBox m_box;
};

class LadderContainerTest : public pcotest::PcoFixture {
protected:
    void SetUp() override
    {
        PcoFixture::SetUp();
        run("ObjectTemplate.create Ladder ladder\n"
            "ObjectTemplate.create Soldier sol");
        auto* t = dynamic_cast<game::LadderTemplate*>(templates->findTemplate("ladder"));
        ASSERT_NE(t, nullptr);
        ladder = new ClimbedLadder(t);
        ASSERT_FLOAT_EQ(ladder->getTop(), 10.0f);
        soldierObject = objects->createObject(templates->findTemplate("sol"), 0, nullptr);
        ASSERT_NE(soldierObject, nullptr);
        soldier = game::asGameSoldier(soldierObject);
        ASSERT_NE(soldier, nullptr);
        player.soldier = soldierObject;
        player.camera = ladder; // any view object
        auto* control =
            static_cast<world::IPlayerControlObject*>(soldierObject->queryInterface(world::kIdPlayerControlObject));
        ASSERT_TRUE(control->enter(&player));
        // In front of the ladder, facing it, looking a little up.
        standAt(math::Vec3(0.0f, 1.0f, -0.5f), 0.0f);
        soldier->setPitch(5.0f);
    }
    void TearDown() override
    {
        *core::Vars::getInt("ladder-ray-debug2", 0) = 0;
        if (auto* c = dynamic_cast<LadderContainer*>(soldierObject->getParent())) {
            c->exit();
            c->destroy(true);
        }
        soldierObject->destroy(true);
        ladder->destroy(true);
        objects->processDestroyedObjects();
        PcoFixture::TearDown();
    }
    void standAt(const math::Vec3& p, float yaw)
    {
        math::Mat4 m;
        m.setRotationY(yaw);
        m.setTranslation(p);
        soldierObject->setAbsoluteTransformation(m);
    }
    bool walkIntoLadder()
    {
        const math::Vec3 zero;
        return ladder->onHit(soldierObject, zero, zero, zero, 0, 0, nullptr, nullptr);
    }
    LadderContainer* container() { return dynamic_cast<LadderContainer*>(soldierObject->getParent()); }
    void defineContainer() { run("ObjectTemplate.create LadderContainer LadderContainer"); }
    // One step of input and update.
    void step(LadderContainer* c, float throttle, float action = 0.0f)
    {
        io::PlayerInputFrame input;
        input.values[io::PIThrottle] = throttle;
        input.values[io::PIAction] = action;
        input.validMask = (1ull << io::PIThrottle) | (1ull << io::PIAction);
        c->handlePlayerInput(&player, input, 1.0f / 30.0f, 0);
        c->update(1.0f / 30.0f, 0);
    }

    Ladder* ladder = nullptr;
    world::IObject* soldierObject = nullptr;
    game::ISoldier* soldier = nullptr;
    ClimbingPlayer player{"climber", 3, 2};
};

TEST_F(LadderContainerTest, TheTemplateCarriesItsFlagAndSavesAsAPlayerControlObject)
{
    defineContainer();
    world::IObjectTemplate* t = templates->findTemplate("LadderContainer");
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->castToClass(game::kClassIdLadderContainerTemplate), nullptr);
    EXPECT_NE(t->castToClass(game::kClassIdPlayerControlObjectTemplate), nullptr);
    EXPECT_TRUE(t->getFlags() & game::kLadderContainerTemplateFlag);
    const std::string saved = save("LadderContainer");
    EXPECT_EQ(saved.find("ObjectTemplate.activeSafe LadderContainer LadderContainer\n"), 0u) << saved;
}

TEST_F(LadderContainerTest, AWalkIntoTheLadderAttachesAndTheClimbRisesWithTheThrottleToTheTopExit)
{
    defineContainer();
    EXPECT_FALSE(walkIntoLadder()) << "the hit is taken by the attach";
    LadderContainer* c = container();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(soldier->getLadderId(), ladder->getLadderId());
    EXPECT_EQ(player.getVehicle(), static_cast<world::IObject*>(c));
    EXPECT_EQ(c->getOccupingPlayer(), static_cast<world::IPlayer*>(&player));
    EXPECT_EQ(c->getTeam(), 2);
    EXPECT_TRUE(c->getFlags() & game::kLadderContainerObjectFlags);
    // Placed on the ladder one unit below the soldier's root, held above the
    // bottom margin.
    EXPECT_FLOAT_EQ(c->getAbsolutePosition().y, 0.05f);
    EXPECT_FLOAT_EQ(c->getAbsolutePosition().z, 0.0f);
    // Walking into it again does nothing.
    EXPECT_TRUE(walkIntoLadder());
    EXPECT_EQ(container(), c);

    // One second at full throttle: 1.35 up, the fraction by 1.35 / height.
    const float y0 = c->getAbsolutePosition().y;
    for (int i = 0; i < 30; ++i)
        step(c, 1.0f);
    EXPECT_NEAR(c->getAbsolutePosition().y - y0, 1.35f, 1e-4f);
    EXPECT_NEAR(soldier->getLadderPosition(), (y0 + 1.35f) / 10.0f, 1e-4f);
    EXPECT_FALSE(c->onHit(nullptr, {}, {}, {}, 0, 0, nullptr, nullptr));

    // On to the top: the soldier steps off 0.75 beyond the ladder, 1.01
    // above its top, and the container goes.
    for (int i = 0; i < 400 && container(); ++i)
        step(c, 1.0f);
    ASSERT_EQ(container(), nullptr);
    EXPECT_EQ(soldier->getLadderId(), 0);
    EXPECT_EQ(player.getVehicle(), soldierObject);
    const math::Vec3 p = soldierObject->getAbsolutePosition();
    EXPECT_NEAR(p.y, 10.0f + 1.01f, 1e-4f);
    EXPECT_NEAR(p.z, 0.75f, 1e-4f);
    EXPECT_TRUE(c->isObjectDestroyed());
}

TEST_F(LadderContainerTest, TheActionStepsOffAtTheSideAndEjectLetsGo)
{
    defineContainer();
    walkIntoLadder();
    LadderContainer* c = container();
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 30; ++i)
        step(c, 1.0f);
    const float y = c->getAbsolutePosition().y;
    step(c, 0.0f, 1.0f);
    ASSERT_EQ(container(), nullptr);
    EXPECT_EQ(c->climber().exitType, game::LESide);
    EXPECT_TRUE(c->justLeft());
    EXPECT_NEAR(soldierObject->getAbsolutePosition().y, y + 1.01f, 1e-4f);
    EXPECT_NEAR(soldierObject->getAbsolutePosition().z, -0.75f, 1e-4f) << "the climber's side of the ladder";

    objects->processDestroyedObjects();
    standAt(math::Vec3(0.0f, 1.0f, -0.5f), 0.0f);
    walkIntoLadder();
    c = container();
    ASSERT_NE(c, nullptr);
    c->addImpulse(100.0f);
    EXPECT_FLOAT_EQ(c->climber().impulse, 30.0f);
    c->eject();
    EXPECT_EQ(container(), nullptr);
    EXPECT_EQ(soldier->getLadderId(), 0);
}

TEST_F(LadderContainerTest, AttachesAreRefusedUnlessEveryConditionHolds)
{
    // Without a "LadderContainer" template nobody climbs.
    walkIntoLadder();
    EXPECT_EQ(container(), nullptr);
    EXPECT_EQ(soldier->getLadderId(), 0);

    defineContainer();
    struct Case {
        const char* what;
        math::Vec3 at;
        float yaw;
        float pitch;
        int debug2;
    };
    const float half = 180.0f;
    const Case cases[] = {
        {"facing away", {0.0f, 1.0f, -0.5f}, half, 5.0f, 0},
        {"looking down away from the top", {0.0f, 1.0f, -0.5f}, 0.0f, -5.0f, 0},
        {"looking level", {0.0f, 1.0f, -0.5f}, 0.0f, 0.0f, 0},
        {"below the ladder", {0.0f, -1.0f, -0.5f}, 0.0f, 5.0f, 0},
        {"near the top looking up", {0.0f, 10.5f, -0.5f}, 0.0f, 5.0f, 0},
        {"attaching switched off", {0.0f, 1.0f, -0.5f}, 0.0f, 5.0f, 1},
    };
    for (const Case& k : cases) {
        standAt(k.at, k.yaw);
        soldier->setPitch(k.pitch);
        *core::Vars::getInt("ladder-ray-debug2", 0) = k.debug2;
        walkIntoLadder();
        EXPECT_EQ(container(), nullptr) << k.what;
        EXPECT_EQ(soldier->getLadderId(), 0) << k.what;
    }
    // Near the top, looking down onto the ladder attaches; so does a soldier
    // behind the ladder facing it.
    *core::Vars::getInt("ladder-ray-debug2", 0) = 0;
    standAt(math::Vec3(0.0f, 10.5f, -0.5f), 0.0f);
    soldier->setPitch(-40.0f);
    walkIntoLadder();
    ASSERT_NE(container(), nullptr);
    EXPECT_FLOAT_EQ(container()->getAbsolutePosition().y, 9.5f);
    container()->eject();
    objects->processDestroyedObjects();
    standAt(math::Vec3(0.0f, 1.0f, 0.5f), half);
    soldier->setPitch(5.0f);
    walkIntoLadder();
    EXPECT_NE(container(), nullptr);
}

// The climber gets the built-in soldier collision mesh and a soldier
// response, in an object grid, so that its body is tested against crates:
// boxes 1 across made in memory, with a mesh response each.
class LadderRoomTest : public LadderContainerTest {
protected:
    void SetUp() override
    {
        LadderContainerTest::SetUp();
        ASSERT_TRUE(room.open(objects));
        room.giveBody(soldierObject);
    }
    void TearDown() override
    {
        room.removeCrates();
        LadderContainerTest::TearDown();
        room.close();
    }
    world::IObject* crate(const math::Vec3& at, bool moving) { return room.crate(at, moving); }
    math::Mat4 at(const math::Vec3& p)
    {
        math::Mat4 m;
        m.setTranslation(p);
        return m;
    }

    soldierroom::CrateRoom room;
};

// A crate whose bottom is 1.5 above the feet of a soldier placed at
// 20/1/20 (its position 1 above its feet): a standing body (1.7 high)
// reaches it, a crouching (1.4) or lying (0.8) one does not. Only moving
// objects count when asked so. The soldier's own pose stays.
TEST_F(LadderRoomTest, TheSoldiersBodyFitsWhereNoCrateTakesItsPoseRoom)
{
    crate(math::Vec3(20.0f, 2.0f, 20.0f), true);
    world::IObject* fixed = crate(math::Vec3(-20.0f, 2.0f, 20.0f), false);
    soldier->setPose(game::SPCrouching);
    struct Case {
        float x;
        int pose;
        bool mobileOnly;
        bool fits;
    } cases[] = {
        {20.0f, game::SPStanding, true, false},  {20.0f, game::SPCrouching, true, true},
        {20.0f, game::SPLying, true, true},      {20.0f, game::SPStanding, false, false},
        {-20.0f, game::SPStanding, true, true},  {-20.0f, game::SPStanding, false, false},
        {-20.0f, game::SPCrouching, false, true}, {0.0f, game::SPStanding, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(soldier->fitsAt(c.pose, at(math::Vec3(c.x, 1.0f, 20.0f)), c.mobileOnly), c.fits)
            << "at " << c.x << " pose " << c.pose << " mobile only " << c.mobileOnly;
        EXPECT_EQ(soldier->getPose(), game::SPCrouching);
    }
    // Lifted clear above it, a standing body fits again.
    EXPECT_TRUE(soldier->fitsAt(game::SPStanding, at(math::Vec3(-20.0f, 3.6f, 20.0f)), false));
    EXPECT_FALSE(soldier->fitsAt(7, at(math::Vec3(0.0f, 1.0f, 20.0f)), false)) << "no such pose";
    EXPECT_TRUE(fixed->getFlags() & world::OFHasCollision);
}

// The soldier gets onto the ladder at its side, 0.75 in front of it and
// 1.01 above the container's place: a moving crate there keeps it off, a
// fixed one does not (the ladder asks about moving objects alone). The
// crate stands to the side of the ladder's rays along the soldier's line.
TEST_F(LadderRoomTest, AMovingCrateBesideTheLadderKeepsTheSoldierOff)
{
    defineContainer();
    world::IObject* blocking = crate(math::Vec3(0.6f, 1.5f, -0.75f), true);
    EXPECT_TRUE(walkIntoLadder()) << "the hit is passed on";
    EXPECT_EQ(container(), nullptr);
    EXPECT_EQ(soldier->getLadderId(), 0);

    blocking->updateFlags(0, world::OFIsDynamic);
    objects->processCullerUpdates();
    EXPECT_FALSE(walkIntoLadder());
    ASSERT_NE(container(), nullptr);
    EXPECT_EQ(soldier->getLadderId(), ladder->getLadderId());
}

} // namespace
