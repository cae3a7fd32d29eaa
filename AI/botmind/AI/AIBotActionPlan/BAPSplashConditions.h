#pragma once
// The tests a fire plan makes before it fires a splash weapon or throws a
// grenade. SplashDamage: a line along the weapon must end next to the
// target (within the radius) with no friendly soldier in the blast there;
// a refusal stamps the bot's splash-refused time. OkToThrowGrenade: a
// soldier throws at most every 10 s, never with a friend within 7 m of the
// target point, and only when the path (to the apex of the arc, or a few
// metres along the direction, then on to the target point) is free or
// blocked within 3.5 m of the target point; it keeps the bot's arc state.
// Both test lines through the game passing through the shooter.

#include "AI/AIBotActionPlan/AimSolver.h"
#include "AI/AIBotActionPlan/BAPAAimAt.h"
#include "AI/AIBotActionPlan/BAPCondition.h"

namespace ai {

class BAPConditionSplashDamage final : public BAPCondition {
public:
    // The plan variables are borrowed; direction is kept but not read.
    BAPConditionSplashDamage(int target, Vec3Variable* targetPosition, Vec3Variable* direction, float radius);
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTSplashDamage; }
    const AimSolver& getSolver() const { return m_solver; }
    Vec3Variable* getDirection() const { return m_direction; }

private:
    bool refuse(Bot& bot) const;

    int m_target;
    Vec3Variable* m_targetPosition;
    Vec3Variable* m_direction;
    AimSolver m_solver;
    float m_radiusSquared;
};

class BAPConditionOkToThrowGrenade final : public BAPCondition {
public:
    static constexpr double kThrowInterval = 10.0;

    BAPConditionOkToThrowGrenade(int target, Vec3Variable* targetPosition, Vec3Variable* direction);
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTOkToThrowGrenade; }

private:
    int m_target;
    Vec3Variable* m_targetPosition;
    Vec3Variable* m_direction;
    AimSolver m_solver;
};

} // namespace ai
