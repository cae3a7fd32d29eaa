#pragma once
// A self-executing plan statement that solves the firing direction of the
// shooter's active weapon against what the bot knows of its target and
// publishes it through plan variables (direction, whether one was found,
// the aimed position) for the AimAt statements and conditions of the same
// plan. It aims straight, lobs a splash weapon on a high arc at a target
// out of sight or high above (extrapolating a vehicle's motion since it
// was last seen), or aims a splash weapon at the ground next to the
// target; soldiers shooting at soldiers adjust the height by both poses.
// The ground probe keeps the last point asked and its answer.

#include "AI/AIBotActionPlan/AimSolver.h"
#include "AI/AIBotActionPlan/BAPAAimAt.h"
#include "AI/AIBotActionPlan/BAPStatement.h"
#include "Core/Math/Vector.h"

namespace ai {

class BAPAAimingWrapper final : public BAPStatement {
public:
    // The plan variables are borrowed; targetOut may be null.
    BAPAAimingWrapper(Vec3Variable* directionOut, BoolVariable* validOut, Vec3Variable* targetOut, int shooter,
                      int target, bool neverFinish);

    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }

    // The ground height at the point (a short ray down through the game,
    // passing through the shooter); the same point again answers from the
    // cache without a ray. False without the shooter or without ground.
    bool probeGround(const math::Vec3& point, float& height);

    bool isThrown() const { return m_thrown; }
    bool getWeaponFlag() const { return m_weaponFlag; }
    bool isGroundAim() const { return m_groundAim; }
    const AimSolver& getSolver() const { return m_solver; }

private:
    AimSolver m_solver;
    bool m_thrown = false;
    bool m_weaponFlag = false;
    bool m_groundAim = false;
    Vec3Variable* m_directionOut;
    Vec3Variable* m_targetOut;
    BoolVariable* m_validOut;
    int m_shooter;
    int m_target;
    bool m_neverFinish;
    math::Vec3 m_probePosition;
    float m_probeHeight = 0.0f;
    // Whether the cache holds an answer (a first probe at the origin asks
    // the game too).
    bool m_probed = false;
};

} // namespace ai
