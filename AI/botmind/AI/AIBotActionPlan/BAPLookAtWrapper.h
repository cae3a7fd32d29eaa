#pragma once
// A self-executing plan statement that works out where the bot should look
// and publishes it through plan variables for other statements of the same
// plan: a fixed position, or the sensed aim point of a target object. A
// moving soldier seen nearer than the weapon's reference point is looked at
// lower by its pose; with leading, a target far behind the reference point
// is looked at well below, and a target beyond it is led by its horizontal
// velocity for up to 2.5 s of closing.

#include "AI/AIBotActionPlan/BAPAAimAt.h"
#include "AI/AIBotActionPlan/BAPStatement.h"
#include "Core/Math/Vector.h"

namespace ai {

class BAPLookAtWrapper final : public BAPStatement {
public:
    // Looks at the target object (its handle); the plan variables are
    // borrowed (directionOut and validOut may be null).
    BAPLookAtWrapper(int target, Vec3Variable* lookTargetOut, bool neverFinish, bool leadTarget,
                     Vec3Variable* directionOut, BoolVariable* validOut);
    // Looks at a fixed position (target -1, no leading).
    static BAPLookAtWrapper* BAPLookAtWrapperAtPosition(const math::Vec3& position, Vec3Variable* lookTargetOut,
                                                        bool neverFinish, Vec3Variable* directionOut,
                                                        BoolVariable* validOut);

    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }

private:
    // Writes the direction from the eye to the point (when wanted).
    void publishDirection(const math::Vec3& eye, const math::Vec3& point) const;

    int m_target;
    Vec3Variable* m_lookTargetOut;
    Vec3Variable* m_directionOut;
    BoolVariable* m_validOut;
    math::Vec3 m_fixedPosition;
    bool m_neverFinish;
    bool m_leadTarget;
};

} // namespace ai
