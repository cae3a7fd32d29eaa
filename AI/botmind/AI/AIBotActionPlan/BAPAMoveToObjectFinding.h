#pragma once
// MoveToObject with path finding: the bot's path follower plans towards the
// target object and its path's end follows the object. The statement plans
// again when the target moved (as far as the bot knows it), when the
// follower was sent elsewhere, when the bot came closer than minDistance,
// when the target left the distance window, or when the look condition
// says so; a bot closer than minDistance may choose a point beside the
// target instead. While walking it tells the bot's look controller to look
// at the target once the target is near along the path.

#include "AI/AIBotActionPlan/BAPAMoveToObjectBase.h"

namespace ai {

class ObjectInformation;

class BAPAMoveToObjectFinding final : public BAPAMoveToObjectBase {
public:
    // Adopts both conditions (either may be null). A minDistance larger
    // than maxDistance is taken as maxDistance.
    BAPAMoveToObjectFinding(Bot& bot, int targetHandle, float maxDistance, float paramA, float paramB,
                            BAPCondition* endCondition, std::uint32_t maskLow, std::uint32_t maskHigh, int tag,
                            BAPCondition* lookCondition, float minDistance, int label);
    ~BAPAMoveToObjectFinding() override;

    bool isDetouring() const override { return m_detour; }
    bool computeSteering(math::Vec2& point, bool& onPath, bool& stop, float targetSize) override;
    bool checkEnd(Bot& bot) override;
    bool nextPathPoint(math::Vec2& point) override;
    bool lookAheadAngle(float& angle, float lookAheadTime) override;
    float getRemainingPath() const override;
    bool usesPathFinding() const override { return true; }
    // minDistance² <= d² <= maxDistance² (d to the target object).
    bool isInRange() override;
    bool isPathStopped() const override;
    void printDebugLine(std::ostream& stream) const override;

    // The radius within which the path to the target ends: 1.1 times the
    // target's Physical radius, the largest float without one.
    static float pathArrivalRadius(const ObjectInformation& target);

    float getMinDistance() const { return m_minDistance; }
    int getLabel() const { return m_label; }
    BAPCondition* getLookCondition() const { return m_lookCondition; }
    // The point the last plan led to.
    const math::Vec3& getDestination() const { return m_target; }
    bool isFollowing() const { return m_follow; }
    bool isPlanned() const { return m_planned; }
    double getReplanTime() const { return m_replanTime; }

private:
    // Plans towards the target (beside it when allowed and the bot is
    // closer than minDistance); the follow flag becomes the request's
    // answer.
    void plan(const math::Vec3& botPosition, const math::Vec3& targetPosition, bool besideAllowed);
    // A point beside the target at the side distance; false when none.
    bool pointBesideTarget(const math::Vec3& botPosition, const math::Vec3& targetPosition, math::Vec3& point);

    BAPCondition* m_lookCondition;
    float m_minDistance;
    float m_minSquared;
    int m_label;
    double m_replanTime = -1.0;
    bool m_follow = true;
    bool m_onPathFlag = false;
    bool m_detour = false;
    bool m_movedNoted = false;
    bool m_planned = false;
    bool m_lookFlag = false;
    // The vehicle the target sits in (the target itself when it sits in
    // none), as resolved by the last step.
    int m_vehicle = -1;
};

} // namespace ai
