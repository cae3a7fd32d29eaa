#pragma once
// The movement patterns of the move-to behaviour: each builds the plan that
// drives the bot to its order's current waypoint, one per way of moving.
//
//   BBPGotoWaypointInfantery ("GotoWaypointsInfantery"): route and patrol
//     orders on foot: look towards the waypoint, walk there along a path.
//   BBPGotoWaypoint2d ("GotoWaypoints2d"): route and patrol orders for
//     ground vehicles, with flares against missile locks.
//   BBPGotoWaypointBoat ("GotoWaypointsBoat"): route and patrol orders for
//     boats, looking ahead with a separate look control.
//   BBPGotoWaypoint3d ("GotoWaypoints3d"): move-to and 3d patrol orders
//     for aircraft, which wait for passengers on the ground and fly at a
//     height above the terrain round the destination (maxHeightAround).
//
// A running plan stays while it still leads to the order's waypoint; a
// held order gives no plan on the ground, as do an order of another kind,
// an order without a current waypoint and a bot without an object.

#include "AI/AIBotBehaviourPattern/BehaviourPattern.h"

#include <string>

namespace ai {

class ObjectInformation;
class WaypointOrder;

class GotoWaypointPattern : public BehaviourPatternWithValue {
public:
    using BehaviourPatternWithValue::BehaviourPatternWithValue;

    BAPStatement* buildPlan(Bot& bot) override;

protected:
    // The running plan when it stays (the rule may delete it or clear the
    // order's target-changed flag); null to build a new one.
    virtual BAPStatement* keepRunningPlan(Bot& bot, WaypointOrder* order) = 0;
    // A held order gives no plan.
    virtual bool heldGivesNoPlan() const { return true; }
    // The plan to the destination, or null for an order kind not served.
    virtual BAPStatement* buildFor(Bot& bot, WaypointOrder& order, const ObjectInformation& own,
                                   const math::Vec3& destination) = 0;
    // The rule of the infantry and ground patterns: a tagged plan stays
    // while the order's target is unchanged (or held); else the wrapped
    // plan of a patrol stays while the new waypoint lies within 4 times the
    // move value of its destination.
    BAPStatement* keepWhileOnTarget(Bot& bot, WaypointOrder* order);
};

class BBPGotoWaypointInfantery final : public GotoWaypointPattern {
public:
    using GotoWaypointPattern::GotoWaypointPattern;
    std::string getName() const override { return "GotoWaypointsInfantery"; }

protected:
    BAPStatement* keepRunningPlan(Bot& bot, WaypointOrder* order) override { return keepWhileOnTarget(bot, order); }
    BAPStatement* buildFor(Bot& bot, WaypointOrder& order, const ObjectInformation& own,
                           const math::Vec3& destination) override;
};

class BBPGotoWaypoint2d final : public GotoWaypointPattern {
public:
    using GotoWaypointPattern::GotoWaypointPattern;
    std::string getName() const override { return "GotoWaypoints2d"; }

protected:
    BAPStatement* keepRunningPlan(Bot& bot, WaypointOrder* order) override { return keepWhileOnTarget(bot, order); }
    BAPStatement* buildFor(Bot& bot, WaypointOrder& order, const ObjectInformation& own,
                           const math::Vec3& destination) override;
};

class BBPGotoWaypointBoat final : public GotoWaypointPattern {
public:
    using GotoWaypointPattern::GotoWaypointPattern;
    std::string getName() const override { return "GotoWaypointsBoat"; }

protected:
    BAPStatement* keepRunningPlan(Bot& bot, WaypointOrder* order) override;
    BAPStatement* buildFor(Bot& bot, WaypointOrder& order, const ObjectInformation& own,
                           const math::Vec3& destination) override;
};

class BBPGotoWaypoint3d final : public GotoWaypointPattern {
public:
    static constexpr float kHeightAboveTerrain = 25.0f;
    static constexpr int kSamples = 100;
    static constexpr float kNearestSample = 2.0f;
    static constexpr float kFarthestSample = 30.0f;

    using GotoWaypointPattern::GotoWaypointPattern;
    std::string getName() const override { return "GotoWaypoints3d"; }

    // The highest of the centre's height and the aerial height map's
    // heights at 100 random points 2 to 30 m round it (the AI's random
    // generator draws an angle and a distance for each).
    static float maxHeightAround(const math::Vec3& centre);

protected:
    BAPStatement* keepRunningPlan(Bot& bot, WaypointOrder* order) override;
    bool heldGivesNoPlan() const override { return false; }
    BAPStatement* buildFor(Bot& bot, WaypointOrder& order, const ObjectInformation& own,
                           const math::Vec3& destination) override;
};

// The pattern of a movement pattern type name (made with the behaviour
// index), or null for a name that is not one.
BehaviourPatternWithValue* makeMovementPattern(const std::string& typeName, int behaviourIndex);
bool isMovementPatternName(const std::string& typeName);

} // namespace ai
