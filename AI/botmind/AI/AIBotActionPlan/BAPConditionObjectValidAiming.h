#pragma once
// Whether the bot's weapon can be brought onto the target: a firing
// direction is found (solved from the active weapon against what the bot
// knows of the target, or read from the shared plan variables an
// AimingWrapper writes) and lies within the aiming limits of the shooter.
// With updateArcMode it also keeps the bot's high-arc state: it leaves arc
// mode when a direct solution fails, and notes the end of an arc that
// became invalid.

#include "AI/AIBotActionPlan/AimSolver.h"
#include "AI/AIBotActionPlan/BAPAAimAt.h"
#include "AI/AIBotActionPlan/BAPCondition.h"

namespace ai {

class BAPConditionObjectValidAiming final : public BAPCondition {
public:
    // The shooter is the bot's object.
    BAPConditionObjectValidAiming(int target, BoolVariable* sharedValid, Vec3Variable* sharedDirection,
                                  bool updateArcMode);
    BAPConditionObjectValidAiming(int target, int shooter, BoolVariable* sharedValid, Vec3Variable* sharedDirection,
                                  bool updateArcMode);
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTObjectValidAiming; }

private:
    bool solve(Bot& bot, math::Vec3& direction);

    int m_target;
    int m_shooter;
    AimSolver m_solver;
    BoolVariable* m_sharedValid;
    Vec3Variable* m_sharedDirection;
    bool m_updateArcMode;
};

} // namespace ai
