// Commander strikes: the drag-free arcs that aim the barrels, the launchers
// a controller gathers, the marker on the ground, the reload, a pending
// order that a new one replaces, the shot on the first update after its
// tick and the notices the team hears.

#include "Game/GameLogic/StrikeBallistics.h"
#include "Game/GameLogic/StrikeControllers.h"

#include "CommanderFixture.h"

#include <cmath>

namespace {

using namespace commandertest;
using game::computeLaunchDirection;

// Where a drag-free shell fired from `from` along `direction` at speed v
// under gravity g is when it has covered the target's horizontal distance.
double flightHeightAtTarget(const math::Vec3& from, const math::Vec3& to, const math::Vec3& direction, double v,
                            double g)
{
    const double w = std::hypot(double(to.x) - from.x, double(to.z) - from.z);
    const double horizontal = v * std::hypot(double(direction.x), double(direction.z));
    const double t = w / horizontal;
    return from.y + v * direction.y * t - 0.5 * g * t * t;
}

TEST(StrikeBallistics, LowArcsLandOnTheirTargets)
{
    struct Case {
        math::Vec3 from, to;
        float speed, gravity;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 500}, 100.0f, 9.81f},
        {{0, 50, 0}, {300, 0, -200}, 120.0f, 14.73f},
        {{10, 5, 10}, {-400, -30, 250}, 150.0f, 14.73f},
        {{0, 0, 0}, {1, 0, 1}, 80.0f, 9.81f},
        {{-100, 200, 40}, {900, 0, 40}, 140.0f, 14.73f},
    };
    for (const Case& c : cases) {
        math::Vec3 d;
        ASSERT_TRUE(computeLaunchDirection(c.from, c.to, c.speed, c.gravity, d)) << c.to.x << "," << c.to.z;
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0, 1e-4);
        const double w = std::hypot(double(c.to.x) - c.from.x, double(c.to.z) - c.from.z);
        EXPECT_NEAR(flightHeightAtTarget(c.from, c.to, d, c.speed, c.gravity), c.to.y, 1e-3 * w + 1e-3)
            << c.to.x << "," << c.to.z;
        // Toward the target horizontally.
        EXPECT_GT(d.x * (c.to.x - c.from.x) + d.z * (c.to.z - c.from.z), 0.0f);
    }
}

TEST(StrikeBallistics, HeadingsAndTheMirroredHeight)
{
    struct Case {
        math::Vec3 to;
        double headingDegrees;
    } cases[] = {{{0, 0, 100}, 0.0}, {{-100, 0, 0}, 270.0}, {{100, 0, 0}, 90.0}, {{0, 0, -100}, 180.0}};
    for (const Case& c : cases) {
        math::Vec3 d;
        ASSERT_TRUE(computeLaunchDirection(math::Vec3(), c.to, 100.0f, 9.81f, d));
        double heading = std::atan2(double(d.x), double(d.z)) * 180.0 / M_PI;
        if (heading < -1e-3)
            heading += 360.0;
        EXPECT_NEAR(heading, c.headingDegrees, 1e-3);
        EXPECT_GT(d.y, 0.0f);
    }
    // A target 40 above is aimed as the one 40 below.
    math::Vec3 up, down;
    ASSERT_TRUE(computeLaunchDirection(math::Vec3(), math::Vec3(0, 40, 300), 100.0f, 9.81f, up));
    ASSERT_TRUE(computeLaunchDirection(math::Vec3(), math::Vec3(0, -40, 300), 100.0f, 9.81f, down));
    EXPECT_FLOAT_EQ(up.x, down.x);
    EXPECT_FLOAT_EQ(up.y, down.y);
    EXPECT_FLOAT_EQ(up.z, down.z);
    // The range 45 degrees above the horizontal on level ground is v^2 / g;
    // 200 below adds to it; a shot at the ground from the ground goes nowhere.
    EXPECT_NEAR(game::computeBallisticRange(10.0f, 100.0f, -0.7853982f, 0.0f), 1000.0f, 0.05f);
    EXPECT_NEAR(game::computeBallisticRange(10.0f, 100.0f, -0.7853982f, 200.0f), 1170.8f, 0.1f);
    EXPECT_EQ(game::computeBallisticRange(10.0f, 100.0f, 0.7853982f, 0.0f), 0.0f);
}

TEST(StrikeBallistics, UnreachableAndVerticalTargetsLeaveTheDirection)
{
    const math::Vec3 kept(0.25f, 0.5f, 0.75f);
    struct Case {
        math::Vec3 to;
        float speed, gravity;
    } cases[] = {
        {{0, 0, 1001}, 100.0f, 10.0f},     // beyond v^2 / g
        {{0, -50, 0}, 100.0f, 10.0f},      // straight below
        {{0, 80, 0}, 100.0f, 10.0f},       // straight above
        {{0, 0, 0}, 100.0f, 10.0f},        // on the barrel
        {{0, 0, 100}, 0.0f, 10.0f},        // no speed
        {{0, 0, 100}, 100.0f, 0.0f},       // no gravity
        {{0, 0, 100}, NAN, 10.0f},
        {{INFINITY, 0, 100}, 100.0f, 10.0f},
    };
    for (const Case& c : cases) {
        math::Vec3 d = kept;
        EXPECT_FALSE(computeLaunchDirection(math::Vec3(), c.to, c.speed, c.gravity, d)) << c.to.x << "," << c.to.y;
        EXPECT_EQ(d.x, kept.x);
        EXPECT_EQ(d.y, kept.y);
        EXPECT_EQ(d.z, kept.z);
    }
}

class StrikeControllerTest : public CommanderWorld {
protected:
    // An artillery piece of team 1 with two barrels near the origin.
    Structure& artillery(float reload = 20.0f)
    {
        Structure& s = addStructure(1, game::kStrikeKindArtillery, reload);
        s.weapon->barrels = {math::Vec3(0, 12, 0), math::Vec3(2, 12, 0)};
        return s;
    }
    std::vector<Notice> strikeNotices() const { return server.noticesWithId(game::kStrikeNoticeArtillery); }
};

TEST_F(StrikeControllerTest, GathersTheTeamsLaunchersOfItsKindAndTheLongestReload)
{
    artillery(20.0f);
    addStructure(1, game::kStrikeKindArtillery, 35.5f);
    addStructure(2, game::kStrikeKindArtillery, 90.0f);                       // other team
    addStructure(1, game::kStrikeKindOrbital, 60.0f);                         // other kind
    addStructure(1, game::kStrikeKindArtillery, 99.0f).armor->hitPoints = 0;  // destroyed
    game::StrikeControllers strikes(registry);
    strikes.create();
    game::StrikeController* team1 = strikes.getController(1, game::kStrikeKindArtillery);
    ASSERT_NE(team1, nullptr);
    EXPECT_EQ(team1->getLauncherCount(), 2);
    EXPECT_EQ(team1->getReload(), 1065);
    EXPECT_EQ(strikes.getController(2, game::kStrikeKindArtillery)->getLauncherCount(), 1);
    EXPECT_EQ(strikes.getController(1, game::kStrikeKindOrbital)->getLauncherCount(), 1);
    EXPECT_EQ(strikes.getStrikeController(1, true), strikes.getController(1, game::kStrikeKindOrbital));
    EXPECT_EQ(strikes.getStrikeController(3, false), nullptr);
    // Four markers, started switched off.
    ASSERT_EQ(server.created.size(), 4u);
    EXPECT_FALSE(static_cast<MarkerObject*>(server.created[0])->active);
}

TEST_F(StrikeControllerTest, AnAcceptedOrderAimsEveryBarrelAndFiresAfterItsTick)
{
    Structure& gun = artillery();
    squads.setCommander(1, 3);
    game::StrikeControllers strikes(registry);
    strikes.create();
    game::IStrikeController* controller = strikes.getStrikeController(1, false);
    ASSERT_TRUE(controller->acceptsTarget(300.0f, 400.0f));
    controller->fire(300.0f, 400.0f, 3);

    auto* marker = static_cast<MarkerObject*>(strikes.getController(1, 1)->getMarker());
    EXPECT_TRUE(marker->active);
    EXPECT_EQ(marker->getAbsolutePosition().y, 10.0f); // the higher ground query
    ASSERT_EQ(gun.weapon->directions.size(), 2u);
    const math::Vec3 target(300.0f, 10.0f, 400.0f);
    for (const auto& [i, d] : gun.weapon->directions)
        EXPECT_NEAR(flightHeightAtTarget(gun.weapon->barrels[static_cast<std::size_t>(i)], target, d, 200.0, 14.73),
                    10.0, 0.5);

    // Team 1 (players 1 and 3) hears the order: position and 1.
    std::vector<Notice> notices = strikeNotices();
    ASSERT_EQ(notices.size(), 2u);
    for (const Notice& n : notices) {
        EXPECT_EQ(n.channel, 2);
        EXPECT_EQ(n.length, 16);
        EXPECT_EQ(n.f(0), 300.0f);
        EXPECT_EQ(n.f(1), 10.0f);
        EXPECT_EQ(n.f(2), 400.0f);
        EXPECT_EQ(n.value(), 1);
    }
    EXPECT_EQ(notices[0].player, 1);
    EXPECT_EQ(notices[1].player, 3);

    // The delay is 2 s: nothing at the fire tick, the shot on the next.
    const unsigned fireTick = strikes.getController(1, 1)->getFireTick();
    EXPECT_EQ(fireTick, 1060u);
    core::setTick(fireTick);
    strikes.update(0.033f);
    EXPECT_TRUE(gun.weapon->actions.empty());
    core::setTick(fireTick + 1);
    strikes.update(0.033f);
    ASSERT_EQ(gun.weapon->actions, std::vector<int>{7});
    EXPECT_EQ(gun.weapon->actionPlayers[0], nullptr);
    EXPECT_TRUE(gun.weapon->selected);
    EXPECT_TRUE(gun.weapon->forced);
    EXPECT_EQ(gun.weapon->owner, &p3);
    EXPECT_EQ(gun.weapon->stamp, fireTick + 1);
    EXPECT_EQ(gun.weapon->getTransformation().getTranslation().x, 300.0f);
    EXPECT_FALSE(strikes.getController(1, 1)->isFirePending());
    // Fired once only.
    core::setTick(fireTick + 2);
    strikes.update(0.033f);
    EXPECT_EQ(gun.weapon->actions.size(), 1u);
}

TEST_F(StrikeControllerTest, AnOrderInsideTheReloadIsRefusedAndAPendingOneIsReplaced)
{
    Structure& gun = artillery(20.0f); // 600 steps; the delay takes 60 of them
    game::StrikeControllers strikes(registry);
    strikes.create();
    game::StrikeController* controller = strikes.getController(1, 1);
    ASSERT_TRUE(controller->setTarget(100.0f, 100.0f));
    controller->orderStrike();
    // A second order while the first is pending replaces it.
    core::setTick(1030);
    ASSERT_TRUE(controller->setTarget(150.0f, 100.0f));
    controller->orderStrike();
    EXPECT_EQ(controller->getFireTick(), 1090u);
    core::setTick(1091);
    strikes.update(0.033f);
    EXPECT_EQ(gun.weapon->actions.size(), 1u);
    EXPECT_EQ(gun.weapon->getTransformation().getTranslation().x, 150.0f);

    // Within the reload of the last order: refused with (0, 0, 0) and 0.
    server.notices.clear();
    core::setTick(1090 + 539);
    controller->setTarget(200.0f, 100.0f);
    controller->orderStrike();
    std::vector<Notice> notices = strikeNotices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].f(0), 0.0f);
    EXPECT_EQ(notices[0].f(1), 0.0f);
    EXPECT_EQ(notices[0].f(2), 0.0f);
    EXPECT_EQ(notices[0].value(), 0);
    EXPECT_FALSE(controller->isFirePending());
    // Once it has passed the order stands.
    server.notices.clear();
    core::setTick(1090 + 540);
    controller->orderStrike();
    EXPECT_TRUE(controller->isFirePending());
    EXPECT_EQ(strikeNotices()[0].value(), 1);
}

TEST_F(StrikeControllerTest, TheTeamIsRefusedWhenEveryLauncherIsGoneOrNoBarrelReaches)
{
    Structure& gun = artillery();
    game::StrikeControllers strikes(registry);
    strikes.create();
    game::StrikeController* controller = strikes.getController(1, 1);
    EXPECT_TRUE(controller->hasWorkingLauncher());
    ASSERT_TRUE(controller->setTarget(100.0f, 100.0f));
    controller->orderStrike();
    gun.armor->hitPoints = 0.0f;
    EXPECT_FALSE(controller->hasWorkingLauncher());
    server.notices.clear();
    core::setTick(2000);
    strikes.update(0.033f);
    EXPECT_TRUE(gun.weapon->actions.empty());
    std::vector<Notice> notices = strikeNotices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].value(), 0);

    // Out of every barrel's reach (200 m/s under 14.73: about 2716 m): the
    // order is refused at once and nothing fires.
    gun.armor->hitPoints = 100.0f;
    server.notices.clear();
    controller->reportRefusal(1);
    const std::size_t refusals = strikeNotices().size();
    EXPECT_FALSE(controller->acceptsTarget(5000.0f, 0.0f));
    EXPECT_EQ(refusals, 2u);
}

TEST_F(StrikeControllerTest, OrbitalStrikesNotifyOnTheirOwnIdAndAimNoBarrels)
{
    Structure& cannon = addStructure(2, game::kStrikeKindOrbital, 10.0f);
    cannon.weapon->barrels = {math::Vec3(0, 0, 0)};
    game::StrikeControllers strikes(registry);
    strikes.create();
    game::StrikeController* controller = strikes.getController(2, game::kStrikeKindOrbital);
    ASSERT_TRUE(controller->setTarget(50.0f, -20.0f));
    controller->orderStrike();
    EXPECT_TRUE(cannon.weapon->directions.empty());
    std::vector<Notice> notices = server.noticesWithId(game::kStrikeNoticeOrbital);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].player, 2);
    EXPECT_EQ(notices[0].f(2), -20.0f);
}

} // namespace
