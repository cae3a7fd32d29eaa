#pragma once
// RunOverObject: a car drives at a target on foot. While the target exists
// and the straight line to it stays on the walkable map, the car steers at
// the point where the target will be when the car gets there (a two-step
// lead by the car's speed and the target's velocity; the target's own
// position at a standstill) at a wanted speed of 50, with no lower speed
// limit: the car is meant to strike the target at speed, so the car steer
// is not held to a crawl. It never finishes by itself: only when the target
// is gone or out of reach.

#include "AI/AIBotActionPlan/BAPStatement.h"
#include "Core/Math/Vector.h"

#include <cstdint>

namespace ai {

struct GroundDrive;

class BAPARunOverObject final : public BAPStatement {
public:
    BAPARunOverObject(int targetHandle, std::uint32_t maskLow, std::uint32_t maskHigh, int tag);
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }
    int getTarget() const { return m_target; }

    // The lead point for a car at `own` moving at `speed` and a target at
    // `target` moving with `velocity` (the target itself below speed 0.1).
    static math::Vec3 leadPoint(const math::Vec3& own, float speed, const math::Vec3& target,
                                const math::Vec3& velocity);

    // The car steer toward a heading error (radians, signed as the ground
    // steering counts angles): forward at the run-over speed, with no
    // speed limit below it.
    static bool steerAt(const GroundDrive& drive, float headingError);

private:
    int m_target;
};

} // namespace ai
