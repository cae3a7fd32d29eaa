#pragma once
// The fire-when-on-target conditions around an AimAt statement of the same
// plan: Precision (the turret and soldier AimAt, or the shared variables an
// AimingWrapper writes), Precision3d and BombPrecision3d (the plane and
// helicopter AimAt) and DistanceToProj. They compare where the shell will
// be at the impact time with the predicted meeting point; with waitClosest
// they hold fire while the miss keeps shrinking and fire on the first step
// it grows again, when the smallest miss was within the radius. Finding the
// aim good stamps the bot's on-target time.

#include "AI/AIBotActionPlan/BAPAAimAt.h"
#include "AI/AIBotActionPlan/BAPCondition.h"

namespace ai {

class BAPAAimAt3d;

class BAPConditionPrecision final : public BAPCondition {
public:
    BAPConditionPrecision(int target, BAPAAimAt* aim, float radius, bool waitClosest, bool lowAim, bool noAngleTest);
    BAPConditionPrecision(int target, BoolVariable* sharedValid, Vec3Variable* sharedDirection,
                          Vec3Variable* targetPosition, float radius, bool waitClosest, bool lowAim,
                          bool noAngleTest);
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTPrecision; }
    float getBestMiss() const { return m_bestMiss; }
    float getRadius() const { return m_radius; }

private:
    bool evaluateShared(Bot& bot);

    int m_target;
    float m_radiusSquared;
    float m_radius;
    BAPAAimAt* m_aim = nullptr;
    BoolVariable* m_sharedValid = nullptr;
    Vec3Variable* m_sharedDirection = nullptr;
    Vec3Variable* m_targetPosition = nullptr;
    float m_bestMiss;
    bool m_waitClosest;
    bool m_lowAim;
    bool m_noAngleTest;
    float m_angleLimit = 0.0f;
};

class BAPConditionPrecision3d final : public BAPCondition {
public:
    BAPConditionPrecision3d(int target, BAPAAimAt3d* aim, float radius, bool waitClosest);
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTPrecision3d; }
    float getRadius() const { return m_radius; }

private:
    int m_target;
    float m_radiusSquared;
    float m_radius;
    BAPAAimAt3d* m_aim;
    bool m_waitClosest;
    float m_bestMiss;
    float m_angleLimit;
};

class BAPConditionBombPrecision3d final : public BAPCondition {
public:
    BAPConditionBombPrecision3d(BAPAAimAt3d* aim, float radius, bool waitClosest);
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTBombPrecision3d; }

private:
    float m_radiusSquared;
    BAPAAimAt3d* m_aim;
    float m_bestMiss;
    bool m_waitClosest;
};

// True when the AimAt's predicted meeting point lies within the distance
// (given squared) of the bot's object.
class BAPConditionDistanceToProj final : public BAPCondition {
public:
    BAPConditionDistanceToProj(BAPAAimAt* aim, float distanceSquared);
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTDistanceToProj; }

private:
    BAPAAimAt* m_aim;
    float m_distanceSquared;
};

} // namespace ai
