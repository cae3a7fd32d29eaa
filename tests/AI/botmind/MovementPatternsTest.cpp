// The move-to behaviour and its four movement patterns: the urgency from
// the order (deactivation, the replan flag, the scale), the plans as the
// plan dump prints them for each order kind, the rules that keep a running
// plan, the halved arrival radius of ground routes, the speeds of orders
// without a speed, and the flight height above the highest terrain round
// an aircraft's destination.

#include "AI/AIBotActionPlan/BAPAMoveTo.h"
#include "AI/AIBotActionPlan/BAPAMoveToFinding.h"
#include "AI/AIBotBehaviourPattern/BBMoveTo.h"
#include "AI/AIBotBehaviourPattern/MoveToOrder.h"
#include "AI/AIBotBehaviourPattern/MovementPatterns.h"
#include "AI/AIBotBehaviourPattern/PatrolOrder.h"
#include "AI/AIBotBehaviourPattern/RouteOrder.h"
#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"
#include "AI/Main/HoldPositionOrder.h"
#include "PatternFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace ai {
namespace {

using test::PatternFixture;

constexpr int kMoveTo = 2;

class MovementPatterns : public ::testing::Test, public PatternFixture {
protected:
    void SetUp() override { ASSERT_TRUE(initialised); }
    void give(WaypointOrder* order) { bot->setWaypointOrder(order); }
    static PatrolOrder* patrol(std::initializer_list<math::Vec3> points, float radius = 6.0f)
    {
        return new PatrolOrder(radius, static_cast<int>(points.size()), points);
    }
    static RouteOrder* route(const math::Vec3& to, float radius)
    {
        return new RouteOrder(radius, 10.0f, 0, {RouteWaypoint{to, -1}});
    }
    std::unique_ptr<Behaviour> moveTo(const char* pattern) { return build(*makeMoveToBuilder(), pattern, kMoveTo); }
    // The full pass with the scale, then the plan.
    std::string planned(Behaviour& b, float scale = 1.0f)
    {
        b.evaluateUrgency(*bot, true, scale);
        return text(plan(b));
    }
};

TEST_F(MovementPatterns, UrgencyFollowsTheOrderAndTheReplanFlagTheTarget)
{
    placeOwn(bit(ITSoldier), math::Vec3(0.0f, 0.0f, 0.0f));
    auto b = moveTo("BBPGotoWaypointInfantery");
    BehaviourPattern& pattern = *b->getPattern();

    // A patrol far away: its urgency, times the scale; the target is new.
    give(patrol({math::Vec3(100.0f, 0.0f, 0.0f), math::Vec3(100.0f, 0.0f, 50.0f)}));
    const float u = b->evaluateUrgency(*bot, true, 2.0f);
    EXPECT_GT(u, 0.0f);
    EXPECT_FLOAT_EQ(u, 2.0f * bot->getWaypointOrder()->getUrgency(math::Vec3(), *bot));
    EXPECT_TRUE(pattern.isActiveFor(*bot));
    EXPECT_TRUE(b->needsReplan(*bot));
    bot->getWaypointOrder()->clearTargetChanged();
    b->evaluateUrgency(*bot, true, 1.0f);
    EXPECT_FALSE(b->needsReplan(*bot));

    // The cheap pass keeps the urgency while active and clears the flag.
    bot->getWaypointOrder()->setHeld(false);
    EXPECT_GT(b->evaluateUrgency(*bot, false, 1.0f), 0.0f);
    EXPECT_FALSE(b->needsReplan(*bot));

    // Urgency 0 (a held position): the pattern goes inactive and the replan
    // flag takes its previous state, set once, clear after.
    give(new HoldPositionOrder(math::Vec3()));
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_FALSE(pattern.isActiveFor(*bot));
    EXPECT_TRUE(b->needsReplan(*bot));
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_FALSE(b->needsReplan(*bot));
    // The cheap pass of an inactive pattern stores 0.
    EXPECT_EQ(b->evaluateUrgency(*bot, false, 1.0f), 0.0f);

    // A scale of 0 leaves nothing to do; without an object neither.
    give(patrol({math::Vec3(100.0f, 0.0f, 0.0f)}));
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 0.0f), 0.0f);
    own(-1);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    // Not for auto-controlled units.
    EXPECT_TRUE(b->isAllowedFor(nullptr, *bot));
    bot->setAutoController(true);
    EXPECT_FALSE(b->isAllowedFor(nullptr, *bot));
    bot->setAutoController(false);
}

// The plan dump of each pattern for a patrol and a route, with a shared
// and with a separate look control (the infantry pattern ignores it).
TEST_F(MovementPatterns, PlansAsNestedPerPatternAndOrderKind)
{
    auto& me = placeOwn(bit(ITSoldier), math::Vec3(1.0f, 0.0f, 2.0f));
    me.control.drive = 0x9;
    const std::string infantry = "InfoWrapper(MoveTo)\n{\n\tSerial combiner\n\t{\n\t\t/*Active serial statement*/\n"
                                 "\t\tSetSensingAgentFocus\n\t\tMoveToFinding(0, %R)\n\t}\n}\n";
    const std::string groundRoute =
        "InfoWrapper(MoveTo)\n{\n\tSerial combiner\n\t{\n\t\t/*Active serial statement*/\n"
        "\t\tResetControls(Move  Look  Trigger)\n\t\tParallell combiner\n\t\t{\n\t\t\tUseFlareOnMissileLock\n"
        "\t\t\tParallell combiner\n\t\t\t{\n\t\t\t\t%L\n\t\t\t\tMoveToFinding(0, 4)\n\t\t\t}\n\t\t}\n\t}\n}\n";
    const std::string groundPatrol = "InfoWrapper(MoveTo)\n{\n\tParallell combiner\n\t{\n\t\tUseFlareOnMissileLock\n"
                                     "\t\tParallell combiner\n\t\t{\n\t\t\t%L\n\t\t\tMoveToFinding(0, 6)\n\t\t}\n\t}\n}\n";
    const std::string boatRoute = "InfoWrapper(MoveTo)\n{\n\tMoveToFinding(0, 8)\n}\n";
    const std::string boatRouteLooking =
        "InfoWrapper(MoveTo)\n{\n\tParallell combiner\n\t{\n\t\tMoveToFinding(0, 8)\n\t\tLookAt\n\t}\n}\n";
    const std::string boatPatrol = "InfoWrapper(MoveTo)\n{\n\tSerial combiner\n\t{\n\t\t/*Active serial statement*/\n"
                                   "\t\tParallell combiner\n\t\t{\n\t\t\tMoveToFinding(0, 6)\n%L\t\t}\n"
                                   "\t\tResetControls(Move  Look  Trigger)\n\t}\n}\n";
    auto fill = [](std::string text, const std::string& key, const std::string& value) {
        const std::size_t at = text.find(key);
        if (at != std::string::npos)
            text.replace(at, key.size(), value);
        return text;
    };
    struct Case {
        const char* pattern;
        bool separateLook;
        std::string patrol, route;
    } cases[] = {
        {"BBPGotoWaypointInfantery", false, fill(infantry, "%R", "6"), fill(infantry, "%R", "8")},
        {"BBPGotoWaypointInfantery", true, fill(infantry, "%R", "6"), fill(infantry, "%R", "8")},
        {"BBPGotoWaypoint2d", false, fill(groundPatrol, "%L", "SetSensingAgentFocus"),
         fill(groundRoute, "%L", "SetSensingAgentFocus")},
        {"BBPGotoWaypoint2d", true, fill(groundPatrol, "%L", "LookAt"), fill(groundRoute, "%L", "LookAt")},
        {"BBPGotoWaypointBoat", false, fill(boatPatrol, "%L", ""), boatRoute},
        {"BBPGotoWaypointBoat", true, fill(boatPatrol, "%L", "\t\t\tLookAt\n"), boatRouteLooking},
    };
    for (const Case& c : cases) {
        me.control.look = c.separateLook ? 0x30 : 0;
        dropPlan();
        auto b = moveTo(c.pattern);
        give(patrol({math::Vec3(100.0f, 0.0f, 0.0f), math::Vec3(100.0f, 0.0f, 50.0f)}));
        EXPECT_EQ(planned(*b), c.patrol) << c.pattern << " separate look " << c.separateLook;
        EXPECT_EQ(bot->getCurrentPlan()->getOwner(), b.get());
        bot->requestNewPlan();
        give(route(math::Vec3(60.0f, 0.0f, 0.0f), 8.0f));
        EXPECT_EQ(planned(*b), c.route) << c.pattern << " separate look " << c.separateLook;
        bot->requestNewPlan();
        // Orders the pattern does not serve, and a held order, give none.
        give(new MoveToOrder(5.0f, 5.0f, 25.0f, 1, {math::Vec3(200.0f, 0.0f, 0.0f)}));
        b->getPattern()->activateFor(*bot);
        EXPECT_EQ(plan(*b), nullptr) << c.pattern;
        give(patrol({math::Vec3(100.0f, 0.0f, 0.0f)}));
        bot->getWaypointOrder()->setHeld(true);
        EXPECT_EQ(plan(*b), nullptr) << c.pattern;
    }

    // The aircraft: a move-to order waits for passengers on the ground, a
    // 3d patrol flies at once.
    dropPlan();
    auto air = moveTo("BBPGotoWaypoint3d");
    give(new MoveToOrder(5.0f, 5.0f, 25.0f, 1, {math::Vec3(200.0f, 0.0f, 0.0f)}));
    const std::string flight = "\tParallell combiner\n\t{\n\t\tResetControls(Move  Look  Trigger)\n"
                               "\t\tUseFlareOnMissileLock\n\t\tMoveTo\n\t}\n";
    EXPECT_EQ(planned(*air), "Serial combiner\n{\n\t/*Active serial statement*/\n\tResetControls(Move  Look  Trigger)\n"
                             "\twhile(Wait For Passengers)\n\t{\n\t\tMoveTo\n\t}\n" +
                                 flight + "}\n");
    bot->requestNewPlan();
    bot->updateAirborneFlag();
    me.object.handles.clear();
    // Airborne (a record carrying ITAir), the wait is left out.
    test::PlacedObject& plane = placeOwn(bit(ITAir), math::Vec3(0.0f, 100.0f, 0.0f));
    bot->updateAirborneFlag();
    ASSERT_TRUE(bot->isAirborne());
    bot->getWaypointOrder()->clearTargetChanged();
    EXPECT_EQ(planned(*air), "Serial combiner\n{\n\t/*Active serial statement*/\n\tResetControls(Move  Look  Trigger)\n" +
                                 flight + "}\n");
    (void)plane;
    bot->requestNewPlan();
    give(new PatrolOrder3d(6.0f, 5.0f, 40.0f, 2,
                           {math::Vec3(200.0f, 50.0f, 0.0f), math::Vec3(0.0f, 50.0f, 200.0f)}));
    BAPStatement* patrol3d = nullptr;
    EXPECT_EQ(planned(*air), "Parallell combiner\n{\n\tResetControls(Move  Look  Trigger)\n\tUseFlareOnMissileLock\n"
                             "\tMoveTo\n}\n");
    patrol3d = bot->getCurrentPlan();
    ASSERT_NE(find<BAPAMoveTo>(patrol3d), nullptr);
    EXPECT_EQ(find<BAPAMoveTo>(patrol3d)->getAltitudeOffset(), 40.0f);
    // The aircraft pattern flies a held order (while its behaviour keeps
    // it active).
    bot->requestNewPlan();
    bot->getWaypointOrder()->setHeld(true);
    air->getPattern()->activateFor(*bot);
    EXPECT_NE(plan(*air), nullptr);
}

// With move value 1 a patrol's next waypoint 3 m from the running plan's
// destination keeps the plan (4 m allowed); at 5 m the plan is rebuilt. A
// route's new waypoint always rebuilds it; an unchanged target keeps it.
TEST_F(MovementPatterns, RunningPlanKeptWhileThePatrolPointStaysNear)
{
    placeOwn(bit(ITSoldier), math::Vec3());
    for (const char* pattern : {"BBPGotoWaypointInfantery", "BBPGotoWaypoint2d"}) {
        dropPlan();
        auto b = moveTo(pattern);
        give(patrol({math::Vec3(100.0f, 0.0f, 0.0f), math::Vec3(100.0f, 0.0f, 50.0f)}));
        b->evaluateUrgency(*bot, true, 1.0f);
        BAPStatement* first = plan(*b);
        ASSERT_NE(first, nullptr);
        // Unchanged target: the very plan.
        EXPECT_EQ(plan(*b), first) << pattern;
        struct Step {
            float dz;
            bool kept;
        };
        // A rebuilt plan may take the freed plan's place in memory: the
        // destination the plan leads to tells them apart.
        auto destination = [&] { return find<BAPAMoveToFinding>(bot->getCurrentPlan())->getTarget(); };
        for (const Step& step : {Step{3.0f, true}, Step{5.0f, false}}) {
            give(patrol({math::Vec3(100.0f, 0.0f, step.dz), math::Vec3(0.0f, 0.0f, 0.0f)}));
            ASSERT_TRUE(bot->getWaypointOrder()->hasTargetChanged());
            ASSERT_NE(plan(*b), nullptr);
            EXPECT_EQ(destination().z, step.kept ? 0.0f : step.dz) << pattern << " at " << step.dz << " m";
            EXPECT_FALSE(bot->getWaypointOrder()->hasTargetChanged()) << pattern;
        }
        give(route(math::Vec3(100.0f, 0.0f, 6.0f), 8.0f));
        ASSERT_NE(plan(*b), nullptr);
        EXPECT_EQ(destination().z, 6.0f) << pattern;
    }
}

// The boat and the aircraft take the vehicle's maximum speed for an order
// without a speed (-1), and a speed of 0 as it is. The ground pattern
// drives at the move value, whatever the order says.
TEST_F(MovementPatterns, OrderSpeedOrMaximumSpeed)
{
    auto& me = placeOwn(bit(ITGround), math::Vec3());
    me.mobile.topSpeed = 17.0f;
    struct Case {
        const char* pattern;
        float orderSpeed, expected;
    } cases[] = {
        {"BBPGotoWaypointBoat", -1.0f, 17.0f}, {"BBPGotoWaypointBoat", 0.0f, 0.0f},
        {"BBPGotoWaypointBoat", 6.0f, 6.0f},   {"BBPGotoWaypoint2d", -1.0f, 1.0f},
        {"BBPGotoWaypoint3d", -1.0f, 17.0f},   {"BBPGotoWaypoint3d", 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        dropPlan();
        auto b = moveTo(c.pattern);
        const bool air = std::string(c.pattern) == "BBPGotoWaypoint3d";
        if (air)
            give(new PatrolOrder3d(6.0f, 5.0f, 40.0f, 2, {math::Vec3(200.0f, 50.0f, 0.0f), math::Vec3()}));
        else
            give(route(math::Vec3(80.0f, 0.0f, 0.0f), 8.0f));
        bot->getWaypointOrder()->setSpeed(c.orderSpeed);
        b->evaluateUrgency(*bot, true, 1.0f);
        BAPStatement* p = plan(*b);
        ASSERT_NE(p, nullptr) << c.pattern;
        if (air) {
            EXPECT_EQ(find<BAPAMoveTo>(p)->getSpeed(), c.expected) << c.pattern << " " << c.orderSpeed;
            EXPECT_EQ(find<BAPAMoveTo>(p)->getSlowSpeed(), c.expected);
        } else {
            EXPECT_EQ(find<BAPAMoveToFinding>(p)->getParamA(), c.expected) << c.pattern << " " << c.orderSpeed;
            EXPECT_EQ(find<BAPAMoveToFinding>(p)->getParamB(), c.expected);
        }
    }
}

// The terrain: 10 m high, 40 m from x = 12 to x = 31, 90 m beyond (out of
// the 30 m reach round the origin). An aircraft sent to the origin flies
// 25 m above the highest terrain found within 30 m of it: 65 m.
TEST_F(MovementPatterns, AircraftFliesAboveTheHighestTerrainRoundItsDestination)
{
    const int width = 120, depth = 120;
    const float cell = 1.0f, originX = -60.0f, originZ = -60.0f;
    std::vector<std::uint8_t> bytes(20 + 2 * static_cast<std::size_t>(width) * depth);
    std::memcpy(&bytes[0], &cell, 4);
    std::memcpy(&bytes[4], &width, 4);
    std::memcpy(&bytes[8], &depth, 4);
    std::memcpy(&bytes[12], &originX, 4);
    std::memcpy(&bytes[16], &originZ, 4);
    for (int row = 0; row < depth; ++row)
        for (int column = 0; column < width; ++column) {
            const float x = originX + column * cell;
            const std::uint16_t h = x >= 31.0f ? 90 : (x >= 12.0f ? 40 : 10);
            const std::size_t at = 20 + 2 * (static_cast<std::size_t>(row) * width + column);
            bytes[at] = static_cast<std::uint8_t>(h);
            bytes[at + 1] = static_cast<std::uint8_t>(h >> 8);
        }
    AerialHeightMap terrain;
    std::string error;
    ASSERT_TRUE(terrain.read(bytes.data(), bytes.size(), error)) << error;
    AerialHeightMap* before = aerialHeightMap();
    setAerialHeightMap(&terrain);

    EXPECT_EQ(BBPGotoWaypoint3d::maxHeightAround(math::Vec3(0.0f, 0.0f, 0.0f)), 40.0f);
    // A centre higher than all the terrain keeps its own height.
    EXPECT_EQ(BBPGotoWaypoint3d::maxHeightAround(math::Vec3(0.0f, 120.0f, 0.0f)), 120.0f);

    auto& me = placeOwn(bit(ITAir), math::Vec3(0.0f, 12.0f, -50.0f));
    me.mobile.topSpeed = 50.0f;
    auto b = moveTo("BBPGotoWaypoint3d");
    give(new MoveToOrder(5.0f, 5.0f, 25.0f, 1, {math::Vec3(0.0f, 0.0f, 0.0f)}));
    b->evaluateUrgency(*bot, true, 1.0f);
    BAPStatement* p = plan(*b);
    ASSERT_NE(p, nullptr);
    const BAPAMoveTo* flight = find<BAPAMoveTo>(p);
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(flight->getTarget().y, 65.0f);
    EXPECT_EQ(flight->getTarget().x, 0.0f);
    EXPECT_EQ(flight->getAltitudeOffset(), 25.0f);
    setAerialHeightMap(before);
}

} // namespace
} // namespace ai
